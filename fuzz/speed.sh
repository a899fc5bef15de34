#!/usr/bin/env bash
# Measures how many inputs a second each fuzz target runs: one fuzzer at a
# time, from its committed corpus, which it leaves as it is, with the limits
# of fuzz/run.sh. Prints a line a target with the load average at its start.
#
#   fuzz/speed.sh [SECONDS [TARGET...]]    default 20 seconds, every target
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-20}
shift || true
[[ $seconds =~ ^[1-9][0-9]*$ ]] || { echo "usage: fuzz/speed.sh [SECONDS [TARGET...]]" >&2; exit 2; }
if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for source in fuzz/fuzz_*.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi

build=build/fuzz
if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRGBHIST_FUZZ=ON \
    -DRGBHIST_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target "${targets[@]}" -j"$(nproc)" >/dev/null

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
export QT_QPA_PLATFORM=offscreen
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
printf '%-20s %10s %8s %10s  %s\n' target runs seconds runs/s "load (1, 5, 15 min) on $(nproc) processors"
for target in "${targets[@]}"; do
  load=$(cut -d' ' -f1-3 /proc/loadavg)
  mkdir -p "$scratch/$target"
  "$build/fuzz/$target" -max_len=65536 -timeout=10 -malloc_limit_mb=256 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$scratch/" -max_total_time="$seconds" "$scratch/$target" "fuzz/corpus/$target" \
    >"$scratch/$target.log" 2>&1 || true
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$scratch/$target.log" | tail -n 1)
  took=$(sed -n 's/^stat::.*//; s/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$scratch/$target.log" | tail -n 1)
  took=${took:-$seconds}
  [ "$took" -gt 0 ] || took=1
  printf '%-20s %10s %8s %10s  %s\n' "$target" "${runs:-?}" "$took" "$(( ${runs:-0} / took ))" "$load"
done
