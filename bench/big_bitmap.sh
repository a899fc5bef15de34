#!/bin/bash
# Every core for one picture, and for many: prints the goal table.
#
#   one big bitmap   rgbhist on an 8000 x 6000 24-bit bitmap (144 MB) with one
#                    processor (taskset -c 0: the process may use one, so the
#                    rows are counted in one band) and with all of them,
#                    beside `cat FILE > /dev/null`, the floor of reading the
#                    file once. Goals: all processors at least 2.5x one (on
#                    8), and no slower than cat.
#   many small ones  `rgbhist -j 1` against the default -j (the processor
#                    count) on 1,000 bitmaps of 512 x 384. Goal: at least 80 %
#                    efficiency (6.4x on 8). Beside it, when the build has the
#                    benchmarks (-DRGBHIST_BENCH=ON), the same ratio for
#                    bench_many_floor: threads that only read and count the
#                    files, the most this machine allows.
#
# Counts are checked first: one processor against all, -j 1 against the
# default byte for byte, and each file opened once (strace). Wall times are
# hyperfine's medians (with warm-up runs) at this process's priority, CPU
# times its means; peak
# memory is /usr/bin/time's. Exits 1 when a check fails; the goals are
# printed as met or not, whatever the machine's load, which is printed too.
#
#   bench/big_bitmap.sh [FILE.bmp]   (RUNS=15 BUILD=build/release DATA=bench/data)
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD:-$ROOT/build/release}
DATA=${DATA:-$ROOT/bench/data}
RUNS=${RUNS:-15}
RGBHIST=$BUILD/cli/rgbhist
N=$(nproc)
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT

cmake -S "$ROOT" -B "$BUILD" -DRGBHIST_SANITIZE=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD" --target rgbhist -j"$N" >/dev/null
FLOOR=""
if grep -q '^RGBHIST_BENCH:BOOL=ON' "$BUILD/CMakeCache.txt"; then
  cmake --build "$BUILD" --target bench_many_floor -j"$N" >/dev/null
  FLOOR=$BUILD/bench/bench_many_floor
fi
FILE=${1:-$DATA/photo24.bmp}
MANY=$DATA/many
if [ ! -f "$FILE" ] || [ ! -d "$MANY" ]; then
  /usr/bin/python3 "$ROOT/bench/make_pictures.py" "$DATA"
fi
for tool in hyperfine strace taskset; do
  command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 1; }
done
LAST=$((N - 1))

fail() { echo "$*" >&2; exit 1; }
taskset -c 0 "$RGBHIST" "$FILE" >"$TMP/one.csv"
"$RGBHIST" "$FILE" >"$TMP/all.csv"
cmp -s "$TMP/one.csv" "$TMP/all.csv" || fail "counts differ between one processor and all of them"
"$RGBHIST" -j 1 "$MANY" >"$TMP/j1.csv"
"$RGBHIST" "$MANY" >"$TMP/jn.csv"
cmp -s "$TMP/j1.csv" "$TMP/jn.csv" || fail "the output of -j $N differs from that of -j 1"
files=$(find "$MANY" -name '*.bmp' | wc -l)
opens=$(strace -f -e trace=open,openat -o "$TMP/strace" "$RGBHIST" "$MANY" >/dev/null && grep -c "$MANY/.*\.bmp" "$TMP/strace" || true)
[ "$opens" -eq "$files" ] || fail "$files files opened $opens times"

# "median-wall-ms mean-cpu-ms" of each command, one a line (CPU: user and
# system, which the machine's other load changes less).
medians() {
  hyperfine -N --warmup 3 --runs "$RUNS" --style none --export-json "$TMP/h.json" "$@" >/dev/null 2>&1
  /usr/bin/python3 -c 'import json, sys
for r in json.load(open(sys.argv[1]))["results"]:
    print("%.1f %.1f" % (r["median"] * 1000, (r["user"] + r["system"]) * 1000))' "$TMP/h.json"
}
wall() { echo "${1% *}"; }
cpu() { echo "${1#* }"; }
peak_mib() { /usr/bin/time -f %M -o "$TMP/peak" "$@" >/dev/null && awk '{ printf "%.1f", $1 / 1024 }' "$TMP/peak"; }
load() { cut -d' ' -f1-3 /proc/loadavg; }

echo "$N processors; load before: $(load)"
cat "$FILE" >/dev/null  # into the page cache
mapfile -t big < <(medians "cat $FILE" "taskset -c 0 $RGBHIST $FILE" "taskset -c 0-$LAST $RGBHIST $FILE")
mapfile -t many < <(medians "$RGBHIST -j 1 $MANY" "$RGBHIST $MANY")
# The floor's files a second on one thread and on all, medians of 5.
floor_ratio=""
if [ -n "$FLOOR" ]; then
  "$FLOOR" --files="$MANY" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_format=json >"$TMP/floor.json" 2>/dev/null
  floor_ratio=$(/usr/bin/python3 -c 'import json, sys
rates = {b["threads"]: b["items_per_second"] for b in json.load(open(sys.argv[1]))["benchmarks"]
         if b.get("aggregate_name") == "median"}
print("%.2f" % (rates[max(rates)] / rates[1]))' "$TMP/floor.json")
fi
echo "load after: $(load)"
peak_one=$(peak_mib taskset -c 0 "$RGBHIST" "$FILE")
peak_all=$(peak_mib "$RGBHIST" "$FILE")

met() { awk -v v="$1" -v goal="$2" 'BEGIN { print (v >= goal ? "met" : "not met") }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
printf '\n%-36s %10s %10s %10s\n' "$(basename "$FILE"), $RUNS runs" wall-ms cpu-ms peak-MiB
row() { printf '%-36s %10s %10s %10s\n' "$1" "$(wall "$2")" "$(cpu "$2")" "$3"; }
row "cat FILE > /dev/null" "${big[0]}" -
row "rgbhist, 1 processor" "${big[1]}" "$peak_one"
row "rgbhist, $N processors" "${big[2]}" "$peak_all"
row "$files bitmaps, rgbhist -j 1" "${many[0]}" -
row "$files bitmaps, rgbhist (-j $N)" "${many[1]}" -
speedup=$(ratio "$(wall "${big[1]}")" "$(wall "${big[2]}")")
floor=$(ratio "$(wall "${big[0]}")" "$(wall "${big[2]}")")
scaling=$(ratio "$(wall "${many[0]}")" "$(wall "${many[1]}")")
efficiency=$(awk -v s="$scaling" -v n="$N" 'BEGIN { printf "%.0f", 100 * s / n }')
goal_speedup=$(awk -v n="$N" 'BEGIN { print (n >= 8 ? 2.5 : 2.5 * n / 8) }')
printf '\n%-44s %8s %10s  %s\n' goal measured wanted ""
printf '%-44s %7sx %9sx  %s\n' "big bitmap, 1 processor / $N" "$speedup" "$goal_speedup" "$(met "$speedup" "$goal_speedup")"
printf '%-44s %7sx %9sx  %s\n' "big bitmap, cat / rgbhist on $N" "$floor" 1 "$(met "$floor" 1)"
printf '%-44s %7sx %9sx  %s (%s %% efficiency)\n' "small bitmaps, -j 1 / -j $N" "$scaling" \
  "$(awk -v n="$N" 'BEGIN { printf "%.1f", 0.8 * n }')" "$(met "$scaling" "$(awk -v n="$N" 'BEGIN { print 0.8 * n }')")" \
  "$efficiency"
if [ -n "$floor_ratio" ]; then
  printf '%-44s %7sx\n' "the floor (bench_many_floor), 1 / $N threads" "$floor_ratio"
fi
echo "checked: equal counts on 1 and $N processors; -j $N output equal to -j 1; $files files opened $opens times"
