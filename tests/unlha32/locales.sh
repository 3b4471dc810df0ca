#!/usr/bin/env bash
# Japanese names on a system of another code page. Under en_US.UTF-8 (code page 1252) as
# under ja_JP.UTF-8 (932): "a" stores the names in Shift-JIS, as lhasa and bsdtar read
# them back; an archive made under either locale extracts, and lists, with the same names
# under the other; the self-extracting program restores to its stored paths from a
# Japanese folder. A name Shift-JIS cannot hold is named in the report, nothing is stored
# under a look-alike, and the rest is packed.
set -euo pipefail
unlha_run=$1
ansi_code_page=$2
prefix=$3
# The Unix tools read and write UTF-8 names; each Windows program gets its own locale.
export LC_ALL=C.UTF-8
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
win() { printf 'Z:%s' "$(printf '%s' "$1" | tr / '\\')"; }
wine_in() {  # locale, program and arguments
  local loc=$1; shift
  WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=$loc /usr/lib/wine/wine64 "$@"
}
archiver() {  # locale, command text in UTF-8; the result code and report (UTF-8) go to $work/out
  printf '%s' "$2" | iconv -f UTF-8 -t CP932 > "$work/cmd"
  wine_in "$1" "$unlha_run" "$(win "$work/cmd")" | iconv -c -f CP932 -t UTF-8 | tr -d '\r' > "$work/out" || true
}
fail() { echo "FAILED: $*" >&2; cat "$work/out" >&2 2>/dev/null || true; exit 1; }
lhasa_reads() {  # archive, tree: lhasa writes names as stored, bytes that must be the tree's in Shift-JIS
  rm -rf "$work/lhasa" && mkdir "$work/lhasa"
  (cd "$work/lhasa" && lhasa xq "$1")
  (cd "$work/lhasa" && find . -mindepth 1 | iconv -f CP932 -t UTF-8 | sort) > "$work/got.txt"
  (cd "$2" && find . -mindepth 1 | sort) > "$work/want.txt"
  diff "$work/want.txt" "$work/got.txt" || return 1
  while read -r f; do
    [ -d "$2/$f" ] || cmp -s "$2/$f" "$work/lhasa/$(printf '%s' "$f" | iconv -f UTF-8 -t CP932)" || return 1
  done < "$work/want.txt"
}
bsdtar_reads() {  # archive, tree: bsdtar lists and extracts the tree's names
  (cd "$2" && find . -mindepth 1 | sed 's|^\./||' | while read -r f; do [ -d "$f" ] && echo "$f/" || echo "$f"; done | sort) \
    > "$work/want.txt"
  bsdtar -tf "$1" | sort > "$work/got.txt"
  diff "$work/want.txt" "$work/got.txt" || return 1
  rm -rf "$work/bsdtar" && mkdir "$work/bsdtar"
  bsdtar -xf "$1" -C "$work/bsdtar"
  diff -r "$2" "$work/bsdtar"
}

en=en_US.UTF-8
ja=ja_JP.UTF-8
for pair in "$en 1252" "$ja 932"; do
  set -- $pair
  [ "$(wine_in "$1" "$ansi_code_page" | tr -d '\r')" = "$2" ] || fail "$1 does not give code page $2"
done

# ソ, 表 and 能 end in the byte 0x5C, the separator's.
src=$work/src
mkdir -p "$src/表"
printf 'soft' > "$src/ソフト.txt"
printf 'table' > "$src/表/能.dat"
printf 'plain' > "$src/plain.txt"

checked=0
for loc in $en $ja; do
  archiver $loc "a -r $(win "$work/$loc.lzh") \"$(win "$src")\\\" *.*"
  [ "$(head -1 "$work/out")" = 0000 ] || fail "$loc: packing"
  grep -q '^3 file(s)' "$work/out" || fail "$loc: every file packed"
  lhasa_reads "$work/$loc.lzh" "$src" || fail "$loc: lhasa reads other names or contents"
  bsdtar_reads "$work/$loc.lzh" "$src" || fail "$loc: bsdtar reads other names or contents"
  checked=$((checked + 1))
done

# Made under one locale, extracted under either.
for made in $en $ja; do
  for loc in $en $ja; do
    out=$work/out-$made-$loc
    archiver $loc "x -y1 $(win "$work/$made.lzh") \"$(win "$out")\\\""
    [ "$(head -1 "$work/out")" = 0000 ] || fail "made under $made, extracted under $loc"
    diff -r "$src" "$out" || fail "made under $made, extracted under $loc: other names or contents"
    archiver $loc "l $(win "$work/$made.lzh")"
    for name in 'ソフト.txt' '表\能.dat' 'plain.txt'; do
      grep -qF " $name" "$work/out" || fail "made under $made, listed under $loc: $name"
    done
    checked=$((checked + 1))
  done
done

# A direct backup converted to a program kept in a Japanese folder, run unattended
# under the other locale: every file back at its own path.
for pair in "$en $ja" "$ja $en"; do
  set -- $pair
  direct=$work/direct-$1
  cp -r "$src" "$direct"
  mkdir -p "$work/保存-$1"
  archiver $1 "a -r $(win "$work/保存-$1/d.lzh") \"$(win "$direct")\\*.*\""
  [ "$(head -1 "$work/out")" = 0000 ] || fail "$1: direct backup"
  archiver $1 "s -x1 $(win "$work/保存-$1/d.lzh") $(win "$work/保存-$1")\\"
  [ "$(head -1 "$work/out")" = 0000 ] || fail "$1: conversion to a program"
  rm -rf "$direct"
  code=0
  wine_in $2 "$work/保存-$1/d.exe" /y </dev/null >/dev/null 2>&1 || code=$?
  [ $code = 0 ] || fail "made under $1, the program run under $2 ended with $code"
  diff -r "$src" "$direct" || fail "made under $1, the program run under $2 restored other files"
  checked=$((checked + 1))
done

# Names made on the Unix side that Shift-JIS cannot hold: Hangul, and an accent that a
# best-fit conversion would turn into the name of the file beside it.
odd=$work/odd
cp -r "$src" "$odd"
printf 'hangul' > "$odd/한국.txt"
printf 'accent' > "$odd/café.txt"
printf 'cafe' > "$odd/cafe.txt"
mkdir "$odd/글"
printf 'inside' > "$odd/글/in.txt"
rm -rf "$work/expected" && cp -r "$src" "$work/expected" && printf 'cafe' > "$work/expected/cafe.txt"
for loc in $en $ja; do
  archiver $loc "a -r $(win "$work/odd-$loc.lzh") \"$(win "$odd")\\\" *.*"
  [ "$(head -1 "$work/out")" = 8012 ] || fail "$loc: names Shift-JIS cannot hold are reported"
  for name in '<U+D55C><U+AD6D>.txt' 'caf<U+00E9>.txt' '<U+AE00>'; do
    grep -qF "$(win "$odd")\\$name" "$work/out" || fail "$loc: $name is named by its full path"
  done
  grep -q '^4 file(s)' "$work/out" || fail "$loc: the other files packed"
  lhasa_reads "$work/odd-$loc.lzh" "$work/expected" || fail "$loc: lhasa finds other files than were named"
  bsdtar_reads "$work/odd-$loc.lzh" "$work/expected" || fail "$loc: bsdtar finds other files than were named"
  checked=$((checked + 1))
done
echo "$checked passed, 0 failed"
