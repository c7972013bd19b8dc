#pragma once
// Fixtures of the friend, mail, chat, task and shop message tests: hand-written frames fed
// to a dispatcher, and the dispatcher against the local game server.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "data/UserLocalData.h"
#include "engine/NotificationCenter.h"
#include "hand_frames.h"
#include "net/NetDispatcher.h"
#include "NetTestSupport.h"
#include "support/GameServerProcess.h"

namespace socialtest {

using nettest::Msg;

// The 76-byte friend record of the list messages.
inline Msg friendRecord(int type, uint32_t userId, const std::string& name, uint32_t level = 10) {
    return Msg(type, 76).i32(2, userId).text(6, name).i32(56, 3).i32(60, level).i32(64, 2).i32(68, 40).i32(72, 9);
}

inline Msg count32(int type, int64_t n) { return Msg(type, 6).i32(2, n); }

class MessageFixture : public nettest::HandFedTest {
protected:
    void SetUp() override {
        scratch = std::make_unique<nettest::ScratchWritable>("msg-social-test");
        ASSERT_TRUE(scratch->made());
        net = std::make_unique<NetDispatcher>();
        net->initData();
        userLocalData.foundPlayer = tagUserFriend();
        start = net->GetWritePoint();
    }
    void TearDown() override {
        net.reset();
        userLocalData.initData();
        userLocalData.foundPlayer = tagUserFriend();   // not part of the login reset
        UserLocalData::setLocalClock(nullptr);
        scratch.reset();
    }

    // Posts as (name, integer) pairs in order, without the touch-lock ones.
    std::vector<std::pair<std::string, int64_t>> posted() const { return rec.withoutTouchLock(); }
    void clearPosts() { rec.posts.clear(); }

    std::unique_ptr<nettest::ScratchWritable> scratch;
    nettest::Recorder rec;
};


// One request as the server must receive it: the frame written out by hand.
struct RequestCase {
    const char* name;
    std::function<int(NetDispatcher&)> send;
    Msg expected;
};

// The dispatcher connected to the local game server with its default scenario.
class ServerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        scratch = std::make_unique<nettest::ScratchWritable>("msg-social-server");
        ASSERT_TRUE(scratch->made());
        userLocalData.initData();
        userLocalData.foundPlayer = tagUserFriend();
        server = std::make_unique<testing_support::GameServerProcess>();
        ASSERT_TRUE(server->started());
        net = std::make_unique<NetDispatcher>();
        net->ConnectTo("127.0.0.1", server->portText());
        ASSERT_TRUE(nettest::pumpUntil(*net, [&] {
            return rec.count(NetNotification::kConnected) + rec.count(NetNotification::kConnectError) > 0;
        }));
        ASSERT_EQ(rec.count(NetNotification::kConnected), 1u);
        rec.posts.clear();
    }
    void TearDown() override {
        net.reset();
        server.reset();
        userLocalData.initData();
        userLocalData.foundPlayer = tagUserFriend();
        scratch.reset();
    }

    // Sends one request and runs the dispatcher until the server's end of reply to it.
    ::testing::AssertionResult call(const std::function<int()>& request) {
        size_t before = rec.count(NetNotification::kCanTouch);
        if (request() != 1) return ::testing::AssertionFailure() << "not sent";
        if (!nettest::pumpUntil(*net, [&] { return rec.count(NetNotification::kCanTouch) > before; }))
            return ::testing::AssertionFailure() << "no end of reply";
        return ::testing::AssertionSuccess();
    }
    // Sends each request in turn: the touch lock comes first and the server receives the
    // frame as written out by hand.
    void expectOnTheWire(const std::vector<RequestCase>& cases) {
        for (size_t i = 0; i < cases.size(); ++i) {
            const auto& c = cases[i];
            rec.posts.clear();
            EXPECT_TRUE(call([&] { return c.send(*net); })) << c.name;
            EXPECT_EQ(rec.indexOf(NetNotification::kCannotTouch), 0) << c.name << ": the touch lock comes first";
            ASSERT_TRUE(server->waitForRequests(i + 1)) << c.name;
            auto requests = server->requests();
            ASSERT_EQ(requests.size(), i + 1);
            EXPECT_TRUE(requests[i].sizeOk) << c.name;
            EXPECT_EQ(requests[i].bytes, c.expected.frame()) << c.name;
        }
    }
    std::vector<std::pair<std::string, int64_t>> posted() const { return rec.withoutTouchLock(); }

    std::unique_ptr<nettest::ScratchWritable> scratch;
    std::unique_ptr<testing_support::GameServerProcess> server;
    std::unique_ptr<NetDispatcher> net;
    nettest::Recorder rec;
};

using Posts = std::vector<std::pair<std::string, int64_t>>;

}  // namespace socialtest
