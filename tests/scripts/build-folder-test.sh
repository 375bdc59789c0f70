#!/usr/bin/env bash
# The build scripts' guard of a build folder: which folders a cut-short configure left half made, and a
# second build waits for the first, saying so.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=scripts/build-folder.sh
. "$root/scripts/build-folder.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# folder NAME C-FEATURES CXX-FEATURES CXX-INCLUDES [CXX-ID [no-cache]]: a build folder with compiler
# checks so made.
folder() {
  local dir=$work/$1
  mkdir -p "$dir/CMakeFiles/3.25.1"
  [ "${6:-}" = no-cache ] || : >"$dir/CMakeCache.txt"
  printf 'set(CMAKE_C_COMPILER_ID "GNU")\nset(CMAKE_C_COMPILE_FEATURES "%s")\n' "$2" \
    >"$dir/CMakeFiles/3.25.1/CMakeCCompiler.cmake"
  printf 'set(CMAKE_C_IMPLICIT_INCLUDE_DIRECTORIES "/usr/include")\n' \
    >>"$dir/CMakeFiles/3.25.1/CMakeCCompiler.cmake"
  printf 'set(CMAKE_CXX_COMPILER_ID "%s")\nset(CMAKE_CXX_COMPILE_FEATURES "%s")\n' "${5-GNU}" "$3" \
    >"$dir/CMakeFiles/3.25.1/CMakeCXXCompiler.cmake"
  printf 'set(CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES "%s")\n' "$4" \
    >>"$dir/CMakeFiles/3.25.1/CMakeCXXCompiler.cmake"
  echo "$dir"
}
expect() {
  local verdict=whole
  if half_configured "$2"; then verdict=half; fi
  if [ "$verdict" != "$1" ]; then
    echo "FAIL: ${2#"$work"/} is $verdict, not $1"
    failed=1
  fi
}
expect whole "$(folder checked c_std_90 cxx_std_98 /usr/include)"
expect half "$(folder no-cxx-features c_std_90 '' /usr/include)"
expect half "$(folder no-c-features '' cxx_std_98 /usr/include)"
expect half "$(folder no-include-folders c_std_90 cxx_std_98 '')"
expect half "$(folder no-compiler-name c_std_90 cxx_std_98 /usr/include '')"
expect whole "$(folder never-configured '' '' '' '' no-cache)"
mkdir -p "$work/compiler-not-checked-yet" && : >"$work/compiler-not-checked-yet/CMakeCache.txt"
expect whole "$work/compiler-not-checked-yet"

anew=$(folder made-anew '' '' '')
mkdir -p "$anew/Platform" && : >"$anew/Platform/kept.o"
configure_anew "$anew" 2>/dev/null
if [ -e "$anew/CMakeCache.txt" ] || [ -e "$anew/CMakeFiles" ] || [ ! -e "$anew/Platform/kept.o" ]; then
  echo "FAIL: configuring anew removes the cache and the checks, and keeps what was built"
  failed=1
fi

# A second build waits while the first holds the folder, and goes on once it is free.
exec 8>"$work/release.lock"
flock 8
(lock_build_folder "$work" release 2>"$work/second.err"; echo built >"$work/second.out") &
second=$!
until grep -q . "$work/second.err" 2>/dev/null || [ -e "$work/second.out" ]; do sleep 0.1; done
if [ -e "$work/second.out" ]; then
  echo "FAIL: the second build went on while the first held the folder"
  failed=1
fi
flock -u 8
wait "$second"
grep -qx "waiting for another build in build/release" "$work/second.err" || {
  echo "FAIL: the second build said: $(cat "$work/second.err")"
  failed=1
}
[ -e "$work/second.out" ] || { echo "FAIL: the second build never went on"; failed=1; }
[ "$failed" = 0 ] && echo "build folder checks passed"
exit "$failed"
