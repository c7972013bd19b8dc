// The scene base layer's busy blocker: what a pending request lets through, when the busy
// indicator appears, and what the end of a reply releases.
#include "net/NetDispatcher.h"
#include "scene_kit_support.h"
#include "ui/ItemChrShow.h"
#include "ui/LoadEffect.h"

using namespace uitest;
using engine::Rect;
using engine::test::tapAt;

namespace {

// Runs a base scene with one logged button at (300, 300) and keeps its blocker at hand. These
// pointers belong to the first scene, so a test that runs another one works with what runBaseScene
// returns.
class BusyBlocker : public SceneKitTest {
protected:
    void SetUp() override {
        SceneKitTest::SetUp();
        layer = runBaseScene();
        button = addButton(layer, Vec2(300, 300), 7, log);
        harness_.stepFrames(1);
        blocker = layer->getBlocker();
        ASSERT_NE(blocker, nullptr);
    }
    bool tapReachesButton(const Vec2& at) {
        // Cleared first so that the answer depends on this tap alone; earlier calls in the log are
        // lost.
        log.calls.clear();
        tapAt(at);
        return !log.calls.empty();
    }
    // The server's end-of-reply message for a request type, through the link's own handler.
    static void endOfReply(int16_t request) {
        // Two 16-bit numbers, low byte first: the message type, then the request it answers.
        // Request 10011 is 0x271b and goes in as 1b 27.
        const uint8_t payload[4] = {uint8_t(NetDispatcher::kEndOfReply & 0xff), uint8_t(NetDispatcher::kEndOfReply >> 8),
                                    uint8_t(request & 0xff), uint8_t((request >> 8) & 0xff)};
        ReplyFrame frame;
        frame.type = NetDispatcher::kEndOfReply;
        frame.argument = 1;
        // The frame points into the local array, which is enough because the handler runs before
        // this function returns.
        frame.data = payload;
        frame.size = sizeof payload;
        const ReplyHandler* handler = netDispatcher.replies().find(NetDispatcher::kEndOfReply);
        // A failed assertion here leaves just this helper; the calling test goes on and fails at
        // its next expectation.
        ASSERT_NE(handler, nullptr);
        (*handler)(netDispatcher, frame);
    }
    // False as well when the blocker has no indicator, so tests that need one to exist assert that
    // separately.
    bool indicatorShown() const { return blocker->getIndicator() && blocker->getIndicator()->isVisible(); }

    PlainScene* layer = nullptr;
    StretchButton* button = nullptr;
    TouchDispatcherLayerTop* blocker = nullptr;
    CallLog log;
};

TEST_F(BusyBlocker, SitsAtTheTopOfTheSceneWithAHiddenIndicator) {
    EXPECT_EQ(layer->getChildByTag(BaseLayer::kBlockerTag), blocker);
    // High enough to stay above the scene's other children, such as the acquired item notice at
    // 12345.
    EXPECT_EQ(blocker->getZOrder(), 3000000);
    EXPECT_FALSE(blocker->isBlocking());
    ASSERT_NE(blocker->getIndicator(), nullptr);
    EXPECT_FALSE(blocker->getIndicator()->isVisible());
    EXPECT_EQ(blocker->getIndicator()->getStyle(), 4);
    // Centred on the screen although its own init makes it window-sized again.
    const Rect box = blocker->getIndicator()->boundingBox();
    // A window-sized box centred on the screen has its lower left corner at the origin.
    EXPECT_FLOAT_EQ(box.minX(), 0);
    EXPECT_FLOAT_EQ(box.minY(), 0);
    EXPECT_TRUE(tapReachesButton(button->getPosition()));
}

TEST_F(BusyBlocker, PendingRequestBlocksAllButTheClickRectangleThenTheEndOfReplyReleases) {
    const Rect bounds = button->boundingBox();   // the layer is the scene's whole-window root
    // Covers just the lower left corner of the button, so the same button can be tapped both
    // inside and outside the rectangle.
    TouchDispatcherLayerTop::setClickRect(Rect(bounds.minX(), bounds.minY(), 20, 20));
    netDispatcher.NotifyCanNotTouch(1);
    EXPECT_TRUE(blocker->isBlocking());

    // The taps below go up to 21 units into the button. With more than 30 units each way they all
    // hit it, and a silent log is then due to the blocker and not to a missed button.
    ASSERT_GT(bounds.size.width, 30);
    ASSERT_GT(bounds.size.height, 30);
    const Vec2 elsewhere(bounds.maxX() - 2, bounds.maxY() - 2);   // on the button, outside the rectangle
    EXPECT_FALSE(tapReachesButton(elsewhere));
    EXPECT_TRUE(tapReachesButton(Vec2(bounds.minX() + 10, bounds.minY() + 10)));   // inside it
    EXPECT_TRUE(tapReachesButton(Vec2(bounds.minX() + 20, bounds.minY() + 20)));   // its edge counts
    EXPECT_FALSE(tapReachesButton(Vec2(bounds.minX() + 21, bounds.minY() + 10)));  // one unit beyond

    // The indicator waits 2 s.
    harness_.advance(1.9);
    // 1.9 s and then 2.1 s in all lie on either side of the delay.
    EXPECT_FALSE(indicatorShown());
    harness_.advance(0.2);
    EXPECT_TRUE(indicatorShown());
    // Once shown, the indicator has left its initial style 4 for one of 1 to 3; the test accepts
    // each of the three.
    const int style = blocker->getIndicator()->getStyle();
    EXPECT_GE(style, 1);
    EXPECT_LE(style, 3);

    endOfReply(0);   // a reply to no request releases nothing
    EXPECT_TRUE(blocker->isBlocking());
    // A request number other than 0 in the payload ends the block and hides the indicator in one
    // go.
    endOfReply(10011);
    EXPECT_FALSE(blocker->isBlocking());
    EXPECT_FALSE(indicatorShown());
    EXPECT_TRUE(tapReachesButton(elsewhere));
}

TEST_F(BusyBlocker, AnsweredWithinTwoSecondsNeverShowsTheIndicator) {
    post("NOTIFICATIONCANNOTTOUCH", 1);
    harness_.advance(1.0);
    post("NOTIFICATIONCANTOUCH", 1);
    // 4 s after the lock, well past the delay: an indicator that the release had failed to cancel
    // would have come up at 2 s.
    harness_.advance(3.0);
    EXPECT_FALSE(indicatorShown());
}

TEST_F(BusyBlocker, ASecondBlockRestartsTheDelay) {
    post("NOTIFICATIONCANNOTTOUCH", 1);
    harness_.advance(1.5);
    // The first lock alone would show the indicator at 2 s. The second, at 1.5 s, moves that to
    // 3.5 s, so it is still hidden at 3.0 s and up at 3.6 s.
    post("NOTIFICATIONCANNOTTOUCH", 1);
    harness_.advance(1.5);
    EXPECT_FALSE(indicatorShown());
    harness_.advance(0.6);
    EXPECT_TRUE(indicatorShown());
}

TEST_F(BusyBlocker, ALockWithoutAValueBlocksWithoutTheIndicator) {
    post("NOTIFICATIONCANNOTTOUCH");
    EXPECT_TRUE(blocker->isBlocking());
    EXPECT_FALSE(tapReachesButton(button->getPosition()));
    // Longer than the 2 s delay, so an indicator that had been scheduled would be visible by now.
    harness_.advance(3.0);
    EXPECT_FALSE(indicatorShown());

    // A release without a value unblocks but leaves a shown indicator up.
    post("NOTIFICATIONCANNOTTOUCH", 1);
    harness_.advance(2.1);
    ASSERT_TRUE(indicatorShown());
    post("NOTIFICATIONCANTOUCH");
    EXPECT_FALSE(blocker->isBlocking());
    EXPECT_TRUE(indicatorShown());
    EXPECT_TRUE(tapReachesButton(button->getPosition()));
}

TEST_F(BusyBlocker, BeforeAnyRectangleOnlyTheOriginPasses) {
    // The probe counts touches that begin at places the button does not cover, such as the origin.
    Probe* probe = Probe::create(0);
    layer->addChild(probe);
    harness_.stepFrames(1);
    post("NOTIFICATIONCANNOTTOUCH", 1);
    // The rectangle starts out empty at (0, 0), and since its edges count, that one point still
    // lies inside it; (1, 0) does not.
    tapAt(Vec2(0, 0));
    EXPECT_EQ(probe->began, 1);
    tapAt(Vec2(1, 0));
    tapAt(Vec2(480, 320));
    EXPECT_EQ(probe->began, 1);
}

TEST_F(BusyBlocker, ARectangleFromALeftSceneOpensNoHoleInTheNext) {
    // The rectangle is static and so shared by all scenes. It spans 250 to 350 both ways, which
    // takes in the button's place in both scenes.
    TouchDispatcherLayerTop::setClickRect(Rect(250, 250, 100, 100));
    EXPECT_EQ(TouchDispatcherLayerTop::getClickRect().size.width, 100);

    PlainScene* next = runBaseScene();
    // A log of its own, so that a call from the first scene's button cannot be taken for one from
    // the new button.
    CallLog nextLog;
    addButton(next, Vec2(300, 300), 8, nextLog);
    harness_.stepFrames(1);
    EXPECT_EQ(TouchDispatcherLayerTop::getClickRect().size.width, 0);
    post("NOTIFICATIONCANNOTTOUCH", 1);
    tapAt(Vec2(300, 300));
    EXPECT_TRUE(nextLog.calls.empty());
}

TEST_F(BusyBlocker, ARectangleSetInTheRunningSceneStaysWhileItRuns) {
    TouchDispatcherLayerTop::setClickRect(Rect(250, 250, 100, 100));
    post("NOTIFICATIONCANNOTTOUCH", 1);
    // Runs past the indicator's delay as well: neither time nor the indicator closes the opening.
    harness_.advance(5);
    EXPECT_TRUE(tapReachesButton(Vec2(300, 300)));
    EXPECT_EQ(TouchDispatcherLayerTop::getClickRect().size.width, 100);
}

TEST_F(BusyBlocker, ANewSceneStartsUnblocked) {
    post("NOTIFICATIONCANNOTTOUCH", 1);
    PlainScene* next = runBaseScene();
    // The lock is kept by each blocker for itself, so the one posted to the old scene does not
    // carry over.
    EXPECT_FALSE(next->getBlocker()->isBlocking());
    // The old scene no longer hears the lock.
    post("NOTIFICATIONCANNOTTOUCH", 1);
    EXPECT_TRUE(next->getBlocker()->isBlocking());
}

TEST_F(BusyBlocker, AnIndicatorPendingWhenTheSceneWasCoveredDoesNotSurfaceLater) {
    // The scene leaves the stage (pushed under another) while its indicator waits, then returns.
    post("NOTIFICATIONCANNOTTOUCH", 1);
    harness_.advance(1.0);
    engine::Scene* cover = engine::Scene::create();
    // Pushing takes the layer off the stage but keeps it alive, 1 s into the indicator's delay.
    engine::Director::instance().pushScene(cover);
    harness_.stepFrames(1);
    engine::Director::instance().popScene();
    harness_.stepFrames(1);
    ASSERT_TRUE(layer->isRunning());
    harness_.advance(3.0);
    // Searched by type under the blocker, so that a second indicator made on the return would be
    // found too.
    std::vector<LoadEffect*> indicators;
    engine::test::findAllByType<LoadEffect>(blocker, indicators);
    ASSERT_EQ(indicators.size(), 1u);
    EXPECT_FALSE(indicators[0]->isVisible());
    // Leaving the stage also ends the lock; coming back does not bring it up again.
    EXPECT_FALSE(blocker->isBlocking());
}

TEST_F(BusyBlocker, VitalityTicksOnceASecond) {
    userLocalData.maxVitality = 10;
    userLocalData.vitality = 5;
    userLocalData.vitalityTime = userLocalData.getTimestamp() - 130;   // one point due
    engine::test::NotificationRecorder rec;
    // 0.9 s and then 1.1 s in all, so exactly one tick falls between the two counts. The 130 s are
    // enough for one point but not for two, hence 5 becomes 6.
    harness_.advance(0.9);
    EXPECT_EQ(rec.count("NOTIFICATIONVITALITYCHANGED"), 0u);
    harness_.advance(0.2);
    EXPECT_EQ(rec.count("NOTIFICATIONVITALITYCHANGED"), 1u);
    EXPECT_EQ(userLocalData.vitality, 6);
    // userLocalData is global; values left here would reach the tests that run afterwards.
    userLocalData.vitality = 0;
    userLocalData.vitalityTime = 0;
}

TEST_F(BusyBlocker, AcquiredItemNoticesOpenOnDemand) {
    post("NOTIFICATIONSHOWACQUIREINFO");
    // Looked up without running a frame: the notice is opened while the notification is being
    // delivered.
    ItemChrShow* show = engine::test::findByType<ItemChrShow>(layer);
    ASSERT_NE(show, nullptr);
    EXPECT_EQ(show->getParent(), layer);
    EXPECT_EQ(show->getZOrder(), 12345);
    post("NOTIFICATIONSHOWHEROLEVELUP");   // heard, and nothing happens
    // The blocker, the button and the notice; the level-up notification has added no fourth child.
    EXPECT_EQ(layer->getChildrenCount(), 3u);
}

// A scene observing a name itself relies on the base to stop it when the scene leaves.
class GuideScene : public BaseLayer {
public:
    // Static, so that it can still be read after the scene has left.
    static int heard;
    void onEnter() override {
        BaseLayer::onEnter();
        engine::NotificationCenter::instance().addObserver(this, "NOTIFICATIONSHOWGUIDE",
                                                           [](const engine::Payload&) { ++heard; });
    }
};
int GuideScene::heard = 0;

TEST_F(BusyBlocker, LeavingStopsTheGuideObservationsOfTheScene) {
    // The count outlives a test, so it starts from 0 here.
    GuideScene::heard = 0;
    engine::Scene* s = engine::Scene::create();
    s->addChild(engine::createWith<GuideScene>());
    harness_.run(s);
    harness_.stepFrames(1);
    post("NOTIFICATIONSHOWGUIDE");
    EXPECT_EQ(GuideScene::heard, 1);
    // Running another scene makes the first one leave. GuideScene removes no observer itself, so a
    // count still at 1 shows that the base class did it.
    runBaseScene();
    post("NOTIFICATIONSHOWGUIDE");
    EXPECT_EQ(GuideScene::heard, 1);
}

}  // namespace
