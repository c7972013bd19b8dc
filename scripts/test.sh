#!/usr/bin/env bash
# Installs what is needed, then builds and runs every test twice: a normal
# build and one under AddressSanitizer and UndefinedBehaviorSanitizer; the
# socket tests run a third time under ThreadSanitizer. After the normal build's
# tests the scripted player plays a returning and a new player through the hub to a stage's battle.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${SKIP_INSTALL:-0}" != "1" ]; then bash scripts/install-deps.sh; fi
JOBS=${JOBS:-$(nproc)}
# Mesa's software rasteriser without worker threads: the same pixels every run, and
# fewer threads for the leak checker to stop at exit.
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen LP_NUM_THREADS=0
STARTED=$SECONDS
elapsed() { echo "$((SECONDS - STARTED)) s"; }

run_build() {   # dir, ctest extra args, cmake args...
  local dir=$1 ctest_extra=$2; shift 2
  cmake -S . -B "$dir" -DWERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$JOBS"
  # shellcheck disable=SC2086
  (cd "$dir" && ctest --output-on-failure -j "$JOBS" --timeout 300 $ctest_extra)
}

echo "== layers (no include goes up a layer)"
python3 scripts/check_layers.py

echo "== normal build ($(elapsed))"
run_build build/ci-normal "" -DCMAKE_BUILD_TYPE=RelWithDebInfo

# The play command with the scripted player, against the local servers on free ports; both runs
# at once, each from a fresh writable folder, each ending at the battle of a stage. They play in the
# background while the sanitizer build compiles (they use one core each) and are waited for after it.
echo "== scripted player: returning and new player (in the background)"
play_run() {   # name, play options...
  local name=$1; shift
  local dir=build/ci-normal/play/$name
  rm -rf "$dir" && mkdir -p "$dir"
  SKIP_INSTALL=1 PLAY_BUILD=build/ci-normal GAME_PORT=0 PETCARDS_WRITABLE_DIR="$dir/writable" \
    timeout 1500 bash scripts/play.sh --offscreen --screenshots "$dir/shots" "$@" >"$dir/log.txt" 2>&1
}
# A stage that fails ends the script: the plays still running go with it (timeout hands the
# signal to the game and its servers).
trap 'for p in ${RETURNING:-} ${NEW_PLAYER:-}; do pkill -TERM -P "$p" 2>/dev/null || true; done' EXIT
play_run returning & RETURNING=$!
play_run new-player --new-player & NEW_PLAYER=$!
wait_play() {
  echo "== scripted player: results ($(elapsed))"
  local played=0
  for run in "returning:$RETURNING" "new-player:$NEW_PLAYER"; do
    if wait "${run#*:}"; then
      grep "^game:" "build/ci-normal/play/${run%%:*}/log.txt"
    else
      echo "scripted player (${run%%:*}) failed:"; tail -40 "build/ci-normal/play/${run%%:*}/log.txt"; played=1
    fi
  done
  [ "$played" = 0 ]
}
if [ "${SKIP_SANITIZERS:-0}" != "1" ]; then
  echo "== address and undefined-behaviour sanitizers ($(elapsed))"
  # A second try only for the rare crash of the leak checker itself at exit under load.
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    run_build build/ci-asan "--repeat until-pass:2" -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=address,undefined -DBUILD_BENCH=OFF
  echo "== thread sanitizer (socket tests) ($(elapsed))"
  cmake -S . -B build/ci-tsan -DWERROR=ON -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=thread -DBUILD_BENCH=OFF >/dev/null
  cmake --build build/ci-tsan -j "$JOBS" --target test_net
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 build/ci-tsan/tests/test_net
fi
wait_play
if [ "${SKIP_FUZZ:-0}" != "1" ]; then
  echo "== fuzzing (clang, libFuzzer) ($(elapsed))"
  FUZZ_BUILD=build/ci-fuzz bash scripts/fuzz.sh
fi
echo "== all passed ($(elapsed))"
