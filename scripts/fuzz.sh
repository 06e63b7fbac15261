#!/usr/bin/env bash
# scripts/fuzz.sh TARGET SECONDS [libFuzzer options...]
# A fuzzing session of one target (tests/fuzz/TARGET_fuzzer.cpp): configures build-fuzz/ with
# clang and -DORV_FUZZ=ON (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer), builds the
# target, and runs it for SECONDS on a scratch copy of its corpus (tests/fuzz/corpus/TARGET),
# which is left as it is. Inputs that crash, hang or run out of memory are written to
# tests/fuzz/found/TARGET/; once the fault is fixed, move them into the corpus, where every
# ./test replays them. FUZZ_JOBS=N runs N processes (default 1).
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -lt 2 ]; then
  echo "usage: scripts/fuzz.sh TARGET SECONDS [libFuzzer options...]" >&2
  echo "targets: $(cd tests/fuzz && ls ./*_fuzzer.cpp | sed 's|./||; s|_fuzzer.cpp||' | tr '\n' ' ')" >&2
  exit 2
fi
target=$1
seconds=$2
shift 2
[ -f "tests/fuzz/${target}_fuzzer.cpp" ] || { echo "no fuzz target tests/fuzz/${target}_fuzzer.cpp" >&2; exit 2; }

# clang and its libFuzzer runtime are needed here only, so the normal set-up does not install them.
scripts/deps.sh clang libclang-rt-14-dev

# Warnings are policed by the normal (gcc) build; clang warns of other things, in the system's
# headers as used by our code too, and a session should not wait on those.
if [ ! -f build-fuzz/build.ninja ]; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_FUZZ=ON \
    -DORV_WERROR=OFF >/dev/null
fi
cmake --build build-fuzz --target "fuzz_${target}" --parallel "${FUZZ_BUILD_JOBS:-4}"

# In memory when the system has it: some targets write files for every input.
scratch_parent=${TMPDIR:-/tmp}
[ -d /dev/shm ] && [ -w /dev/shm ] && scratch_parent=/dev/shm
scratch=$(mktemp -d "$scratch_parent/fuzz-${target}-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/corpus" "$scratch/work"
cp -r "tests/fuzz/corpus/${target}/." "$scratch/corpus/"
found="tests/fuzz/found/${target}"
mkdir -p "$found"

jobs=${FUZZ_JOBS:-1}
options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$found/" -print_final_stats=1)
# Tokens of the input's language help the mutations past the parser.
case $target in
  lua) options+=(-dict=tests/fuzz/lua.dict) ;;
  config | layout) options+=(-dict=tests/fuzz/json.dict) ;;
esac
# With more than one process libFuzzer runs in fork mode, which keeps going after a crash.
if [ "$jobs" -gt 1 ]; then options+=(-fork="$jobs" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1); fi

status=0
FUZZ_SCRATCH="$scratch/work" LP_NUM_THREADS=1 SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy \
  ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}" \
  LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/tests/support/lsan.supp:print_suppressions=0}" \
  "build-fuzz/fuzz/fuzz_${target}" "${options[@]}" "$@" "$scratch/corpus" || status=$?

if [ -n "$(ls -A "$found")" ]; then
  echo "fuzz.sh: inputs that failed are in $found/:" >&2
  ls -l "$found" >&2
else
  rmdir "$found" tests/fuzz/found 2>/dev/null || true
fi
exit "$status"
