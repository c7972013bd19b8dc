#pragma once
// Fixture of the friend, mail, chat, task and shop message tests: payloads are written byte
// by byte here (not by the client's writers), cut by a frame cutter as the socket thread
// would cut them, queued as if received and dispatched on this thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "data/UserLocalData.h"
#include "engine/FileUtils.h"
#include "engine/NotificationCenter.h"
#include "net/CommandQueue.h"
#include "net/FrameCutter.h"
#include "net/NetDispatcher.h"
#include "NetTestSupport.h"
#include "support/GameServerProcess.h"

namespace socialtest {

// One payload, from its repeated type on, little-endian.
class Payload {
public:
    Payload(int type, size_t size) : type_(type), p_(size, 0) { put(0, static_cast<uint64_t>(type), 2); }
    Payload& u8(size_t off, int v) { return put(off, static_cast<uint64_t>(v), 1); }
    Payload& i16(size_t off, int v) { return put(off, static_cast<uint64_t>(v), 2); }
    Payload& i32(size_t off, int64_t v) { return put(off, static_cast<uint64_t>(v), 4); }
    Payload& i64(size_t off, int64_t v) { return put(off, static_cast<uint64_t>(v), 8); }
    // Raw bytes, no terminator added: a text that fills its field stays unterminated.
    Payload& text(size_t off, const std::string& s) {
        EXPECT_LE(off + s.size(), p_.size()) << "text past the payload of " << type_;
        if (off + s.size() <= p_.size()) std::memcpy(p_.data() + off, s.data(), s.size());
        return *this;
    }
    Payload& truncate(size_t n) { p_.resize(std::min(n, p_.size())); return *this; }

    int type() const { return type_; }
    const std::vector<uint8_t>& bytes() const { return p_; }
    std::vector<uint8_t> frame() const {
        std::vector<uint8_t> f = {'a', 'n', static_cast<uint8_t>(type_), static_cast<uint8_t>(type_ >> 8),
                                  static_cast<uint8_t>(p_.size()), static_cast<uint8_t>(p_.size() >> 8)};
        f.insert(f.end(), p_.begin(), p_.end());
        return f;
    }

private:
    Payload& put(size_t off, uint64_t v, size_t n) {
        EXPECT_LE(off + n, p_.size()) << "field past the payload of " << type_;
        for (size_t i = 0; i < n && off + i < p_.size(); ++i) p_[off + i] = static_cast<uint8_t>(v >> (8 * i));
        return *this;
    }
    int type_;
    std::vector<uint8_t> p_;
};

// The 76-byte friend record of the list messages.
inline Payload friendRecord(int type, uint32_t userId, const std::string& name, uint32_t level = 10) {
    return Payload(type, 76).i32(2, userId).text(6, name).i32(56, 3).i32(60, level).i32(64, 2).i32(68, 40).i32(72, 9);
}

inline Payload count32(int type, int64_t n) { return Payload(type, 6).i32(2, n); }

class MessageFixture : public ::testing::Test {
protected:
    void SetUp() override {
        char dir[] = "/tmp/msg-social-test-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        writable = std::string(dir) + "/";
        previousWritable = engine::FileUtils::instance().writablePath();
        engine::FileUtils::instance().setWritablePath(writable);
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
        engine::FileUtils::instance().setWritablePath(previousWritable);
        std::error_code e;
        std::filesystem::remove_all(writable, e);
    }

    // Through a cutter in one stream, then through the dispatcher.
    void feed(const std::vector<Payload>& messages) {
        std::vector<uint8_t> stream;
        for (const auto& m : messages) {
            auto f = m.frame();
            stream.insert(stream.end(), f.begin(), f.end());
        }
        FrameCutter cutter;
        size_t at = 0;
        while (at < stream.size()) {
            size_t n = std::min(cutter.spaceLeft(), stream.size() - at);
            std::memcpy(cutter.space(), stream.data() + at, n);
            cutter.added(n);
            at += n;
            for (;;) {
                FrameCutter::Cut cut = cutter.next();
                ASSERT_NE(cut.result, FrameCutter::Result::Error) << cut.error;
                ASSERT_NE(cut.result, FrameCutter::Result::Skipped) << "type " << cut.type << " has no frame size";
                if (cut.result == FrameCutter::Result::NeedMore) break;
                inject(cut.type, cut.payload, cut.payloadSize);
                cutter.consume();
            }
        }
        ASSERT_EQ(cutter.held(), 0u) << "a frame was left incomplete";
        ASSERT_TRUE(drained());
    }
    void feed(const Payload& m) { feed(std::vector<Payload>{m}); }

    // Past the cutter: a payload of any length.
    void feedRaw(const Payload& m) {
        inject(m.type(), m.bytes().data(), m.bytes().size());
        ASSERT_TRUE(drained());
    }

    void inject(int type, const uint8_t* data, size_t size) {
        net->injectForTest(1, type, data, size);
        ++injected;
    }
    bool drained() {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (;;) {
            net->RunDispatcher();
            bool queued = (net->GetWritePoint() - start + CommandQueue::kSlots) % CommandQueue::kSlots ==
                          injected % CommandQueue::kSlots;
            if (queued && net->GetReadPoint() == net->GetWritePoint()) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // Posts as (name, integer) pairs in order, without the touch-lock ones.
    std::vector<std::pair<std::string, int64_t>> posted() const {
        std::vector<std::pair<std::string, int64_t>> out;
        for (const auto& p : rec.posts)
            if (p.name != NetNotification::kCanTouch && p.name != NetNotification::kCannotTouch)
                out.emplace_back(p.name, p.value);
        return out;
    }
    void clearPosts() { rec.posts.clear(); }

    std::string writable, previousWritable;
    std::unique_ptr<NetDispatcher> net;
    nettest::Recorder rec;
    int injected = 0;
    int start = 0;
};


// The dispatcher connected to the local game server with its default scenario.
class ServerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        char dir[] = "/tmp/msg-social-server-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        writable = std::string(dir) + "/";
        previousWritable = engine::FileUtils::instance().writablePath();
        engine::FileUtils::instance().setWritablePath(writable);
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
        engine::FileUtils::instance().setWritablePath(previousWritable);
        std::error_code e;
        std::filesystem::remove_all(writable, e);
    }

    // Sends one request and runs the dispatcher until the server's end of reply to it.
    ::testing::AssertionResult call(const std::function<int()>& request) {
        size_t before = rec.count(NetNotification::kCanTouch);
        if (request() != 1) return ::testing::AssertionFailure() << "not sent";
        if (!nettest::pumpUntil(*net, [&] { return rec.count(NetNotification::kCanTouch) > before; }))
            return ::testing::AssertionFailure() << "no end of reply";
        return ::testing::AssertionSuccess();
    }
    std::vector<std::pair<std::string, int64_t>> posted() const {
        std::vector<std::pair<std::string, int64_t>> out;
        for (const auto& p : rec.posts)
            if (p.name != NetNotification::kCanTouch && p.name != NetNotification::kCannotTouch)
                out.emplace_back(p.name, p.value);
        return out;
    }

    std::string writable, previousWritable;
    std::unique_ptr<testing_support::GameServerProcess> server;
    std::unique_ptr<NetDispatcher> net;
    nettest::Recorder rec;
};

// One request as the server must receive it: the frame written out by hand.
struct RequestCase {
    const char* name;
    std::function<int(NetDispatcher&)> send;
    Payload expected;
};

using Posts = std::vector<std::pair<std::string, int64_t>>;

}  // namespace socialtest
