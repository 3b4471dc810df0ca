#!/usr/bin/env bash
# The program's own backup and restore flows under Wine, each repeat paired with a plain
# copy of the same tree by xcopy /E in the same run, on three trees: 1,000 and 5,000
# small files in 800 folders, and a few large files. Prints the median seconds and the
# median of the paired ratios, the steps of a restore over the files, and for the large
# files the backup beside zip -6 of the same files natively.
# Usage: scripts/bench-backup.sh [repeats]   (default 3; run after scripts/test.sh)
# BENCH_TREES="1000 large" picks the trees (default: 1000 5000 large).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
repeats=${1:-3}

build_win64 >/dev/null
prefix=$build/bench-wine
trap 'stop_wine' EXIT
start_wine "$prefix"
wine=/usr/lib/wine/wine64
drive_c=$prefix/drive_c
bench=$drive_c/qbench
rm -rf "$bench" "$drive_c/ZEWOSTOR/QuilletBench"
mkdir -p "$bench/work"
cp "$build/win64/bench/backup/backup_bench.exe" "$build/win64/bench/backup/Unlha32.dll" "$bench/"

make_tree() {  # folder kind
  python3 - "$1" "$2" <<'PY'
import os, random, sys
root, kind = sys.argv[1], sys.argv[2]
r = random.Random(11)
os.makedirs(root, exist_ok=True)
if kind == "large":
    # Half noise, half repeats: packs to about half, as programs and media mixed do.
    for i in range(4):
        block = bytes(r.getrandbits(8) for _ in range(1 << 16))
        with open(os.path.join(root, "big%d.dat" % i), "wb") as out:
            for j in range(384):
                out.write(block if j % 2 else bytes(r.getrandbits(8) for _ in range(1 << 16)))
    sys.exit()
files = int(kind)
folders = [root]
for i in range(800):
    f = os.path.join(r.choice(folders), "d%03d" % i)
    os.makedirs(f, exist_ok=True)
    folders.append(f)
for i in range(files):
    size = int(r.expovariate(1 / 12000))
    body = bytes(r.getrandbits(8) for _ in range(min(size, 2048))) * (size // 2048 + 1)
    with open(os.path.join(r.choice(folders), "f%05d.dat" % i), "wb") as out:
        out.write(body[:size])
PY
}

seconds() {  # command... -> wall seconds
  local t0 t1; t0=$(date +%s.%N); "$@" >/dev/null 2>&1; t1=$(date +%s.%N)
  echo "$t0 $t1" | awk '{printf "%.3f", $2 - $1}'
}
median() { sort -g | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }
xcopy_once() {
  rm -rf "$bench/copy"
  "$wine" cmd /c xcopy /E /I /Q 'C:\qbench\src' 'C:\qbench\copy'
}

printf '%-10s %-40s %9s %9s\n' "tree" "flow (under Wine, median of $repeats)" "seconds" "× xcopy"
for kind in ${BENCH_TREES:-1000 5000 large}; do
  rm -rf "$bench/src"
  make_tree "$bench/src" "$kind"
  size=$(du -sm "$bench/src" | cut -f1)
  : >"$bench/times"
  for _ in $(seq "$repeats"); do
    copy=$(seconds xcopy_once)
    rm -rf "$drive_c/ZEWOSTOR/QuilletBench" "$bench/run" "$bench/work"
    mkdir -p "$bench/work"
    cp -r "$bench/src" "$bench/run"
    out=$("$wine" 'C:\qbench\backup_bench.exe' 'C:\qbench\run' 'C:\qbench\work' | tr -d '\r')
    diff -r "$bench/src" "$bench/run" >/dev/null || { echo "$kind: the restored tree differs" >&2; exit 1; }
    echo "$out" | awk -v c="$copy" '
      /^backup / {print "backup", $2, $2 / c} /^restore / {print "restore", $2, $2 / c}
      /^restore-over / {print "over", $2, $2 / c} /^step / {print "step-" $2, $3, 0}
      /^backup-step / {print "bstep-" $2, $3, 0}' >>"$bench/times"
    echo "xcopy $copy 1" >>"$bench/times"
  done
  row() {  # key label
    local s r
    s=$(awk -v k="$1" '$1 == k {print $2}' "$bench/times" | median)
    r=$(awk -v k="$1" '$1 == k {print $3}' "$bench/times" | median)
    printf '%-10s %-40s %9.2f %9.2f\n' "$kind" "$2" "$s" "$r"
  }
  row xcopy "xcopy /E /I /Q (${size} MB)"
  row backup "staged backup"
  for step in start copy pack test wipe; do
    grep -q "^bstep-$step " "$bench/times" && row "bstep-$step" "  step: $step"
  done
  row restore "restore into an empty place"
  row over "restore over the files, safety archive"
  for step in list test unpack plan safety wipe put-back wipe2; do
    # A restore over files wipes twice: the safety area, then the unpack area.
    label=$step
    case $step in wipe) label="wipe (safety area)" ;; wipe2) label="wipe (unpack area)" ;; esac
    grep -q "^step-$step " "$bench/times" && row "step-$step" "  step: $label"
  done
  if [ "$kind" = large ]; then
    zipped=$( (cd "$bench" && for _ in $(seq "$repeats"); do rm -f z.zip; seconds zip -q -r -6 z.zip src; echo; done) | median)
    backup=$(awk '$1 == "backup" {print $2}' "$bench/times" | median)
    printf '%-10s %-40s %9.2f %9.2f\n' "$kind" "zip -r -6, native (backup ÷ zip)" "$zipped" \
      "$(echo "$backup $zipped" | awk '{print $1 / $2}')"
  fi
done
rm -rf "$bench" "$drive_c/ZEWOSTOR/QuilletBench"
