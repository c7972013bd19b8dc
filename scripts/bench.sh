#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them; extra arguments go to the benchmark
# program (e.g. --benchmark_filter=Drain). Figures and goals: bench/README.md.
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=${JOBS:-$(nproc)}
BUILD=${BENCH_BUILD:-build/bench}
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DBUILD_BENCH=ON >/dev/null
cmake --build "$BUILD" -j "$JOBS" --target benchmarks
echo "cores: $(nproc)"
"$BUILD"/bench/benchmarks "$@"
