#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them, then prints every goal's figure beside
# its floor. Extra arguments go to the benchmark program (e.g. --benchmark_filter=Drain).
#   ALONE=1 bash scripts/bench.sh   runs each benchmark in a process of its own instead
# Figures and goals: bench/README.md.
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=${JOBS:-$(nproc)}
BUILD=${BENCH_BUILD:-build/bench}
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DBUILD_BENCH=ON >/dev/null
cmake --build "$BUILD" -j "$JOBS" --target benchmarks
echo "cores: $(nproc), load: $(cut -d' ' -f1-3 /proc/loadavg)"
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
if [ "${ALONE:-0}" = "1" ]; then
  i=0
  for b in $("$BUILD"/bench/benchmarks --benchmark_list_tests "$@" | sed 's#/iterations.*##' | sort -u); do
    i=$((i + 1))
    "$BUILD"/bench/benchmarks --benchmark_filter="^${b}/" --benchmark_out="$OUT/$i.json" \
      --benchmark_out_format=json "$@"
  done
else
  "$BUILD"/bench/benchmarks --benchmark_out="$OUT/all.json" --benchmark_out_format=json "$@"
fi
echo
python3 bench/summary.py "$OUT"/*.json
