#!/bin/bash
# One big bitmap on every core: rgbhist on an 8000 x 6000 24-bit bitmap
# (144 MB) with one processor (taskset -c 0: the process may use one, so the
# rows are counted in one band) and with all of them, beside
# `cat FILE > /dev/null`, the floor of reading the file once. The three are
# run in turn, RUNS rounds, so that the machine's other load falls on all of
# them alike; prints the medians of wall time, CPU time and peak memory, and
# the ratios. Exits 1 when the two rgbhist runs give different counts.
#
#   bench/big_bitmap.sh [FILE.bmp]   (RUNS=9 BUILD=build-bench DATA=bench/data)
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD:-$ROOT/build-bench}
DATA=${DATA:-$ROOT/bench/data}
RUNS=${RUNS:-9}
RGBHIST=$BUILD/cli/rgbhist
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT

cmake -S "$ROOT" -B "$BUILD" -DRGBHIST_SANITIZE=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD" --target rgbhist -j2 >/dev/null
FILE=${1:-$DATA/photo24.bmp}
[ -f "$FILE" ] || /usr/bin/python3 "$ROOT/bench/make_pictures.py" "$DATA"
LAST=$(( $(nproc) - 1 ))

taskset -c 0 "$RGBHIST" "$FILE" >"$TMP/one.csv"
"$RGBHIST" "$FILE" >"$TMP/all.csv"
if ! cmp -s "$TMP/one.csv" "$TMP/all.csv"; then
  echo "counts differ between one processor and all of them" >&2
  exit 1
fi

# Appends "wall-ms cpu-ms peak-MiB" of one run to $TMP/NAME.
once() {
  local name=$1 start end peak user sys
  shift
  start=$(date +%s%N)
  /usr/bin/time -f '%M %U %S' -o "$TMP/time" "$@" >/dev/null
  end=$(date +%s%N)
  read -r peak user sys <"$TMP/time"
  awk -v ns=$((end - start)) -v u="$user" -v s="$sys" -v k="$peak" \
    'BEGIN { printf "%.1f %.0f %.1f\n", ns / 1e6, (u + s) * 1000, k / 1024 }' >>"$TMP/$name"
}
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
column_median() { awk -v c="$2" '{ print $c }' "$TMP/$1" | median; }

echo "$(nproc) processors; load before: $(uptime | sed 's/.*load average: //')"
cat "$FILE" >/dev/null  # into the page cache
for _ in $(seq "$RUNS"); do
  once cat sh -c 'cat "$0" >/dev/null' "$FILE"
  once one taskset -c 0 "$RGBHIST" "$FILE"
  once all taskset -c "0-$LAST" "$RGBHIST" "$FILE"
done
echo "load after: $(uptime | sed 's/.*load average: //')"
printf '%-28s %9s %9s %9s\n' "$(basename "$FILE"), $RUNS runs" wall-ms cpu-ms peak-MiB
for name in cat one all; do
  label=$name
  [ "$name" = cat ] && label="cat FILE > /dev/null"
  [ "$name" = one ] && label="rgbhist, 1 processor"
  [ "$name" = all ] && label="rgbhist, $(nproc) processors"
  printf '%-28s %9s %9s %9s\n' "$label" "$(column_median $name 1)" "$(column_median $name 2)" "$(column_median $name 3)"
done
awk -v one="$(column_median one 1)" -v all="$(column_median all 1)" -v cat="$(column_median cat 1)" \
  'BEGIN { printf "1 processor / all: %.2fx; cat / all: %.2fx\n", one / all, cat / all }'
