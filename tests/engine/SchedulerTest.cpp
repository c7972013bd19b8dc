/*
 * Checks timers and per-frame updates on nodes, driven by the harness, which advances time in
 * frames of a 60th of a second. stageNode() puts a node on a running scene, since the timers of a
 * node off stage stand still. The handlers count their calls, and the tests compare the counts
 * with what the simulated time allows.
 */
#include <gtest/gtest.h>

#include "engine/Director.h"
#include "engine/testing/TestSupport.h"

using namespace engine;

namespace {

class SchedulerTest : public ::testing::Test {
protected:
    test::Harness harness;
    Node* stageNode() {
        Node* n = Node::create();
        harness.runNode(n);
        return n;
    }
};

TEST_F(SchedulerTest, IntervalFiresOncePerElapsedInterval) {
    // The time left over after a firing is carried on: 0.02 s fires 50 times in 60 frames, where
    // dropping the remainder would make each firing wait two frames and give 30.
    struct Case { float interval; double run; int expected; };
    const Case cases[] = {
        {0.1f, 1.0, 10},
        {0.02f, 1.0, 50},     // longer than a frame but not a multiple of it
        {0.005f, 1.0, 200},   // shorter than a frame: several per frame
        {0.0f, 0.5, 30},      // every frame
        {1.0f, 0.99, 0},
    };
    for (const auto& c : cases) {
        Node* n = stageNode();
        int fired = 0;
        n->schedule("tick", [&](float) { ++fired; }, c.interval);
        harness.advance(c.run);
        EXPECT_EQ(fired, c.expected) << "interval " << c.interval;
        // The handler refers to this pass's fired, so it must not run once the pass is over.
        n->unscheduleAllSelectors();
    }
}

TEST_F(SchedulerTest, SeveralFiringsInOneFrameEachGetTheInterval) {
    Node* n = stageNode();
    std::vector<float> dts;
    n->schedule("tick", [&](float dt) { dts.push_back(dt); }, 0.004f);
    harness.stepFrames(1);
    // A frame of about 0.0167 s holds four intervals of 0.004 s, with about 0.0007 s left for the
    // next frame.
    ASSERT_EQ(dts.size(), 4u);
    for (float dt : dts) EXPECT_FLOAT_EQ(dt, 0.004f);
}

TEST_F(SchedulerTest, OneShotFiresOnceAfterItsDelay) {
    Node* n = stageNode();
    int fired = 0;
    n->scheduleOnce("once", [&](float) { ++fired; }, 0.5f);
    harness.advance(0.49);
    EXPECT_EQ(fired, 0);
    harness.stepFrames(1);
    EXPECT_EQ(fired, 1);
    harness.advance(2);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(n->isScheduled("once"));
}

TEST_F(SchedulerTest, RepeatCountMeansExtraFirings) {
    Node* n = stageNode();
    int fired = 0;
    n->schedule("r", [&](float) { ++fired; }, 0.1f, 2, 0);
    harness.advance(1);
    EXPECT_EQ(fired, 3);
}

TEST_F(SchedulerTest, NodesThatAreNotRunningDoNotFire) {
    RefPtr<Node> offStage(Node::create());
    int fired = 0, updates = 0;
    offStage->schedule("tick", [&](float) { ++fired; }, 0.1f);
    struct Updater : Node {
        int* count = nullptr;
        void update(float) override { ++*count; }
    };
    RefPtr<Updater> up(new Updater());
    up->release();  // the holder keeps the only reference
    up->count = &updates;
    up->scheduleUpdate();
    harness.advance(1);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(updates, 0);

    Scene* s = harness.run(Scene::create());
    s->addChild(offStage.get());
    s->addChild(up.get());
    harness.advance(0.5);
    // Time spent off stage is not made up: half a second gives 5 firings and 30 updates, nothing
    // for the second before.
    EXPECT_EQ(fired, 5);
    EXPECT_EQ(updates, 30);

    offStage->removeFromParentAndCleanup(false);  // off stage again: paused, still scheduled
    harness.advance(1);
    EXPECT_EQ(fired, 5);
    EXPECT_TRUE(offStage->isScheduled("tick"));
}

TEST_F(SchedulerTest, SchedulingAndUnschedulingInsideCallbacksIsSafe) {
    Node* n = stageNode();
    int a = 0, b = 0, c = 0;
    n->schedule("a", [&](float) {
        ++a;
        // The closure keeps running after its own timer is gone and still reads its captures, so
        // the scheduler must hold it until it returns.
        n->unschedule("a");                                     // itself
        n->schedule("b", [&](float) { ++b; }, 0);               // a new one: from the next frame
        n->unschedule("c");                                     // one not yet run this frame
    }, 0);
    n->schedule("c", [&](float) { ++c; }, 0);
    harness.stepFrames(1);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(c, 0);
    harness.stepFrames(2);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
}

TEST_F(SchedulerTest, RemovingTheNodeFromItsCallbackIsSafe) {
    Node* n = stageNode();
    int fired = 0;
    n->schedule("bye", [&](float) {
        ++fired;
        n->removeFromParent();  // cleans up, and the node goes away at once
    }, 0.05f);
    harness.advance(1);
    // An interval of 0.05 s would allow 20 firings in this second.
    EXPECT_EQ(fired, 1);
}

}  // namespace
