#!/usr/bin/env bash
# Times loading a 24-bit 8000 x 6000 bitmap with our reader against Pillow's
# Image.open(f).load(): the median of several runs each, and each one's peak
# memory (maximum resident set) against the file's size.
#
#   bench/load_vs_pillow.sh [runs]      (default 7; BUILD_DIR to choose the build)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
runs=${1:-7}

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

# Pillow as Debian packages it lives in the system interpreter.
python=""
for candidate in python3 /usr/bin/python3; do
  if command -v "$candidate" >/dev/null && "$candidate" -c 'import PIL' 2>/dev/null; then python=$candidate; break; fi
done
if [ -z "$python" ]; then
  as_root apt-get update
  as_root apt-get install -y python3-pil
  python=/usr/bin/python3
fi
if [ ! -x /usr/bin/time ]; then
  as_root apt-get update
  as_root apt-get install -y time
fi

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DRGBHIST_BENCH=ON -DRGBHIST_GUI=OFF -DRGBHIST_TESTS=OFF >/dev/null
cmake --build "$build" --target bench_load_bmp -j2 >/dev/null
bench=$build/bench/bench_load_bmp

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
picture=$work/picture.bmp
"$bench" --write "$picture"
cat "$picture" >/dev/null  # both readers start from the page cache
size=$(stat -c %s "$picture")

pillow_load='
import sys, time
from PIL import Image
start = time.perf_counter()
with Image.open(sys.argv[1]) as image:
    image.load()
print(f"{time.perf_counter() - start:.6f}")
'

# Prints "seconds peak-kilobytes" for one run of the command.
run_once() {
  local seconds
  seconds=$(/usr/bin/time -f '%M' -o "$work/peak" "$@")
  echo "$seconds $(cat "$work/peak")"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

: >"$work/ours"
: >"$work/pillow"
for _ in $(seq "$runs"); do
  run_once "$bench" --load "$picture" >>"$work/ours"
  run_once "$python" -c "$pillow_load" "$picture" >>"$work/pillow"
done

ours_s=$(cut -d' ' -f1 "$work/ours" | median)
pillow_s=$(cut -d' ' -f1 "$work/pillow" | median)
ours_kb=$(cut -d' ' -f2 "$work/ours" | median)
pillow_kb=$(cut -d' ' -f2 "$work/pillow" | median)

awk -v os="$ours_s" -v ps="$pillow_s" -v ok="$ours_kb" -v pk="$pillow_kb" -v size="$size" -v runs="$runs" 'BEGIN {
  mb = 1048576
  printf "24-bit 8000 x 6000 bitmap, %.1f MiB, median of %d runs\n", size / mb, runs
  printf "%-8s %10s %14s %16s\n", "", "load (s)", "peak (MiB)", "peak / file"
  printf "%-8s %10.3f %14.1f %16.2f\n", "ours", os, ok * 1024 / mb, ok * 1024 / size
  printf "%-8s %10.3f %14.1f %16.2f\n", "Pillow", ps, pk * 1024 / mb, pk * 1024 / size
  printf "time ratio ours / Pillow: %.2f (target <= 0.5)\n", os / ps
  printf "peak memory ours / file size: %.2f (target <= 1.1)\n", ok * 1024 / size
}'
