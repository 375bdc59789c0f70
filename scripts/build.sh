#!/usr/bin/env bash
# scripts/build.sh KIND [targets...]: configures and builds one of the build folders.
#   release  - the program and the benchmarks, optimised, warnings as errors (g++); the unit test
#              programs too when LOCKAPP_PLAIN_TESTS=1
#   asan     - the tests and the libFuzzer targets under AddressSanitizer + UndefinedBehaviorSanitizer,
#              warnings as errors (clang), at -O1, where the flow sweep runs four times faster than
#              unoptimised
#   fuzz     - only the libFuzzer targets of the asan build
#   tsan     - the tests under ThreadSanitizer, warnings as errors (clang)
# One build of a folder at a time: a second waits for the first (scripts/build-folder.sh), and a folder
# that a configure cut short left half made is configured anew.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:-release}; shift || true
jobs=${LOCKAPP_JOBS:-$(nproc)}
# Paths relative to the checkout, so a fresh clone in another folder reuses the compiler cache.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
# Precompiled headers: ccache may cache their use (its manual asks for these when they are in play).
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
if [ "$kind" = fuzz ]; then
  kind=asan
  set -- fuzzers
fi
case "$kind" in
  release) args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DLOCKAPP_WERROR=ON
                 -DLOCKAPP_TEST_PROGRAMS="$([ "${LOCKAPP_PLAIN_TESTS:-0}" = 1 ] && echo ON || echo OFF)"
                 -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++) ;;
  asan)    args=(-DCMAKE_BUILD_TYPE=Debug -DLOCKAPP_SANITIZE=ON -DLOCKAPP_WERROR=ON -DLOCKAPP_FUZZERS=ON
                 -DLOCKAPP_SANITIZE_OPTIMISED=ON
                 -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++) ;;
  tsan)    args=(-DCMAKE_BUILD_TYPE=Debug -DLOCKAPP_TSAN=ON -DLOCKAPP_WERROR=ON
                 -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++) ;;
  *) echo "unknown build kind: $kind" >&2; exit 2 ;;
esac
# Units to a compile: eight keeps a rebuild after an edit short; scripts/test.sh compiles each target
# whole (0), which costs a third less from cold.
args+=(-DLOCKAPP_UNITY_BATCH="${LOCKAPP_UNITY_BATCH:-8}")
dir=$root/build/$kind
# shellcheck source=scripts/build-folder.sh
. "$root/scripts/build-folder.sh"
lock_build_folder "$root/build" "$kind"
if half_configured "$dir"; then configure_anew "$dir"; fi
configure_log=$(mktemp)
trap 'rm -f "$configure_log"' EXIT
configure() {
  local status=0
  cmake -S "$root" -B "$dir" -G Ninja "${args[@]}" >/dev/null 2>"$configure_log" || status=$?
  cat "$configure_log" >&2
  return "$status"
}
# A folder broken in a way the check above does not see yet is made anew once; any other failure is
# the configure's own.
if ! configure; then
  grep -q "No known features for" "$configure_log" || exit 1
  configure_anew "$dir"
  configure || { echo "mend build/$kind with: rm -rf build/$kind" >&2; exit 1; }
fi
if [ $# -gt 0 ]; then
  cmake --build "$dir" -j "$jobs" --target "$@"
else
  cmake --build "$dir" -j "$jobs"
fi
