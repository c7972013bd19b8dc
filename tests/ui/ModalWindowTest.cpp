// The modal window base: who gets a touch while a window is open, the opening and closing
// timeline behind its mask, the backdrops of stacked windows, and windows leaving the stage.
#include "scene_kit_support.h"
#include "ui/TouchDispatcherLayer.h"

using namespace uitest;
using engine::test::tapAt;

namespace {

// A window in the usual shape: Init first, then its own button.
class Window : public TouchDispatcherLayer {
public:
    static Window* create(CallLog& log, bool modal = true, bool withBackdrop = false) {
        auto* w = new Window();
        // Until autorelease() is called the window belongs to this function, so a failed Init has
        // to delete it here. Afterwards the pool holds it, and the caller must add it to a parent
        // or retain it.
        if (!w->Init(true, modal, 0)) {
            delete w;
            return nullptr;
        }
        w->autorelease();
        w->button = StretchButton::create();
        w->button->initWithBackground(res::ui2_general_btnGExecute_png, res::ui2_general_btnGExecute_png, 5);
        w->button->setPosition(700, 500);
        w->button->SetDelegate(&log);
        w->addChild(w->button);
        if (withBackdrop) {
            // The backdrop is fully opaque, so the tests can read its opacity as a plain switch:
            // 255 when this window dims, 0 when it does not. At z -1 it lies under the button.
            engine::LayerColor* dim = engine::LayerColor::create(engine::Color4B(0, 0, 0, 255));
            w->addChild(dim, -1);
            w->setBackdrop(dim);
        }
        return w;
    }
    // Counts the calls of the hook that follows the opening, so a test can tell a missing call
    // from a repeated one.
    void NGDriverAfterShowUI() override { ++opened; }
    StretchButton* button = nullptr;
    int opened = 0;
};

// The scene's button and the window's button stand far apart and write to separate logs, so a tap
// on either spot tells who was allowed to hear it. Each helper clears its log first, so its answer
// is about that one tap only.
class ModalWindow : public SceneKitTest {
protected:
    void SetUp() override {
        SceneKitTest::SetUp();
        layer = runBaseScene();
        sceneButton = addButton(layer, Vec2(200, 200), 9, sceneLog);
        harness_.stepFrames(1);
    }
    bool sceneButtonHears() {
        sceneLog.calls.clear();
        tapAt(Vec2(200, 200));
        return !sceneLog.calls.empty();
    }
    bool windowButtonHears() {
        windowLog.calls.clear();
        tapAt(Vec2(700, 500));
        return !windowLog.calls.empty();
    }

    PlainScene* layer = nullptr;
    StretchButton* sceneButton = nullptr;
    CallLog sceneLog, windowLog;
};

TEST_F(ModalWindow, OpeningTimelineAndItsMask) {
    Window* w = Window::create(windowLog);
    layer->addChild(w, 10);
    w->ShowUI(true);

    // The mask exists as soon as ShowUI returns. It is a sibling drawn just under the window, at z
    // 9 against 10, yet its priority of -1 lets it take touches before the window's own button.
    TouchDispatcherLayer* mask = w->getMask();
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->getParent(), layer);
    EXPECT_EQ(mask->getZOrder(), 9);
    EXPECT_EQ(mask->getPriority(), -1);
    EXPECT_TRUE(mask->isSwallow());
    EXPECT_NE(engine::test::findByTypeName(mask, "NineSliceSprite"), nullptr);   // the dimming picture
    EXPECT_FLOAT_EQ(w->getScale(), 0.001f);

    harness_.advance(0.1);
    // Half size after 0.1 s means an opening of about 0.2 s. The tolerance of 0.1 allows for the
    // steps between frames.
    EXPECT_NEAR(w->getScale(), 0.5f, 0.1f);
    EXPECT_FALSE(windowButtonHears());   // the mask takes every touch while it opens
    EXPECT_FALSE(sceneButtonHears());
    EXPECT_EQ(w->opened, 0);

    harness_.advance(0.15);
    EXPECT_FLOAT_EQ(w->getScale(), 1.0f);
    EXPECT_EQ(w->getMask(), nullptr);
    EXPECT_EQ(layer->getChildrenCount(), 3u);   // blocker, scene button, window (mask gone)
    // The hook waits for the end of the animation: the count was still 0 at 0.1 s and is 1 now, at
    // 0.25 s.
    EXPECT_EQ(w->opened, 1);
    EXPECT_TRUE(windowButtonHears());
    EXPECT_FALSE(sceneButtonHears());   // the window's child blocker swallows what its widgets leave
}

TEST_F(ModalWindow, ClosingTimelineEndsWithTheWindowAndMaskGone) {
    Window* w = Window::create(windowLog);
    layer->addChild(w, 10);
    harness_.stepFrames(1);
    // The closing ends by detaching the window, which drops the parent's reference. This one keeps
    // it alive for the checks after that.
    engine::RefPtr<Window> keep(w);
    w->RemoveUI(true);
    // Closing puts up a mask of its own, so the window's button is already deaf while the window
    // is still shrinking.
    ASSERT_NE(w->getMask(), nullptr);
    EXPECT_FALSE(windowButtonHears());
    harness_.advance(0.1);
    EXPECT_NEAR(w->getScale(), 0.5f, 0.1f);
    EXPECT_EQ(w->getParent(), layer);
    harness_.advance(0.15);
    EXPECT_EQ(w->getParent(), nullptr);
    EXPECT_EQ(w->getMask(), nullptr);
    // The mask is a TouchDispatcherLayer and Window derives from it, so one search proves that
    // both are gone.
    EXPECT_EQ(engine::test::findByType<TouchDispatcherLayer>(layer), nullptr);
    EXPECT_TRUE(sceneButtonHears());
}

TEST_F(ModalWindow, OnlyTheTopmostWindowDims) {
    Window* lower = Window::create(windowLog, true, true);
    layer->addChild(lower, 10);
    lower->ShowUI(true);
    EXPECT_EQ(lower->getBackdrop()->getOpacity(), 0);
    harness_.advance(0.25);
    EXPECT_EQ(lower->getBackdrop()->getOpacity(), 255);

    CallLog upperLog;
    Window* upper = Window::create(upperLog, true, true);
    engine::RefPtr<Window> keepUpper(upper);
    // The upper window is a child of the lower one, and this nesting is how the lower learns that
    // it is covered. Its backdrop goes off when the upper starts to open, not when it is fully
    // open.
    lower->addChild(upper, 10);
    upper->ShowUI(true);
    EXPECT_EQ(lower->getBackdrop()->getOpacity(), 0);
    harness_.advance(0.25);
    EXPECT_EQ(upper->getBackdrop()->getOpacity(), 255);
    EXPECT_EQ(lower->getBackdrop()->getOpacity(), 0);

    upper->RemoveUI(true);
    EXPECT_EQ(upper->getBackdrop()->getOpacity(), 0);
    harness_.advance(0.1);
    // While the upper window closes neither backdrop shows. The lower one gets its 255 back only
    // when the upper has left, at about 0.2 s.
    EXPECT_EQ(lower->getBackdrop()->getOpacity(), 0);
    harness_.advance(0.15);
    EXPECT_EQ(upper->getParent(), nullptr);
    EXPECT_EQ(lower->getBackdrop()->getOpacity(), 255);
}

TEST_F(ModalWindow, ANonModalWindowOpensAsItIsAndClosesAtOnce) {
    Window* w = Window::create(windowLog, false);
    layer->addChild(w, 10);
    w->ShowUI(true);
    // Without the modal flag the animation argument has no effect: no mask, no scaling, and
    // RemoveUI(true) below takes the window away within the call.
    EXPECT_EQ(w->getMask(), nullptr);
    EXPECT_FLOAT_EQ(w->getScale(), 1.0f);
    harness_.stepFrames(1);
    EXPECT_TRUE(windowButtonHears());
    w->RemoveUI(true);
    EXPECT_EQ(engine::test::findByType<Window>(layer), nullptr);
}

TEST_F(ModalWindow, AHiddenWindowStillSwallowsTouches) {
    Window* w = Window::create(windowLog);
    layer->addChild(w, 10);
    harness_.stepFrames(1);
    // Hiding a window does not give the scene its touches back, since swallowing does not depend
    // on visibility. The window has to be removed for that.
    w->setVisible(false);
    EXPECT_FALSE(sceneButtonHears());
}

TEST_F(ModalWindow, AWindowTakenAwayWhileOpeningTakesItsMaskWithIt) {
    Window* w = Window::create(windowLog);
    layer->addChild(w, 10);
    w->ShowUI(true);
    harness_.advance(0.05);
    // The mask hangs on the layer beside the window and would not leave with it as a child would.
    // If it stayed behind, it would go on swallowing every touch of the scene.
    w->removeFromParent();
    harness_.stepFrames(1);
    EXPECT_EQ(engine::test::findByType<TouchDispatcherLayer>(layer), nullptr);
    EXPECT_TRUE(sceneButtonHears());
}

// A window that closes itself from its own leaving step.
class SelfClosing : public TouchDispatcherLayer {
public:
    static SelfClosing* create() {
        auto* w = new SelfClosing();
        w->Init(true, false, 0);
        w->autorelease();
        return w;
    }
    // The removal is asked for while the parent is already taking the window out or leaving
    // itself. The count at the top would show if that made onExit run a second time for the same
    // window.
    void onExit() override {
        ++exits;
        removeFromParentAndCleanup(true);
        TouchDispatcherLayer::onExit();
    }
    static int exits;
};
int SelfClosing::exits = 0;

TEST_F(ModalWindow, RemovingAWindowFromInsideItsOwnExitIsSafe) {
    // The counter is static and keeps its value between windows and tests, so it starts from 0
    // here.
    SelfClosing::exits = 0;
    layer->addChild(SelfClosing::create(), 10);
    layer->addChild(SelfClosing::create(), 11);
    harness_.stepFrames(1);
    EXPECT_FALSE(sceneButtonHears());
    // Leaving with the scene: both leave once and go from the layer.
    engine::RefPtr<PlainScene> old(layer);
    runBaseScene();
    EXPECT_EQ(SelfClosing::exits, 2);
    // `layer` points into the scene that was just replaced. It can still be read because `old`
    // holds a reference.
    EXPECT_EQ(engine::test::findByType<SelfClosing>(layer), nullptr);
    harness_.stepFrames(2);

    // Taken away directly.
    PlainScene* now = static_cast<PlainScene*>(engine::test::findByType<PlainScene>(running()));
    SelfClosing* w = SelfClosing::create();
    now->addChild(w, 10);
    harness_.stepFrames(1);
    now->removeChild(w);
    EXPECT_EQ(SelfClosing::exits, 3);
    harness_.stepFrames(1);
    Probe* probe = Probe::create(0);
    now->addChild(probe);
    tapAt(Vec2(480, 320));
    // The probe hears the tap, so no removed window is still registered for touches.
    EXPECT_EQ(probe->began, 1);
}

}  // namespace
