#!/usr/bin/env bash
# scripts/ci-cost.sh [FILE]: the CPU time (user + sys) and wall time of each step of the last
# scripts/test.sh run, and their sum, from build/ci-cost.txt. The budget of a cold run (no compiler
# cache: CCACHE_DISABLE=1) is 40 CPU-minutes, and 30 minutes of wall time on two cores
# (`CCACHE_DISABLE=1 taskset -c 0,1 bash .ci/run` in a fresh clone).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
file=${1:-$root/build/ci-cost.txt}
[ -s "$file" ] || { echo "no figures in $file: run scripts/test.sh first" >&2; exit 1; }
awk '
  { cpu = $2 + $3; printf "%-16s %7.1f CPU-min  %6.1f min wall\n", $1, cpu / 60, $4 / 60; tc += cpu; tw += $4 }
  END { printf "%-16s %7.1f CPU-min  %6.1f min wall\n", "total", tc / 60, tw / 60 }' "$file"
