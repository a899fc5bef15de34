#!/bin/bash
# rgbhist on data sets, one run each, given as ratios, on this machine's
# processors with its load printed beside every figure:
#
#   first    the time to the first byte of output for a folder of 100,000
#            files and for --files0-from of 100,000 names
#   total    `rgbhist --total --stats -j N` against two peers on the same N
#            processors: a Python Pool(N) of Pillow open, histogram and sum,
#            and a Pool(N) of numpy float64 sums for mean and standard
#            deviation; on FILES mixed photos of 640 x 480 to 1600 x 1200
#            (JPEG, PNG, WebP lossy and lossless, TIFF uncompressed, LZW and
#            Deflate) and on BITMAPS bitmaps of those sizes, for each N of
#            JOBS. The counts (against Pillow) and the statistics (against
#            numpy, to the 4 decimals printed) are checked equal before
#            anything is timed.
#   kinds    the same three on KIND_FILES files of each format of the mix
#            alone, at the first N of JOBS, to show where the time goes.
#   scaling  -j 1 against the default -j (the processor count) on 1,000 small
#            BMPs, PNGs and JPEGs: speed-up and efficiency, and that the
#            output of -j N is byte for byte that of -j 1.
#
#   bench/dataset.sh [SECTION]...   (BUILD=build/release DATA=bench/data/dataset
#                                    FILES=10000 BITMAPS=1000 KIND_FILES=500
#                                    JOBS="$(nproc)")
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD:-$ROOT/build/release}
DATA=${DATA:-$ROOT/bench/data/dataset}
FILES=${FILES:-10000}
BITMAPS=${BITMAPS:-1000}
KIND_FILES=${KIND_FILES:-500}
JOBS=${JOBS:-$(nproc)}
PY=/usr/bin/python3 # Debian's, which the python3-* packages serve
PEERS="$PY $ROOT/bench/dataset_peers.py"
RGBHIST=$BUILD/cli/rgbhist
N=$(nproc)
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT

load() { cut -d' ' -f1 /proc/loadavg; }
now_ms() { date +%s%3N; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b == 0) print "-"; else printf "%.2f", a / b }'; }

build() {
  cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DRGBHIST_SANITIZE=OFF >/dev/null
  cmake --build "$BUILD" --target rgbhist -j"$N" >/dev/null
}

# Milliseconds from the start of a command to the first byte it writes.
first_byte_ms() {
  $PY - "$@" <<'PY'
import subprocess, sys, time
start = time.perf_counter()
child = subprocess.Popen(sys.argv[1:], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
child.stdout.read(1)
print(f"{(time.perf_counter() - start) * 1000:.1f}")
child.kill()
child.wait()
PY
}

section_first() {
  local folder=$DATA/hundred-thousand
  if [ ! -f "$folder/.complete" ]; then
    mkdir -p "$folder"
    $PEERS make "$TMP/one" 1 bmp 4 3
    local one
    one=$(ls "$TMP"/one/*.bmp)
    $PY -c 'import sys; b = open(sys.argv[1], "rb").read(); [open(f"{sys.argv[2]}/{i:06d}.bmp", "wb").write(b) for i in range(100000)]' "$one" "$folder"
    touch "$folder/.complete"
  fi
  find "$folder" -name '*.bmp' -print0 | sort -z >"$TMP/names0"
  echo "first output, 100,000 files of 4 x 3 pixels, $N processors, load $(load):"
  local start
  start=$(now_ms)
  ls -f "$folder" | wc -l >/dev/null
  echo "  the folder read whole by ls -f, the floor of any sorted walk: $(($(now_ms) - start)) ms"
  echo "  folder:         $(first_byte_ms "$RGBHIST" "$folder") ms"
  echo "  --files0-from:  $(first_byte_ms "$RGBHIST" --files0-from="$TMP/names0") ms"
  echo "  --files0-from=- from find: $(first_byte_ms sh -c "find '$folder' -name '*.bmp' -print0 | '$RGBHIST' --files0-from=-") ms"
}

# Checks that the outputs in $TMP agree: rgbhist's counts are Pillow's, and
# its mean and standard deviation, as printed (4 decimals), are those of
# float64 over Pillow's summed counts and those of the numpy peer rounded
# alike.
check_total() {
  $PY - "$TMP" <<'PY'
import json, sys
d = sys.argv[1]
counts = json.load(open(f"{d}/counts.json"))[0]
stats = json.load(open(f"{d}/stats.json"))[0]
pillow = json.load(open(f"{d}/pillow.json"))
numpy = json.load(open(f"{d}/numpy.json"))
assert counts["failed"] == 0, counts["failed"]
assert counts["files"] == pillow["files"] == numpy["files"], (counts["files"], pillow["files"], numpy["files"])
for c in ("red", "green", "blue"):
    assert counts[c] == pillow[c]["counts"], f"{c}: counts differ from Pillow's"
    for field in ("mean", "stddev"):
        printed = f"{stats[c][field]:.4f}"
        for peer, value in (("Pillow's counts", pillow[c][field]), ("numpy", numpy[c][field])):
            assert f"{value:.4f}" == printed, (c, field, printed, peer, value)
PY
}

# Runs rgbhist's total and both peers once on $1 with $2 jobs, into $TMP;
# the wall times in milliseconds go to the variables wall_rgbhist,
# wall_pillow and wall_numpy.
run_total() {
  local folder=$1 jobs=$2 start
  "$RGBHIST" --total --format=json -j "$jobs" "$folder" >"$TMP/counts.json"
  start=$(now_ms)
  "$RGBHIST" --total --stats --format=json -j "$jobs" "$folder" >"$TMP/stats.json"
  wall_rgbhist=$(($(now_ms) - start))
  start=$(now_ms)
  $PEERS pillow "$folder" "$jobs" >"$TMP/pillow.json"
  wall_pillow=$(($(now_ms) - start))
  start=$(now_ms)
  $PEERS numpy "$folder" "$jobs" >"$TMP/numpy.json"
  wall_numpy=$(($(now_ms) - start))
}

# The three on $1, checked first (a run that also fills the page cache for
# all three alike), then timed once for each N of $3 (JOBS) and checked again.
total_on() {
  local folder=$1 label=$2 jobs before
  run_total "$folder" "$N"
  check_total
  echo "  $label: $(find "$folder" -type f ! -name '.*' | wc -l) files, $(du -sh "$folder" | cut -f1)," \
    "counts equal to Pillow's, mean and stddev to numpy's as printed"
  for jobs in ${3:-$JOBS}; do
    before=$(load)
    run_total "$folder" "$jobs"
    check_total
    echo "    $N processors, N = $jobs, load $before before and $(load) after:"
    echo "      rgbhist --total --stats -j $jobs: $wall_rgbhist ms"
    echo "      Pillow Pool($jobs):              $wall_pillow ms ($(ratio "$wall_pillow" "$wall_rgbhist")x rgbhist's time)"
    echo "      numpy Pool($jobs):               $wall_numpy ms ($(ratio "$wall_numpy" "$wall_rgbhist")x rgbhist's time)"
  done
}

make_sets() {
  [ -f "$DATA/mix/.complete" ] || { $PEERS make "$DATA/mix" 10000 mix && touch "$DATA/mix/.complete"; }
  [ -f "$DATA/bitmaps/.complete" ] || { $PEERS make "$DATA/bitmaps" "$BITMAPS" bmp && touch "$DATA/bitmaps/.complete"; }
}

# The first $2 files of the mix whose names end in one of the suffixes $3...,
# as hard links in the folder $1, made afresh.
link_subset() {
  local folder=$1 count=$2
  shift 2
  rm -rf "$folder"
  mkdir -p "$folder"
  # awk reads the whole listing, so that ls is never cut off by a pipe.
  ls "$DATA/mix" | awk -v n="$count" -v suffixes="$*" '
    BEGIN { split(suffixes, list, " "); for (i in list) wanted[list[i]] = 1 }
    { suffix = $0; sub(/.*\./, "", suffix) }
    !/^\./ && ((suffixes == "") || (suffix in wanted)) && ++k <= n' |
    while read -r f; do ln "$DATA/mix/$f" "$folder/$f"; done
}

section_total() {
  make_sets
  local mix=$DATA/mix
  if [ "$FILES" -lt 10000 ]; then
    mix=$DATA/mix-$FILES
    link_subset "$mix" "$FILES"
  fi
  echo "total and statistics of a data set:"
  total_on "$mix" "mixed photos of 640 x 480 to 1600 x 1200 (JPEG, PNG, WebP, TIFF)"
  total_on "$DATA/bitmaps" "24-bit bitmaps of 640 x 480 to 1600 x 1200"
}

section_kinds() {
  make_sets
  echo "total and statistics of each format of the mix alone:"
  local kind
  for kind in jpg png webp tif; do
    link_subset "$DATA/kind-$kind" "$KIND_FILES" "$kind"
    total_on "$DATA/kind-$kind" "$kind" "${JOBS%% *}"
  done
}

scaling_on() {
  local folder=$1 label=$2 start one many
  "$RGBHIST" -j 1 "$folder" >"$TMP/one.csv"
  "$RGBHIST" "$folder" >"$TMP/many.csv"
  cmp -s "$TMP/one.csv" "$TMP/many.csv" || { echo "  $label: -j $N differs from -j 1" >&2; exit 1; }
  local before
  before=$(load)
  start=$(now_ms)
  "$RGBHIST" -j 1 "$folder" >/dev/null
  one=$(($(now_ms) - start))
  start=$(now_ms)
  "$RGBHIST" "$folder" >/dev/null
  many=$(($(now_ms) - start))
  local speedup
  speedup=$(ratio "$one" "$many")
  echo "  $label: -j 1 $one ms, default -j ($N) $many ms: ${speedup}x, efficiency" \
    "$(awk -v s="$speedup" -v n="$N" 'BEGIN { printf "%.0f %%", 100 * s / n }'), load $before to $(load)"
}

section_scaling() {
  for kind in bmp png jpg; do
    local folder=$DATA/small-$kind
    if [ ! -f "$folder/.complete" ]; then
      if [ "$kind" = bmp ]; then
        $PEERS make "$folder" 1000 bmp 512 384
      else
        $PEERS make "$TMP/mix-$kind" 4000 mix 512 384
        mkdir -p "$folder"
        mv "$TMP/mix-$kind"/*."$kind" "$folder"/
      fi
      touch "$folder/.complete"
    fi
  done
  echo "-j scaling, output of -j $N checked equal to -j 1's:"
  scaling_on "$DATA/small-bmp" "1,000 BMPs of 512 x 384"
  scaling_on "$DATA/small-png" "1,000 PNGs of 512 x 384"
  scaling_on "$DATA/small-jpg" "1,000 JPEGs of 512 x 384"
}

[ -x "$RGBHIST" ] || build
sections=("$@")
[ ${#sections[@]} -gt 0 ] || sections=(first total kinds scaling)
for section in "${sections[@]}"; do "section_$section"; done
