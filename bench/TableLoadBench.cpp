// Table loading on a generated data set of realistic size, against the floor of reading
// the same files and counting their line ends, both timed in each iteration.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>

#include "bench/BenchSupport.h"
#include "bench/gen/TableGen.h"
#include "data/DataDispatcher.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"

namespace {

struct DataSet {
    std::string dir;
    std::vector<std::string> files;   // every file the loader reads
    size_t rows = 0;
};

const DataSet& dataSet() {
    static const DataSet set = [] {
        DataSet s;
        s.dir = std::string(BUILD_DIR) + "/bench-tables/";
        for (const auto& p : benchgen::generate(std::string(SOURCE_DIR) + "/res", s.dir)) {
            s.files.push_back(p.string());
            std::string text = benchgen::readAll(p);
            for (char c : text) s.rows += c == '\n';
        }
        benchsupport::useBuildResources(s.dir);
        auto& files = engine::FileUtils::instance();
        for (const char* sheet : DataDispatcher::kIconSheets)
            for (const char* ext : {".plist", ".png"}) {
                std::string path = files.fullPathForFilename(std::string(sheet) + ext);
                if (files.isFileExist(path)) s.files.push_back(path);
            }
        return s;
    }();
    return set;
}

size_t countLineEnds(const std::vector<std::string>& files) {
    size_t n = 0;
    std::vector<char> buffer(1 << 16);
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        while (in) {
            in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            std::streamsize got = in.gcount();
            for (std::streamsize i = 0; i < got; ++i) n += buffer[i] == '\n';
        }
    }
    return n;
}

void BM_LoadGameData(benchmark::State& state) {
    benchsupport::quietLogs();
    const DataSet& set = dataSet();
    benchsupport::useBuildResources(set.dir);
    double floorTotal = 0, loadTotal = 0;
    size_t lines = 0;
    for (auto _ : state) {
        double t0 = benchsupport::seconds();
        lines = countLineEnds(set.files);
        double t1 = benchsupport::seconds();
        auto dd = std::make_unique<DataDispatcher>();
        dd->LoadGameData();
        double t2 = benchsupport::seconds();
        benchmark::DoNotOptimize(dd->itemTable.size());
        dd->releaseEngineResources();
        dd.reset();
        engine::SpriteFrameCache::instance().removeUnusedSpriteFrames();
        engine::TextureCache::instance().removeUnusedTextures();
        floorTotal += t1 - t0;
        loadTotal += t2 - t1;
        state.SetIterationTime(t2 - t1);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["load_ms"] = loadTotal / n * 1e3;
    state.counters["floor_ms"] = floorTotal / n * 1e3;
    state.counters["ratio"] = floorTotal > 0 ? loadTotal / floorTotal : 0;
    state.counters["lines"] = static_cast<double>(lines);
    state.counters["files"] = static_cast<double>(set.files.size());
}
BENCHMARK(BM_LoadGameData)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
