#!/usr/bin/env bash
# Installs what is needed, then builds and runs every test twice: a normal
# build and one under AddressSanitizer and UndefinedBehaviorSanitizer; the
# socket tests run a third time under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${SKIP_INSTALL:-0}" != "1" ]; then bash scripts/install-deps.sh; fi
JOBS=${JOBS:-$(nproc)}
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen

run_build() {   # dir, extra cmake args...
  local dir=$1; shift
  cmake -S . -B "$dir" -DWERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$JOBS"
  (cd "$dir" && ctest --output-on-failure -j "$JOBS" --timeout 300)
}

echo "== normal build"
run_build build/ci-normal -DCMAKE_BUILD_TYPE=RelWithDebInfo
if [ "${SKIP_SANITIZERS:-0}" != "1" ]; then
  echo "== address and undefined-behaviour sanitizers"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    run_build build/ci-asan -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=address,undefined -DBUILD_BENCH=OFF
  echo "== thread sanitizer (socket tests)"
  cmake -S . -B build/ci-tsan -DWERROR=ON -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=thread -DBUILD_BENCH=OFF >/dev/null
  cmake --build build/ci-tsan -j "$JOBS" --target test_net
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 build/ci-tsan/tests/test_net
fi
if [ "${SKIP_FUZZ:-0}" != "1" ]; then
  echo "== fuzzing (clang, libFuzzer)"
  FUZZ_BUILD=build/ci-fuzz bash scripts/fuzz.sh
fi
