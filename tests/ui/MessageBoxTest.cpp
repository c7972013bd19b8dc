// The disconnect and kick boxes of the scene base, and the message box's own rules.
#include "data/FileOp.h"
#include "scene_kit_support.h"
#include "ui/LoadEffect.h"

using namespace uitest;
using engine::test::tap;
using engine::test::tapAt;

namespace {

// Each test gets a base scene with a probe on it that counts the touches reaching it. The boxes
// are not made here: a test either posts a link notification and lets the scene open one, or adds
// a MessageLayer by hand to try the box without the scene's help.
class MessageBox : public SceneKitTest {
protected:
    void SetUp() override {
        SceneKitTest::SetUp();
        layer = runBaseScene();
        probe = Probe::create(0);
        layer->addChild(probe);
        harness_.stepFrames(1);
    }
    // Searches the whole running scene, so a box is found wherever it hangs and a second one
    // cannot go unnoticed.
    std::vector<MessageLayer*> boxes() const {
        std::vector<MessageLayer*> out;
        engine::test::findAllByType<MessageLayer>(running(), out);
        return out;
    }
    bool titleIsRunning() const { return engine::test::findByType<TitleStandIn>(running()) != nullptr; }

    PlainScene* layer = nullptr;
    Probe* probe = nullptr;
};

TEST_F(MessageBox, DisconnectAndKickEachOpenTheirBoxWhoseOkReturnsToTheTitle) {
    struct Case { const char* notification; int tag; int textId; };
    const Case cases[] = {
        {"NOTIFICATIONDISCONNECT", 1001, 10108},
        {"NOTIFICATIONCONNECTERROR", 1001, 10108},   // turned into a disconnect first
        {"NOTIFICATIONAUTHENTICATEKICK", 1003, 10110},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.notification);
        // The previous case ended on the title, so each case needs a new base scene. From here on
        // `probe` belongs to the scene made in SetUp and is not used.
        layer = runBaseScene();
        // Locks the touches first, so that the check on the blocker below proves the box ended a
        // lock that was really there.
        post("NOTIFICATIONCANNOTTOUCH", 1);
        post(c.notification);
        harness_.stepFrames(1);
        auto found = boxes();
        ASSERT_EQ(found.size(), 1u);
        MessageLayer* box = found[0];
        EXPECT_EQ(box->getTag(), c.tag);
        EXPECT_EQ(box->getZOrder(), 20000);
        EXPECT_EQ(box->getParent(), layer);
        EXPECT_EQ(box->getLabel()->getString(), dataDispatcher.GetStringData(c.textId));
        EXPECT_FALSE(box->getLabel()->getString().empty());
        EXPECT_TRUE(userLocalData.messageBoxShown);
        EXPECT_TRUE(MessageLayer::isShowMessage);
        EXPECT_FALSE(layer->getBlocker()->isBlocking());   // the box ended the lock

        ASSERT_TRUE(tap(box->getOkButton()));
        // The two flags end at different times: messageBoxShown is cleared by the OK tap itself,
        // isShowMessage only when the box has left the stage with its scene, after the fade.
        EXPECT_FALSE(userLocalData.messageBoxShown);
        harness_.advance(0.2);
        EXPECT_FALSE(titleIsRunning());   // still fading
        harness_.advance(0.4);
        EXPECT_TRUE(titleIsRunning());
        EXPECT_FALSE(MessageLayer::isShowMessage);
    }
}

TEST_F(MessageBox, ADisconnectReadsTheAccountFileAgainBeforeLeaving) {
    ASSERT_TRUE(FileOp::writeFile(FileOp::accountFilePath(), "player7", "secret", "10.0.0.1", "8073", "East", "Nick"));
    // With the account cleared in memory, "player7" can only come from the file. It is still empty
    // while the box is up, so the reading happens on OK and not when the box opens.
    userLocalData.account.clear();
    post("NOTIFICATIONDISCONNECT");
    harness_.stepFrames(1);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(userLocalData.account, "");
    tap(boxes()[0]->getOkButton());
    EXPECT_EQ(userLocalData.account, "player7");
    EXPECT_EQ(userLocalData.serverName, "East");
    // userLocalData outlives the test, so the account read from the file is cleared again for the
    // tests that follow.
    userLocalData.account.clear();
    userLocalData.savedAccount.clear();
}

TEST_F(MessageBox, WhileUpEveryTouchButOkIsSwallowedEvenInTheClickRectangle) {
    // The rectangle covers the whole 960 x 640 screen, so both taps below fall inside it and the
    // box still has to stop them.
    TouchDispatcherLayerTop::setClickRect(engine::Rect(0, 0, 960, 640));
    post("NOTIFICATIONDISCONNECT");
    harness_.stepFrames(1);
    tapAt(Vec2(20, 20));
    tapAt(Vec2(480, 320));
    EXPECT_EQ(probe->began, 0);
}

TEST_F(MessageBox, TwoDisconnectsOpenTwoBoxesEitherOkLeavesOnce) {
    post("NOTIFICATIONDISCONNECT");
    post("NOTIFICATIONDISCONNECT");
    harness_.stepFrames(1);
    auto found = boxes();
    ASSERT_EQ(found.size(), 2u);
    tap(found[1]->getOkButton());
    tap(found[0]->getOkButton());   // the first one started the fade; this one adds nothing
    harness_.advance(0.6);
    EXPECT_TRUE(titleIsRunning());
    // A further 0.6 s is enough for a second fade to finish, had the other OK started one. The
    // title must still be there, with no base layer left.
    harness_.advance(0.6);
    EXPECT_TRUE(titleIsRunning());
    EXPECT_EQ(engine::test::findByType<BaseLayer>(running()), nullptr);
}

// A kick ends the session: whatever the link reports after it (the server's close, a failed
// send, the same kick again) opens no second box, and the kick box's OK leads to the title.
TEST_F(MessageBox, AfterAKickTheLinkReportsOpenNoSecondBox) {
    const char* const after[] = {"NOTIFICATIONDISCONNECT", "NOTIFICATIONCONNECTERROR", "NOTIFICATIONAUTHENTICATEKICK"};
    for (const char* notification : after) {
        SCOPED_TRACE(notification);
        layer = runBaseScene();
        post("NOTIFICATIONAUTHENTICATEKICK");
        // The kick is noted during the post, before any frame runs. The notification posted next
        // is therefore already refused, although the kick box has not been looked for yet.
        EXPECT_TRUE(layer->isKicked());
        post(notification);
        harness_.stepFrames(1);
        auto found = boxes();
        ASSERT_EQ(found.size(), 1u);
        // Tag 1003 shows that the box left standing is the kick's own and not a disconnect box,
        // tagged 1001, put in its place.
        EXPECT_EQ(found[0]->getTag(), 1003);
        ASSERT_TRUE(tap(found[0]->getOkButton()));
        harness_.advance(0.6);
        EXPECT_TRUE(titleIsRunning());
    }
}

// Once the fade to the title has begun, the leaving scene answers nothing of the link: that
// news belongs to the title coming in.
TEST_F(MessageBox, ALeavingSceneOpensNoBoxForTheLink) {
    post("NOTIFICATIONDISCONNECT");
    harness_.stepFrames(1);
    ASSERT_EQ(boxes().size(), 1u);
    ASSERT_TRUE(tap(boxes()[0]->getOkButton()));
    // The scene counts as leaving from the tap on, not from the end of the fade, which closes the
    // gap in which link news could still open a box.
    EXPECT_TRUE(layer->isLeaving());
    for (const char* notification : {"NOTIFICATIONDISCONNECT", "NOTIFICATIONCONNECTERROR", "NOTIFICATIONAUTHENTICATEKICK"})
        post(notification);
    harness_.stepFrames(1);
    std::vector<MessageLayer*> onLayer;
    // Searches the leaving layer directly, since boxes() starts from the running scene. The one
    // box found is the first one, which stays on its layer during the fade.
    engine::test::findAllByType<MessageLayer>(layer, onLayer);
    EXPECT_EQ(onLayer.size(), 1u);
    EXPECT_FALSE(layer->isKicked());
    harness_.advance(0.6);
    EXPECT_TRUE(titleIsRunning());
}

TEST_F(MessageBox, ConfirmOfAnUnknownTagOnlyClearsTheFlag) {
    MessageLayer* box = MessageLayer::create();
    // A tag the scene has no answer for: OK reaches the delegate, which clears messageBoxShown but
    // neither closes the box nor leaves the scene. The flag is set by hand below because no
    // notification opened this box.
    box->setTag(1000);
    box->SetDelegate(layer);
    layer->addChild(box, 20000);
    userLocalData.messageBoxShown = true;
    harness_.stepFrames(1);
    tap(box->getOkButton());
    harness_.advance(1.0);
    EXPECT_FALSE(userLocalData.messageBoxShown);
    EXPECT_EQ(box->getParent(), layer);
    EXPECT_FALSE(titleIsRunning());
}

TEST_F(MessageBox, ABoxTaggedTenThousandIsClosedByItsOk) {
    MessageLayer* box = MessageLayer::create();
    box->setTag(10000);
    box->SetDelegate(layer);
    layer->addChild(box, 20000, 10000);
    harness_.stepFrames(1);
    EXPECT_TRUE(MessageLayer::isShowMessage);
    tap(box->getOkButton());
    // The box is gone as soon as the tap returns, without another frame, and isShowMessage is
    // cleared with it. Unlike tags 1001 and 1003, this one does not lead to the title.
    EXPECT_EQ(layer->getChildByTag(10000), nullptr);
    EXPECT_FALSE(MessageLayer::isShowMessage);
    harness_.advance(1.0);
    EXPECT_FALSE(titleIsRunning());
}

TEST_F(MessageBox, WithoutADelegateOkDoesNothing) {
    MessageLayer* box = MessageLayer::create();
    layer->addChild(box, 20000);
    harness_.stepFrames(1);
    tap(box->getOkButton());
    harness_.advance(1.0);
    // Closing is the delegate's work: without one, the box stays on its layer however often time
    // passes.
    EXPECT_EQ(box->getParent(), layer);
}

TEST_F(MessageBox, OneOfTwoBoxesLeavingClearsTheSharedFlag) {
    MessageLayer* a = MessageLayer::create();
    MessageLayer* b = MessageLayer::create();
    layer->addChild(a, 20000);
    layer->addChild(b, 20000);
    harness_.stepFrames(1);
    EXPECT_TRUE(MessageLayer::isShowMessage);
    a->removeFromParent();
    // isShowMessage is one flag for all boxes and not a count. A false value therefore does not
    // prove that no box is up: here b is still running.
    EXPECT_FALSE(MessageLayer::isShowMessage);
    EXPECT_TRUE(b->isRunning());
}

TEST_F(MessageBox, AShownIndicatorStaysOnlyWhileABoxIsUp) {
    post("NOTIFICATIONCANNOTTOUCH", 1);
    // Waits past the indicator's own 2 s delay. A shorter lock would end with the indicator never
    // shown, and there would be nothing to keep.
    harness_.advance(2.2);
    LoadEffect* indicator = layer->getBlocker()->getIndicator();
    ASSERT_TRUE(indicator->isVisible());
    // A box already on screen keeps a visible indicator visible when the lock ends.
    MessageLayer* box = MessageLayer::create();
    layer->addChild(box, 20000);
    harness_.stepFrames(1);
    post("NOTIFICATIONCANNOTTOUCH", 1);
    harness_.advance(2.2);
    ASSERT_TRUE(indicator->isVisible());
    post("NOTIFICATIONCANTOUCH", 1);
    EXPECT_TRUE(indicator->isVisible());
    box->removeFromParent();
    // With the box gone, a new lock that ends at once hides the indicator, which was left visible
    // by the unlock before.
    post("NOTIFICATIONCANNOTTOUCH", 1);
    post("NOTIFICATIONCANTOUCH", 1);
    EXPECT_FALSE(indicator->isVisible());
}

TEST_F(MessageBox, TheNoticePageIsEmptiedWhenABoxComesUp) {
    int closed = 0;
    MessageLayer::setNoticePageCloser([&] { ++closed; });
    layer->addChild(MessageLayer::create(), 20000);
    // The closer captures a local by reference and is stored statically, so it must be taken out
    // before the test returns. Counting one call by then shows that it runs inside addChild,
    // without waiting for a frame.
    MessageLayer::setNoticePageCloser(nullptr);
    EXPECT_EQ(closed, 1);
}

}  // namespace
