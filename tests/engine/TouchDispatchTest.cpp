/*
 * Checks who is asked about a touch, in which order, and who hears the rest of it. Touches are fed
 * straight to the shared dispatcher or through the test helpers, and the probes write their calls
 * to the global g_log, which the fixture empties before each test. A delegate that returns true
 * from touchBegan has claimed the touch and gets its later events; if it was registered as
 * swallowing, those after it are not asked. The layer tests follow the same path for layers that
 * register themselves while running, and the last one does so for the back key.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/testing/TestSupport.h"

using namespace engine;

namespace {

std::vector<std::string> g_log;

struct Probe : TargetedTouchDelegate {
    std::string name;
    bool claim = true;
    std::function<void()> onBegan;
    explicit Probe(std::string n, bool c = true) : name(std::move(n)), claim(c) {}
    // Logs before calling onBegan, so the call is on record even when the hook removes this probe.
    bool touchBegan(Touch*) override {
        g_log.push_back(name + ".began");
        if (onBegan) onBegan();
        return claim;
    }
    void touchMoved(Touch*) override { g_log.push_back(name + ".moved"); }
    void touchEnded(Touch*) override { g_log.push_back(name + ".ended"); }
    void touchCancelled(Touch*) override { g_log.push_back(name + ".cancelled"); }
};

struct AllTouches : StandardTouchDelegate {
    void touchesBegan(const std::vector<Touch*>&) override { g_log.push_back("std.began"); }
    void touchesMoved(const std::vector<Touch*>&) override { g_log.push_back("std.moved"); }
    void touchesEnded(const std::vector<Touch*>&) override { g_log.push_back("std.ended"); }
};

class TouchDispatch : public ::testing::Test {
protected:
    void SetUp() override { g_log.clear(); }
    test::Harness harness;
    TouchDispatcher& dispatcher = Director::instance().touchDispatcher();
};

TEST_F(TouchDispatch, AsksInIncreasingPriorityAndLastRegisteredFirstAmongEquals) {
    // All four refuse, so the touch reaches every one although they are registered as swallowing:
    // swallowing takes effect on a claim alone. a and c share priority 0, and c was added later,
    // so it comes first.
    Probe a("a", false), b("b", false), c("c", false), d("d", false);
    dispatcher.addTargetedDelegate(&a, 0, true);
    dispatcher.addTargetedDelegate(&b, -120, true);
    dispatcher.addTargetedDelegate(&c, 0, true);
    dispatcher.addTargetedDelegate(&d, 5, true);
    dispatcher.touchDown(0, Vec2(1, 1));
    EXPECT_EQ(g_log, (std::vector<std::string>{"b.began", "c.began", "a.began", "d.began"}));
}

TEST_F(TouchDispatch, ClaimWithAndWithoutSwallowing) {
    struct Case {
        const char* what;
        bool firstSwallows;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"swallowing claim hides the touch from later delegates and standard ones",
         true, {"first.began", "first.moved", "first.ended"}},
        {"non-swallowing claim lets the touch go on",
         false, {"first.began", "second.began", "std.began", "first.moved", "second.moved", "std.moved",
                 "first.ended", "second.ended", "std.ended"}},
    };
    for (const auto& c : cases) {
        g_log.clear();
        // The probes are locals of the loop body, so those of the previous pass must be off the
        // list before the next touch.
        dispatcher.removeAllDelegates();
        Probe first("first"), second("second");
        AllTouches all;
        dispatcher.addTargetedDelegate(&second, 10, false);
        dispatcher.addTargetedDelegate(&first, 0, c.firstSwallows);
        dispatcher.addStandardDelegate(&all, 0);
        dispatcher.touchDown(0, Vec2(5, 5));
        dispatcher.touchMove(0, Vec2(6, 6));
        dispatcher.touchUp(0, Vec2(7, 7));
        EXPECT_EQ(g_log, c.expected) << c.what;
    }
}

TEST_F(TouchDispatch, OnlyClaimersHearMovedEndedAndCancelled) {
    Probe refuses("refuses", false), takes("takes");
    dispatcher.addTargetedDelegate(&takes, 1, false);
    dispatcher.addTargetedDelegate(&refuses, 0, false);
    dispatcher.touchDown(3, Vec2());
    dispatcher.touchMove(3, Vec2(1, 0));
    dispatcher.touchCancel(3);
    EXPECT_EQ(g_log, (std::vector<std::string>{"refuses.began", "takes.began", "takes.moved", "takes.cancelled"}));
}

TEST_F(TouchDispatch, AddingAndRemovingDuringDispatchIsSafe) {
    Probe early("early", false), late("late", false), added("added", false);
    // `early` removes `late` (not yet asked) and adds `added` while the touch is being handed out.
    early.onBegan = [&] {
        dispatcher.removeDelegate(&late);
        dispatcher.addTargetedDelegate(&added, 0, true);
    };
    dispatcher.addTargetedDelegate(&late, 10, true);
    dispatcher.addTargetedDelegate(&early, 0, true);
    dispatcher.touchDown(0, Vec2());
    dispatcher.touchUp(0, Vec2());
    EXPECT_EQ(g_log, (std::vector<std::string>{"early.began"}));
    g_log.clear();
    dispatcher.touchDown(1, Vec2());  // the added one takes part from the next touch on
    // added has the same priority as early and was registered later, so it is asked first. Only
    // the front is checked, since early is asked again as well and its hook runs once more.
    EXPECT_EQ(g_log.front(), "added.began");
    EXPECT_FALSE(dispatcher.hasDelegate(&late));
}

TEST_F(TouchDispatch, ADelegateMayRemoveItselfWhileClaiming) {
    Probe self("self"), after("after");
    // self does not swallow, so after is asked too. The claim self returns comes after its removal
    // and counts for nothing: the end of the touch goes to after alone.
    self.onBegan = [&] { dispatcher.removeDelegate(&self); };
    dispatcher.addTargetedDelegate(&after, 1, true);
    dispatcher.addTargetedDelegate(&self, 0, false);
    dispatcher.touchDown(0, Vec2());
    dispatcher.touchUp(0, Vec2());
    EXPECT_EQ(g_log, (std::vector<std::string>{"self.began", "after.began", "after.ended"}));
}

struct ButtonLayer : Layer {
    int began = 0, ended = 0;
    bool touchBegan(Touch* t) override {
        // Counts each time the layer is asked, also for touches outside it that it then refuses.
        ++began;
        return containsWorldPoint(t->getLocation());
    }
    void touchEnded(Touch*) override { ++ended; }
};

TEST_F(TouchDispatch, LayersRegisterWhileRunningOnly) {
    auto* layer = new ButtonLayer();
    layer->init();
    layer->autorelease();
    layer->setTouchMode(Layer::TouchMode::OneByOne);
    layer->setTouchEnabled(true);
    EXPECT_FALSE(dispatcher.hasDelegate(layer));
    Scene* scene = harness.runNode(layer);
    EXPECT_TRUE(dispatcher.hasDelegate(layer));
    EXPECT_TRUE(test::tap(layer));
    EXPECT_EQ(layer->began, 1);
    EXPECT_EQ(layer->ended, 1);
    // Keeps the layer alive past its removal from the scene, because its counters are read
    // afterwards; the release at the end gives this reference back.
    layer->retain();
    scene->removeChild(layer);
    EXPECT_FALSE(dispatcher.hasDelegate(layer));
    test::tapAt(Vec2(10, 10));
    EXPECT_EQ(layer->began, 1);
    layer->release();
}

// The registered list in asking order, with what each swallows; a delegate removed during a
// dispatch leaves it at once, though its entry waits for the dispatch to end.
TEST_F(TouchDispatch, ListsTheRegisteredDelegatesInAskingOrder) {
    auto* layer = new ButtonLayer();
    layer->init();
    layer->autorelease();
    layer->setTouchMode(Layer::TouchMode::OneByOne);
    layer->setTouchEnabled(true);
    harness.runNode(layer);
    Probe a("a", false), b("b", false);
    dispatcher.addTargetedDelegate(&a, 5, false);
    dispatcher.addTargetedDelegate(&b, -128, true);
    std::vector<TouchDispatcher::Registered> all = dispatcher.targetedDelegates();
    ASSERT_EQ(all.size(), 3u);
    // The layer's default priority falls between -128 and 5, so it takes the middle place. node is
    // filled for a delegate that is a node and null for a plain probe.
    EXPECT_EQ(all[0].node, nullptr);   // b: no node
    EXPECT_EQ(all[0].priority, -128);
    EXPECT_TRUE(all[0].swallows);
    EXPECT_EQ(all[1].node, layer);
    EXPECT_EQ(all[2].priority, 5);
    EXPECT_FALSE(all[2].swallows);
    b.onBegan = [&] { dispatcher.removeDelegate(&a); };
    dispatcher.touchDown(0, Vec2(1, 1));
    EXPECT_EQ(dispatcher.targetedDelegates().size(), 2u) << "removed while a touch was being asked";
    dispatcher.touchCancel(0);
}

}  // namespace

namespace {

struct DragLayer : Layer {
    int moves = 0;
    Vec2 start, end;
    bool touchBegan(Touch* t) override {
        start = t->getLocation();
        return true;
    }
    void touchMoved(Touch*) override { ++moves; }
    void touchEnded(Touch* t) override { end = t->getLocation(); }
};

TEST_F(TouchDispatch, DragGoesFromTheCentreByTheOffset) {
    auto* layer = new DragLayer();
    layer->init();
    layer->autorelease();
    layer->setContentSize(Size(100, 50));
    layer->setPosition(10, 20);
    layer->setTouchMode(Layer::TouchMode::OneByOne);
    layer->setTouchEnabled(true);
    harness.runNode(layer);
    // A layer's position is its bottom-left corner, so the centre is (10 + 50, 20 + 25) = (60,
    // 45), and the offset leads to (90, 35). The last argument is the number of moves.
    EXPECT_TRUE(test::drag(layer, Vec2(30, -10), 3));
    EXPECT_EQ(layer->start, Vec2(60, 45));
    EXPECT_EQ(layer->end, Vec2(90, 35));
    EXPECT_EQ(layer->moves, 3);
}

TEST_F(TouchDispatch, PriorityChangeWhileRunningReordersTheLayer) {
    auto* low = new DragLayer();
    auto* high = new DragLayer();
    for (DragLayer* l : {low, high}) {
        l->init();
        l->autorelease();
        l->setTouchMode(Layer::TouchMode::OneByOne);
        l->setTouchEnabled(true);
    }
    Scene* s = harness.run(Scene::create());
    s->addChild(low);
    s->addChild(high);   // registered last: asked first at equal priority
    test::tapAt(Vec2(1, 1));
    EXPECT_EQ(high->start, Vec2(1, 1));
    // (0, 0) is the value start is created with, so low was never asked: high claimed the tap and
    // kept it from going on.
    EXPECT_EQ(low->start, Vec2(0, 0));
    // Takes effect on a layer that is already registered: -5 now comes before high's priority, so
    // low takes the second tap and high still holds the point of the first.
    low->setTouchPriority(-5);
    test::tapAt(Vec2(2, 2));
    EXPECT_EQ(low->start, Vec2(2, 2));
    EXPECT_EQ(high->start, Vec2(1, 1));
}

struct BackLayer : Layer {
    int backs = 0;
    void keyBackClicked() override { ++backs; }
};

TEST_F(TouchDispatch, BackKeyGoesToTheNewestKeypadLayerWhileRunning) {
    auto* first = new BackLayer();
    auto* second = new BackLayer();
    for (BackLayer* l : {first, second}) {
        l->init();
        l->autorelease();
        l->setKeypadEnabled(true);
    }
    Scene* s = harness.run(Scene::create());
    s->addChild(first);
    s->addChild(second);
    // One back press reaches one layer, the one that was added last; once it leaves the scene, the
    // next press goes to first.
    Director::instance().keypadDispatcher().dispatchBack();
    EXPECT_EQ(second->backs, 1);
    EXPECT_EQ(first->backs, 0);
    second->removeFromParent();
    Director::instance().keypadDispatcher().dispatchBack();
    EXPECT_EQ(first->backs, 1);
}

}  // namespace
