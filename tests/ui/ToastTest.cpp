// Toasts: where a toast is at each moment of its 2.3 s, one toast per node, the multi-line
// form, and a node that leaves while its toast runs.
#include "engine/Label.h"
#include "scene_kit_support.h"
#include "ui/KitParts.h"
#include "ui/TouchDispatcherLayer.h"

using namespace uitest;

namespace {

// A toast puts two nodes on its target, a holder and a background that carries the label. The
// tests find them by these tags.
constexpr int kHolder = TouchDispatcherLayer::kToastHolderTag;
constexpr int kBack = TouchDispatcherLayer::kToastBackgroundTag;

class Toast : public SceneKitTest {
protected:
    void SetUp() override {
        SceneKitTest::SetUp();
        layer = runBaseScene();
    }
    // Shows a toast meant to rest at (300, 200) after rising 50, on the base layer unless another
    // node is given. The 30 and the red differ from the size and colour the first test expects, so
    // a toast that used them would be noticed.
    void toast(const char* text, engine::Node* on = nullptr) {
        TouchDispatcherLayer::SShowWarning(on ? on : layer, text, 50, kit::kFont1, 30, Vec2(300, 200),
                                           engine::Color3B(255, 0, 0), Vec2(0.5f, 0.5f));
    }
    // Looked up afresh on each call, because the node goes away with its toast; null means that no
    // toast is showing.
    engine::Node* back() const { return layer->getChildByTag(kBack); }
    engine::Label* text() const {
        return back() ? engine::test::findByType<engine::Label>(back()) : nullptr;
    }
    PlainScene* layer = nullptr;
};

TEST_F(Toast, RisesBrightensStandsDimsAndGoes) {
    toast("saved");
    engine::Node* holder = layer->getChildByTag(kHolder);
    ASSERT_NE(holder, nullptr);
    EXPECT_NE(dynamic_cast<TouchDispatcherLayer*>(holder), nullptr);
    EXPECT_EQ(holder->getZOrder(), 0);
    ASSERT_NE(back(), nullptr);
    EXPECT_EQ(back()->getZOrder(), TouchDispatcherLayer::kToastBackgroundZ);
    ASSERT_NE(text(), nullptr);
    EXPECT_EQ(text()->getString(), "saved");
    EXPECT_FLOAT_EQ(text()->getFontSize(), 40);   // the size and colour asked for are not used
    EXPECT_EQ(text()->getColor(), engine::Color3B(255, 255, 255));

    struct Moment { double at; float y; uint8_t opacity; };
    // The toast starts 50 below its place and rises for 0.5 s, so at 0.25 s it is halfway: y 175,
    // opacity about 178 between 102 and 255. It stands until 1.5 s, then climbs another 50 in 0.7
    // s while dimming, which makes 1.85 s the next halfway point.
    const Moment timeline[] = {
        {0.0, 150, 102},
        {0.25, 175, 178},
        {0.51, 200, 255},
        {1.5, 200, 255},
        {1.85, 225, 178},
        {2.21, 250, 102},
    };
    double now = 0;
    for (const auto& m : timeline) {
        // The table holds times since the start, so only the difference is advanced: 0.51 - 0.25 =
        // 0.26 s for the third row.
        harness_.advance(m.at - now);
        now = m.at;
        SCOPED_TRACE(m.at);
        ASSERT_NE(back(), nullptr);
        EXPECT_FLOAT_EQ(back()->getPositionX(), 300);
        EXPECT_NEAR(back()->getPositionY(), m.y, 1.0);
        EXPECT_NEAR(back()->getOpacity(), m.opacity, 4);
        EXPECT_NEAR(text()->getOpacity(), m.opacity, 4);
    }
    // Then it squashes about its middle and both nodes go.
    harness_.advance(0.05);
    // Now at 2.26 s, inside the closing squash that begins at 2.2 s. The next advance reaches 2.37
    // s, past the end at 2.3 s.
    ASSERT_NE(back(), nullptr);
    EXPECT_LT(back()->getScaleY(), 1.0f);
    EXPECT_FLOAT_EQ(back()->getAnchorPoint().y, 0.5f);
    harness_.advance(0.11);
    EXPECT_EQ(back(), nullptr);
    EXPECT_EQ(layer->getChildByTag(kHolder), nullptr);
}

TEST_F(Toast, ASecondToastCutsTheFirstShort) {
    toast("first");
    harness_.advance(0.6);
    toast("second");
    std::vector<engine::Node*> backs, holders;
    for (engine::Node* c : layer->getChildren()) {
        if (c->getTag() == kBack) backs.push_back(c);
        if (c->getTag() == kHolder) holders.push_back(c);
    }
    // No frame has passed since the second call, so the first toast must be removed within that
    // call itself.
    ASSERT_EQ(backs.size(), 1u);
    EXPECT_EQ(holders.size(), 1u);
    EXPECT_EQ(text()->getString(), "second");
    EXPECT_NEAR(back()->getPositionY(), 150, 0.5);   // starts over
    harness_.advance(2.4);
    EXPECT_EQ(back(), nullptr);
}

TEST_F(Toast, AMultiLineToastIsAsHighAsItsText) {
    engine::Label* label = engine::Label::create("one\ntwo\nthree", kit::kFont1, 30, engine::Size(300, 0),
                                                 engine::TextHAlignment::Left);
    ASSERT_NE(label, nullptr);
    const float h = label->getContentSize().height;
    TouchDispatcherLayer::ShowWarning_MultiLine(layer, label, 200, Vec2(480, 320), Vec2(0.5f, 0.5f));
    ASSERT_NE(back(), nullptr);
    EXPECT_FLOAT_EQ(back()->getContentSize().height, h);
    // The start is the target height less the rise: 320 - 200 = 120.
    EXPECT_NEAR(back()->getPositionY(), 120, 0.5);
}

TEST_F(Toast, TheToastHolderTakesNoTouchAwayFromTheScene) {
    CallLog log;
    addButton(layer, Vec2(300, 200), 3, log);
    harness_.stepFrames(1);
    toast("over the button");
    harness_.stepFrames(1);
    // The button lies right at the toast's resting point. Its one logged call shows that the touch
    // reached it although the holder is a touch layer.
    engine::test::tapAt(Vec2(300, 200));
    EXPECT_EQ(log.calls.size(), 1u);
}

TEST_F(Toast, ANodeLeavingMidToastTakesItAway) {
    engine::Node* holder = engine::Node::create();
    layer->addChild(holder);
    toast("bye", holder);
    harness_.advance(0.3);
    // Removal may free the node, so the pointer is not used after this.
    layer->removeChild(holder);   // nothing must keep the node (or its toast) alive now
    // Runs well past the 2.0 s the toast had left, so an action still running on the departed
    // nodes would show itself here.
    harness_.advance(3.0);
    runBaseScene();
}

TEST_F(Toast, EndsIgnoreWhatIsNotAToast) {
    engine::Node* stray = engine::Node::create();
    TouchDispatcherLayer::callFuncForShutWarning(stray);      // no parent, no tag
    TouchDispatcherLayer::callFuncForShutWarning(nullptr);
    TouchDispatcherLayer::callFuncForRemoveWarning(nullptr);
    TouchDispatcherLayer::callFuncForRemoveWarning(layer);    // nothing to remove
    // Being handed a node that is no toast must not start the closing animation on it.
    EXPECT_EQ(stray->numberOfRunningActions(), 0u);
}

}  // namespace
