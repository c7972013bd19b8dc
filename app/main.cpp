// Desktop entry point: the game in a window (or on an offscreen surface).
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <GLES2/gl2.h>

#include "app/AutoPlay.h"
#include "app/DesktopHost.h"
#include "app/DesktopPlatformId.h"
#include "app/FrameTimes.h"
#include "app/GameApplication.h"
#include "app/SceneShots.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Font.h"
#include "engine/GlRenderer.h"
#include "engine/HostBridge.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/UserDefault.h"
#include "engine/host/SdlHost.h"
#include "net/HttpClient.h"
#include "net/NetDispatcher.h"

namespace {

void usage() {
    std::fprintf(stderr,
                 "usage: game [--account-server HOST:PORT] [--game-server HOST:PORT] [--screenshots DIR] [--frames N]\n"
                 "            [--offscreen] [--autoplay] [--size WxH] [--frame-times] [--exit-after-title]\n"
                 "  --autoplay          a scripted player goes from the title to the hub, saving a screenshot of\n"
                 "                      each screen in the --screenshots folder; exits 0 at the hub\n"
                 "  --frame-times       at exit, the longest frame and every frame over 100 ms (standard error)\n"
                 "  --exit-after-title  leave once the title's first frame is on screen, printing the time since\n"
                 "                      start and the peak memory\n");
}

// "host:port" with a port of 1..65535 and nothing after it; the host may not be empty.
bool parseHostPort(const std::string& text, std::string& host, int& port) {
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size()) return false;
    const std::string portText = text.substr(colon + 1);
    if (!std::all_of(portText.begin(), portText.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
        return false;
    const int p = NetDispatcher::parsePort(portText);
    if (p == 0) return false;
    host = text.substr(0, colon);
    port = p;
    return true;
}

// The engine goes down here, before the globals' exit handlers run: they must find
// nothing of it left to release.
void shutDownEngine() {
    netDispatcher.shutdown();
    engine::Director::instance().reset();
    engine::SpriteFrameCache::instance().removeSpriteFrames();
    engine::TextureCache::instance().removeAllTextures();
    engine::AudioEngine::instance().end();
}

}  // namespace

int main(int argc, char** argv) {
    FrameTimes times;   // from here: the time to the title's first frame counts from process start
    bool frameTimes = false, exitAfterTitle = false;
    engine::FileUtils::instance().setDefaultWritableLocation("petcards", "PETCARDS_WRITABLE_DIR");
    if (const char* font = std::getenv("PETCARDS_FONT"); font && *font) engine::setDefaultFontPath(font);
    engine::HostOptions options;
    options.width = 1280;   // 16:9, a design size of 1706 x 960
    options.height = 720;
    std::string accountHost, gameHost, shotDir;
    int accountPort = 0, gamePort = 0;
    bool autoplayOn = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--account-server" && i + 1 < argc) {
            if (!parseHostPort(argv[++i], accountHost, accountPort)) {
                usage();
                return 2;
            }
        } else if (a == "--game-server" && i + 1 < argc) {
            if (!parseHostPort(argv[++i], gameHost, gamePort)) {
                usage();
                return 2;
            }
        } else if (a == "--autoplay") {
            autoplayOn = true;
        } else if (a == "--screenshots" && i + 1 < argc) {
            shotDir = argv[++i];
        } else if (a == "--frame-times") {
            frameTimes = true;   // the longest frame, printed at exit
        } else if (a == "--exit-after-title") {
            exitAfterTitle = true;   // start-up measurements: leave once the title is on screen
        } else if (a == "--offscreen") {
            options.offscreen = true;
        } else if (a == "--frames" && i + 1 < argc) {
            options.frameLimit = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        } else if (a == "--size" && i + 1 < argc) {
            int w = 0, h = 0;
            if (std::sscanf(argv[++i], "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0) {
                usage();
                return 2;
            }
            options.width = w;
            options.height = h;
        } else {
            usage();
            return 2;
        }
    }

    // Generated pictures and sounds first, then the tables and files kept with the sources.
    auto& files = engine::FileUtils::instance();
    files.addSearchPath(GAME_BUILD_RES_DIR);
    files.addSearchPath(GAME_RES_DIR);

    auto& settings = engine::UserDefault::instance();
    if (accountPort > 0) {
        settings.setStringForKey(kAccountServerHostKey, accountHost);
        settings.setIntegerForKey(kAccountServerPortKey, accountPort);
    }
    if (gamePort > 0) {   // the server the title connects to before one is chosen
        NetDispatcher::setDefaultServerAddress(gameHost);
        NetDispatcher::setDefaultServerPort(gamePort);
    }
    ensureDesktopPlatformId();
    engine::HostBridge::instance().setHost(std::make_unique<DesktopHost>());

    int result = 0;
    {
        GameApplication app;
        engine::SdlHost host(options);
        host.setRendererFactory([] { return engine::makeGlRenderer(); });
        std::unique_ptr<SceneShots> shots;
        std::unique_ptr<engine::test::ScriptedPlayer> player;
        if (autoplayOn) {
            player = autoplay::makePlayer(shotDir);
            host.setFrameHook([&player](unsigned) {
                if (!player->afterFrame()) engine::Director::instance().end();
            });
            // Offscreen nobody looks: only the screenshots need drawn frames.
            if (options.offscreen) host.setDrawPolicy([&player](unsigned) { return player->wantsPicture(); });
        } else if (!shotDir.empty()) {
            shots = std::make_unique<SceneShots>(shotDir);
            host.setFrameHook([&shots](unsigned) { shots->afterFrame(); });
        }
        host.setPresentHook([&](unsigned) {
            if (!times.titleSeen() && FrameTimes::titleRuns()) glFinish();   // the title frame is on screen
            if (times.presented() && exitAfterTitle) {
                times.printTitleLine(stdout);
                engine::Director::instance().end();
            }
        });
        result = host.run(app);
        if (frameTimes) times.printReport(stderr);
        if (result != 0 && !host.error().empty()) std::fprintf(stderr, "game: %s\n", host.error().c_str());
        if (player && result == 0) {
            result = player->finished() ? player->exitCode() : 1;
            std::fprintf(result == 0 ? stdout : stderr, "game: %s\n",
                         player->finished() ? player->outcome().c_str() : "the window closed before the hub");
        }
    }   // the application releases what the tables hold in the engine's caches
    engine::HostBridge::instance().setHost(nullptr);   // its notice panel belongs to the engine
    shutDownEngine();
    return result;
}
