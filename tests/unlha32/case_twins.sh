#!/usr/bin/env bash
# Files whose names differ only by case, side by side in a folder that Wine leaves
# case-sensitive (a Unix folder: Win32 calls cannot make such twins, so this side does):
# "a" packs both with their own bytes, as lhasa confirms, and "x" writes the first and
# refuses the second instead of writing over it. Both on Z: and in the prefix's C: drive.
set -euo pipefail
wine_run=$1
unlha_run=$2
prefix=$3
work=$(mktemp -d)
cdrive=$(mktemp -d "$prefix/drive_c/twins.XXXXXX")
trap 'rm -rf "$work" "$cdrive"' EXIT
archiver() {  # command text; the result code and report go to $work/out
  printf '%s' "$1" > "$work/cmd"
  "$wine_run" "$unlha_run" "Z:$(printf '%s' "$work/cmd" | tr / '\\')" | tr -d '\r' > "$work/out" || true
}
fail() { echo "FAILED: $*" >&2; cat "$work/out" >&2; exit 1; }

checked=0
for root in "Z" "C"; do
  if [ $root = Z ]; then base=$work/z; win="Z:$(printf '%s' "$base" | tr / '\\')"
  else base=$cdrive/c; win="C:\\$(basename "$cdrive")\\c"; fi
  mkdir -p "$base/src/Save" "$base/src/save"
  printf 'upper' > "$base/src/PAM.7"
  printf 'lower' > "$base/src/pam.7"
  printf 'in Save' > "$base/src/Save/slot.dat"
  printf 'in save' > "$base/src/save/slot.dat"
  printf 'other' > "$base/src/other.txt"

  archiver "a $win\\twins.lzh \"$win\\src\\\" *.*"
  [ "$(head -1 "$work/out")" = 0000 ] || fail "$root: packing"
  grep -q '^5 file(s)' "$work/out" || fail "$root: every file counted"
  rm -rf "$work/lhasa" && mkdir "$work/lhasa"
  (cd "$work/lhasa" && lhasa xq "$base/twins.lzh")
  diff -r "$work/lhasa" "$base/src" || fail "$root: lhasa found other files than were packed"

  archiver "x -y1 $win\\twins.lzh \"$win\\out\\\""
  [ "$(head -1 "$work/out")" = 8014 ] || fail "$root: the twin is reported"
  grep -q 'not written: pam.7' "$work/out" || fail "$root: the twin is named"
  [ "$(cat "$base/out/PAM.7" 2>/dev/null || cat "$base/out/pam.7")" = upper ] || fail "$root: the first one kept"
  [ "$(ls "$base/out" | grep -ci '^pam.7$')" = 1 ] || fail "$root: one file for the two names"
  [ "$(cat "$base/out/other.txt")" = other ] || fail "$root: the others extracted"
  checked=$((checked + 1))
done
echo "$checked passed, 0 failed"
