#!/bin/sh
# Runs each line of bench_metafile_hostile in a process of its own, so that
# its peak memory is that case's alone, under a memory limit and a time
# limit that keep a case the player cannot bound from taking the machine.
#   bench/metafile_hostile.sh [BUILD] [FILTER]     (BUILD: build/bench)
set -u
build=${1:-build/bench}
filter=${2:-.}
program=$build/bench/bench_metafile_hostile
export QT_QPA_PLATFORM=offscreen
"$program" --benchmark_list_tests --benchmark_filter="$filter" 2>/dev/null | while read -r name; do
  line=$( (ulimit -v 3000000; timeout 300 "$program" --benchmark_min_time=0.2 --benchmark_filter="^${name}\$" 2>&1) | grep "^${name}")
  status=$?
  [ -n "$line" ] || line="$name  (no result: killed by the time or memory limit)"
  echo "$line"
done
