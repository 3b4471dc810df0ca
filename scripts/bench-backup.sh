#!/usr/bin/env bash
# A staged backup and restore of a large definition (5,000 files, about 60 MB, 800
# folders) under Wine, beside a plain copy of the same tree with xcopy in the same run.
# Prints seconds and the ratio to the copy. Run after scripts/test.sh (or with its set-up).
set -euo pipefail
source "$(dirname "$0")/lib.sh"

build_win64 >/dev/null
prefix=$build/bench-wine
trap 'stop_wine' EXIT
start_wine "$prefix"
wine=/usr/lib/wine/wine64
drive_c=$prefix/drive_c
rm -rf "$drive_c/qbench" "$drive_c/ZEWOSTOR/QuilletBench"
mkdir -p "$drive_c/qbench/work"

python3 - "$drive_c/qbench/src" <<'PY'
import os, random, sys
r = random.Random(11)
root = sys.argv[1]
folders = [root]
for i in range(800):
    parent = r.choice(folders[: max(1, len(folders))])
    f = os.path.join(parent, "d%03d" % i)
    os.makedirs(f, exist_ok=True)
    folders.append(f)
total = 0
for i in range(5000):
    size = int(r.expovariate(1 / 12000))
    body = bytes(r.getrandbits(8) for _ in range(min(size, 2048))) * (size // 2048 + 1)
    with open(os.path.join(r.choice(folders), "f%04d.dat" % i), "wb") as out:
        out.write(body[:size])
    total += size
print("tree: %.1f MB in 5000 files, %d folders" % (total / 1048576, len(folders)))
PY
cp "$build/win64/bench/backup/backup_bench.exe" "$build/win64/bench/backup/Unlha32.dll" "$drive_c/qbench/"

best_of_three() {  # command...
  local best=""
  for _ in 1 2 3; do
    local t0 t1; t0=$(date +%s.%N); "$@" >/dev/null 2>&1; t1=$(date +%s.%N)
    best=$(echo "$t0 $t1 $best" | awk '{d=$2-$1; if ($3 == "" || d < $3) print d; else print $3}')
  done
  echo "$best"
}
xcopy_once() {
  rm -rf "$drive_c/qbench/copy"
  "$wine" cmd /c xcopy /E /I /Q 'C:\qbench\src' 'C:\qbench\copy'
}
copy=$(best_of_three xcopy_once)

backup=""; restore=""; over=""
for _ in 1 2 3; do
  rm -rf "$drive_c/ZEWOSTOR/QuilletBench" "$drive_c/qbench/run"
  cp -r "$drive_c/qbench/src" "$drive_c/qbench/run"
  out=$("$wine" 'C:\qbench\backup_bench.exe' 'C:\qbench\run' 'C:\qbench\work' | tr -d '\r')
  b=$(echo "$out" | awk '/^backup/{print $2}'); r=$(echo "$out" | awk '/^restore /{print $2}')
  o=$(echo "$out" | awk '/^restore-over/{print $2}')
  backup=$(echo "$b $backup" | awk '{print ($2 == "" || $1 < $2) ? $1 : $2}')
  restore=$(echo "$r $restore" | awk '{print ($2 == "" || $1 < $2) ? $1 : $2}')
  over=$(echo "$o $over" | awk '{print ($2 == "" || $1 < $2) ? $1 : $2}')
done
diff -r "$drive_c/qbench/src" "$drive_c/qbench/run" >/dev/null && echo "restored tree: identical" || echo "restored tree: DIFFERS"

printf '\n%-44s %9s %9s\n' "under Wine, best of three" "seconds" "× xcopy"
row() { printf '%-44s %9.2f %9.2f\n' "$1" "$2" "$(echo "$2 $copy" | awk '{print $1/$2}')"; }
row "xcopy /E /I /Q of the tree" "$copy"
row "staged backup (copy in, pack, test, wipe)" "$backup"
row "restore into an empty place" "$restore"
row "restore over the files (with safety archive)" "$over"
rm -rf "$drive_c/qbench" "$drive_c/ZEWOSTOR/QuilletBench"
