/*
 * Runs a small application through the SDL host offscreen and checks that it launches once, draws
 * five frames and then has its scene torn down. The two hooks share the hooked counter, so the
 * order of drawing and presenting can be checked for each frame.
 */
#include <gtest/gtest.h>

#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/host/SdlHost.h"

using namespace engine;

namespace {

struct SmallApp : Application {
    int launched = 0;
    bool applicationDidFinishLaunching() override {
        ++launched;
        Scene* s = Scene::create();
        s->addChild(LayerColor::create(Color4B(255, 0, 0, 255)));
        Director::instance().runWithScene(s);
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

TEST(SdlHost, RunsTheFrameLimitOffscreen) {
    Director::instance().reset();
    Director::instance().setClock(nullptr);
    HostOptions o;
    o.offscreen = true;
    o.width = 320;
    o.height = 240;
    o.frameLimit = 5;
    SdlHost host(o);
    unsigned hooked = 0, presented = 0;
    host.setFrameHook([&](unsigned) { ++hooked; });
    host.setPresentHook([&](unsigned frame) {
        // Frames count from 1 here: in the first one the frame hook has raised hooked to 1 before
        // the present hook gets frame 1.
        EXPECT_EQ(frame, hooked) << "each frame is presented after it was drawn";
        ++presented;
    });
    SmallApp app;
    ASSERT_EQ(host.run(app), 0) << host.error();
    EXPECT_EQ(app.launched, 1);
    EXPECT_EQ(host.framesRun(), 5u);
    EXPECT_EQ(hooked, 5u);
    EXPECT_EQ(presented, 5u);
    EXPECT_EQ(Director::instance().view().getFrameSize(), Size(320, 240));
    EXPECT_EQ(Director::instance().getRunningScene(), nullptr) << "scenes are torn down at the end";
}

}  // namespace
