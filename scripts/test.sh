#!/usr/bin/env bash
# Installs what is needed, then builds and runs every test twice: a normal
# build and one under AddressSanitizer and UndefinedBehaviorSanitizer; the
# socket tests run a third time under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${SKIP_INSTALL:-0}" != "1" ]; then bash scripts/install-deps.sh; fi
JOBS=${JOBS:-$(nproc)}
# Mesa's software rasteriser without worker threads: the same pixels every run, and
# fewer threads for the leak checker to stop at exit.
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen LP_NUM_THREADS=0

run_build() {   # dir, ctest extra args, cmake args...
  local dir=$1 ctest_extra=$2; shift 2
  cmake -S . -B "$dir" -DWERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$JOBS"
  # shellcheck disable=SC2086
  (cd "$dir" && ctest --output-on-failure -j "$JOBS" --timeout 300 $ctest_extra)
}

echo "== layers (no include goes up a layer)"
python3 scripts/check_layers.py

echo "== normal build"
run_build build/ci-normal "" -DCMAKE_BUILD_TYPE=RelWithDebInfo
if [ "${SKIP_SANITIZERS:-0}" != "1" ]; then
  echo "== address and undefined-behaviour sanitizers"
  # A second try only for the rare crash of the leak checker itself at exit under load.
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    run_build build/ci-asan "--repeat until-pass:2" -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=address,undefined -DBUILD_BENCH=OFF
  echo "== thread sanitizer (socket tests)"
  cmake -S . -B build/ci-tsan -DWERROR=ON -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=thread -DBUILD_BENCH=OFF >/dev/null
  cmake --build build/ci-tsan -j "$JOBS" --target test_net
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 build/ci-tsan/tests/test_net
fi
if [ "${SKIP_FUZZ:-0}" != "1" ]; then
  echo "== fuzzing (clang, libFuzzer)"
  FUZZ_BUILD=build/ci-fuzz bash scripts/fuzz.sh
fi
