// Table loading on a generated data set of realistic size, against the floor of reading the
// same files and counting their line ends, both timed in each iteration.
//   cold: a fresh process per iteration, as a player's launch: the icon sheets decoded too.
//   warm: LoadGameData again in a process that holds the icon pictures already.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "bench/BenchSupport.h"
#include "bench/gen/TableGen.h"
#include "data/CSVParse.h"
#include "data/DataDispatcher.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"

namespace {

struct DataSet {
    std::string dir;
    std::vector<std::string> tables;   // every table file
    std::vector<std::string> sheets;   // the icon sheets' frame lists
    std::vector<std::string> pictures; // and their pictures
    size_t rows = 0;
};

// Generates the files once per build tree (the cold children only read them).
const DataSet& dataSet(bool generate) {
    static const DataSet set = [generate] {
        DataSet s;
        s.dir = std::string(BUILD_DIR) + "/bench-tables/";
        if (generate) {
            for (const auto& p : benchgen::generate(std::string(SOURCE_DIR) + "/res", s.dir))
                s.tables.push_back(p.string());
        } else {
            for (const auto& e : std::filesystem::directory_iterator(s.dir))
                if (e.path().extension() == ".csv") s.tables.push_back(e.path().string());
        }
        benchsupport::useBuildResources(s.dir);
        auto& files = engine::FileUtils::instance();
        for (const char* sheet : DataDispatcher::kIconSheets) {
            std::string plist = files.fullPathForFilename(std::string(sheet) + ".plist");
            std::string png = files.fullPathForFilename(std::string(sheet) + ".png");
            if (files.isFileExist(plist)) s.sheets.push_back(plist);
            if (files.isFileExist(png)) s.pictures.push_back(png);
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

std::vector<std::string> concat(std::initializer_list<const std::vector<std::string>*> lists) {
    std::vector<std::string> out;
    for (const auto* l : lists) out.insert(out.end(), l->begin(), l->end());
    return out;
}

// One cold load in this fresh process: "floor_s F load_s L tables_floor_s T".
int coldLoadChild(const std::vector<std::string>&) {
    benchsupport::quietLogs();
    const DataSet& set = dataSet(false);
    const std::vector<std::string> all = concat({&set.tables, &set.sheets, &set.pictures});
    double t0 = benchsupport::seconds();
    size_t lines = countLineEnds(all);
    double t1 = benchsupport::seconds();
    auto dd = std::make_unique<DataDispatcher>();
    dd->LoadGameData();
    double t2 = benchsupport::seconds();
    benchmark::DoNotOptimize(lines);
    std::printf("floor_s %.6f load_s %.6f items %zu\n", t1 - t0, t2 - t1, dd->itemTable.size());
    std::fflush(stdout);
    dd->releaseEngineResources();
    return 0;
}
benchsupport::ChildRegistration coldChild("tables-cold", coldLoadChild);

void BM_LoadGameData_cold(benchmark::State& state) {
    dataSet(true);
    std::vector<double> load, floor;
    for (auto _ : state) {
        benchsupport::Launch l = benchsupport::launch({benchsupport::selfPath(), "--child=tables-cold"},
                                                      {"SDL_AUDIODRIVER=dummy"});
        if (!l.ok) {
            state.SkipWithError(("child failed: " + l.error).c_str());
            return;
        }
        load.push_back(benchsupport::field(l.line, "load_s"));
        floor.push_back(benchsupport::field(l.line, "floor_s"));
        state.SetIterationTime(load.back());
    }
    const double ld = benchsupport::median(load), fl = benchsupport::median(floor);
    state.counters["load_ms"] = ld * 1e3;
    state.counters["floor_ms"] = fl * 1e3;
    state.counters["ratio"] = fl > 0 ? ld / fl : 0;   // goal: at most 6
}
BENCHMARK(BM_LoadGameData_cold)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);

void BM_LoadGameData_warm(benchmark::State& state) {
    benchsupport::quietLogs();
    const DataSet& set = dataSet(true);
    benchsupport::useBuildResources(set.dir);
    // The icon pictures stay decoded: a first load caches them, this benchmark keeps them.
    std::vector<engine::Texture2D*> held;
    {
        auto dd = std::make_unique<DataDispatcher>();
        dd->LoadGameData();
        for (const auto& p : set.pictures)
            if (engine::Texture2D* t = engine::TextureCache::instance().addImage(p)) t->retain(), held.push_back(t);
        dd->releaseEngineResources();
    }
    const std::vector<std::string> read = concat({&set.tables, &set.sheets});
    std::vector<double> load, floor;
    size_t lines = 0;
    for (auto _ : state) {
        double t0 = benchsupport::seconds();
        lines = countLineEnds(read);
        double t1 = benchsupport::seconds();
        auto dd = std::make_unique<DataDispatcher>();
        dd->LoadGameData();
        double t2 = benchsupport::seconds();
        benchmark::DoNotOptimize(dd->itemTable.size());
        dd->releaseEngineResources();
        dd.reset();
        floor.push_back(t1 - t0);
        load.push_back(t2 - t1);
        state.SetIterationTime(t2 - t1);
    }
    for (engine::Texture2D* t : held) t->release();
    engine::SpriteFrameCache::instance().removeUnusedSpriteFrames();
    engine::TextureCache::instance().removeUnusedTextures();
    const double ld = benchsupport::median(load), fl = benchsupport::median(floor);
    state.counters["load_ms"] = ld * 1e3;
    state.counters["floor_ms"] = fl * 1e3;
    state.counters["ratio"] = fl > 0 ? ld / fl : 0;   // goal: at most 4
    state.counters["lines"] = static_cast<double>(lines);
    state.counters["files"] = static_cast<double>(read.size());
}
BENCHMARK(BM_LoadGameData_warm)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// Where the warm load's time goes: the table reader alone (every file read and every row cut
// into its fields), beside the read-and-count floor of the same files.
void BM_TableReader(benchmark::State& state) {
    benchsupport::quietLogs();
    const DataSet& set = dataSet(true);
    benchsupport::useBuildResources(set.dir);
    std::vector<double> cut, floor;
    size_t fields = 0;
    for (auto _ : state) {
        double t0 = benchsupport::seconds();
        benchmark::DoNotOptimize(countLineEnds(set.tables));
        double t1 = benchsupport::seconds();
        fields = 0;
        for (const auto& path : set.tables) {
            CSVParse csv;
            csv.initWidthFile(std::filesystem::path(path).filename().string().c_str());
            csv.Before();
            const size_t width = csv.header().size();
            while (csv.Next())
                for (size_t c = 0; c < width; ++c) fields += !csv.field(c).empty();
        }
        double t2 = benchsupport::seconds();
        floor.push_back(t1 - t0);
        cut.push_back(t2 - t1);
        state.SetIterationTime(t2 - t1);
    }
    const double c = benchsupport::median(cut), f = benchsupport::median(floor);
    state.counters["reader_ms"] = c * 1e3;
    state.counters["floor_ms"] = f * 1e3;
    state.counters["ratio"] = f > 0 ? c / f : 0;
    state.counters["fields"] = static_cast<double>(fields);
}
BENCHMARK(BM_TableReader)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
