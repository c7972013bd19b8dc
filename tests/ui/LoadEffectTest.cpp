// The busy indicator on its own: its styles, the 2 s delay, the bar cycle and the dots.
#include "engine/Actions.h"
#include "scene_kit_support.h"
#include "ui/LoadEffect.h"

using namespace uitest;

namespace {

// Every test starts with a hidden style 4 indicator already on a running scene, so its timers are
// going from time zero. The layer holds the indicator, and `effect` is a bare pointer to it.
class Indicator : public SceneKitTest {
protected:
    void SetUp() override {
        SceneKitTest::SetUp();
        layer = runBaseScene();
        effect = LoadEffect::Create(4);
        ASSERT_NE(effect, nullptr);
        layer->addChild(effect);
    }
    // Builds the expected label from the string table the indicator itself is checked against, so
    // no wording is fixed here: text(2) is the base text followed by the dot text twice.
    std::string text(int dots) const {
        std::string t = dataDispatcher.GetStringData(LoadEffect::kTextId);
        for (int i = 0; i < dots; ++i) t += dataDispatcher.GetStringData(LoadEffect::kDotTextId);
        return t;
    }
    PlainScene* layer = nullptr;
    LoadEffect* effect = nullptr;
};

TEST_F(Indicator, StylesPickTheirPictures) {
    struct Case { int style; const char* base; };
    // Styles 0 and 9 lie outside 1 to 4 and must fall back to the picture of style 1 instead of
    // giving an empty name.
    const Case cases[] = {{1, "grassLoadingBg"}, {2, "fireLoadingBg"}, {3, "thunderLoading"},
                          {4, "waterLoadingBg"}, {0, "grassLoadingBg"}, {9, "grassLoadingBg"}};
    for (const auto& c : cases) EXPECT_EQ(LoadEffect::getEffectName(c.style), c.base) << c.style;
    EXPECT_FALSE(effect->isVisible());
    EXPECT_EQ(effect->getLabel()->getString(), text(0));
    EXPECT_FALSE(text(0).empty());
    EXPECT_FLOAT_EQ(effect->getLabel()->getPositionY(), -60);
    EXPECT_EQ(effect->getBar()->getType(), engine::ProgressTimer::Type::Bar);
    // A midpoint at the bottom centre and a change rate of (0, 1) make the bar grow upwards at its
    // full width.
    EXPECT_EQ(effect->getBar()->getMidpoint(), Vec2(0.5f, 0));
    EXPECT_EQ(effect->getBar()->getBarChangeRate(), Vec2(0, 1));
}

TEST_F(Indicator, ThunderShowsAfterTwoSecondsWithItsAnimationByTheRightEdge) {
    effect->setType(3);
    EXPECT_EQ(effect->getStyle(), 3);
    harness_.advance(1.95);
    EXPECT_FALSE(effect->isVisible());
    harness_.advance(0.1);
    ASSERT_TRUE(effect->isVisible());
    // Showing restarts the bar. At most 0.05 s has passed since then, which at 0.02 s a percent is
    // two or three ticks.
    EXPECT_LE(effect->getBar()->getPercentage(), 3);
    EXPECT_EQ(effect->getLabel()->getString().substr(0, text(0).size()), text(0));

    harness_.advance(2.1);   // the bar fills about 2 s after the restart
    ASSERT_NE(effect->getAnimSprite(), nullptr);
    const engine::Size panel = effect->getPanel()->getContentSize();
    EXPECT_FLOAT_EQ(effect->getAnimSprite()->getPositionX(), panel.width - 25);
    EXPECT_FLOAT_EQ(effect->getAnimSprite()->getPositionY(), panel.height);
    EXPECT_EQ(effect->getAnimSprite()->getParent(), effect->getPanel());
}

TEST_F(Indicator, OtherStylesCentreTheirAnimation) {
    effect->setType(2);
    harness_.advance(2.05 + 2.1);
    ASSERT_NE(effect->getAnimSprite(), nullptr);
    EXPECT_FLOAT_EQ(effect->getAnimSprite()->getPositionX(), effect->getPanel()->getContentSize().width / 2);
    // The animation runs once (8 frames of 0.1 s) and hides itself.
    EXPECT_TRUE(effect->getAnimSprite()->isVisible());
    // The bar fills near 4.0 s and the 0.8 s animation starts there, so it still runs at 4.15 s
    // and is over at 5.05 s.
    harness_.advance(0.9);
    EXPECT_FALSE(effect->getAnimSprite()->isVisible());
}

TEST_F(Indicator, StoppingItsActionsBeforeTwoSecondsKeepsItHidden) {
    effect->setType(1);
    harness_.advance(1.9);
    // The 2 s delay is an action on the indicator itself, so stopping all its actions cancels the
    // pending show and nothing starts it again.
    effect->stopAllActions();
    harness_.advance(2.0);
    EXPECT_FALSE(effect->isVisible());
}

TEST_F(Indicator, TheBarCyclesOnePercentATick) {
    // The extra 0.01 s puts each check midway between two ticks, where rounding of the summed time
    // cannot move the count.
    harness_.advance(0.02 * 50 + 0.01);
    EXPECT_EQ(effect->getPercentValue(), 50);
    harness_.advance(0.02 * 51);
    // The counter goes one past the full bar, whose percentage stays at 100. The next tick brings
    // it to 1, not 0, so a cycle is 101 ticks.
    EXPECT_EQ(effect->getPercentValue(), 101);
    EXPECT_FLOAT_EQ(effect->getBar()->getPercentage(), 100);
    harness_.advance(0.02);
    EXPECT_EQ(effect->getPercentValue(), 1);
}

TEST_F(Indicator, TheTextRunsThroughThreeDotsAndBack) {
    harness_.advance(0.25);   // checks fall between the ticks
    const std::string expected[] = {text(1), text(2), text(3), text(0), text(1)};
    for (const auto& e : expected) {
        harness_.advance(0.5);
        EXPECT_EQ(effect->getLabel()->getString(), e);
    }
    // Showing restarts the dots with the text, never running past three.
    effect->show();
    EXPECT_EQ(effect->getLabel()->getString(), text(0));
    harness_.advance(0.5 * 3);
    // The loop above ended on one dot. Three dots after three ticks show that show() also set the
    // count back to none.
    EXPECT_EQ(effect->getLabel()->getString(), text(3));
    harness_.advance(0.5);
    EXPECT_EQ(effect->getLabel()->getString(), text(0));
}

TEST_F(Indicator, TimersStopOffStage) {
    // The parent's reference goes with removeFromParent, so this one keeps the indicator alive to
    // be read. A running timer would add about 50 in the second that follows.
    engine::RefPtr<LoadEffect> keep(effect);
    effect->removeFromParent();
    const int percent = effect->getPercentValue();
    harness_.advance(1.0);
    EXPECT_EQ(effect->getPercentValue(), percent);
}

}  // namespace
