#!/usr/bin/env bash
# scripts/ci-cost.sh [FILE]: the CPU time (user + sys) and wall time of each step of the last
# scripts/test.sh run, the CPU time's sum and the run's wall time (the end-to-end scripts run beside
# the other steps), from build/ci-cost.txt. On two cores a cold run (no compiler cache) must end within
# 45 minutes and a warm one within 20 (`CCACHE_DISABLE=1 taskset -c 0,1 bash .ci/run` in a fresh
# clone, and the same without CCACHE_DISABLE once the cache is filled).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
file=${1:-$root/build/ci-cost.txt}
[ -s "$file" ] || { echo "no figures in $file: run scripts/test.sh first" >&2; exit 1; }
awk '
  $1 == "run" { run = $2; next }
  { cpu = $2 + $3; printf "%-16s %7.1f CPU-min  %6.1f min wall\n", $1, cpu / 60, $4 / 60; tc += cpu; tw += $4 }
  END { printf "%-16s %7.1f CPU-min  %6.1f min wall\n", "total", tc / 60, (run ? run : tw) / 60 }' "$file"
