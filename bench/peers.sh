#!/bin/bash
# rgbhist against its peers, Pillow and OpenCV, on photo-sized pictures: first
# that all give the same counts, then time and peak memory of each as a whole
# process, beside `cat FILE > /dev/null` as the floor, and the counting kernel
# against Pillow's histogram() on an already decoded picture. Then the data
# set sections: 1,000 small bitmaps counted with -j 2 and -j 1 against one
# Python process looping over Pillow, and an 8000 x 6000 PNG and JPEG against
# Pillow, with a plain decode (pngtopnm, djpeg) as the floor.
#
#   bench/peers.sh [SECTION]...   (RUNS=5 BUILD=build-bench DATA=bench/data)
#
# SECTIONs: bitmaps (the first part), kernel, many, photos; all by default.
# Installs what it needs from Debian's packages, builds the release build and
# makes the pictures when they are missing. Exits 1 when counts differ; the
# data set sections check the counts before they time anything.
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
  if [ -x /usr/bin/time ] && [ -x /usr/bin/djpeg ] && [ -x /usr/bin/pngtopnm ] &&
    $PY -c 'import PIL, cv2, numpy' 2>/dev/null; then return; fi
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq python3-pil python3-opencv python3-numpy time \
    libjpeg-turbo-progs netpbm >/dev/null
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
  local walls=() cpus=() peaks=() peak user sys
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

SECTIONS=("$@")
[ ${#SECTIONS[@]} -gt 0 ] || SECTIONS=(bitmaps kernel many photos)
wanted() { [[ " ${SECTIONS[*]} " == *" $1 "* ]]; }

install_needs
build
[ -f "$DATA/photo24.bmp" ] && [ -f "$DATA/photo8.bmp" ] && [ -f "$DATA/chart8.bmp" ] &&
  [ -f "$DATA/photo.png" ] && [ -f "$DATA/photo.jpg" ] && [ -f "$DATA/many/0999.bmp" ] ||
  $PY "$ROOT/bench/make_pictures.py" "$DATA"
echo "load before: $(uptime)"

status=0
bitmaps() {
FILES=(photo24.bmp photo8.bmp chart8.bmp)
declare -A SKIP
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

}

kernel() {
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
}

# 1,000 bitmaps of 512 x 384: rgbhist on their folder with two jobs and with
# one, against one Python process that opens and counts them in turn.
many() {
  echo
  echo "== 1,000 bitmaps of 512 x 384 (${DATA}/many), whole process, median of $RUNS runs"
  "$RGBHIST" -j 2 "$DATA/many" >"$TMP/many2.csv"
  "$RGBHIST" -j 1 "$DATA/many" >"$TMP/many1.csv"
  $PEER pillow-many "$DATA/many" >"$TMP/many-pillow.csv"
  if ! cmp -s "$TMP/many1.csv" "$TMP/many2.csv"; then
    echo "rgbhist -j 2 and -j 1 give DIFFERENT output"
    status=1
    return
  fi
  if ! cmp -s "$TMP/many2.csv" "$TMP/many-pillow.csv"; then
    echo "rgbhist and Pillow give DIFFERENT counts"
    status=1
    return
  fi
  echo "rgbhist -j 2, rgbhist -j 1 and Pillow give the same counts for all 1,000"
  printf '%-16s %9s %9s %9s\n' tool wall_ms cpu_ms peak_MB
  measure "$RGBHIST" -j 2 "$DATA/many"
  local wall2=$WALL_MS
  printf '%-16s %9s %9s %9s\n' "rgbhist -j 2" "$WALL_MS" "$CPU_MS" "$PEAK_MB"
  measure "$RGBHIST" -j 1 "$DATA/many"
  local wall1=$WALL_MS
  printf '%-16s %9s %9s %9s\n' "rgbhist -j 1" "$WALL_MS" "$CPU_MS" "$PEAK_MB"
  measure $PEER pillow-many "$DATA/many"
  printf '%-16s %9s %9s %9s\n' "Pillow loop" "$WALL_MS" "$CPU_MS" "$PEAK_MB"
  echo "rgbhist -j 2 is $(ratio "$WALL_MS" "$wall2")x faster than the Pillow loop (wall), " \
    "$(ratio "$wall1" "$wall2")x faster than -j 1"
}

# An 8000 x 6000 PNG and JPEG: rgbhist against Pillow's open and histogram,
# and against a plain decode to nowhere, the least any reader must spend.
photos() {
  echo
  echo "== 8000 x 6000 PNG and JPEG, whole process, median of $RUNS runs"
  local file floor
  for file in photo.png photo.jpg; do
    counts "$RGBHIST" "$DATA/$file" >"$TMP/rgbhist.csv"
    counts $PEER pillow "$DATA/$file" >"$TMP/pillow.csv"
    if cmp -s "$TMP/rgbhist.csv" "$TMP/pillow.csv"; then
      echo "$file: Pillow gives the same counts"
    else
      echo "$file: Pillow gives DIFFERENT counts, not timed"
      status=1
      continue
    fi
  done
  printf '%-10s %-9s %9s %9s %9s\n' file tool wall_ms cpu_ms peak_MB
  for file in photo.png photo.jpg; do
    measure "$RGBHIST" "$DATA/$file"
    local wall=$WALL_MS peak=$PEAK_MB
    printf '%-10s %-9s %9s %9s %9s\n' "$file" rgbhist "$WALL_MS" "$CPU_MS" "$PEAK_MB"
    measure $PEER pillow "$DATA/$file"
    local pillow_wall=$WALL_MS pillow_peak=$PEAK_MB
    printf '%-10s %-9s %9s %9s %9s\n' "$file" Pillow "$WALL_MS" "$CPU_MS" "$PEAK_MB"
    if [ "$file" = photo.png ]; then floor=pngtopnm; else floor=djpeg; fi
    measure sh -c "$floor \"\$0\" >/dev/null" "$DATA/$file"
    printf '%-10s %-9s %9s %9s %9s\n' "$file" "$floor" "$WALL_MS" "$CPU_MS" "$PEAK_MB"
    echo "$file: rgbhist takes $(ratio "$wall" "$pillow_wall")x Pillow's wall time and" \
      "$(ratio "$peak" "$pillow_peak")x its peak memory, $(ratio "$wall" "$WALL_MS")x the wall time of $floor"
  done
}

for section in bitmaps kernel many photos; do
  if wanted "$section"; then $section; fi
done
echo
echo "load after: $(uptime)"
exit $status
