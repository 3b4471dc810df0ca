#!/usr/bin/env bash
# Codec benchmarks, side by side with other tools on the same files, in one run:
#   for programs, text and saves alone: -lh5- and -lh7- archive sizes against jlha's
#   (same names) and packing speed against zip -r -6;
#   the whole corpus: packing against zip -6 and gzip -6 (MB/s); four large files that
#   do not shrink against zip -6;
#   decoding against bsdtar (to /dev/null and to files); peak memory on a 1 GiB file.
#   a restore under Wine: Unlha32.dll's "x -y1" of 5,000 files in 769 folders against
#   Wine's own "xcopy /E" of the same tree, and "a" beside them (ratios to xcopy).
# Builds build/bench optimised, without sanitizers, and the Windows 64-bit tree for the DLL.
# Needs zip, gzip, bsdtar, jlha, Wine. "bench.sh restore" runs the restore part alone.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bench=${QUILLET_BUILD:-$root/build}/bench
only=${1:-all}

cmake -S "$root" -B "$bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DQUILLET_SANITIZE=OFF -DQUILLET_FUZZ=OFF -DQUILLET_TESTS=OFF >/dev/null
cmake --build "$bench" --target lhapack >/dev/null
lhapack=$bench/bench/lhapack

work=$(mktemp -d "${TMPDIR:-/tmp}/lha-bench-XXXXXX")
cleanup() { rm -rf "$work"; }
trap cleanup EXIT

seconds() {  # best wall time of three runs of a command
  local best=""
  for _ in 1 2 3; do
    local t0 t1; t0=$(date +%s.%N); "$@" >/dev/null 2>&1; t1=$(date +%s.%N)
    best=$(echo "$t0 $t1 $best" | awk '{d=$2-$1; if ($3 == "" || d < $3) print d; else print $3}')
  done
  echo "$best"
}
rate() { echo "$1 $2" | awk '{printf "%7.1f MB/s", $1 / 1048576 / $2}'; }
size_of() { stat -c %s "$1"; }

# A restore the size of a real one, under Wine: the tree a staged backup leaves (macro
# folders, programs' folders nested five deep, small saves and settings, a few larger
# files), packed by the DLL, then extracted by it with "x -y1" as the program restores.
# The yardstick is Wine's xcopy of the same tree: both pay Wine's cost per file.
restore_bench() {
  source "$root/scripts/lib.sh"
  cmake -S "$root" -B "$build/win64" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-x86_64-w64-mingw32.cmake" >/dev/null
  cmake --build "$build/win64" --target unlha_run >/dev/null
  local prefix=$build/win64/wineprefix
  start_wine "$prefix"
  place=$(mktemp -d "$prefix/drive_c/restore-bench-XXXXXX")
  cleanup() { rm -rf "$work" "$place"; stop_wine; }
  local win="C:\\$(basename "$place")"
  python3 - "$place/src" <<'PY'
import os, random, sys
r = random.Random(11)
root = sys.argv[1]
folders = [os.path.join(root, "ZEWO")]
depth = {folders[0]: 1}
while len(folders) < 769:  # new folders mostly under recent ones, down to eight deep
    parent = r.choice(folders[-40:]) if r.random() < 0.7 else r.choice(folders)
    if depth[parent] >= 8:
        continue
    f = os.path.join(parent, "d%03d_%s" % (len(folders), r.choice(["save", "cfg", "data", "user", "ini"])))
    depth[f] = depth[parent] + 1
    folders.append(f)
for f in folders:
    os.makedirs(f, exist_ok=True)
words = [b"[Section]", b"Value=", b"Player", b"Level", b"Score", b"Item", b"\r\n", b"0", b"1", b"255", b"=", b"ON"]
total = 0
for i in range(5000):
    d = folders[r.randrange(len(folders))]
    size = int(min(r.lognormvariate(8.4, 1.0), 100000)) if i % 50 else r.randint(100000, 320000)
    body = bytearray()
    while len(body) < size:
        body += r.choice(words) if r.random() < 0.7 else bytes(r.getrandbits(8) for _ in range(r.randint(1, 24)))
    with open(os.path.join(d, "f%04d.%s" % (i, r.choice(["sav", "ini", "dat", "cfg"]))), "wb") as fh:
        fh.write(body[:size])
    total += size
print("restore tree: %d files, %.1f MB, %d folders" % (5000, total / 1048576, len(folders)), file=sys.stderr)
PY
  local bytes; bytes=$(du -sb "$place/src" | cut -f1)
  run_dll() {  # command text
    printf '%s' "$1" > "$place/cmd"
    "$build/win64/wine-run" "$build/win64/tests/unlha32/unlha_run.exe" "$win\\cmd"
  }
  pack() { rm -f "$place/r.lzh"; run_dll "a -r $win\\r.lzh \"$win\\src\\\" ZEWO\\*.*"; }
  extract() { rm -rf "$place/out"; run_dll "x -y1 $win\\r.lzh \"$win\\out\\\""; }
  xcopy() { rm -rf "$place/copy"; "$build/win64/wine-run" xcopy /E /I /Q /Y "$win\\src" "$win\\copy\\"; }
  native() { rm -rf "$place/nat" && mkdir "$place/nat" && "$lhapack" x "$place/r.lzh" "$place/nat"; }
  pack >/dev/null  # the archive for the first extraction, and Wine's caches warm
  # Best of five, taken in turns, so that a busy moment of the machine weighs on all alike.
  local sx=1e9 sa=1e9 sn=1e9 sc=1e9 t0 t1
  best() { echo "$1 $2" | awk '{print ($2 < $1) ? $2 : $1}'; }
  for _ in 1 2 3 4 5; do
    for what in xcopy extract pack native; do
      t0=$(date +%s.%N); $what >/dev/null 2>&1; t1=$(date +%s.%N)
      local d; d=$(echo "$t0 $t1" | awk '{print $2-$1}')
      case $what in xcopy) sc=$(best "$sc" "$d");; extract) sx=$(best "$sx" "$d");;
                    pack) sa=$(best "$sa" "$d");; native) sn=$(best "$sn" "$d");; esac
    done
  done
  printf '\n%-34s %10s %14s %10s\n' "restore, under Wine" "seconds" "speed" "/ xcopy"
  for t in "xcopy /E:$sc" "x -y1 (Unlha32.dll):$sx" "a -r (Unlha32.dll):$sa" "native codec x (no Wine):$sn"; do
    local name=${t%:*} s=${t##*:}
    printf '%-34s %10.2f %14s %9.2fx\n' "$name" "$s" "$(rate "$bytes" "$s")" "$(echo "$s $sc" | awk '{print $1/$2}')"
  done
  diff -r "$place/src" "$place/out" >/dev/null && echo "  extraction identical to the tree" || echo "  extraction DIFFERS from the tree"
}
if [ "$only" = restore ]; then restore_bench; exit 0; fi

corpus=$work/corpus
mkdir -p "$corpus/bin" "$corpus/text" "$corpus/saves"

# ~25 MB of programs, ~15 MB of text, 5,000 small save-like files (~10 MB).
take() {  # from-folder to-folder megabytes find-arguments...
  local from=$1 to=$2 limit=$(( $3 * 1024 * 1024 )) total=0; shift 3
  while IFS= read -r f; do
    local size; size=$(stat -c %s "$f")
    (( total + size > limit )) && continue
    mkdir -p "$to/$(dirname "${f#$from/}")"
    cp "$f" "$to/${f#$from/}"
    total=$(( total + size ))
    (( total > limit - 65536 )) && break
  done < <(find "$from" "$@" -type f -size -4M | LC_ALL=C sort)
}
take /usr/bin "$corpus/bin" 25
take /usr/include "$corpus/text" 15 -name '*.h'
python3 - "$corpus/saves" <<'PY'
import os, random, struct, sys
r = random.Random(7)
names = [b"ARIA", b"BRAND", b"CECIL", b"DORA", b"EDGAR"]
for i in range(5000):
    d = os.path.join(sys.argv[1], "slot%02d" % (i // 100))
    os.makedirs(d, exist_ok=True)
    body = bytearray(b"SAVE" + struct.pack("<HI", 3, i))
    body += names[i % 5].ljust(16, b"\0")
    for _ in range(r.randint(60, 500)):  # records: item id, count, flags, a little padding
        body += struct.pack("<HHB", r.randint(0, 300), r.randint(0, 99), r.choice((0, 0, 1, 3))) + bytes(r.choice((0, 1, 3)))
    body += bytes(r.randint(0, 512))
    with open(os.path.join(d, "save%04d.dat" % i), "wb") as f:
        f.write(body)
PY
bytes=$(du -sb "$corpus" | cut -f1)
cat $(find "$corpus" -type f) >/dev/null  # warm the cache for every tool alike

cd "$work"
pack_lh5() { rm -f ours.lzh; "$lhapack" c -lh5 ours.lzh corpus; }
pack_lh7() { rm -f ours7.lzh; "$lhapack" c -lh7 ours7.lzh corpus; }
pack_zip() { rm -f z.zip; zip -r -6 -q z.zip corpus; }
pack_gzip() { tar -cf - corpus | gzip -6 > t.tar.gz; }
unpack_null() { "$lhapack" t ours.lzh; }
bsdtar_null() { bsdtar -xOf ours.lzh > /dev/null; }
unpack_files() { rm -rf x1 && mkdir x1 && "$lhapack" x ours.lzh x1; }
bsdtar_files() { rm -rf x2 && mkdir x2 && bsdtar -xf ours.lzh -C x2; }
# One kind of data alone, every tool given the same names (those inside its folder).
kind_ours() { rm -f "$work/k.lzh"; (cd "corpus/$1" && "$lhapack" c "-lh$2" "$work/k.lzh" .); }
kind_jlha() { rm -f "$work/kj.lzh"; (cd "corpus/$1" && jlha "-a2o$2" "$work/kj.lzh" $(ls -A) >/dev/null 2>&1); }
kind_zip() { rm -f "$work/kz.zip"; (cd "corpus/$1" && zip -r -6 -q "$work/kz.zip" .); }

printf '\ncorpus: %.1f MB in %d files (programs, headers, 5,000 saves)\n\n' \
  "$(echo "$bytes" | awk '{print $1/1048576}')" "$(find "$corpus" -type f | wc -l)"
printf '%-8s %-6s %10s %10s %8s %14s %14s\n' "kind" "method" "ours" "jlha" "vs jlha" "ours" "zip -r -6"
smaller=yes faster=yes
for kind in bin text saves; do
  kbytes=$(du -sb "corpus/$kind" | cut -f1)
  zs=$(seconds kind_zip "$kind")
  for m in 5 7; do
    s=$(seconds kind_ours "$kind" "$m")
    kind_jlha "$kind" "$m"
    o=$(size_of k.lzh) j=$(size_of kj.lzh)
    printf '%-8s %-6s %10d %10d %7.2f%% %14s %14s\n' "$kind" "-lh$m-" "$o" "$j" \
      "$(echo "$o $j" | awk '{print ($1 - $2) * 100 / $2}')" "$(rate "$kbytes" "$s")" "$(rate "$kbytes" "$zs")"
    [ "$o" -lt "$j" ] || smaller=no
    awk -v a="$s" -v b="$zs" 'BEGIN { exit !(a <= b) }' || faster=no
  done
done
echo "  every archive smaller than jlha's: $smaller; every packing at least as fast as zip -r -6: $faster"

printf '\n%-28s %10s %14s %12s\n' "packing the whole corpus" "seconds" "speed" "size"
for t in lh5 lh7 zip gzip; do
  s=$(seconds pack_$t)
  case $t in lh5) f=ours.lzh;; lh7) f=ours7.lzh;; zip) f=z.zip;; gzip) f=t.tar.gz;; esac
  printf '%-28s %10.2f %14s %12d\n' "$t" "$s" "$(rate "$bytes" "$s")" "$(size_of $f)"
done

# A few large files that do not shrink (noise, and a block repeated beyond either window):
# ours should store them at about the cost of reading them, well ahead of zip -6.
mkdir large
python3 - large <<'PY'
import os, random, sys
r = random.Random(11)
for i in range(4):
    block = r.randbytes(1 << 16)
    with open(os.path.join(sys.argv[1], "big%d.dat" % i), "wb") as out:
        for j in range(384):
            out.write(block if j % 2 else r.randbytes(1 << 16))
PY
large_bytes=$(du -sb large | cut -f1)
pack_large_lh5() { rm -f l.lzh; "$lhapack" c -lh5 l.lzh large; }
pack_large_lh7() { rm -f l7.lzh; "$lhapack" c -lh7 l7.lzh large; }
pack_large_zip() { rm -f l.zip; zip -r -6 -q l.zip large; }
printf '\n%-28s %10s %14s %12s\n' "4 large files, no shrinking" "seconds" "speed" "size"
for t in lh5 lh7 zip; do
  s=$(seconds pack_large_$t)
  case $t in lh5) f=l.lzh;; lh7) f=l7.lzh;; zip) f=l.zip;; esac
  printf '%-28s %10.2f %14s %12d\n' "$t" "$s" "$(rate "$large_bytes" "$s")" "$(size_of $f)"
done
rm -rf large

printf '\n%-28s %10s %14s\n' "decoding ours.lzh" "seconds" "speed"
for t in unpack_null bsdtar_null unpack_files bsdtar_files; do
  s=$(seconds $t)
  printf '%-28s %10.2f %14s\n' "$t" "$s" "$(rate "$bytes" "$s")"
done
diff -r corpus x1/ >/dev/null && diff -r corpus x2/ >/dev/null && echo "  both extractions identical to the corpus"

# Peak memory on one file of 1 GiB made of the corpus repeated.
mkdir big
find corpus -type f | LC_ALL=C sort | xargs cat > one
while [ "$(size_of big/one 2>/dev/null || echo 0)" -lt 1073741824 ]; do cat one >> big/one; done
truncate -s 1073741824 big/one
rm one
peak() { /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F: '/Maximum resident/ {printf "%6.1f MiB", $2/1024}'; }
printf '\n%-28s %10s %12s\n' "1 GiB file" "seconds" "peak RSS"
for what in pack-lh5 pack-lh7 unpack-lh5; do
  t0=$(date +%s.%N)
  case $what in
    pack-lh5) m=$(peak "$lhapack" c -lh5 big.lzh big);;
    pack-lh7) m=$(peak "$lhapack" c -lh7 big7.lzh big);;
    unpack-lh5) m=$(peak "$lhapack" t big.lzh);;
  esac
  t1=$(date +%s.%N)
  printf '%-28s %10.2f %12s\n' "$what" "$(echo "$t0 $t1" | awk '{print $2-$1}')" "$m"
done
printf '%-28s %10s %12s\n' "(packed size, -lh5-)" "" "$(size_of big.lzh)"

restore_bench
