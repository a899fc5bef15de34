#!/bin/bash
# rgbhist against its peers, Pillow and OpenCV, on photo-sized pictures: first
# that all give the same counts, then time and peak memory of each as a whole
# process, beside `cat FILE > /dev/null` as the floor, and the counting kernel
# against Pillow's histogram() on an already decoded picture.
#
#   bench/peers.sh            (RUNS=5 BUILD=build-bench DATA=bench/data)
#
# Installs what it needs from Debian's packages, builds the release build and
# makes the pictures when they are missing. Exits 1 when counts differ.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD:-$ROOT/build-bench}
DATA=${DATA:-$ROOT/bench/data}
RUNS=${RUNS:-5}
PY=/usr/bin/python3  # Debian's, which the python3-* packages serve
RGBHIST=$BUILD/cli/rgbhist
PEER="$PY $ROOT/bench/peer_count.py"
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT

install_needs() {
  if [ -x /usr/bin/time ] && $PY -c 'import PIL, cv2, numpy' 2>/dev/null; then return; fi
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq python3-pil python3-opencv python3-numpy time >/dev/null
}

build() {
  cmake -S "$ROOT" -B "$BUILD" -DRGBHIST_BENCH=ON -DRGBHIST_SANITIZE=OFF -DCMAKE_BUILD_TYPE=Release \
    -DRGBHIST_GUI=OFF >/dev/null
  cmake --build "$BUILD" --target rgbhist bench_count -j2 >/dev/null
}

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b == 0) print "-"; else printf "%.2f", a / b }'; }

# Runs a command RUNS times; sets WALL_MS, CPU_MS (user + system) and PEAK_MB
# to the medians.
measure() {
  local walls=() cpus=() peaks=()
  for _ in $(seq "$RUNS"); do
    local start end
    start=$(date +%s%N)
    /usr/bin/time -f '%M %U %S' -o "$TMP/time" "$@" >/dev/null 2>"$TMP/stderr"
    end=$(date +%s%N)
    read -r peak user sys <"$TMP/time"
    walls+=($(((end - start) / 1000000)))
    cpus+=("$(awk -v u="$user" -v s="$sys" 'BEGIN { print (u + s) * 1000 }')")
    peaks+=("$(awk -v k="$peak" 'BEGIN { printf "%.1f", k / 1024 }')")
  done
  WALL_MS=$(printf '%s\n' "${walls[@]}" | median)
  CPU_MS=$(printf '%s\n' "${cpus[@]}" | median)
  PEAK_MB=$(printf '%s\n' "${peaks[@]}" | median)
}

# The counts alone (value,red,green,blue), whatever the file column says.
counts() { "$@" | cut -d, -f2-; }

install_needs
build
[ -f "$DATA/photo24.bmp" ] && [ -f "$DATA/photo8.bmp" ] && [ -f "$DATA/chart8.bmp" ] ||
  $PY "$ROOT/bench/make_pictures.py" "$DATA"

FILES=(photo24.bmp photo8.bmp chart8.bmp)
declare -A SKIP
status=0
echo "== same counts"
for file in "${FILES[@]}"; do
  path=$DATA/$file
  counts "$RGBHIST" "$path" >"$TMP/rgbhist.csv"
  for peer in pillow opencv; do
    if ! counts $PEER $peer "$path" >"$TMP/$peer.csv" 2>"$TMP/$peer.err"; then
      echo "$file: $peer cannot read it ($(tail -1 "$TMP/$peer.err")), skipped"
      SKIP[$file/$peer]=1
    elif cmp -s "$TMP/rgbhist.csv" "$TMP/$peer.csv"; then
      echo "$file: $peer gives the same counts"
    else
      echo "$file: $peer gives DIFFERENT counts"
      status=1
    fi
  done
done

echo
echo "== whole process, median of $RUNS runs (ratios: the tool's figure over rgbhist's)"
printf '%-12s %-8s %9s %9s %9s %7s %7s %8s\n' file tool wall_ms cpu_ms peak_MB x_wall x_cpu x_memory
for file in "${FILES[@]}"; do
  path=$DATA/$file
  measure "$RGBHIST" "$path"
  base_wall=$WALL_MS base_cpu=$CPU_MS base_peak=$PEAK_MB
  printf '%-12s %-8s %9s %9s %9s %7s %7s %8s\n' "$file" rgbhist "$WALL_MS" "$CPU_MS" "$PEAK_MB" 1.00 1.00 1.00
  for peer in pillow opencv; do
    [ -z "${SKIP[$file/$peer]:-}" ] || continue
    measure $PEER $peer "$path"
    printf '%-12s %-8s %9s %9s %9s %7s %7s %8s\n' "$file" "$peer" "$WALL_MS" "$CPU_MS" "$PEAK_MB" \
      "$(ratio "$WALL_MS" "$base_wall")" "$(ratio "$CPU_MS" "$base_cpu")" "$(ratio "$PEAK_MB" "$base_peak")"
  done
  measure cat "$path"
  printf '%-12s %-8s %9s %9s %9s %7s %7s %8s   (rgbhist takes %sx the floor)\n' "$file" cat "$WALL_MS" \
    "$CPU_MS" "$PEAK_MB" "$(ratio "$WALL_MS" "$base_wall")" "$(ratio "$CPU_MS" "$base_cpu")" \
    "$(ratio "$PEAK_MB" "$base_peak")" "$(ratio "$base_wall" "$WALL_MS")"
done

echo
echo "== counting a decoded picture: the kernel (CountChannels) against Pillow's histogram()"
"$BUILD/bench/bench_count" --picture="$DATA/photo24.bmp" --benchmark_filter='^File/' \
  --benchmark_repetitions="$RUNS" --benchmark_report_aggregates_only=true --benchmark_format=json \
  >"$TMP/kernel.json" 2>/dev/null
read -r kernel_wall kernel_cpu < <($PY -c '
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
median = next(r for r in runs if r.get("aggregate_name") == "median")
print("%.1f %.1f" % (median["real_time"], median["cpu_time"]))' "$TMP/kernel.json")
read -r pillow_wall pillow_cpu < <($PEER pillow-hist "$DATA/photo24.bmp" "$RUNS" |
  awk '{ printf "%.1f %.1f\n", $1 * 1000, $2 * 1000 }')
echo "photo24.bmp, wall ms: kernel $kernel_wall, Pillow histogram() $pillow_wall:" \
  "kernel $(ratio "$pillow_wall" "$kernel_wall")x faster"
echo "photo24.bmp, CPU ms:  kernel $kernel_cpu, Pillow histogram() $pillow_cpu:" \
  "kernel $(ratio "$pillow_cpu" "$kernel_cpu")x faster"
exit $status
