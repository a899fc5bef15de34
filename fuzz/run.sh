#!/usr/bin/env bash
# Runs one fuzz target from its committed corpus for a while, merges what it
# found back into a minimised corpus, and adds the run to the table in
# fuzz/README.md, so that runs add up across sessions.
#
#   fuzz/run.sh TARGET SECONDS        e.g. fuzz/run.sh fuzz_bmp 3600
#
# SECONDS 0 only merges the corpus again, within its size, and adds no row.
# TARGET is a fuzz_*.cpp name without the extension. The clang build lives in
# build/fuzz (configured here when missing); new inputs and crash artifacts go
# below build/fuzz-work, never into the tree, until the merge keeps those that
# add coverage. A finding stops the run and is left in build/fuzz-work/TARGET/
# for a regression case under tests/data/regressions/TARGET/.
set -euo pipefail
cd "$(dirname "$0")/.."

[ $# -eq 2 ] || { echo "usage: fuzz/run.sh TARGET SECONDS" >&2; exit 2; }
target=$1
seconds=$2
[ -f "fuzz/$target.cpp" ] || { echo "fuzz/run.sh: no fuzz/$target.cpp" >&2; exit 2; }
[[ $seconds =~ ^[0-9]+$ ]] || { echo "fuzz/run.sh: SECONDS must be a number" >&2; exit 2; }

build=build/fuzz
if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRGBHIST_FUZZ=ON \
    -DRGBHIST_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target "$target" -j"$(nproc)" >/dev/null
binary="$build/fuzz/$target"

corpus=fuzz/corpus/$target
work=build/fuzz-work/$target
mkdir -p "$corpus" "$work/new" "$work/artifacts"
# An earlier finding left there would be counted as this run's.
if [ "$seconds" -gt 0 ] && [ -n "$(find "$work/artifacts" -type f -print -quit)" ]; then
  echo "fuzz/run.sh: $work/artifacts/ still holds an earlier finding; keep it under" \
       "tests/data/regressions/$target/ and remove it first" >&2
  exit 2
fi
log="$work/run.log"

# The same limits as every earlier run, so that the table's rows compare:
# inputs up to 64 KiB, one second per input, 256 MB for any one allocation.
options=(-max_len=65536 -timeout=1 -malloc_limit_mb=256 -rss_limit_mb=2048
         -print_final_stats=1 -artifact_prefix="$work/artifacts/")
# Qt keeps caches until exit, which LeakSanitizer would call leaks.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
export QT_QPA_PLATFORM=offscreen

status=0
if [ "$seconds" -gt 0 ]; then
  "$binary" "${options[@]}" -max_total_time="$seconds" "$work/new" "$corpus" >"$log" 2>&1 || status=$?
else
  : >"$log"
fi

runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
done_line=$(grep -E '^#[0-9]+.*(DONE|pulse|NEW|REDUCE|INITED)' "$log" | tail -n 1 || true)
cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$done_line")
ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$done_line")
findings=$(find "$work/artifacts" -type f | wc -l)

# Keep only what adds coverage, in a fresh folder that replaces the corpus.
# The repository holds every corpus, so each may take at most 512 KiB: past
# that the merge runs again with inputs cut to half their length, which keeps
# the short inputs that reach the same code.
corpus_cap=$((512 * 1024))
max_len=65536
pool=("$corpus" "$work/new")
previous=""
while :; do
  merged=$(mktemp -d)
  "$binary" "${options[@]}" -max_len="$max_len" -merge=1 "$merged" "${pool[@]}" >"$work/merge.log" 2>&1
  [ -n "$previous" ] && rm -rf "$previous"
  if [ "$(du -sb "$merged" | cut -f1)" -le "$corpus_cap" ] || [ "$max_len" -le 1024 ]; then break; fi
  previous=$merged
  pool=("$merged")
  max_len=$((max_len / 2))
done
rm -rf "$corpus"
mkdir -p "$corpus"
cp "$merged"/* "$corpus"/ 2>/dev/null || true
rm -rf "$merged" "$work/new"
files=$(find "$corpus" -type f | wc -l)
bytes=$(du -sb "$corpus" | cut -f1)

if [ "$seconds" -eq 0 ]; then
  echo "fuzz/run.sh: $target's corpus merged again: $files files, $bytes bytes"
  exit 0
fi
row="| $(date -u +%Y-%m-%d) | \`$target\` | $seconds | ${runs:-0} | ${cov:-?} | ${ft:-?} | $files | $bytes | $findings |"
# Rows go at the end of the table of runs, which ends the file.
printf '%s\n' "$row" >>fuzz/README.md
total=$(awk -F'|' -v t="\`$target\`" '$3 ~ t { gsub(/ /, "", $5); s += $5 } END { print s + 0 }' fuzz/README.md)
echo "$row"
echo "fuzz/run.sh: $target has $total runs in all; corpus $files files, $bytes bytes"
if [ "$findings" -gt 0 ] || [ "$status" -ne 0 ]; then
  echo "fuzz/run.sh: the run ended with status $status and $findings finding(s): see $log and $work/artifacts/" >&2
  exit 1
fi
