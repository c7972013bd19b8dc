/*
 * Tests a vertical scroll view whose content is taller than its window, moving it by direct
 * offsets, by animation and by simulated drags. The offset is 0 at one end and negative towards
 * the other, and the bounce setting decides whether it may pass those ends. The fixture's delegate
 * counts scroll notifications, and time moves only when a test steps or advances the harness.
 */
#include <gtest/gtest.h>

#include "engine/ScrollView.h"
#include "engine/testing/TestSupport.h"

using namespace engine;

namespace {

struct Counter : ScrollViewDelegate {
    int scrolled = 0;
    void scrollViewDidScroll(ScrollView*) override { ++scrolled; }
};

class ScrollViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        view = ScrollView::create(Size(200, 300));
        view->setContentSize(Size(200, 1000));
        view->setDirection(ScrollDirection::Vertical);
        view->setPosition(100, 100);
        view->setDelegate(&counter);
        harness.runNode(view);
        harness.stepFrames(1);
    }
    // Declared before the harness, so it is destroyed after it.
    Counter counter;
    test::Harness harness;
    ScrollView* view = nullptr;
};

TEST_F(ScrollViewTest, OffsetsAndTheirLimits) {
    EXPECT_EQ(view->getContentSize(), Size(200, 1000));
    EXPECT_EQ(view->getViewSize(), Size(200, 300));
    // The lower limit is the view height minus the content height: 300 - 1000 = -700.
    EXPECT_EQ(view->minContainerOffset(), Vec2(0, -700));
    EXPECT_EQ(view->maxContainerOffset(), Vec2(0, 0));
    view->setContentOffset(Vec2(0, -350));
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -350));
    EXPECT_EQ(counter.scrolled, 1);

    view->setBounceable(false);
    view->setContentOffset(Vec2(0, -5000));
    // With bounce off a request of -5000 is clamped to the limit and not rejected.
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -700));
    view->setBounceable(true);
    view->setContentOffset(Vec2(0, 40));   // with bounce the caller may place it past an edge
    EXPECT_EQ(view->getContentOffset(), Vec2(0, 40));
}

TEST_F(ScrollViewTest, AnimatedOffsetArrivesOverTheClock) {
    view->setContentOffset(Vec2(0, -600), true);
    // The animated call itself moves nothing; the offset changes as frames are stepped.
    EXPECT_EQ(view->getContentOffset(), Vec2(0, 0));
    harness.stepFrames(3);
    float mid = view->getContentOffset().y;
    EXPECT_LT(mid, 0);
    EXPECT_GT(mid, -600);
    // Three frames have already run, so a further full scroll time is sure to cover the rest.
    harness.advance(ScrollView::kAnimatedScrollTime);
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -600));
    EXPECT_FALSE(view->isAnimatingOffset());
    // At least one notification for each of the three stepped frames and one for the arrival.
    EXPECT_GE(counter.scrolled, 4);
}

TEST_F(ScrollViewTest, DragFollowsTheFingerAlongItsDirectionOnly) {
    view->setContentOffset(Vec2(0, -700));
    test::dragBetween(Vec2(200, 150), Vec2(260, 350), 10);
    // The first move only passes the drag threshold; the rest moves the content.
    float moved = view->getContentOffset().y + 700;
    // The finger rises 200 units, so the content can follow by at most that much; the lower bound
    // leaves up to 50 for the threshold. The 60 units sideways must have no effect.
    EXPECT_GT(moved, 150);
    EXPECT_LE(moved, 200);
    EXPECT_EQ(view->getContentOffset().x, 0);
}

TEST_F(ScrollViewTest, BounceOffNeverPassesAnEdge) {
    view->setBounceable(false);
    test::dragBetween(Vec2(200, 150), Vec2(200, 350), 10);   // pushes the content up, past its bottom edge
    EXPECT_EQ(view->getContentOffset(), Vec2(0, 0));
    // Lets time pass after the release, to show that no leftover motion carries the content over
    // the edge.
    harness.advance(1);
    EXPECT_EQ(view->getContentOffset(), Vec2(0, 0));
}

TEST_F(ScrollViewTest, BounceOnOverscrollsBoundedAndSpringsBack) {
    view->setMaxOverscroll(50);
    // Touches are sent by hand because the overscroll has to be read while the finger is still
    // down; the release starts the return to the edge.
    auto& touch = Director::instance().touchDispatcher();
    touch.touchDown(0, Vec2(200, 150));
    for (int i = 1; i <= 20; ++i) touch.touchMove(0, Vec2(200, 150 + 20 * i));   // 400 units past the top
    // 400 units of finger travel are held to the cap of 50.
    EXPECT_FLOAT_EQ(view->getContentOffset().y, 50);
    touch.touchUp(0, Vec2(200, 550));
    harness.advance(2);
    EXPECT_EQ(view->getContentOffset(), Vec2(0, 0));
}

TEST_F(ScrollViewTest, TouchEnabledAndSwallowingAreParameters) {
    struct Below : Layer {
        int began = 0;
        bool touchBegan(Touch*) override { ++began; return true; }
    };
    auto* below = new Below();
    below->init();
    below->autorelease();
    below->setTouchMode(Layer::TouchMode::OneByOne);
    // A higher number than the view's, so this layer is offered the touch after it and shows
    // whether the view let it through.
    below->setTouchPriority(10);
    below->setTouchEnabled(true);
    Director::instance().getRunningScene()->addChild(below);

    test::tapAt(Vec2(200, 200));
    EXPECT_EQ(below->began, 1);   // by default the view lets the touch go on

    view->setSwallowsTouches(true);
    view->setTouchEnabled(false);
    view->setTouchEnabled(true);  // registers again with the new swallowing
    test::tapAt(Vec2(200, 200));
    EXPECT_EQ(below->began, 1);

    // Turning touch off stops drags, but setting the offset from code still works, as the next
    // line relies on.
    view->setTouchEnabled(false);
    view->setContentOffset(Vec2(0, -700));
    test::dragBetween(Vec2(200, 150), Vec2(200, 350), 10);
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -700));
}

}  // namespace
