// The main-thread side of the link: dispatch, end of reply, reply time-out, link
// events and the account-switch tail. Messages are queued through the socket
// thread as if received; no server is needed.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "data/UserLocalData.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/HostBridge.h"
#include "engine/testing/TestSupport.h"
#include "net/NetDispatcher.h"
#include "NetTestSupport.h"

using nettest::pumpUntil;
using nettest::Recorder;

namespace {

// Builds the payload with the low byte first: 0x4E72 is 20082, the end-of-reply type, followed by
// the request it answers. Going through uint16_t keeps the bit pattern of a negative request, so
// -3 becomes FD FF.
std::vector<uint8_t> endOfReply(int16_t request) {
    return {0x72, 0x4E, static_cast<uint8_t>(request), static_cast<uint8_t>(static_cast<uint16_t>(request) >> 8)};
}

// inject may return before the socket thread has queued the message, so a test waits with queued()
// to dispatch by itself, or with drained() to have everything handled.
class Dispatch : public ::testing::Test {
protected:
    void SetUp() override {
        net = std::make_unique<NetDispatcher>();
        // The lambda reads the fixture's clock, which is declared before net and therefore
        // outlives it. Time-outs then depend on clock.advance and not on real time.
        net->setReplyClock([this] { return clock.now(); });
        clock.set(1000);
    }
    // The host sits in a process-wide object, so it is removed here even when a test stops early
    // at a failed assertion.
    void TearDown() override { engine::HostBridge::instance().setHost(nullptr); }

    void inject(int type, const std::vector<uint8_t>& payload, int argument = 1) {
        net->injectForTest(argument, type, payload.data(), payload.size());
        ++injected;
    }
    bool allQueued() const {
        // The write point wraps, so both sides are compared modulo the ring: after 1025 messages
        // it stands at 1, and 1025 % 1024 is 1. Adding kSlots keeps the left side from going
        // negative.
        return (net->GetWritePoint() - start + CommandQueue::kSlots) % CommandQueue::kSlots == injected % CommandQueue::kSlots;
    }
    // Waits until the socket thread has queued everything injected, without dispatching.
    bool queued() {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (!allQueued()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Dispatches until everything injected has been handled.
    bool drained() {
        // Equal read and write points alone would also hold before the first message arrives,
        // hence the check that all were queued.
        return pumpUntil(*net, [&] { return allQueued() && net->GetReadPoint() == net->GetWritePoint(); });
    }

    engine::ManualClock clock;
    std::unique_ptr<NetDispatcher> net;
    Recorder rec;
    int injected = 0;
    int start = 0;
};

}  // namespace

TEST_F(Dispatch, EndOfReplyReleasesTheTouchLockAndDisarmsTheTimeout) {
    net->WriteProtocolCallbackUpdate(20101);
    net->WriteProtocolCallbackUpdate(20101);
    inject(20082, endOfReply(20101));
    ASSERT_TRUE(drained());
    ASSERT_EQ(rec.count("NOTIFICATIONCANTOUCH"), 1u);
    EXPECT_EQ(rec.posts[rec.indexOf("NOTIFICATIONCANTOUCH")].value, 1);
    // One end of reply stops the wait although a second stamp for the same request stays in the
    // register.
    EXPECT_FALSE(net->isReplyAwaited());
    ASSERT_EQ(net->replyRegister().count(20101), 1u);   // the oldest of two stamps is gone
    EXPECT_EQ(net->replyRegister().at(20101).size(), 1u);
}

TEST_F(Dispatch, EndOfReplyWithoutARequestTypeLeavesTheLock) {
    net->WriteProtocolCallbackUpdate(20120);
    // Neither 0 nor a negative number names a request, so the message is consumed but leaves the
    // lock and the time-out as they were.
    inject(20082, endOfReply(0));
    inject(20082, endOfReply(-3));
    ASSERT_TRUE(drained());
    EXPECT_EQ(rec.count("NOTIFICATIONCANTOUCH"), 0u);
    EXPECT_TRUE(net->isReplyAwaited());
}

TEST_F(Dispatch, ItemListsAreAnnouncedBeforeTheLockIsReleased) {
    net->addedItemIds = {7};
    net->removedItemIds = {9};
    inject(20082, endOfReply(20185));
    ASSERT_TRUE(drained());
    int items = rec.indexOf("NOTIFICATIONPROTOCOLITEMADDCHANGEREMOVE");
    // Without this check a missing post could pass the order comparison below with a negative
    // index.
    ASSERT_GE(items, 0);
    EXPECT_LT(items, rec.indexOf("NOTIFICATIONCANTOUCH"));
    // Announcing empties both lists, which is what keeps the second reply from announcing them
    // again.
    EXPECT_TRUE(net->addedItemIds.empty());
    EXPECT_TRUE(net->removedItemIds.empty());

    inject(20082, endOfReply(20185));   // nothing recorded since: no second announcement
    ASSERT_TRUE(drained());
    EXPECT_EQ(rec.count("NOTIFICATIONPROTOCOLITEMADDCHANGEREMOVE"), 1u);
}

TEST_F(Dispatch, ReplyTimeoutFiresAtSixteenSecondsOnTheInjectedClock) {
    net->WriteProtocolCallbackUpdate(20160);
    // The stamp is taken at 1000, so this reaches 1015.9, just short of the limit. The next step
    // lands on 1016, and the limit itself already counts as expired.
    clock.advance(15.9);
    net->RunDispatcher();
    EXPECT_EQ(rec.count("NOTIFICATIONDISCONNECT"), 0u);
    clock.advance(0.1);
    net->RunDispatcher();
    EXPECT_EQ(rec.count("NOTIFICATIONDISCONNECT"), 1u);
    EXPECT_FALSE(net->isReplyAwaited());
    clock.advance(100);
    net->RunDispatcher();
    EXPECT_EQ(rec.count("NOTIFICATIONDISCONNECT"), 1u);   // once
}

TEST_F(Dispatch, PushesDoNotDisarmTheTimeout) {
    net->WriteProtocolCallbackUpdate(20160);
    inject(20103, std::vector<uint8_t>(394, 0));   // player push
    // If a push counted as the answer, a server that keeps pushing would hide a reply that never
    // comes.
    inject(20109, {0x8D, 0x4E});                    // and a kick, between request and answer
    ASSERT_TRUE(drained());
    EXPECT_TRUE(net->isReplyAwaited());
    clock.advance(16);
    net->RunDispatcher();
    EXPECT_EQ(rec.count("NOTIFICATIONDISCONNECT"), 1u);
}

TEST_F(Dispatch, TimeoutIsCheckedBeforeAnAnswerThatWaitedTooLong) {
    net->WriteProtocolCallbackUpdate(20101);
    inject(20082, endOfReply(20101));
    // Only waits for the queue. drained() would dispatch the answer before the clock moves, and
    // the time-out would never meet it.
    ASSERT_TRUE(queued());
    clock.advance(20);   // back from the background
    net->RunDispatcher();
    EXPECT_EQ(rec.count("NOTIFICATIONDISCONNECT"), 1u);
    // The answer came from the connection just dropped: it is not handled behind the box.
    EXPECT_EQ(rec.count("NOTIFICATIONCANTOUCH"), 0u);
}

TEST_F(Dispatch, LinkEventsBecomeNotifications) {
    const std::pair<int, const char*> cases[] = {
        {11002, "NOTIFICATIONCONNECTING"}, {11003, "NOTIFICATIONCONNECTED"},
        {11004, "NOTIFICATIONCONNECTERROR"}, {11005, "NOTIFICATIONDISCONNECT"},
    };
    for (const auto& c : cases) inject(c.first, {}, 0);
    ASSERT_TRUE(drained());
    std::vector<std::string> expected;
    for (const auto& c : cases) expected.push_back(c.second);
    // Comparing the whole list checks the order as well as the names, and that nothing else was
    // posted.
    EXPECT_EQ(rec.names(), expected);
}

TEST_F(Dispatch, TypesWithoutHandlerAreConsumedAndRegisteredHandlersSeeThePayload) {
    std::vector<std::vector<uint8_t>> seen;
    net->replies().set(20111, [&](NetDispatcher& n, const ReplyFrame& f) {
        EXPECT_EQ(&n, net.get());
        // The bytes are copied, so the checks after dispatch do not depend on the frame's memory.
        seen.emplace_back(f.data, f.data + f.size);
    });
    inject(20605, std::vector<uint8_t>(56, 1));
    inject(20608, std::vector<uint8_t>(56, 2));
    inject(20111, {0x6F, 0x4E, 0x01, 0x00});
    ASSERT_TRUE(drained());
    EXPECT_TRUE(rec.posts.empty());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], (std::vector<uint8_t>{0x6F, 0x4E, 0x01, 0x00}));
}

TEST_F(Dispatch, OneCallHandlesSlots1023And0InOrder) {
    // Moves both points to 1023, the last slot, so the next two messages lie in slots 1023 and 0.
    for (int i = 0; i < 1023; ++i) inject(20605, {});
    ASSERT_TRUE(drained());
    ASSERT_EQ(net->GetReadPoint(), 1023);
    std::vector<int> order;
    net->replies().set(20999, [&](NetDispatcher&, const ReplyFrame& f) { order.push_back(f.reader().i16(2)); });
    inject(20999, {0, 0, 1, 0});
    inject(20999, {0, 0, 2, 0});
    ASSERT_TRUE(queued());
    // A single call has to go past the wrap and handle both, which leaves the read point at 1.
    net->RunDispatcher();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(net->GetReadPoint(), 1);
}

TEST_F(Dispatch, ARingFullOfUnreadSlotsMakesTheProducerWaitAndLosesNothing) {
    int handled = 0;
    // Counts a message only if its number equals the count so far. One that is lost or out of
    // order would stop the count below 1500.
    net->replies().set(20999, [&](NetDispatcher&, const ReplyFrame& f) { handled += f.reader().i16(2) == handled; });
    // The number is stored low byte first, so 300 travels as 2C 01. As 1500 exceeds the 1024
    // slots, the rest can be queued only while the test dispatches.
    for (int i = 0; i < 1500; ++i) inject(20999, {0, 0, static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8)});
    ASSERT_TRUE(pumpUntil(*net, [&] { return handled == 1500; }));
}

TEST_F(Dispatch, InitDataDropsWhatWasQueuedBeforeIt) {
    int handled = 0;
    net->replies().set(20999, [&](NetDispatcher&, const ReplyFrame&) { ++handled; });
    net->WriteProtocolCallbackUpdate(20101);
    inject(20999, {});
    inject(20999, {});
    ASSERT_TRUE(queued());
    // Both messages are in the ring but not yet dispatched. After this call only the third one
    // reaches the handler, and the wait and its stamps are gone too.
    net->initData();
    EXPECT_FALSE(net->isReplyAwaited());
    EXPECT_TRUE(net->replyRegister().empty());
    inject(20999, {});
    ASSERT_TRUE(drained());
    EXPECT_EQ(handled, 1);
}

// What arrives while one scene gives way to another waits for the scene coming in: the
// leaving one would answer it and then take it away with itself.
TEST_F(Dispatch, NothingIsHandledWhileScenesChange) {
    engine::test::Harness harness;
    harness.run(engine::Scene::create());
    harness.stepFrames(1);
    engine::Director::instance().replaceSceneWithFade(engine::Scene::create(), 0.5f);
    inject(11004, {}, 0);
    ASSERT_TRUE(queued());
    for (int i = 0; i < 20; ++i) {   // a third of a second, the fade half way through
        harness.stepFrames(1);
        net->RunDispatcher();
    }
    EXPECT_EQ(rec.count("NOTIFICATIONCONNECTERROR"), 0u);
    // Together with the 20 frames this makes about 0.63 seconds, past the 0.5 of the fade, so the
    // held message is now delivered.
    harness.advance(0.3);
    net->RunDispatcher();
    EXPECT_EQ(rec.count("NOTIFICATIONCONNECTERROR"), 1u);
    // The director is shared by the whole process, so its scenes must not remain for the next
    // test.
    engine::Director::instance().reset();
}

TEST_F(Dispatch, AccountSwitchReportedByTheHostReturnsToTheTitleScene) {
    auto host = std::make_unique<engine::FakeHost>();
    // The first poll reads 1, a switch to report, and the next reads 0, nothing new.
    host->setResults("get_id_state", {engine::HostValue::integer(1), engine::HostValue::integer(0)});
    host->addMethod("set_id_state");
    host->addMethod("logout");
    // Ownership moves to the bridge below, so this pointer is good only while that host stays
    // installed.
    auto* fake = host.get();
    engine::HostBridge::instance().setHost(std::move(host));
    int titles = 0;
    // Returning null counts the visits without building a scene. The lambda refers to a local
    // variable, so the factory has to be cleared before the test ends.
    NetDispatcher::setTitleSceneFactory([&]() -> engine::Scene* { ++titles; return nullptr; });
    userLocalData.accountSwitchState = 0;

    net->RunDispatcher();
    EXPECT_EQ(userLocalData.accountSwitchState, 2);
    EXPECT_EQ(fake->count("set_id_state"), 1u);
    EXPECT_EQ(fake->count("logout"), 0u);
    EXPECT_EQ(titles, 1);
    net->RunDispatcher();   // the host reports nothing more
    EXPECT_EQ(titles, 1);

    // State 3 takes the other route: the test sees logout called on the host, then the same state
    // 2 and one more return to the title.
    userLocalData.accountSwitchState = 3;   // the player asked to log out
    net->RunDispatcher();
    EXPECT_EQ(fake->count("logout"), 1u);
    EXPECT_EQ(userLocalData.accountSwitchState, 2);
    EXPECT_EQ(titles, 2);
    net->RunDispatcher();
    EXPECT_EQ(titles, 2);
    NetDispatcher::setTitleSceneFactory(nullptr);
    userLocalData.accountSwitchState = 0;
}

TEST_F(Dispatch, RequestsWithTheLinkDownFailWithoutArmingTheTimeout) {
    EXPECT_EQ(net->Authenticate("abc", "xyz"), 0);
    EXPECT_EQ(rec.names(), (std::vector<std::string>{"NOTIFICATIONCONNECTERROR"}));   // no touch lock
    rec.posts.clear();
    // This request takes the touch lock before it finds the link down, so two posts appear where
    // Authenticate gave one.
    EXPECT_EQ(net->entergameinfo(), 0);
    EXPECT_EQ(rec.names(), (std::vector<std::string>{"NOTIFICATIONCANNOTTOUCH", "NOTIFICATIONCONNECTERROR"}));
    EXPECT_EQ(rec.posts[0].value, 1);
    EXPECT_FALSE(net->isReplyAwaited());
    EXPECT_EQ(net->closeSocket(), -1);
}

TEST(NetDispatcherLife, ShutdownStopsTheThreadAndIsSafeTwice) {
    auto net = std::make_unique<NetDispatcher>();
    net->ConnectTo("127.0.0.1", "1");   // nothing listens on port 1
    net->shutdown();
    // The first call has already stopped the thread, so this one must return without waiting for
    // it again.
    net->shutdown();
    EXPECT_EQ(net->linkState(), -1);
}

TEST(NetDispatcherPort, PortTextsAsTheAccountFileHoldsThem) {
    // Empty text gives the default 8073, and digits are read up to the first other character. No
    // digits, a negative number or anything above 65535 gives 0, including a text too long for a
    // 64-bit integer.
    const std::pair<const char*, int> cases[] = {
        {"", 8073}, {"8073", 8073}, {"9000abc", 9000}, {"abc", 0}, {"0", 0}, {"65535", 65535},
        {"65536", 0}, {"99999999999999999999", 0}, {"-5", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(NetDispatcher::parsePort(c.first), c.second) << c.first;
}
