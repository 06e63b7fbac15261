#!/usr/bin/env bash
# Shared by ./run and ./test: install what is missing, configure once, build.
#   scripts/configure.sh [--sanitize] [cmake --build arguments...]
# The normal tree is build/; --sanitize builds build-sanitize/, everything under AddressSanitizer
# and UndefinedBehaviorSanitizer, without the benchmarks.
set -euo pipefail
cd "$(dirname "$0")/.."
tree=build
options=()
if [ "${1:-}" = --sanitize ]; then
  shift
  tree=build-sanitize
  options=(-DORV_SANITIZE=ON)
fi
scripts/deps.sh
if [ ! -f $tree/build.ninja ]; then
  cmake -S . -B $tree -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_EXPORT_COMPILE_COMMANDS=ON "${options[@]}" >/dev/null
fi
# The sanitizers' options for the tools the build runs (written by CMake, see ORV_SANITIZE).
if [ -f $tree/sanitizer.env ]; then
  source $tree/sanitizer.env
fi
cmake --build $tree --parallel "$@"
