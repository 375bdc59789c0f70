# shellcheck shell=bash
# Sourced by scripts/build.sh: one configure and build of a build folder at a time, and a folder that a
# configure cut short (or two at once) left half made is made anew. Two configures at once write the
# compiler's checks over each other; cmake trusts what they left at every later run ("No known features
# for CXX compiler", or "stdlib.h: No such file or directory" from a compile without the compiler's own
# include folders) until the folder's cache and checks are removed.

# lock_build_folder BUILD KIND: holds BUILD/KIND.lock on descriptor 9 until the shell ends; says so when
# another build holds it and waits for it.
lock_build_folder() {
  mkdir -p "$1"
  exec 9>"$1/$2.lock"
  if ! flock -n 9; then
    echo "waiting for another build in build/$2" >&2
    flock 9
  fi
}

# half_configured DIR: whether DIR holds a cache whose compiler checks lack the compiler's name, its
# features or its include folders.
half_configured() {
  local file lang fact
  [ -f "$1/CMakeCache.txt" ] || return 1
  for file in "$1"/CMakeFiles/*/CMakeCCompiler.cmake "$1"/CMakeFiles/*/CMakeCXXCompiler.cmake; do
    [ -e "$file" ] || continue
    lang=${file##*/CMake}
    lang=${lang%Compiler.cmake}
    for fact in COMPILER_ID COMPILE_FEATURES IMPLICIT_INCLUDE_DIRECTORIES; do
      grep -Eq "^set\(CMAKE_${lang}_${fact} \"[^\"]" "$file" || return 0
    done
  done
  return 1
}

# configure_anew DIR: what cmake needs to check the compiler again, and nothing of what it built.
configure_anew() {
  echo "${1#"$root"/} was left half configured (a configure cut short, or two at once): configuring it anew" >&2
  rm -rf "$1/CMakeCache.txt" "$1/CMakeFiles"
}
