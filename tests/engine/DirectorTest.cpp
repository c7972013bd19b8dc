/*
 * Steps the director frame by frame and checks when scenes change, when schedules and drawing run,
 * and when queued work and autoreleased objects are dealt with. Scenes log their entering and
 * leaving into one shared list, so a test can compare the whole order of events. Requests to
 * replace, push or pop are made first and a frame is stepped afterwards, because the change
 * happens there. The tests at the end need no director and check how a view maps window size to
 * design size.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/Actions.h"
#include "engine/ActionManager.h"
#include "engine/Director.h"
#include "engine/Transition.h"
#include "engine/testing/TestSupport.h"

using namespace engine;

namespace {

// Shared by the scenes of a test and cleared in SetUp, so the lists compared below begin with the
// test's own scenes.
std::vector<std::string> g_events;

struct NamedScene : Scene {
    std::string name;
    // The new scene belongs to the autorelease pool, so it must be handed to the director, or held
    // in a RefPtr, before the next frame ends.
    static NamedScene* make(const std::string& n) {
        auto* s = new NamedScene();
        s->init();
        s->name = n;
        s->autorelease();
        return s;
    }
    void onEnter() override {
        // Logged before the base class runs, so the entry stands ahead of anything that entering
        // sets off.
        g_events.push_back(name + ".enter");
        Scene::onEnter();
    }
    void onExit() override {
        g_events.push_back(name + ".exit");
        Scene::onExit();
    }
};

// Draws nothing and counts begun frames through a pointer, because the director owns the renderer
// while the test reads the number.
struct CountingRenderer : Renderer {
    int* frames;
    explicit CountingRenderer(int* f) : frames(f) {}
    const char* name() const override { return "counting"; }
    void beginFrame(const Color4F&) override { ++*frames; }
};

class DirectorTest : public ::testing::Test {
protected:
    void SetUp() override { g_events.clear(); }
    test::Harness harness;
    Director& director = Director::instance();
};

TEST_F(DirectorTest, ReplaceTakesEffectAtTheNextFrame) {
    auto* a = NamedScene::make("a");
    director.runWithScene(a);
    EXPECT_EQ(director.getRunningScene(), a);
    auto* b = NamedScene::make("b");
    director.replaceScene(b);
    EXPECT_EQ(director.getRunningScene(), a);
    harness.stepFrames(1);
    EXPECT_EQ(director.getRunningScene(), b);
    EXPECT_EQ(g_events, (std::vector<std::string>{"a.enter", "a.exit", "b.enter"}));
}

TEST_F(DirectorTest, FadeExitsOldThenEntersNewOnceEachAndEndsAtItsDuration) {
    RefPtr<NamedScene> a(NamedScene::make("a"));  // kept to look at after it has gone
    director.runWithScene(a.get());
    auto* b = NamedScene::make("b");
    director.replaceSceneWithFade(b, 0.5f);
    harness.stepFrames(1);
    // While fading, the running scene is the transition itself, neither the old scene nor the new
    // one.
    EXPECT_NE(dynamic_cast<FadeTransition*>(director.getRunningScene()), nullptr);
    // One frame has passed already and one is left out, so the sum is 0.5 seconds less a frame and
    // the next step is exactly the end.
    harness.advance(0.5 - 2 * test::kFrame);
    EXPECT_NE(director.getRunningScene(), b) << "still fading one frame before the end";
    harness.stepFrames(1);
    EXPECT_EQ(director.getRunningScene(), b);
    // Runs well past the fade to show that its end does not make b enter a second time.
    harness.advance(1);
    EXPECT_EQ(g_events, (std::vector<std::string>{"a.enter", "a.exit", "b.enter"}));
    EXPECT_TRUE(b->isRunning());
    EXPECT_FALSE(a->isRunning());
}

TEST_F(DirectorTest, TouchesAreOffDuringAFadeOnly) {
    director.runWithScene(NamedScene::make("a"));
    director.replaceSceneWithFade(NamedScene::make("b"), 0.2f);
    harness.stepFrames(1);
    EXPECT_FALSE(director.touchDispatcher().isDispatchEvents());
    harness.advance(0.2);
    EXPECT_TRUE(director.touchDispatcher().isDispatchEvents());
}

TEST_F(DirectorTest, ReplacingDuringAFadeExitsEveryScene) {
    auto* a = NamedScene::make("a");
    director.runWithScene(a);
    director.replaceSceneWithFade(NamedScene::make("b"), 1.0f);
    // More than half of the fade has passed, so the old scene has left and the new one has
    // entered. Breaking off must let b leave once, without a second exit for a.
    harness.advance(0.6);  // b has entered
    auto* c = NamedScene::make("c");
    director.replaceScene(c);
    harness.stepFrames(1);
    EXPECT_EQ(director.getRunningScene(), c);
    EXPECT_EQ(g_events, (std::vector<std::string>{"a.enter", "a.exit", "b.enter", "b.exit", "c.enter"}));
}

TEST_F(DirectorTest, AChangeOfSceneLastsFromTheRequestToTheEndOfItsTransition) {
    struct Case { const char* what; float fade; int frames; };
    const Case cases[] = {
        {"plain replace: until the next frame", 0, 1},
        {"0.2 s fade: until its whole duration has passed", 0.2f, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        director.runWithScene(NamedScene::make("a"));
        // In the second round the scene of the first is still running, so the change to this one
        // has to be finished before the test can start from rest.
        harness.stepFrames(1);
        EXPECT_FALSE(director.isChangingScene());
        auto* b = NamedScene::make("b");
        if (c.fade > 0) director.replaceSceneWithFade(b, c.fade);
        else director.replaceScene(b);
        EXPECT_TRUE(director.isChangingScene());
        int frames = 0;
        // The limit turns a change that never ends into a wrong count instead of a hanging test. A
        // fade of 0.2 seconds takes 12 frames at 60 a second.
        while (frames < 100 && director.isChangingScene()) {
            harness.stepFrames(1);
            ++frames;
        }
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(director.getRunningScene(), b);
    }
}

TEST_F(DirectorTest, StopAnimationHaltsSchedulingAndDrawingUntilStart) {
    int drawn = 0, ticks = 0;
    director.setRenderer(std::make_unique<CountingRenderer>(&drawn));
    // Takes the scene that is already running if there is one; the schedules below need a scene on
    // stage to tick.
    Scene* s = director.getRunningScene() ? director.getRunningScene() : harness.run(Scene::create());
    s->schedule("t", [&](float) { ++ticks; }, 0);
    harness.stepFrames(3);
    EXPECT_EQ(drawn, 3);
    EXPECT_EQ(ticks, 3);
    director.stopAnimation();
    harness.advance(5);
    EXPECT_EQ(drawn, 3);
    EXPECT_EQ(ticks, 3);
    director.startAnimation();
    // No tick passes a negative time, so -1 would show that the schedule never ran.
    float dt = -1;
    s->schedule("dt", [&](float d) { dt = d; }, 0);
    harness.stepFrames(1);
    EXPECT_EQ(drawn, 4);
    EXPECT_EQ(ticks, 4);
    // After five stopped seconds the first frame must report one frame's time. A larger step would
    // make schedules and actions jump ahead.
    EXPECT_NEAR(dt, test::kFrame, 1e-4) << "the stopped time is not made up";
}

TEST_F(DirectorTest, AnUndrawnFrameRunsTimeSchedulesAndActionsOnly) {
    int drawn = 0, ticks = 0;
    director.setRenderer(std::make_unique<CountingRenderer>(&drawn));
    Scene* s = director.getRunningScene() ? director.getRunningScene() : harness.run(Scene::create());
    s->schedule("t", [&](float) { ++ticks; }, 0);
    Node* mover = Node::create();
    s->addChild(mover);
    mover->runAction(MoveBy::create(0.5f, Vec2(60, 0)));
    for (int i = 0; i < 30; ++i) {
        // The clock is moved by hand because harness.stepFrames would draw as well. Thirty frames
        // make up the half second of the move.
        harness.clock().advance(test::kFrame);
        director.mainLoop(false);
    }
    EXPECT_EQ(drawn, 0);
    EXPECT_EQ(ticks, 30);
    EXPECT_NEAR(mover->getPositionX(), 60, 0.01);
    EXPECT_EQ(director.actionManager().numberOfEndingActions(), 0u) << "the move has ended";
    mover->runAction(RepeatForever::create(MoveBy::create(0.5f, Vec2(1, 0))));
    harness.stepFrames(1);
    EXPECT_EQ(drawn, 1);
    EXPECT_EQ(director.actionManager().numberOfEndingActions(), 0u) << "what repeats for ever never ends";
    mover->runAction(MoveBy::create(0.5f, Vec2(0, 1)));
    // Only the new move is counted beside the endless one, so the number tells whether anything on
    // stage will still come to an end.
    EXPECT_EQ(director.actionManager().numberOfEndingActions(), 1u);
}

TEST_F(DirectorTest, PushAndPop) {
    auto* a = NamedScene::make("a");
    director.runWithScene(a);
    auto* b = NamedScene::make("b");
    director.pushScene(b);
    harness.stepFrames(1);
    EXPECT_EQ(director.getRunningScene(), b);
    director.popScene();
    harness.stepFrames(1);
    EXPECT_EQ(director.getRunningScene(), a);
    // Pushing makes a leave but keeps it on the stack, so the same object enters again after the
    // pop.
    EXPECT_EQ(g_events, (std::vector<std::string>{"a.enter", "a.exit", "b.enter", "b.exit", "a.enter"}));
    // Nothing lies below the last scene, so popping it ends the director at once, without waiting
    // for a frame.
    director.popScene();
    EXPECT_TRUE(director.isEnded());
}

TEST_F(DirectorTest, MainThreadQueueRunsAtTheNextFrame) {
    int ran = 0;
    director.performInMainThread([&] {
        ++ran;
        // Work posted while the queue is being run must wait for the following frame; otherwise a
        // task that posts itself again would keep the frame from ending.
        director.performInMainThread([&] { ++ran; });  // posted meanwhile: the frame after
    });
    EXPECT_EQ(ran, 0);
    harness.stepFrames(1);
    EXPECT_EQ(ran, 1);
    harness.stepFrames(1);
    EXPECT_EQ(ran, 2);
}

TEST_F(DirectorTest, PurgeCallsTheHooks) {
    int purged = 0;
    director.addPurgeHook([&] { ++purged; });
    director.purgeCachedData();
    EXPECT_EQ(purged, 1);
}

TEST_F(DirectorTest, AutoreleasedObjectsGoAtTheEndOfTheFrame) {
    // The destructor reports through a pointer to a local, so the test can see the deletion
    // without touching the deleted object.
    struct Tracked : Ref {
        bool* gone;
        explicit Tracked(bool* g) : gone(g) {}
        ~Tracked() override { *gone = true; }
    };
    bool gone = false;
    (new Tracked(&gone))->autorelease();
    EXPECT_FALSE(gone);
    harness.stepFrames(1);
    EXPECT_TRUE(gone);
}

// The game's design size: height 960, width 960 times the frame's aspect ratio, no border.
TEST(DesignResolution, NoBorderWithDesignHeight960) {
    struct Case { float w, h, designWidth; };
    const Case cases[] = {
        {1280, 720, 1706.67f}, {960, 640, 1440}, {1024, 768, 1280}, {720, 1280, 540}, {800, 800, 960},
    };
    for (const auto& c : cases) {
        View view;
        view.setFrameSize(c.w, c.h);
        float ratio = static_cast<float>(c.w) / static_cast<float>(c.h);
        // The design gets the aspect of the window, for example 960 * 1280 / 720 = 1706.67. Both
        // scales then come out as height / 960, here 0.75, and nothing is cropped.
        float width = 960 * ratio;
        view.setDesignResolutionSize(width, 960, ResolutionPolicy::NoBorder);
        EXPECT_NEAR(view.getDesignResolutionSize().width, c.designWidth, 0.01) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(view.getScaleX(), view.getScaleY()) << c.w << "x" << c.h;
        EXPECT_NEAR(view.getScaleY(), c.h / 960, 1e-5) << c.w << "x" << c.h;
        EXPECT_NEAR(view.getVisibleSize().width, width, 0.01);
        EXPECT_NEAR(view.getVisibleOrigin().x, 0, 0.01);
        // Window corners map onto the design corners (window y grows downwards).
        Vec2 topLeft = view.frameToDesign(0, 0), bottomRight = view.frameToDesign(c.w, c.h);
        EXPECT_NEAR(topLeft.x, 0, 0.01);
        // The top of the window is 960 in the design because the two y axes run in opposite
        // directions.
        EXPECT_NEAR(topLeft.y, 960, 0.01);
        EXPECT_NEAR(bottomRight.x, width, 0.05);
        EXPECT_NEAR(bottomRight.y, 0, 0.01);
    }
}

TEST(DesignResolution, NoBorderCropsWhenTheAspectDiffers) {
    View view;
    view.setFrameSize(1280, 720);
    view.setDesignResolutionSize(960, 640, ResolutionPolicy::NoBorder);
    // The larger of 1280 / 960 = 1.333 and 720 / 640 = 1.125 is used for both axes, so the window
    // is filled. Of the height, 720 / 1.333 = 540 stays visible; the other 100 are split evenly,
    // which puts the visible origin at 50.
    EXPECT_FLOAT_EQ(view.getScaleX(), 1280.f / 960);
    EXPECT_NEAR(view.getVisibleSize().height, 540, 0.01);
    EXPECT_NEAR(view.getVisibleOrigin().y, 50, 0.01);
    // The crop is centred, so the middle of the window is still the middle of the design.
    EXPECT_NEAR(view.frameToDesign(640, 360).y, 320, 0.01);
}

}  // namespace
