// Desktop entry point: a window (or an offscreen surface) running a demo scene.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/host/SdlHost.h"

namespace {

class DemoApplication : public engine::Application {
public:
    bool applicationDidFinishLaunching() override {
        auto& d = engine::Director::instance();
        d.setAnimationInterval(1.0 / 60);
        engine::Size frame = d.view().getFrameSize();
        float ratio = static_cast<float>(frame.width) / static_cast<float>(frame.height);
        d.view().setDesignResolutionSize(960 * ratio, 960, engine::ResolutionPolicy::NoBorder);
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(engine::LayerColor::create(engine::Color4B(40, 90, 160, 255)));
        d.runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override { engine::Director::instance().stopAnimation(); }
    void applicationWillEnterForeground() override { engine::Director::instance().startAnimation(); }
};

void usage() { std::fprintf(stderr, "usage: game [--offscreen] [--frames N] [--size WxH]\n"); }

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
    DemoApplication app;
    engine::SdlHost host(options);
    return host.run(app);
}
