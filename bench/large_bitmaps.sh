#!/usr/bin/env bash
# Time and peak memory of bitmaps whose cost must follow their bytes, not
# their rows, what follows them or what their header claims: the window's
# load (bench_large_bitmaps --load), rgbhist, and drawing into the box.
#
#   bench/large_bitmaps.sh          (BUILD_DIR=build-bench-gui; one run each)
#
# The files are sparse, so they take no disk; they go to a temporary folder.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench-gui}

if [ ! -x /usr/bin/time ]; then
  if [ "$(id -u)" -eq 0 ]; then apt-get install -y time; else sudo apt-get install -y time; fi
fi
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DRGBHIST_BENCH=ON -DRGBHIST_TESTS=OFF >/dev/null
cmake --build "$build" --target rgbhist bench_large_bitmaps -j2 >/dev/null
bench=$build/bench/bench_large_bitmaps
rgbhist=$build/cli/rgbhist

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Prints "seconds peak-MiB exit-status" of one rgbhist run.
rgbhist_once() {
  local start end status=0
  start=$(date +%s%N)
  /usr/bin/time -f '%M' -o "$work/peak" "$rgbhist" "$@" >/dev/null 2>"$work/err" || status=$?
  end=$(date +%s%N)
  awk -v ns=$((end - start)) -v kb="$(tail -1 "$work/peak")" -v s=$status \
    'BEGIN { printf "%.3f s, %.1f MiB, exit %d", ns / 1e9, kb / 1024, s }'
  [ "$status" -eq 0 ] || printf ' (%s)' "$(head -1 "$work/err")"
  echo
}

# bench_large_bitmaps prints "seconds peak-KiB", or "failed: MESSAGE peak-KiB".
window_once() {
  "$bench" "$@" 2>/dev/null | awk '$1 == "failed:" { printf "%s, %.1f MiB\n", $0, $NF / 1024; next }
                       { printf "%.3f s, %.1f MiB\n", $1, $2 / 1024 }' || true
}

"$bench" --write tall "$work/tall.bmp"
"$bench" --write rle-tail "$work/rle1g.bmp" $((1 << 30))
"$bench" --write rle-tail "$work/rle4g.bmp" $((4 << 30))
"$bench" --write square "$work/square.bmp"

echo "1 x 10,000,000 1-bit (40 MB)"
echo "  window load: $(window_once --load "$work/tall.bmp")"
echo "  rgbhist:     $(rgbhist_once "$work/tall.bmp")"
echo "16 x 16 RLE8 + 1 GB tail"
echo "  window load: $(window_once --load "$work/rle1g.bmp")"
echo "  rgbhist:     $(rgbhist_once "$work/rle1g.bmp")"
echo "16 x 16 RLE8 + 4 GB tail, under a 3 GB address-space limit"
echo "  window load: $( (ulimit -v 3000000 && window_once --load "$work/rle4g.bmp"))"
echo "  rgbhist:     $( (ulimit -v 3000000 && rgbhist_once "$work/rle4g.bmp"))"
echo "46,340 x 46,340 1-bit (268 MB)"
echo "  window load:         $(window_once --load "$work/square.bmp")"
echo "  load and draw (box): $(window_once --draw "$work/square.bmp")  (seconds of the drawing, peak of the process)"
