#!/usr/bin/env bash
# scripts/build.sh KIND [targets...]: configures and builds one of the build folders.
#   release  - the program and its tests (g++)
#   asan     - the tests under AddressSanitizer + UndefinedBehaviorSanitizer, warnings as errors (g++)
#   fuzz     - the libFuzzer targets (clang)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:-release}; shift || true
jobs=${LOCKAPP_JOBS:-$(nproc)}
# Paths relative to the checkout, so a fresh clone in another folder reuses the compiler cache.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
case "$kind" in
  release) args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
  asan)    args=(-DCMAKE_BUILD_TYPE=Debug -DLOCKAPP_SANITIZE=ON -DLOCKAPP_WERROR=ON
                 -DLOCKAPP_FUZZ_DIR="$root/build/fuzz") ;;
  fuzz)    args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DLOCKAPP_FUZZ_ONLY=ON
                 -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++) ;;
  *) echo "unknown build kind: $kind" >&2; exit 2 ;;
esac
cmake -S "$root" -B "$root/build/$kind" -G Ninja "${args[@]}" >/dev/null
if [ "$kind" = fuzz ]; then
  cmake --build "$root/build/$kind" -j "$jobs" --target fuzzers
elif [ $# -gt 0 ]; then
  cmake --build "$root/build/$kind" -j "$jobs" --target "$@"
else
  cmake --build "$root/build/$kind" -j "$jobs"
fi
