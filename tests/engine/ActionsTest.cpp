/*
 * Runs actions on real nodes and reads back position, scale, rotation or callback logs at chosen
 * instants. Time comes from the harness, whose clock moves only through advance, stepFrames and
 * stepFrame, so the instants are repeatable. An action progresses only while its node is on stage,
 * which is why the fixture puts a node there before each test. The ease test goes round this and
 * drives its actions directly with startWithTarget and update.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/testing/TestSupport.h"

using namespace engine;

namespace {

class ActionsTest : public ::testing::Test {
protected:
    test::Harness harness;
    Node* node = nullptr;
    void SetUp() override {
        node = Node::create();
        harness.runNode(node);
    }
};

// The tolerance takes up the rounding from adding many frame times; it is far below the distance
// moved in one frame by the moves checked with it.
void expectNear(const Vec2& got, const Vec2& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 0.01) << what;
    EXPECT_NEAR(got.y, want.y, 0.01) << what;
}

TEST_F(ActionsTest, MoveToReachesItsTargetExactlyAtItsDuration) {
    node->runAction(MoveTo::create(1.0f, Vec2(100, 50)));
    harness.advance(0.5);
    expectNear(node->getPosition(), Vec2(50, 25), "half way");
    harness.advance(0.5);
    expectNear(node->getPosition(), Vec2(100, 50), "at the end");
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, SequenceRunsInOrderWithCallbacksAtTheirInstants) {
    std::vector<std::string> log;
    // The list of steps has no count, so the closing nullptr is what ends it. The instant callback
    // at the front takes no time and therefore runs in the first frame.
    node->runAction(Sequence::create(
        CallFunc::create([&] { log.push_back("start"); }),
        MoveBy::create(0.5f, Vec2(10, 0)),
        CallFuncN::create([&](Node* n) { log.push_back(n == node ? "moved" : "wrong node"); }),
        DelayTime::create(0.5f),
        CallFuncND::create([&](Node*, void* d) { log.push_back(static_cast<const char*>(d)); },
                           const_cast<char*>("value")),
        nullptr));
    harness.stepFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"start"}));
    // One frame has already passed, so this brings the sum to 0.5 seconds, the end of the move.
    harness.advance(0.5 - test::kFrame);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "moved"}));
    expectNear(node->getPosition(), Vec2(10, 0), "after the move");
    // The sum is now about 0.99 and the delay ends at 1.0, so the last callback must still be
    // waiting.
    harness.advance(0.49);
    EXPECT_EQ(log.size(), 2u);
    harness.stepFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "moved", "value"}));
}

TEST_F(ActionsTest, LongFrameRunsEveryPassedStepOfASequence) {
    int calls = 0;
    node->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { ++calls; }),
                                     DelayTime::create(0.1f), CallFunc::create([&] { ++calls; }), nullptr));
    // A single frame of a second covers the whole 0.2 seconds. Time left over from one step has to
    // be handed to the next, otherwise the second callback would wait for a later frame.
    harness.stepFrame(1.0);
    EXPECT_EQ(calls, 2);
}

TEST_F(ActionsTest, SpawnRunsTogetherAndEndsWithTheLongest) {
    node->runAction(Spawn::create(MoveTo::create(0.5f, Vec2(50, 0)), ScaleTo::create(1.0f, 3.0f), nullptr));
    harness.advance(0.5);
    expectNear(node->getPosition(), Vec2(50, 0), "move done");
    // Half of the way from scale 1 to 3. The finished move does not end the spawn, which counts as
    // one running action until its longest part is done.
    EXPECT_NEAR(node->getScale(), 2.0f, 0.01);
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
    harness.advance(0.5);
    EXPECT_NEAR(node->getScale(), 3.0f, 1e-4);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, RepeatAndRepeatForever) {
    int rounds = 0;
    // A round takes 0.25 seconds, so three end at 0.75. The later advance goes on to 1.5, which
    // would be six rounds if the count were not kept.
    node->runAction(Repeat::create(Sequence::create(MoveBy::create(0.25f, Vec2(4, 0)),
                                                    CallFunc::create([&] { ++rounds; }), nullptr), 3));
    harness.advance(0.5);
    EXPECT_EQ(rounds, 2);
    expectNear(node->getPosition(), Vec2(8, 0), "two rounds");
    harness.advance(1.0);
    EXPECT_EQ(rounds, 3);
    expectNear(node->getPosition(), Vec2(12, 0), "three rounds, then stopped");

    int ticks = 0;
    auto* forever = RepeatForever::create(Sequence::create(DelayTime::create(0.2f), CallFunc::create([&] { ++ticks; }), nullptr));
    node->runAction(forever);
    harness.advance(1.0);
    EXPECT_EQ(ticks, 5);
    // Ten rounds of 0.2 seconds fit exactly into two seconds. If each round started a frame late
    // it would take 13 frames instead of 12, and only nine would fit into the 120.
    harness.advance(1.0);
    EXPECT_EQ(ticks, 10);
    EXPECT_FALSE(forever->isDone());
}

TEST_F(ActionsTest, EasesKeepTheirEndPoints) {
    // Bare pointers are enough because no frame is stepped in this test: autoreleased objects go
    // at the end of a frame.
    std::vector<ActionInterval*> eases = {
        EaseIn::create(MoveTo::create(1, Vec2(100, 0)), 2),   EaseOut::create(MoveTo::create(1, Vec2(100, 0)), 2),
        EaseInOut::create(MoveTo::create(1, Vec2(100, 0)), 3), EaseSineIn::create(MoveTo::create(1, Vec2(100, 0))),
        EaseSineOut::create(MoveTo::create(1, Vec2(100, 0))),  EaseSineInOut::create(MoveTo::create(1, Vec2(100, 0))),
        EaseBackIn::create(MoveTo::create(1, Vec2(100, 0))),   EaseBackOut::create(MoveTo::create(1, Vec2(100, 0))),
        EaseBackInOut::create(MoveTo::create(1, Vec2(100, 0))), EaseElasticIn::create(MoveTo::create(1, Vec2(100, 0))),
        EaseElasticOut::create(MoveTo::create(1, Vec2(100, 0))), EaseElasticInOut::create(MoveTo::create(1, Vec2(100, 0))),
        EaseBounceIn::create(MoveTo::create(1, Vec2(100, 0))), EaseBounceOut::create(MoveTo::create(1, Vec2(100, 0))),
        EaseBounceInOut::create(MoveTo::create(1, Vec2(100, 0))),
    };
    for (size_t i = 0; i < eases.size(); ++i) {
        RefPtr<Node> n(Node::create());
        eases[i]->startWithTarget(n.get());
        // update takes the share of the duration that has passed, from 0 to 1, so no clock is
        // involved. Curves that overshoot or bounce in between must still give exactly 0 and 100
        // at the ends, or a node would come to rest beside its target.
        eases[i]->update(0);
        EXPECT_FLOAT_EQ(n->getPositionX(), 0) << "ease " << i;
        eases[i]->update(1);
        EXPECT_FLOAT_EQ(n->getPositionX(), 100) << "ease " << i;
    }
    // Shape checks: sine-out runs ahead of linear, sine-in behind it, back-in dips below the start.
    EXPECT_GT(EaseSineOut::create(DelayTime::create(1))->ease(0.5f), 0.5f);
    // ease maps a share of time to a share of progress and needs no target; the DelayTime only
    // fills the place of the inner action.
    EXPECT_LT(EaseSineIn::create(DelayTime::create(1))->ease(0.5f), 0.5f);
    EXPECT_LT(EaseBackIn::create(DelayTime::create(1))->ease(0.2f), 0.f);
}

TEST_F(ActionsTest, StopByTagStopsOnlyThatAction) {
    Action* move = node->runAction(MoveBy::create(1, Vec2(100, 0)));
    move->setTag(7);
    node->runAction(RotateBy::create(1, 90))->setTag(8);
    harness.advance(0.5);
    node->stopActionByTag(7);
    // Looked up by tag rather than through move, since the stopped action may already have been
    // released.
    EXPECT_EQ(node->getActionByTag(7), nullptr);
    EXPECT_NE(node->getActionByTag(8), nullptr);
    harness.advance(0.5);
    // The move stopped at half of its 100 while the rotation went on to its full 90.
    EXPECT_NEAR(node->getPositionX(), 50, 0.01);
    EXPECT_NEAR(node->getRotation(), 90, 0.01);
}

TEST_F(ActionsTest, ActionsOfARemovedNodeStop) {
    // Held here because removal drops the parent's reference, and the child is still read
    // afterwards.
    RefPtr<Node> child(Node::create());
    node->addChild(child.get());
    int calls = 0;
    child->runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([&] { ++calls; }), nullptr));
    child->runAction(MoveBy::create(1, Vec2(10, 0)));
    harness.advance(0.25);
    child->removeFromParent();
    EXPECT_EQ(child->numberOfRunningActions(), 0u);
    // The further second would pass both the callback at 0.5 and the end of the move, so a timer
    // left running would show up in calls or in x.
    float x = child->getPositionX();
    harness.advance(1);
    EXPECT_EQ(calls, 0);
    EXPECT_FLOAT_EQ(child->getPositionX(), x);
}

TEST_F(ActionsTest, ActionsWaitWhileTheNodeIsOffStage) {
    RefPtr<Node> loose(Node::create());
    loose->runAction(MoveBy::create(1, Vec2(10, 0)));
    // Twice the duration passes without effect. That time is not owed later either: once on stage
    // the move still takes its full second.
    harness.advance(2);
    EXPECT_FLOAT_EQ(loose->getPositionX(), 0);
    node->addChild(loose.get());
    harness.advance(1);
    EXPECT_NEAR(loose->getPositionX(), 10, 1e-3);
}

TEST_F(ActionsTest, RemoveSelfInASequenceIsSafe) {
    Node* child = Node::create();
    node->addChild(child);
    bool after = false;
    // The node is removed by a step of its own running sequence, and the scene held the only
    // lasting reference. From then on child must not be used, so the check asks the parent.
    child->runAction(Sequence::create(DelayTime::create(0.1f), RemoveSelf::create(),
                                      CallFunc::create([&] { after = true; }), nullptr));
    harness.advance(0.2);
    EXPECT_EQ(node->getChildrenCount(), 0u);
    (void)after;  // whether the trailing call runs is not promised; not crashing is
}

TEST_F(ActionsTest, AnActionStartedInsideAFrameCountsFromThatFrame) {
    node->scheduleOnce("go", [this](float) { node->runAction(MoveBy::create(0.5f, Vec2(10, 0))); }, 0.5f);
    harness.advance(1.0 - test::kFrame);
    EXPECT_LT(node->getPositionX(), 10) << "not done a frame early";
    // The frame that starts the move, at 0.5 seconds, adds no time to it. One frame before 1.0 it
    // has run 29 of its 30 frames and stands at about 9.67.
    EXPECT_NEAR(node->getPositionX(), 10 - 10 * test::kFrame / 0.5, 0.01);
    harness.stepFrames(1);
    EXPECT_NEAR(node->getPositionX(), 10, 1e-3);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, CloneIsIndependent) {
    auto* move = MoveBy::create(1, Vec2(10, 0));
    RefPtr<Node> other(Node::create());
    node->addChild(other.get());
    node->runAction(move);
    // An action keeps its target and elapsed time in itself, so a second node needs its own copy.
    // Sharing one object would leave one of the nodes without its move.
    other->runAction(move->clone());
    harness.advance(1);
    EXPECT_NEAR(node->getPositionX(), 10, 1e-3);
    EXPECT_NEAR(other->getPositionX(), 10, 1e-3);
}

TEST_F(ActionsTest, StateAtChosenInstants) {
    struct Case {
        const char* what;
        // A maker instead of a finished action: objects created with the table would be released
        // at the end of the first frame, before later cases could run them.
        std::function<Action*()> make;
        double at;
        std::function<void(Node*)> check;
    };
    // Each case starts from a new node at the origin with scale 1. Two jumps in one second last
    // half a second each, so a quarter is the top of the first. Turning to 270 is the same as -90,
    // the shorter way, so half of it is -45.
    const Case cases[] = {
        {"fade out half way", [] { return FadeOut::create(1); }, 0.5,
         [](Node* n) { EXPECT_NEAR(n->getOpacity(), 128, 1); }},
        {"tint to red", [] { return TintTo::create(0.5f, 255, 0, 0); }, 0.5,
         [](Node* n) { EXPECT_EQ(n->getColor(), Color3B(255, 0, 0)); }},
        {"hide", [] { return Hide::create(); }, test::kFrame, [](Node* n) { EXPECT_FALSE(n->isVisible()); }},
        {"blink ends as it began", [] { return Blink::create(1, 3); }, 1.0,
         [](Node* n) { EXPECT_TRUE(n->isVisible()); }},
        {"jump lands on its target", [] { return JumpTo::create(1, Vec2(30, 0), 20, 2); }, 1.0,
         [](Node* n) { EXPECT_NEAR(n->getPositionY(), 0, 1e-3); EXPECT_NEAR(n->getPositionX(), 30, 1e-3); }},
        {"jump is up at a quarter", [] { return JumpBy::create(1, Vec2(0, 0), 20, 2); }, 0.25,
         [](Node* n) { EXPECT_NEAR(n->getPositionY(), 20, 0.5); }},
        {"bezier ends at its end", [] {
             // The end point comes first in the config, followed by the two control points.
             return BezierTo::create(1, BezierConfig{Vec2(40, 0), Vec2(10, 30), Vec2(30, 30)}); }, 1.0,
         [](Node* n) { EXPECT_NEAR(n->getPositionX(), 40, 1e-3); EXPECT_NEAR(n->getPositionY(), 0, 1e-3); }},
        {"flip edge-on half way", [] { return OrbitCamera::create(0.5f, 1, 0, 0, 90, 0, 0); }, 0.5,
         [](Node* n) { EXPECT_NEAR(n->getScaleX(), 0, 1e-3); }},
        {"flip back from edge-on", [] {
             // The second half starts at 270 rather than going on from 90. Both are edge-on with a
             // width of 0, so the switch does not show, and turning another 90 brings the front
             // back at full width.
             return Sequence::create(OrbitCamera::create(0.5f, 1, 0, 0, 90, 0, 0),
                                     OrbitCamera::create(0.5f, 1, 0, 270, 90, 0, 0), nullptr); }, 1.0,
         [](Node* n) { EXPECT_NEAR(n->getScaleX(), 1, 1e-3); }},
        {"shake returns home", [] { return Shake::create(0.3f, 5); }, 0.3,
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(0, 0)); }},
        {"rotate to takes the short way", [] { return RotateTo::create(1, 270); }, 0.5,
         [](Node* n) { EXPECT_NEAR(n->getRotation(), -45, 1e-3); }},
    };
    for (const auto& c : cases) {
        RefPtr<Node> n(Node::create());
        node->addChild(n.get());
        n->runAction(c.make());
        harness.advance(c.at);
        SCOPED_TRACE(c.what);
        c.check(n.get());
        // Takes the node's remaining actions out with it, so nothing from one case runs on into
        // the next.
        n->removeFromParent();
    }
}

}  // namespace
