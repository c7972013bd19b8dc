// Start-up as a player waits for it: the game binary run from exec to its first presented
// title frame (offscreen, sample data, the update check answered "up to date" by a loopback
// responder, the game server a silent loopback peer), beside the bare program that starts
// SDL, makes a GLES2 context and presents one frame. Peak memory of both as each reports it
// at that frame (VmHWM of its own image). Then frame pacing: the scripted player's run from
// the title to the hub against the local servers, as the first launch after installing (no
// shader cache), with the longest frame after the title's first.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "bench/BenchSupport.h"
#include "bench/LoopbackServers.h"
#include "net/Md5.h"
#include "data/FileOp.h"

namespace {

using benchsupport::Launch;

struct Launcher {
    std::unique_ptr<benchsupport::DigestServer> digest;
    std::unique_ptr<benchsupport::SilentServer> game;
    std::string writable, shaderCache;
    std::vector<std::string> env;

    Launcher() {
        benchsupport::quietLogs();
        benchsupport::useBuildResources();
        auto& files = engine::FileUtils::instance();
        auto data = files.getFileData(files.fullPathForFilename("localUpdateList.csv"));
        const std::string local = data ? *data : std::string();
        digest = std::make_unique<benchsupport::DigestServer>(md5FromBuffer(local.data(), local.size()));
        game = std::make_unique<benchsupport::SilentServer>();

        // A player's writable folder that has seen one launch: the title's server is ours.
        const std::string root = std::string(BUILD_DIR) + "/bench-launch/";
        writable = root + "writable/";
        shaderCache = root + "shader-cache/";
        std::error_code ec;
        std::filesystem::remove_all(writable, ec);
        std::filesystem::create_directories(writable);
        std::filesystem::create_directories(shaderCache);
        const std::string previous = files.writablePath();
        files.setWritablePath(writable);
        FileOp::writeFile(FileOp::accountFilePath(), "", "", "127.0.0.1", std::to_string(game->port()), "bench", "");
        files.setWritablePath(previous);
        env = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "PETCARDS_WRITABLE_DIR=" + writable,
               "MESA_SHADER_CACHE_DIR=" + shaderCache};
    }

    Launch game_() const {
        return benchsupport::launch({GAME_BINARY, "--offscreen", "--exit-after-title", "--size", "1280x720",
                                     "--account-server", "127.0.0.1:" + std::to_string(digest->port())},
                                    env);
    }
    Launch bare() const { return benchsupport::launch({BARE_FRAME_BINARY, "--size", "1280x720"}, env); }
    // The scripted player from the title to the hub, against the local servers, as the first
    // launch after installing: a fresh writable folder and no shader cache.
    Launch scripted(const benchsupport::LocalServers& servers, const std::string& writable) const {
        std::vector<std::string> firstRun = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy",
                                             "PETCARDS_WRITABLE_DIR=" + writable, "MESA_SHADER_CACHE_DISABLE=true"};
        return benchsupport::launch({GAME_BINARY, "--offscreen", "--autoplay", "--frame-times", "--size", "1280x720",
                                     "--account-server", "127.0.0.1:" + std::to_string(servers.httpPort()),
                                     "--game-server", "127.0.0.1:" + std::to_string(servers.gamePort())},
                                    firstRun, 240, true);
    }
};

void BM_StartUpToTitle(benchmark::State& state) {
    static Launcher launcher;
    // One untimed launch of each fills the page cache and the shader cache, as any earlier run would.
    for (const Launch& l : {launcher.game_(), launcher.bare()})
        if (!l.ok) {
            state.SkipWithError(("launch failed: " + l.error).c_str());
            return;
        }
    std::vector<double> game, bare, gameRss, bareRss, inside;
    for (auto _ : state) {
        Launch g = launcher.game_();
        Launch b = launcher.bare();
        if (!g.ok || !b.ok) {
            state.SkipWithError(("launch failed: " + (g.ok ? b.error : g.error)).c_str());
            return;
        }
        game.push_back(g.seconds);
        bare.push_back(b.seconds);
        gameRss.push_back(benchsupport::field(g.line, "peak_rss_kib"));
        bareRss.push_back(benchsupport::field(b.line, "peak_rss_kib"));
        inside.push_back(benchsupport::field(g.line, "title_frame_s"));
        state.SetIterationTime(g.seconds);
    }
    const double g = benchsupport::median(game), b = benchsupport::median(bare);
    const double gm = benchsupport::median(gameRss) / 1024, bm = benchsupport::median(bareRss) / 1024;
    state.counters["startup_ms"] = g * 1e3;
    state.counters["from_main_ms"] = benchsupport::median(inside) * 1e3;
    state.counters["bare_ms"] = b * 1e3;
    state.counters["ratio"] = b > 0 ? g / b : 0;   // goal: at most 2
    state.counters["peak_mib"] = gm;
    state.counters["bare_peak_mib"] = bm;
    state.counters["peak_ratio"] = bm > 0 ? gm / bm : 0;   // goal: at most 1.5
}
BENCHMARK(BM_StartUpToTitle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);

// "frames: N; longest frame ...; title first presented at frame T, ...; longest frame after it X ms
// (frame F)" and a line per frame over 100 ms.
struct Pacing {
    bool ok = false;
    unsigned frames = 0;
    double longestAfterTitle = 0;
    unsigned slowAfterTitle = 0;
};
Pacing readPacing(const std::string& output) {
    Pacing p;
    const size_t at = output.find("frames: ");
    if (at == std::string::npos) return p;
    unsigned title = 0;
    const size_t t = output.find("title first presented at frame ", at);
    const size_t l = output.find("longest frame after it ", at);
    if (t == std::string::npos || l == std::string::npos) return p;
    title = unsigned(std::strtoul(output.c_str() + t + 31, nullptr, 10));
    p.frames = unsigned(std::strtoul(output.c_str() + at + 8, nullptr, 10));
    p.longestAfterTitle = std::strtod(output.c_str() + l + 23, nullptr) / 1e3;
    for (size_t pos = output.find("\n  frame ", at); pos != std::string::npos; pos = output.find("\n  frame ", pos + 1))
        if (std::strtoul(output.c_str() + pos + 9, nullptr, 10) > title) ++p.slowAfterTitle;
    p.ok = true;
    return p;
}

void BM_FramePacing(benchmark::State& state) {
    static Launcher launcher;
    benchsupport::LocalServers servers;
    if (!servers.ok()) {
        state.SkipWithError("the local servers did not start");
        return;
    }
    std::vector<double> longest;
    unsigned slow = 0, frames = 0;
    int run = 0;
    for (auto _ : state) {
        const std::string writable = std::string(BUILD_DIR) + "/bench-launch/scripted-" + std::to_string(++run) + "/";
        std::error_code ec;
        std::filesystem::remove_all(writable, ec);
        std::filesystem::create_directories(writable);
        const double t0 = benchsupport::seconds();
        Launch l = launcher.scripted(servers, writable);
        const double t1 = benchsupport::seconds();
        Pacing p = readPacing(l.output);
        if (!p.ok || l.output.find("game: reached") == std::string::npos) {
            state.SkipWithError(("the scripted player did not reach the hub: " + l.error).c_str());
            return;
        }
        longest.push_back(p.longestAfterTitle);
        slow += p.slowAfterTitle;
        frames = p.frames;
        state.SetIterationTime(t1 - t0);
    }
    state.counters["frames"] = frames;
    state.counters["longest_ms"] = *std::max_element(longest.begin(), longest.end()) * 1e3;   // goal: under 100
    state.counters["median_longest_ms"] = benchsupport::median(longest) * 1e3;
    state.counters["over_100ms"] = slow;
}
BENCHMARK(BM_FramePacing)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(3);

}  // namespace
