#!/bin/sh
# Counts metafiles as real producers write them at their own size, on one
# processor, and reports for each the share of the work budget it took,
# whether it was cut short, and its count's time against the image box's
# repaint time scaled to its size (bench_producer_metafiles). The files:
# bench/make_producer_metafiles.sh's (made into OUT when it is missing) and
# the repository's tests/data/producers.
#   bench/producer_budget.sh [BUILD] [OUT]     (BUILD: build/release, OUT: build/producers)
set -eu
build=${1:-build/release}
out=${2:-build/producers}
[ -d "$out" ] || "$(dirname "$0")/make_producer_metafiles.sh" "$out" >/dev/null
echo "$(nproc) processors; $(uptime)"
RGBHIST_PRODUCERS="$out:tests/data/producers" QT_QPA_PLATFORM=offscreen \
  taskset -c 0 "$build/bench/bench_producer_metafiles" --benchmark_min_time=0.2
