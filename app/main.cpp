// Desktop entry point: the game in a window (or on an offscreen surface).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/GameApplication.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/GlRenderer.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/host/SdlHost.h"
#include "net/NetDispatcher.h"

namespace {

void usage() { std::fprintf(stderr, "usage: game [--offscreen] [--frames N] [--size WxH]\n"); }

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
    engine::HostOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--offscreen") {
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

    int result = 0;
    {
        GameApplication app;
        engine::SdlHost host(options);
        host.setRendererFactory([] { return engine::makeGlRenderer(); });
        result = host.run(app);
        if (result != 0 && !host.error().empty()) std::fprintf(stderr, "game: %s\n", host.error().c_str());
    }   // the application releases what the tables hold in the engine's caches
    shutDownEngine();
    return result;
}
