// Start-up, headless: from the application's launch to the title scene's first frame with
// the sample data, beside the table loading it contains. Then the title scene updated and
// drawn by the GL backend offscreen at 1706 x 960: CPU time per frame against the 1/60 s
// budget, and draw calls against the distinct textures on screen.
#include <benchmark/benchmark.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <set>
#include <thread>

#include "app/GameApplication.h"
#include "bench/BenchSupport.h"
#include "data/DataDispatcher.h"
#include "engine/GlRenderer.h"
#include "engine/Sprite.h"
#include "engine/UserDefault.h"
#include "engine/testing/TestSupport.h"
#include "net/HttpClient.h"
#include "net/Md5.h"
#include "scenes/entry/LoginScene.h"

namespace {

constexpr int kWidth = 1706, kHeight = 960;

// Answers every request with one body: the update scene's digest request finds the
// packaged files up to date.
class DigestServer {
public:
    explicit DigestServer(std::string body) : body_(std::move(body)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 8) != 0) std::abort();
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~DigestServer() {
        stop_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
    }
    int port() const { return port_; }

private:
    void serve() {
        while (!stop_) {
            int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) return;
            std::string request;
            char buf[2048];
            while (request.find("\r\n\r\n") == std::string::npos) {
                ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                request.append(buf, static_cast<size_t>(n));
            }
            std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: " +
                                std::to_string(body_.size()) + "\r\n\r\n" + body_;
            ssize_t sent = ::send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
            (void)sent;
            ::close(c);
        }
    }
    std::string body_;
    int fd_ = -1, port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

bool titleRuns() {
    engine::Scene* s = engine::Director::instance().getRunningScene();
    return s && engine::test::findByType<LoginScene>(s) != nullptr;
}

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void visibleTextures(engine::Node* node, std::set<const void*>& out) {
    if (!node || !node->isVisible()) return;
    if (auto* sprite = dynamic_cast<engine::Sprite*>(node))
        if (sprite->getTexture()) out.insert(sprite->getTexture());
    for (engine::Node* child : node->getChildren()) visibleTextures(child, out);
}

// One launch up to the title scene's first frame; wall seconds, or a negative value.
double launchToTitle(engine::test::Harness& harness) {
    (void)harness;
    GameApplication* app = new GameApplication();   // lives as long as the director runs its scenes
    const double t0 = benchsupport::seconds();
    app->applicationDidFinishLaunching();
    const double deadline = t0 + 30;
    while (!titleRuns()) {
        if (benchsupport::seconds() > deadline) return -1;
        harness.stepFrames(1);
    }
    harness.stepFrames(1);   // the title scene's first frame
    return benchsupport::seconds() - t0;
}

void prepareLaunch(DigestServer*& server) {
    benchsupport::quietLogs();
    benchsupport::useBuildResources();
    auto data = engine::FileUtils::instance().getFileData(
        engine::FileUtils::instance().fullPathForFilename("localUpdateList.csv"));
    const std::string local = data ? *data : std::string();
    static DigestServer digest(md5FromBuffer(local.data(), local.size()));
    server = &digest;
    auto& settings = engine::UserDefault::instance();
    settings.setStringForKey(kAccountServerHostKey, "127.0.0.1");
    settings.setIntegerForKey(kAccountServerPortKey, digest.port());
    settings.flush();
}

void BM_StartUpToTitle(benchmark::State& state) {
    DigestServer* server = nullptr;
    prepareLaunch(server);
    double tables = 0, launch = 0;
    for (auto _ : state) {
        engine::test::Harness harness(engine::Size(kWidth, kHeight), engine::Size(kWidth, kHeight));
        dataDispatcher.releaseEngineResources();
        double t = launchToTitle(harness);
        if (t < 0) {
            state.SkipWithError("the title scene never ran");
            return;
        }
        launch += t;
        state.SetIterationTime(t);
        // The table loading inside it, on the same sample data.
        auto dd = std::make_unique<DataDispatcher>();
        double t0 = benchsupport::seconds();
        dd->LoadGameData();
        tables += benchsupport::seconds() - t0;
        dd->releaseEngineResources();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["startup_ms"] = launch / n * 1e3;
    state.counters["tables_ms"] = tables / n * 1e3;
}
BENCHMARK(BM_StartUpToTitle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TitleSceneFrame(benchmark::State& state) {
    DigestServer* server = nullptr;
    prepareLaunch(server);
    static engine::OffscreenGlContext* context = engine::OffscreenGlContext::create(kWidth, kHeight).release();
    if (!context) {
        state.SkipWithError("no offscreen GL context");
        return;
    }
    engine::test::Harness harness(engine::Size(kWidth, kHeight), engine::Size(kWidth, kHeight));
    if (launchToTitle(harness) < 0) {
        state.SkipWithError("the title scene never ran");
        return;
    }
    harness.advance(2.0);   // opening actions over
    context->makeCurrent();
    engine::Director::instance().setRenderer(engine::makeGlRenderer());
    harness.stepFrames(3);   // textures uploaded
    double cpu = 0;
    unsigned calls = 0;
    for (auto _ : state) {
        double c0 = threadCpuSeconds();
        double t0 = benchsupport::seconds();
        harness.stepFrames(1);
        double t1 = benchsupport::seconds();
        cpu += threadCpuSeconds() - c0;
        calls = engine::Director::instance().renderer().drawCallsLastFrame();
        state.SetIterationTime(t1 - t0);
    }
    std::set<const void*> textures;
    visibleTextures(engine::Director::instance().getRunningScene(), textures);
    const double n = static_cast<double>(state.iterations());
    state.counters["cpu_ms"] = cpu / n * 1e3;
    state.counters["of_budget"] = cpu / n / (1.0 / 60);   // goal: under 0.25
    state.counters["draw_calls"] = calls;
    state.counters["textures"] = static_cast<double>(textures.size());
    state.counters["calls_per_texture"] = textures.empty() ? 0 : calls / static_cast<double>(textures.size());
    engine::Director::instance().setRenderer(nullptr);
}
BENCHMARK(BM_TitleSceneFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace
