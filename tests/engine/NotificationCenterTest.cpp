/*
 * Checks that posts run their handlers at once, in the order of registration, and keep working
 * when handlers change the registrations or tear down the scene. The centre is one shared
 * instance, so the fixture clears it before and after each test; the handlers capture test locals
 * by reference and must not outlive them. Observers are identified by address alone, which is why
 * plain ints can serve as targets.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/NotificationCenter.h"
#include "engine/testing/TestSupport.h"

using namespace engine;

namespace {

class NotificationTest : public ::testing::Test {
protected:
    void SetUp() override { center.clear(); }
    void TearDown() override { center.clear(); }
    NotificationCenter& center = NotificationCenter::instance();
    std::vector<std::string> log;
};

TEST_F(NotificationTest, DeliversSynchronouslyInOrderOfObservation) {
    int a = 0, b = 0;
    center.addObserver(&a, "N", [&](const Payload&) { log.push_back("a"); });
    center.addObserver(&b, "N", [&](const Payload&) { log.push_back("b"); });
    center.addObserver(&b, "Other", [&](const Payload&) { log.push_back("other"); });
    center.post("N");
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
}

// Target and name together form the key: the second call returns false and its handler is dropped,
// so the first one stays.
TEST_F(NotificationTest, SecondObservationOfOneNameByOneTargetIsIgnored) {
    int target = 0;
    EXPECT_TRUE(center.addObserver(&target, "N", [&](const Payload&) { log.push_back("first"); }));
    EXPECT_FALSE(center.addObserver(&target, "N", [&](const Payload&) { log.push_back("second"); }));
    center.post("N");
    EXPECT_EQ(log, (std::vector<std::string>{"first"}));
}

TEST_F(NotificationTest, PayloadKinds) {
    int target = 0;
    Payload got;
    // Copies the payload out, as the handler's argument is a reference that belongs to the post.
    center.addObserver(&target, "N", [&](const Payload& p) { got = p; });
    struct Case { Payload sent; Payload::Kind kind; int64_t integer; };
    const Case cases[] = {
        {Payload(), Payload::Kind::None, 0},
        {Payload::status(-3), Payload::Kind::Integer, -3},
        {Payload::integer(70000), Payload::Kind::Integer, 70000},
        {Payload::object(nullptr), Payload::Kind::None, 0},  // a null object is no object
    };
    for (const auto& c : cases) {
        center.post("N", c.sent);
        EXPECT_EQ(got.kind(), c.kind);
        EXPECT_EQ(got.asInteger(), c.integer);
    }
    const char bytes[] = "abc";
    size_t seen = 0;
    center.removeAllObservers(&target);
    center.addObserver(&target, "B", [&](const Payload& p) { seen = p.size(); });
    // The size is the one passed in, 3, though the array holds 4 bytes with its closing NUL.
    center.post("B", Payload::bytes(bytes, 3));
    EXPECT_EQ(seen, 3u);
}

TEST_F(NotificationTest, RemovalDuringAPostIsSafe) {
    int a = 0, b = 0, c = 0;
    center.addObserver(&a, "N", [&](const Payload&) {
        log.push_back("a");
        // The handler goes on running after its own entry is removed, so the centre has to keep
        // the callable and its captures until it returns.
        center.removeObserver(&a, "N");   // itself, while being called
        center.removeAllObservers(&b);    // one not yet called
        center.addObserver(&c, "N", [&](const Payload&) { log.push_back("c"); });  // not called for this post
    });
    center.addObserver(&b, "N", [&](const Payload&) { log.push_back("b"); });
    center.post("N");
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
    log.clear();
    center.post("N");
    EXPECT_EQ(log, (std::vector<std::string>{"c"}));
}

// An observer on a scene that replaces the scene from its handler, as a disconnect box does.
struct ObservingLayer : Layer {
    std::vector<std::string>* log = nullptr;
    void onEnter() override {
        Layer::onEnter();
        NotificationCenter::instance().addObserver(this, "BYE", &ObservingLayer::onBye);
        NotificationCenter::instance().addObserver(this, "BYE2", &ObservingLayer::onBye);
    }
    void onExit() override {
        NotificationCenter::instance().removeAllObservers(this);
        Layer::onExit();
    }
    void onBye(const Payload&) {
        // Logged first: after the reset below this layer may no longer exist, so no member may be
        // touched past that point.
        log->push_back("bye");
        Scene* next = Scene::create();
        Director::instance().replaceScene(next);
        Director::instance().reset();  // harsher than a replace: tears the scene down inside the handler
    }
};

TEST_F(NotificationTest, AHandlerThatTearsDownItsSceneIsSafe) {
    test::Harness harness;
    auto* layer = new ObservingLayer();
    layer->init();
    layer->autorelease();
    layer->log = &log;
    harness.runNode(layer);
    int later = 0;
    // Registered after the layer, so it is called once the layer's handler has torn everything
    // down, which shows that the post carries on to the end.
    center.addObserver(&later, "BYE", [&](const Payload&) { log.push_back("later"); });
    center.post("BYE");
    EXPECT_EQ(log, (std::vector<std::string>{"bye", "later"}));
    EXPECT_EQ(Director::instance().getRunningScene(), nullptr);
}

}  // namespace
