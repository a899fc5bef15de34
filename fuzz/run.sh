#!/usr/bin/env bash
# Runs one fuzz target from its committed corpus for a while, merges what it
# found back into a minimised corpus, and adds the run to the table in
# fuzz/README.md, so that runs add up across sessions.
#
#   fuzz/run.sh TARGET SECONDS [JOBS]    e.g. fuzz/run.sh fuzz_bmp 3600 4
#
# JOBS fuzzers (default 1) run side by side from the same corpus, each with
# a seed and a folder of new inputs of its own; their runs add up in one row.
# SECONDS 0 only merges the corpus again, within its size, and adds no row.
# TARGET is a fuzz_*.cpp name without the extension. The clang build lives in
# build/fuzz (configured here when missing); new inputs and crash artifacts go
# below build/fuzz-work, never into the tree, until the merge keeps those that
# add coverage. A finding stops the run and is left in build/fuzz-work/TARGET/
# for a regression case under tests/data/regressions/TARGET/.
set -euo pipefail
cd "$(dirname "$0")/.."

[ $# -eq 2 ] || [ $# -eq 3 ] || { echo "usage: fuzz/run.sh TARGET SECONDS [JOBS]" >&2; exit 2; }
target=$1
seconds=$2
jobs=${3:-1}
[ -f "fuzz/$target.cpp" ] || { echo "fuzz/run.sh: no fuzz/$target.cpp" >&2; exit 2; }
[[ $seconds =~ ^[0-9]+$ ]] || { echo "fuzz/run.sh: SECONDS must be a number" >&2; exit 2; }
[[ $jobs =~ ^[1-9][0-9]*$ ]] || { echo "fuzz/run.sh: JOBS must be a number from 1" >&2; exit 2; }

build=build/fuzz
if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRGBHIST_FUZZ=ON \
    -DRGBHIST_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target "$target" -j"$(nproc)" >/dev/null
binary="$build/fuzz/$target"

corpus=fuzz/corpus/$target
work=build/fuzz-work/$target
rm -rf "$work"/new-*
mkdir -p "$corpus" "$work/artifacts"
# An earlier finding left there would be counted as this run's.
if [ "$seconds" -gt 0 ] && [ -n "$(find "$work/artifacts" -type f -print -quit)" ]; then
  echo "fuzz/run.sh: $work/artifacts/ still holds an earlier finding; keep it under" \
       "tests/data/regressions/$target/ and remove it first" >&2
  exit 2
fi

# The same limits as every earlier run, so that the table's rows compare:
# inputs up to 64 KiB, 256 MB for any one allocation. libFuzzer's timeout
# counts wall time, which a loaded machine stretches: one second fired on
# inputs that replay in 9 to 78 ms while other fuzzers and builds shared the
# processors, and ten seconds fired on an input that replays in 0.3 s while
# niced fuzzers waited behind other sessions' builds. So the fuzzers stop an
# input after 30 seconds, and such an input is a finding only when it also
# takes more than a second of processor time alone (checked below).
options=(-max_len=65536 -timeout=30 -malloc_limit_mb=256 -rss_limit_mb=2048
         -print_final_stats=1 -artifact_prefix="$work/artifacts/")
cpu_seconds_per_input=1
# Qt keeps caches until exit, which LeakSanitizer would call leaks.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
export QT_QPA_PLATFORM=offscreen

status=0
started=$SECONDS
if [ "$seconds" -gt 0 ]; then
  pids=()
  for ((job = 1; job <= jobs; job++)); do
    mkdir -p "$work/new-$job"
    "$binary" "${options[@]}" -max_total_time="$seconds" "$work/new-$job" "$corpus" >"$work/run-$job.log" 2>&1 &
    pids+=($!)
  done
  # A finding ends its fuzzer at once; the others stop with it.
  for ((left = jobs; left > 0; left--)); do
    code=0
    wait -n "${pids[@]}" 2>/dev/null || code=$?
    if [ "$code" -ne 0 ] && [ "$status" -eq 0 ]; then
      status=$code
      kill "${pids[@]}" 2>/dev/null || true
    fi
  done
fi
# What the fuzzers ran for, which a finding cuts short.
ran=$((SECONDS - started))

# A timeout stands when the input, run alone, takes more processor time than
# allowed (start-up of the program not counted); otherwise the machine was
# only busy, and the input goes to slow/ for a look, not into the findings.
empty=$work/empty-input
: >"$empty"
# libFuzzer also keeps an input that took more than ten seconds of wall time
# as a slow unit without stopping; it is checked the same way.
for artifact in "$work"/artifacts/timeout-* "$work"/artifacts/slow-unit-*; do
  [ -f "$artifact" ] || continue
  # time(1) writes to a file of its own: the program's output is not wanted.
  /usr/bin/time -o "$work/cpu" -f '%U %S' "$binary" -timeout=60 -runs=1 "$artifact" >/dev/null 2>&1 || true
  cpu=$(tail -n 1 "$work/cpu")
  /usr/bin/time -o "$work/cpu" -f '%U %S' "$binary" -runs=1 "$empty" >/dev/null 2>&1 || true
  base=$(tail -n 1 "$work/cpu")
  if awk -v c="$cpu" -v b="$base" -v limit="$cpu_seconds_per_input" \
       'BEGIN { split(c, x, " "); split(b, y, " "); exit !((x[1] + x[2]) - (y[1] + y[2]) <= limit) }'; then
    mkdir -p "$work/slow"
    mv "$artifact" "$work/slow/"
    echo "fuzz/run.sh: $(basename "$artifact") took $cpu s of processor time alone: slow under load, no finding" >&2
    [ "$status" -ne 0 ] && [ -z "$(find "$work/artifacts" -type f -print -quit)" ] && status=0
  fi
done

# The row sums the fuzzers' runs; its coverage is the best one reached.
runs=0
cov=""
ft=""
for ((job = 1; job <= jobs && seconds > 0; job++)); do
  log="$work/run-$job.log"
  job_runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  runs=$((runs + ${job_runs:-0}))
  done_line=$(grep -E '^#[0-9]+.*(DONE|pulse|NEW|REDUCE|INITED)' "$log" | tail -n 1 || true)
  job_cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$done_line")
  job_ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$done_line")
  if [ -n "$job_cov" ] && [ "$job_cov" -gt "${cov:-0}" ]; then cov=$job_cov; fi
  if [ -n "$job_ft" ] && [ "$job_ft" -gt "${ft:-0}" ]; then ft=$job_ft; fi
done
findings=$(find "$work/artifacts" -type f | wc -l)

# Keep only what adds coverage, in a fresh folder that replaces the corpus.
# The repository holds every corpus, so each should take at most 512 KiB:
# past that the merge runs again with inputs cut to half their length, which
# keeps the short inputs that reach the same code, down to inputs of 1 KiB,
# whose corpus is kept whatever its size (the window path's and the
# player's pass the cap by a few hundred KiB).
corpus_cap=$((512 * 1024))
max_len=65536
pool=("$corpus")
for folder in "$work"/new-*; do [ -d "$folder" ] && pool+=("$folder"); done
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
rm -rf "$merged" "$work"/new-*
files=$(find "$corpus" -type f | wc -l)
bytes=$(du -sb "$corpus" | cut -f1)

if [ "$seconds" -eq 0 ]; then
  echo "fuzz/run.sh: $target's corpus merged again: $files files, $bytes bytes"
  exit 0
fi
# A row of several fuzzers gives its seconds as "seconds x fuzzers".
span=$ran
[ "$jobs" -gt 1 ] && span="$ran × $jobs"
row="| $(date -u +%Y-%m-%d) | \`$target\` | $span | $runs | ${cov:-?} | ${ft:-?} | $files | $bytes | $findings |"
# Rows go at the end of the table of runs, which ends the file.
printf '%s\n' "$row" >>fuzz/README.md
total=$(awk -F'|' -v t="\`$target\`" '$3 ~ t { gsub(/ /, "", $5); s += $5 } END { print s + 0 }' fuzz/README.md)
echo "$row"
echo "fuzz/run.sh: $target has $total runs in all; corpus $files files, $bytes bytes"
if [ "$findings" -gt 0 ] || [ "$status" -ne 0 ]; then
  echo "fuzz/run.sh: the run ended with status $status and $findings finding(s): see $work/run-*.log and" \
       "$work/artifacts/" >&2
  exit 1
fi
