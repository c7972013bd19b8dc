// The benchmark program. "--child=NAME ARGS..." runs one registered piece of work in this
// fresh process instead (the cold measurements start their own).
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/BenchSupport.h"

int main(int argc, char** argv) {
    if (argc > 1 && std::strncmp(argv[1], "--child=", 8) == 0) {
        auto it = benchsupport::children().find(argv[1] + 8);
        if (it == benchsupport::children().end()) return 2;
        return it->second(std::vector<std::string>(argv + 2, argv + argc));
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
