#!/usr/bin/env bash
# Builds the libFuzzer targets with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer and runs each from its seed corpus for a bounded
# time. A crash, leak or sanitizer report fails the run; the input is left in
# build/fuzz/crashes/<target>/.
#   FUZZ_SECONDS  time per target (default 20)
#   FUZZ_BUILD    build directory (default build/fuzz)
#   FUZZ_SEED     libFuzzer seed (default 1, so CI runs repeat)
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=${JOBS:-$(nproc)}
SECONDS_PER_TARGET=${FUZZ_SECONDS:-20}
BUILD=${FUZZ_BUILD:-build/fuzz}
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen

flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g"
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DFUZZ=ON -DBUILD_BENCH=OFF \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$BUILD" -j "$JOBS" --target fuzz_all

# The targets run side by side (each is one process), each for its own bounded time.
names=() pids=()
for exe in "$BUILD"/fuzz/fuzz_*; do
  [ -x "$exe" ] || continue
  name=$(basename "$exe")
  seeds=fuzz/corpus/${name#fuzz_}
  work="$BUILD/corpus/$name"
  crashes="$BUILD/crashes/$name"
  mkdir -p "$work" "$crashes"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$exe" -seed="${FUZZ_SEED:-1}" -max_total_time="$SECONDS_PER_TARGET" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -artifact_prefix="$crashes/" -print_final_stats=0 "$work" "$seeds" >"$BUILD/$name.log" 2>&1 &
  names+=("$name") pids+=($!)
done
failed=()
for i in "${!names[@]}"; do
  name=${names[$i]}
  echo "== $name (${SECONDS_PER_TARGET}s)"
  if ! wait "${pids[$i]}"; then
    tail -n 60 "$BUILD/$name.log"
    failed+=("$name")
  else
    grep -E "^#[0-9]+ *DONE|cov:" "$BUILD/$name.log" | tail -n 1 || true
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found faults in: ${failed[*]}" >&2
  exit 1
fi
echo "fuzzing: no faults"
