// The newbie guide's step machine, its overlays and the touch filter of a step's hole, on a
// plain scene built on the base layer (no server: the guided screens' posts are made by hand).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../ui/scene_kit_support.h"
#include "data/CSVParse.h"
#include "engine/testing/Legibility.h"
#include "engine/testing/TestSupport.h"
#include "net/NetNotifications.h"
#include "scenes/town/BeginningAnimation.h"
#include "scenes/town/FormationGuide.h"
#include "scenes/town/FullCoverLayer.h"
#include "scenes/town/NGCoverLayer.h"
#include "scenes/town/NGLayer.h"
#include "scenes/town/NGTouchLayer.h"
#include "scenes/town/NGXiaoming.h"

namespace {

using engine::Payload;
using uitest::PlainScene;
using engine::Rect;
using engine::Vec2;
using engine::test::probeTouch;

// Three steps with holes: (3, 0) in the middle, (3, 1) low on the right, and the drag step.
constexpr const char* kRows =
    "nodeID,subID,circleName,whence_x,delta_x,y,width,height,bSame,tx,ty\n"
    "3,0,guideCircle1.png,1,0,500,100,80,0,0,0\n"
    "3,0,guideCircle1.png,1,300,100,10,10,0,0,0\n"   // a second row of (3, 0): the first wins
    "3,1,guideCircle2.png,2,-100,250,60,60,1,4.5,7\n"
    "3,2,guideCircle3.png,1,290,575,120,120,0,0,0\n"
    "4,0,guideCircle1.png,0,200,300,90,90,0,0,0\n"
    "5,0,guideCircle1.png,0,200,300,90,90,0,0,0\n";

// Runs the guide layer against a small step table and made-up server steps. The table, the node,
// the sub-step and the stored guide step are statics or globals that outlive a test, so the
// fixture saves or resets each of them around every test.
class GuideSteps : public uitest::SceneKitTest {
protected:
    void SetUp() override {
        SceneKitTest::SetUp();
        // Copied before kRows is parsed, so that TearDown can put back the table that was there
        // before this test.
        saved_ = NGLayerChild::ms_mapConfigInfo;
        CSVParse csv;
        csv.initWithText(kRows);
        NGLayerChild::ParseConfig(csv);
        // No node yet: a layer made from this state takes its node from userLocalData.guideNode,
        // while a node already set would be kept. That is why guideOn can choose the starting
        // step.
        NGLayer::ms_node = NGNODE_NONE;
        NGLayerChild::ms_subID = 0;
        savedStep_ = userLocalData.guideNode;
    }
    // Undoes SetUp's changes to the process-wide state. Without it the rows of kRows and this
    // test's node would still be in force for the next test in the same process.
    void TearDown() override {
        SceneKitTest::TearDown();
        NGLayerChild::ms_mapConfigInfo = saved_;
        NGLayer::ms_node = NGNODE_NONE;
        NGLayerChild::ms_subID = 0;
        userLocalData.guideNode = savedStep_;
    }

    // A scene with a guide layer for a server step; the layer came on stage.
    NGLayer* guideOn(int serverStep) {
        // Must be set before the layer comes on stage, because a layer with no node of its own
        // reads it then. The layer ignores it while ms_node still holds a node from an earlier
        // call, so loops reset ms_node first.
        userLocalData.guideNode = serverStep;
        scene_ = runBaseScene();
        // Stands in for the screen under the guide. A touch that ends at this probe was let
        // through by the guide; a touch that ends anywhere else was taken above it.
        below_ = uitest::Probe::create(0, true);
        scene_->addChild(below_, 1);
        NGLayer* guide = NGLayer::sharedNGLayerEx();
        scene_->addChild(guide, NGLayer::kZOrder);
        // One frame, so that the layer has entered the scene before a test posts to it.
        harness_.stepFrames(1);
        return guide;
    }
    // Posts an integer object as the guided screens do, then runs one frame so that the layers
    // made or removed by the post are in place when the test looks.
    void post(const char* name, int64_t value) {
        engine::NotificationCenter::instance().post(name, Payload::integer(value));
        harness_.stepFrames(1);
    }
    // Holes are placed relative to the window, so expected points are worked out from its width
    // instead of being fixed numbers.
    float W() const { return engine::Director::instance().getWinSize().width; }

    std::map<NGID, NGCONFIG_INFO> saved_;
    int savedStep_ = 0;
    // Refreshed by guideOn on each call. A later runBaseScene() in a test does not update it or
    // below_, so both then refer to the scene before.
    PlainScene* scene_ = nullptr;
    uitest::Probe* below_ = nullptr;
};

// A cover's settings travel as one decimal number. For a full cover the digits are priority (sign
// dropped), three of alpha and one for visible: 1250501 splits into 125, 050 and 1, giving
// priority -125, alpha 50, visible.
TEST_F(GuideSteps, PackedObjectsDecodeAsTheGuideWritesThem) {
    struct Full { int64_t value; int priority; int alpha; bool visible; };
    const Full full[] = {{1250000, -125, 0, false}, {1250501, -125, 50, true}, {1200011, -120, 1, true}};
    for (const Full& c : full) {
        const NGLayer::FullCover d = NGLayer::decodeFullCover(c.value);
        EXPECT_EQ(d.priority, c.priority) << c.value;
        EXPECT_EQ(d.alpha, c.alpha) << c.value;
        EXPECT_EQ(d.visible, c.visible) << c.value;
    }
    // The automatic form has two more digits for the delay in tenths of a second, before the final
    // flag: 125050051 splits into 125, 050, 05 and 1, so priority -125, alpha 50, 0.5 seconds,
    // flag 1. The largest delay that fits is 99 tenths, or 9.9 seconds.
    struct Auto { int64_t value; int priority; int alpha; float delay; int flag; };
    const Auto autos[] = {{125050051, -125, 50, 0.5f, 1}, {125050050, -125, 50, 0.5f, 0},
                          {125000050, -125, 0, 0.5f, 0}, {126300991, -126, 300 & 0xff, 9.9f, 1}};   // alpha: low 8 bits
    for (const Auto& c : autos) {
        const NGLayer::AutoCover d = NGLayer::decodeAutoCover(c.value);
        // In the last row the three alpha digits are 300, more than a byte holds, so 300 - 256 =
        // 44 is expected.
        EXPECT_EQ(d.priority, c.priority) << c.value;
        EXPECT_EQ(d.alpha, c.alpha) << c.value;
        EXPECT_FLOAT_EQ(d.delay, c.delay) << c.value;
        EXPECT_EQ(d.flag, c.flag) << c.value;
    }
}

TEST_F(GuideSteps, TheTableKeepsTheFirstRowOfAKeyAndEveryField) {
    // kRows has six rows but (3, 0) comes twice, which leaves five keys: (3, 0), (3, 1), (3, 2),
    // (4, 0) and (5, 0).
    ASSERT_EQ(NGLayerChild::ms_mapConfigInfo.size(), 5u);
    const NGCONFIG_INFO& first = NGLayerChild::ms_mapConfigInfo.at(NGID{3, 0});
    // The first (3, 0) row is 100 wide and the second 10, so the width tells which of the two was
    // kept.
    EXPECT_EQ(first.rect.size.width, 100);
    const NGCONFIG_INFO& kept = NGLayerChild::ms_mapConfigInfo.at(NGID{3, 1});
    EXPECT_EQ(kept.circleName, "guideCircle2.png");
    // whence_x names the edge that delta_x counts from: 1 is the middle of the window and 2 its
    // right edge, so this row's -100 puts the centre at W - 100.
    EXPECT_EQ(kept.whence_x, 2);
    EXPECT_TRUE(kept.bSame);
    EXPECT_FLOAT_EQ(kept.tpos.x, 4.5f);
    // Rows the file should not have: too short, unknown numbers, nothing; none throws or overruns.
    CSVParse bad;
    bad.initWithText("nodeID,subID,circleName,whence_x,delta_x,y,width,height,bSame,tx,ty\n4\n,,,,,\nx,y,z\n"
                     "99999999999,-5,a.png,7,1e40,nan,-3,4,2,,\n");
    NGLayerChild::ParseConfig(bad);
    EXPECT_EQ(NGLayerChild::ms_mapConfigInfo.count(NGID{4, 0}), 1u);
    // No row of kRows has this key, so it must come from the malformed text: cells that are empty
    // or not numbers read as zero and still make a key.
    EXPECT_EQ(NGLayerChild::ms_mapConfigInfo.count(NGID{0, 0}), 1u);
}

// What the guide layer shows after a post, from a node and sub-step.
TEST_F(GuideSteps, EachPostLeadsToItsNextState) {
    // The three outcomes exclude each other: the full blocker and a step are not on show together,
    // so each case also checks that the other one is missing.
    enum Shows { kNothing, kBlocker, kStep };
    struct Case {
        const char* what;
        int node, sub;
        const char* name;
        int64_t object;
        double wait;
        Shows shows;
        bool visible;          // the blocker or the step's cover
        NGID step;             // the step on show
    };
    // Delays are checked from both sides: the object 125050051 asks for 0.5 seconds, so at 0.3 the
    // blocker still stands and at 0.6 the step has replaced it. The last digit of that object
    // becomes the visibility of the step's cover.
    const Case cases[] = {
        {"an invisible blocker", 3, 0, NGLayer::NG_NOTIFICATION_SHOW_FULLCOVER, 1250000, 0, kBlocker, false, {}},
        {"a dim blocker", 3, 1, NGLayer::NG_NOTIFICATION_SHOW_FULLCOVER, 1250501, 0, kBlocker, true, {}},
        {"an automatic cover before its delay", 3, 1, NGLayer::NG_NOTIFICATION_SHOW_FULLCOVER_AUTO, 125050051, 0.3,
         kBlocker, true, {}},
        {"an automatic cover after its delay", 3, 1, NGLayer::NG_NOTIFICATION_SHOW_FULLCOVER_AUTO, 125050051, 0.6,
         kStep, true, {3, 1}},
        {"an automatic cover with its step's cover hidden", 3, 0, NGLayer::NG_NOTIFICATION_SHOW_FULLCOVER_AUTO,
         125050050, 0.6, kStep, false, {3, 0}},
        {"a step named by its object", 3, 0, NGLayer::NG_NOTIFICATION_SHOW_NG, 21, 0, kStep, true, {3, 2}},
        {"the end of a reply in node 3", 3, 1, NetNotification::kCanTouch, 1, 0.6, kStep, true, {3, 1}},
        {"the end of a reply in node 4", 4, 0, NetNotification::kCanTouch, 1, 0.6, kStep, true, {4, 0}},
        {"the end of a reply in node 5", 5, 0, NetNotification::kCanTouch, 1, 0.6, kStep, true, {5, 0}},
        {"the end of a reply in node 8", 8, 0, NetNotification::kCanTouch, 1, 0.6, kNothing, false, {}},
        // A screen that still reports a step after the guide ended here (the server's stored step
        // lagging behind) gets no blocker that nothing would take away.
        {"a blocker once the guide ended", 10, 0, NGLayer::NG_NOTIFICATION_SHOW_FULLCOVER, 1250501, 0, kNothing, false, {}},
        {"an automatic cover once the guide ended", 10, 0, NGLayer::NG_NOTIFICATION_SHOW_FULLCOVER_AUTO, 125050051,
         0.6, kNothing, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the node of the case before; otherwise guideOn(10) would keep it and the new
        // layer could start a step of its own.
        NGLayer::ms_node = NGNODE_NONE;
        NGLayer* guide = guideOn(10);   // the layer shows nothing by itself
        // Node and sub-step are set after the layer has started, so that what appears comes from
        // the post alone and not from the layer's start.
        NGLayer::ms_node = c.node;
        NGLayerChild::ms_subID = c.sub;
        post(c.name, c.object);
        harness_.advance(c.wait);
        FullCoverLayer* blocker = NGLayer::getFullCover();
        NGLayerChild* child = NGLayer::getNGLayerChild();
        switch (c.shows) {
        case kNothing:
            EXPECT_EQ(blocker, nullptr);
            EXPECT_EQ(child, nullptr);
            break;
        case kBlocker:
            ASSERT_NE(blocker, nullptr);
            EXPECT_EQ(child, nullptr);
            EXPECT_EQ(blocker->getParent(), guide);
            EXPECT_EQ(blocker->isVisible(), c.visible);
            EXPECT_EQ(blocker->getPriority(), -125);
            // Visible or not, it takes every touch before the scene.
            EXPECT_NE(probeTouch(Vec2(10, 10)), below_);
            break;
        case kStep:
            EXPECT_EQ(blocker, nullptr);
            ASSERT_NE(child, nullptr);
            // An automatic cover or the end of a reply takes its step from ms_node and ms_subID,
            // whereas SHOW_NG carries the sub-step itself: 21 in node 3 shows (3, 2) even though
            // ms_subID is 0.
            EXPECT_EQ(child->shownID(), c.step);
            ASSERT_NE(child->getCover(), nullptr);
            EXPECT_EQ(child->getCover()->isVisible(), c.visible);
            break;
        }
        // Showing a blocker or a step leaves the node alone; moving on is ChangeNode's work.
        EXPECT_EQ(NGLayer::ms_node, c.node);
    }
}

TEST_F(GuideSteps, AFreshProcessTakesTheServersStep) {
    struct Case { int server; int node; bool inGuide; bool shows; };
    // Step 10 and -1 lie outside the guide. Step 9 is still inside, yet the layer shows no step
    // for it on its own.
    const Case cases[] = {{3, 3, true, true}, {10, 10, false, false}, {-1, -1, false, false}, {9, 9, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server);
        NGLayer::ms_node = NGNODE_NONE;
        // A leftover sub-step, which has to go back to 0 when the node is taken from the server.
        // Otherwise node 3 would start at (3, 4), which has no row.
        NGLayerChild::ms_subID = 4;
        guideOn(c.server);
        EXPECT_EQ(NGLayer::ms_node, c.node);
        EXPECT_EQ(NGLayerChild::ms_subID, 0);
        EXPECT_EQ(NGLayer::InNG(), c.inGuide);
        harness_.advance(0.6);
        NGLayerChild* child = NGLayer::getNGLayerChild();
        EXPECT_EQ(child != nullptr, c.shows);
        if (child) {
            EXPECT_EQ(child->shownID(), (NGID{3, 0}));
        }
    }
    // A node the layer already runs is kept, whatever the server says.
    NGLayer::ms_node = 4;
    guideOn(3);
    // The local node may be ahead of the stored step, so taking 3 here would send the player back
    // to a step already done.
    EXPECT_EQ(NGLayer::ms_node, 4);
}

TEST_F(GuideSteps, TheNodeMovesOnOnlyInsideTheGuide) {
    // Pairs of the node before and after. 0 to 9 go up by one; 10, the end, and -1, no guide, stay
    // where they are however often ChangeNode is called.
    const int cases[][2] = {{0, 1}, {3, 4}, {9, 10}, {10, 10}, {-1, -1}};
    for (const auto& c : cases) {
        NGLayer::ms_node = c[0];
        NGLayer::ChangeNode();
        EXPECT_EQ(NGLayer::ms_node, c[1]) << c[0];
    }
}

// Two requests 0.2 seconds apart, both with a delay of 0.5, must end in one step. The sub-step
// changes between them to show when it is read.
TEST_F(GuideSteps, OfTwoAutomaticCoversWithinOneDelayOnlyTheFirstPostsWithTheSubStepOfThen) {
    guideOn(10);
    NGLayer::ms_node = 3;
    engine::test::NotificationRecorder rec;
    post(NGLayer::NG_NOTIFICATION_SHOW_FULLCOVER_AUTO, 125050051);
    harness_.advance(0.2);
    NGLayerChild::ms_subID = 1;
    post(NGLayer::NG_NOTIFICATION_SHOW_FULLCOVER_AUTO, 125050051);
    // Well past the time at which either cover's delay would end, so a second post would have been
    // recorded by now.
    harness_.advance(1.5);
    EXPECT_EQ(rec.count(NGLayer::NG_NOTIFICATION_SHOW_NG), 1u);
    ASSERT_NE(rec.last(NGLayer::NG_NOTIFICATION_SHOW_NG), nullptr);
    // 11 is sub-step 1 times ten plus the visible flag 1. The first cover was asked for at
    // sub-step 0, which would have given 1, so the sub-step is read when the delay ends and not
    // when the cover is requested.
    EXPECT_EQ(rec.last(NGLayer::NG_NOTIFICATION_SHOW_NG)->integer, 11);
}

TEST_F(GuideSteps, ASecondGuideLayerTakesTheFirstFromItsScene) {
    NGLayer* first = guideOn(10);
    // Making the second layer takes the first out of its scene, which may drop the last reference
    // to it. This one keeps it alive for the getParent() check.
    engine::RefPtr<NGLayer> keep(first);
    NGLayer* second = NGLayer::sharedNGLayerEx();
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_EQ(NGLayer::sharedNGLayer(), second);
    EXPECT_EQ(second->getZOrder(), NGLayer::kZOrder);
}

TEST_F(GuideSteps, TheEndOfTheGuideTakesTheLayerAway) {
    NGLayer* guide = guideOn(10);
    NGLayer::ms_node = 3;
    post(NGLayer::NG_NOTIFICATION_SHOW_NG, 1);
    ASSERT_NE(NGLayer::getNGLayerChild(), nullptr);
    // Taken before the end is posted, since the layer leaves its parent during that post and is
    // still examined afterwards.
    engine::RefPtr<NGLayer> keep(guide);
    post(NGLayer::NG_NOTIFICATION_TERMINATE_NG, 0);
    EXPECT_EQ(guide->getParent(), nullptr);
    // The static accessors must give null once the layer is gone, because other screens reach the
    // guide through them and would otherwise hold a removed node.
    EXPECT_EQ(NGLayer::sharedNGLayer(), nullptr);
    EXPECT_EQ(NGLayer::getNGLayerChild(), nullptr);
    EXPECT_EQ(probeTouch(Vec2(10, 10)), below_);
}

TEST_F(GuideSteps, TheHoleLetsTouchesThroughOnlyInsideIt) {
    guideOn(10);
    NGLayer::ms_node = 3;
    // The object is the sub-step times ten plus the cover's visible flag: 1 is (3, 0) with its
    // cover, 0 the same step with the cover hidden, 11 is (3, 1) and 21 is (3, 2).
    struct Case { const char* what; int64_t object; Vec2 point; bool passes; };
    // (3, 0): 100 x 80 around (W / 2, 500); (3, 1): 60 x 60 around (W - 100, 250).
    const float w = W();
    // Borders belong to the hole: with a width of 100 it starts at W / 2 - 50, which passes, and W
    // / 2 - 51 does not. The drag step does not use its row: that rectangle ends at W / 2 + 290 +
    // 60 = W / 2 + 350, yet W / 2 + 361 must pass.
    const Case cases[] = {
        {"the hole's centre", 1, Vec2(w / 2, 500), true},
        {"its left border", 1, Vec2(w / 2 - 50, 500), true},
        {"its top border", 1, Vec2(w / 2, 540), true},
        {"one unit left of it", 1, Vec2(w / 2 - 51, 500), false},
        {"far away", 1, Vec2(10, 10), false},
        {"a hidden cover's hole", 0, Vec2(w / 2, 500), true},
        {"outside a hidden cover's hole", 0, Vec2(w / 2, 600), false},
        {"a hole at the right edge", 11, Vec2(w - 100, 250), true},
        {"the drag step's fixed hole", 21, Vec2(w / 2 + 298 + 63, 588), true},
        {"outside the drag step's fixed hole", 21, Vec2(w / 2 + 290, 660), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The steps follow each other on one layer, so each post also has to replace the hole of
        // the step before; a filter left behind would take the next case's touch.
        post(NGLayer::NG_NOTIFICATION_SHOW_NG, c.object);
        const engine::Node* taker = probeTouch(c.point);
        if (c.passes) {
            EXPECT_EQ(taker, below_);
        } else {
            EXPECT_NE(taker, below_);
        }
    }
    // A step without a row shows nothing and blocks nothing.
    post(NGLayer::NG_NOTIFICATION_SHOW_NG, 71);
    // The object 71 names (3, 7), a key the table lacks. The child is still made but has no touch
    // filter, so a gap in the table cannot lock the player out.
    ASSERT_NE(NGLayer::getNGLayerChild(), nullptr);
    EXPECT_EQ(NGLayer::getNGLayerChild()->getTouch(), nullptr);
    EXPECT_EQ(probeTouch(Vec2(10, 10)), below_);
}

// The lock shown during a request has its own hole, kept in a static rectangle that outlives the
// step and the scene. Each way a step can end must clear it, or a later lock would leave that spot
// open.
TEST_F(GuideSteps, TheHoleInTheBusyBlockerGoesWithItsStep) {
    struct Case { const char* what; std::function<void()> end; };
    const Case cases[] = {
        {"the next step's blocker", [this] { post(NGLayer::NG_NOTIFICATION_SHOW_FULLCOVER, 1250000); }},
        {"the end of the guide", [this] { post(NGLayer::NG_NOTIFICATION_TERMINATE_NG, 0); }},
        {"the scene going", [this] { runBaseScene(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        guideOn(10);
        NGLayer::ms_node = 3;
        post(NGLayer::NG_NOTIFICATION_SHOW_NG, 1);
        const Vec2 hole(W() / 2, 500);
        // While a request is pending the guided control can still be used.
        engine::NotificationCenter::instance().post(NetNotification::kCannotTouch, Payload::integer(1));
        // The guide's filter and the request's lock both lie above the probe here, and the touch
        // passes only if both have their hole at this point.
        EXPECT_EQ(probeTouch(hole), below_);
        c.end();
        // Lets the next pass's guideOn(10) take step 10 again instead of keeping node 3.
        NGLayer::ms_node = NGNODE_NONE;
        const Rect left = TouchDispatcherLayerTop::getClickRect();
        EXPECT_FALSE(left.containsPoint(hole));
        // A later screen's lock has no hole there.
        PlainScene* later = runBaseScene();
        later->addChild(uitest::Probe::create(0, true), 1);
        harness_.stepFrames(1);
        engine::NotificationCenter::instance().post(NetNotification::kCannotTouch, Payload::integer(1));
        // The taker must be the lock itself. Checking only that the probe was missed would also
        // pass if some other node had caught the touch.
        EXPECT_EQ(probeTouch(hole), engine::test::findByType<TouchDispatcherLayerTop>(engine::Director::instance().getRunningScene()));
        // Ends the lock posted just above, so that it does not carry over into the next pass.
        engine::NotificationCenter::instance().post(NetNotification::kCanTouch, Payload::integer(1));
    }
}

TEST_F(GuideSteps, TheCoverPlacesItsArrowByTheHolesHeight) {
    struct Case { const char* what; float y; bool above; };
    // 250 is the last height at which the arrow goes above the hole, turned by 180 degrees; from
    // 251 it goes below, unturned.
    const Case cases[] = {{"a high hole", 251, false}, {"a hole at 250", 250, true}, {"a low hole", 100, true}};
    for (const Case& c : cases) {
        // Built by hand and not from the table, so that the height is the one thing that changes.
        // Node 5 keeps it clear of the drag step, which hides finger and arrow.
        NGCONFIG_INFO info;
        info.nodeID = 5;
        info.whence_x = 1;
        info.circleName = "guideCircle1.png";
        info.rect = Rect(0, c.y, 50, 50);
        NGCoverLayer* cover = NGCoverLayer::createWithInfo(info);
        ASSERT_NE(cover, nullptr);
        engine::Sprite* arrow = cover->getArrow();
        EXPECT_EQ(arrow->getPositionY() > c.y, c.above) << c.what;
        EXPECT_EQ(arrow->getRotation(), c.above ? 180 : 0) << c.what;
        EXPECT_TRUE(cover->getFinger()->isVisible()) << c.what;
    }
    // The drag step: the dim cover and the ring, no finger and no arrow, and the dragging hand.
    guideOn(10);
    NGLayer::ms_node = 3;
    post(NGLayer::NG_NOTIFICATION_SHOW_NG, 21);
    NGLayerChild* child = NGLayer::getNGLayerChild();
    ASSERT_NE(child, nullptr);
    ASSERT_NE(child->getCover(), nullptr);
    EXPECT_TRUE(child->getCover()->getRing()->isVisible());
    EXPECT_FALSE(child->getCover()->getFinger()->isVisible());
    EXPECT_FALSE(child->getCover()->getArrow()->isVisible());
    // The drag hint hangs under the step's child, so it goes away together with the step.
    EXPECT_NE(engine::test::findByType<FormationGuide>(child), nullptr);
}

TEST_F(GuideSteps, TheDragHintHidesWhileTheFingerIsDownAndLetsTheTouchGoOn) {
    guideOn(10);
    NGLayer::ms_node = 3;
    post(NGLayer::NG_NOTIFICATION_SHOW_NG, 21);
    FormationGuide* hint = engine::test::findByType<FormationGuide>(NGLayer::getNGLayerChild());
    ASSERT_NE(hint, nullptr);
    const Vec2 pet = FormationGuide::dragStart(W());
    auto& touches = engine::Director::instance().touchDispatcher();
    // This point lies in the drag step's fixed hole. Both the step's filter and the hint have to
    // leave the touch alone for the probe to count it.
    touches.touchDown(5, Vec2(W() / 2 + 298, 588));
    EXPECT_FALSE(hint->getArrow()->isVisible());
    EXPECT_FALSE(hint->getHand()->isVisible());
    EXPECT_EQ(below_->began, 1);   // the drag reaches the screen
    touches.touchUp(5, Vec2(W() / 2 + 298, 588));
    EXPECT_TRUE(hint->getArrow()->isVisible());
    EXPECT_TRUE(hint->getHand()->isVisible());
    // Lifting the finger starts the hint over from the pet, not from wherever the hand was when it
    // was hidden.
    EXPECT_EQ(hint->getHand()->getPosition(), pet);
    harness_.advance(1.5);   // past the start glow, which puts the hand back at the pet
    EXPECT_NE(hint->getHand()->getPosition(), pet);   // on its way to the seat
}

TEST_F(GuideSteps, ASpeakerPanelIsBuiltOnce) {
    NGXiaoming* panel = NGXiaoming::create();
    ASSERT_NE(panel, nullptr);
    // The first type decides the panel. The second call, with another type, must add no nodes and
    // must leave the button as it was, so callers can initialise a panel that is already built.
    panel->InitWithType(NGTYPE_TAKE_PET);
    const size_t children = engine::test::dumpTree(panel).size();
    panel->InitWithType(NGTYPE_HELP);
    EXPECT_EQ(engine::test::dumpTree(panel).size(), children);
    ASSERT_NE(panel->getButton(), nullptr);
    // Still the first type's button: a help panel would carry TAG_BTN_HELP, as the one at the end
    // of the opening story does.
    EXPECT_EQ(panel->getButton()->getButtonTag(), NGXiaoming::TAG_BTN_WITHDRAW);
    EXPECT_EQ(panel->getButton()->getPriority(), -125);
}

TEST_F(GuideSteps, ExplanationPanelsFollowTheFirst) {
    NGLayer* guide = guideOn(10);
    engine::test::NotificationRecorder rec;
    // Panel 1 creates the shared container, and 2 and 3 are added to it, so a later panel without
    // a first has nowhere to go.
    post(NGLayer::NG_NOTIFICATION_SHOW_EXPLAIN, 2);   // no first panel in this layer: nothing
    EXPECT_EQ(NGLayer::explainLayer(), nullptr);
    post(NGLayer::NG_NOTIFICATION_SHOW_EXPLAIN, 1);
    engine::Node* panels = NGLayer::explainLayer();
    ASSERT_NE(panels, nullptr);
    EXPECT_EQ(panels->getParent(), guide);
    post(NGLayer::NG_NOTIFICATION_SHOW_EXPLAIN, 2);
    post(NGLayer::NG_NOTIFICATION_SHOW_EXPLAIN, 3);
    EXPECT_EQ(panels->getChildrenCount(), 3u);
    // The third panel completes the set and the static pointer is dropped, while the container
    // itself stays in the guide layer with its three children. The local pointer is therefore
    // still good for the count above.
    EXPECT_EQ(NGLayer::explainLayer(), nullptr);
    harness_.advance(1.1);
    ASSERT_NE(rec.last(NGLayer::NG_NOTIFICATION_SHOW_FULLCOVER_AUTO), nullptr);
    // About a second after the last panel the guide goes on by itself, by asking for an automatic
    // cover.
    EXPECT_EQ(rec.last(NGLayer::NG_NOTIFICATION_SHOW_FULLCOVER_AUTO)->integer, NGLayer::kAutoShow);
    // A first panel whose layer went with its scene leaves nothing to add to.
    post(NGLayer::NG_NOTIFICATION_SHOW_EXPLAIN, 1);
    runBaseScene();
    post(NGLayer::NG_NOTIFICATION_SHOW_EXPLAIN, 2);
    // The container was destroyed with its scene, so the static pointer has to read null here; a
    // stale one would make the second panel write to a dead node.
    EXPECT_EQ(NGLayer::explainLayer(), nullptr);
}

TEST_F(GuideSteps, TheOpeningStoryEndsInTheHelpPanel) {
    // A server step of 0 is the very start, where the layer plays the opening story before any
    // step with a hole.
    guideOn(0);
    BeginningAnimation* story = engine::test::findByType<BeginningAnimation>(engine::Director::instance().getRunningScene());
    ASSERT_NE(story, nullptr);
    EXPECT_NE(probeTouch(Vec2(10, 10)), below_);   // the story takes every touch
    harness_.advance(6);
    NGXiaoming* help = engine::test::findByType<NGXiaoming>(story);
    ASSERT_NE(help, nullptr);
    ASSERT_NE(help->getButton(), nullptr);
    EXPECT_EQ(help->getButton()->getButtonTag(), NGXiaoming::TAG_BTN_HELP);
    // After the automatic cover the help button takes a touch; nothing of the scene does.
    harness_.advance(0.6);
    auto& touches = engine::Director::instance().touchDispatcher();
    touches.touchDown(7, engine::test::centreOf(help->getButton()));
    bool button = false;
    // Several nodes may claim one touch, so all the claims are searched for the button instead of
    // looking at a single taker.
    for (const auto& claim : touches.claimsOf(7)) button = button || claim.node == help->getButton();
    // Cancelled and not lifted, so that the button is not pressed and the guide stays where it is.
    touches.touchCancel(7);
    EXPECT_TRUE(button);
    EXPECT_EQ(below_->began, 0);
}

}  // namespace
