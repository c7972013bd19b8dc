#pragma once
// Frames for the message tests, written byte by byte here and not by the client's own
// writers, then cut by a frame cutter and queued through the socket thread as if they had
// arrived; the dispatcher runs them on this thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/CommandQueue.h"
#include "net/FrameCutter.h"
#include "net/NetDispatcher.h"

namespace nettest {

// One message: the payload from its repeated type on, little-endian.
class Msg {
public:
    Msg(int type, size_t payloadSize) : type_(type), p_(payloadSize, 0) { put(0, static_cast<uint64_t>(type), 2); }
    Msg& i8(size_t off, int v) { return put(off, static_cast<uint64_t>(v), 1); }
    Msg& i16(size_t off, int v) { return put(off, static_cast<uint64_t>(v), 2); }
    Msg& i32(size_t off, int64_t v) { return put(off, static_cast<uint64_t>(v), 4); }
    Msg& i64(size_t off, int64_t v) { return put(off, static_cast<uint64_t>(v), 8); }
    Msg& f32(size_t off, float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        return put(off, bits, 4);
    }
    // Raw bytes, no terminator added: a text that fills its field stays unterminated.
    Msg& text(size_t off, const std::string& s) {
        EXPECT_LE(off + s.size(), p_.size()) << "text past the payload of " << type_;
        if (off + s.size() <= p_.size()) std::memcpy(p_.data() + off, s.data(), s.size());
        return *this;
    }
    Msg& resize(size_t n) { p_.resize(n, 0); return *this; }

    int type() const { return type_; }
    const std::vector<uint8_t>& payload() const { return p_; }
    // The whole frame: 'a', 'n', type, payload length, payload.
    std::vector<uint8_t> frame() const {
        std::vector<uint8_t> f = {'a', 'n', static_cast<uint8_t>(type_), static_cast<uint8_t>(type_ >> 8),
                                  static_cast<uint8_t>(p_.size()), static_cast<uint8_t>(p_.size() >> 8)};
        f.insert(f.end(), p_.begin(), p_.end());
        return f;
    }

private:
    Msg& put(size_t off, uint64_t v, size_t n) {
        EXPECT_LE(off + n, p_.size()) << "field past the payload of " << type_;
        for (size_t i = 0; i < n && off + i < p_.size(); ++i) p_[off + i] = static_cast<uint8_t>(v >> (8 * i));
        return *this;
    }
    int type_;
    std::vector<uint8_t> p_;
};

// A dispatcher fed by hand. The fixture makes net and sets start to its write point.
class HandFedTest : public ::testing::Test {
public:
    // Every frame goes through a cutter in one stream, as the socket thread would cut it,
    // and then through the dispatcher.
    void feed(const std::vector<Msg>& messages) {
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
    void feed(const Msg& m) { feed(std::vector<Msg>{m}); }

    // Straight into the queue, past the cutter: payloads of any length.
    void feedRaw(int type, const std::vector<uint8_t>& payload) {
        inject(type, payload.data(), payload.size());
        ASSERT_TRUE(drained());
    }
    void feedRaw(const Msg& m) { feedRaw(m.type(), m.payload()); }

    void inject(int type, const uint8_t* data, size_t size) {
        net->injectForTest(1, type, data, size);
        ++injected;
    }
    bool drained() {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        for (;;) {
            net->RunDispatcher();
            bool queued = (net->GetWritePoint() - start + CommandQueue::kSlots) % CommandQueue::kSlots ==
                          injected % CommandQueue::kSlots;
            if (queued && net->GetReadPoint() == net->GetWritePoint()) return true;
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "queue: start " << start << ", written " << net->GetWritePoint() << ", read "
                              << net->GetReadPoint() << ", injected " << injected;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    std::unique_ptr<NetDispatcher> net;
    int injected = 0;
    int start = 0;
};

}  // namespace nettest
