#!/usr/bin/env bash
# scripts/bench.sh [FILTER]: builds the optimised program and benchmarks when they are out of date,
# runs every benchmark briefly (LOCKAPP_BENCH_MIN_TIME seconds each, 0.05 unless set; FILTER picks
# benchmarks by regular expression, as --benchmark_filter does) and ends with the ratio lines: the
# simulated time of each lock-link scenario against the floor its connection interval allows.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
min_time=${LOCKAPP_BENCH_MIN_TIME:-0.05}
filter=${1:-.}

"$root/scripts/build.sh" release programs >&2
results=$(mktemp)
trap 'rm -f "$results"' EXIT
status=0
for bench in "$root"/build/release/bench/*_bench; do
  echo "== ${bench##*/}"
  "$bench" --benchmark_min_time="$min_time" --benchmark_filter="$filter" | tee -a "$results" || status=1
done
echo "== ratios (simulated time / floor)"
grep 'ratio=' "$results" || echo "(no benchmark with a ratio ran)"
exit "$status"
