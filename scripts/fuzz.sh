#!/bin/bash
# Fuzzes the decoders, one method at a time, until each has had the CPU time asked for.
#
#   scripts/fuzz.sh [cpu-seconds-each] [method ...]     (default: 600 s, every legacy method)
#
# Time is counted in CPU seconds of the fuzzer itself, so a busy machine only makes a run
# take longer. Methods run side by side, one per core. Each keeps its working corpus in
# build/fuzz/<method>/, seeded from fuzz/corpus/decoder; an input that makes a decoder
# fail lands in build/fuzz/ and the script ends with an error.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

each=${1:-600}
shift || true
methods=("$@")
[ ${#methods[@]} -gt 0 ] || methods=(-lh1- -lzs- -lz5- -lz4- -pm0- -pm1- -pm2- -lhx- -lh3- -lh2-)

build_native >/dev/null
fuzzer="$build/native/fuzz/decoder_fuzzer"
work="$build/fuzz"
mkdir -p "$work"

fuzz_method() {  # method
  local m=$1 name=${1//-/} used=0 left chunk cpu
  mkdir -p "$work/$name"
  while [ "$used" -lt "$each" ]; do
    left=$((each - used))
    chunk=$((left < 120 ? left : 120))
    # -max_total_time counts wall time; the loop counts the CPU time each chunk really got.
    if ! /usr/bin/time -f "%U %S" -o "$work/$name.cpu" \
        env QUILLET_FUZZ_METHOD="$m" "$fuzzer" -max_total_time="$chunk" -max_len=8192 \
        -artifact_prefix="$work/$name-" "$work/$name" "$root/fuzz/corpus/decoder" \
        >"$work/$name.log" 2>&1; then
      echo "$m: the fuzzer found a fault; see $work/$name.log"
      return 1
    fi
    cpu=$(awk 'END {printf "%d", $1 + $2}' "$work/$name.cpu")
    used=$((used + (cpu > 0 ? cpu : 1)))
  done
  printf '%-6s %5d CPU seconds, %5d inputs in its corpus\n' "$m" "$used" "$(ls "$work/$name" | wc -l)"
}

status=0
for ((i = 0; i < ${#methods[@]}; i += jobs)); do
  pids=()
  for m in "${methods[@]:i:jobs}"; do
    fuzz_method "$m" &
    pids+=($!)
  done
  for p in "${pids[@]}"; do wait "$p" || status=1; done
done
exit $status
