/*
 * Checks how a byte stream is cut into frames, first the table of sizes by message type, then the
 * cutter that uses it. Bytes are copied to space() and announced with added(); next() then reports
 * a frame, which consume() releases, or a skipped piece, a need for more bytes, or an error. The
 * helpers build frames from a six-byte header and a payload that begins with the type again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "net/FrameCutter.h"
#include "net/FrameHeader.h"

namespace {

// A negative lengthField means the true payload size. Any other value goes into the header as
// given, so a test can make the header disagree with the bytes.
std::vector<uint8_t> frame(int type, size_t payloadSize, int lengthField = -1) {
    std::vector<uint8_t> f(6 + payloadSize, 0);
    FrameHeader h;
    h.type = static_cast<int16_t>(type);
    h.length = static_cast<uint16_t>(lengthField < 0 ? payloadSize : lengthField);
    h.write(f.data());
    if (payloadSize >= 2) {
        f[6] = static_cast<uint8_t>(type);
        f[7] = static_cast<uint8_t>(type >> 8);
    }
    // Each byte holds its own position modulo 256, so shifted or mixed-up data shows when frames
    // are compared.
    for (size_t i = 8; i < f.size(); ++i) f[i] = static_cast<uint8_t>(i);
    return f;
}

// The count stands in bytes 10 and 11, and the records follow from byte 12. A count of -1 is
// written as FF FF but adds no records.
std::vector<uint8_t> counted(int type, int16_t n, size_t record) {
    auto f = frame(type, 6 + (n > 0 ? n * record : 0));
    f[10] = static_cast<uint8_t>(n);
    f[11] = static_cast<uint8_t>(static_cast<uint16_t>(n) >> 8);
    return f;
}

struct Cutter {
    std::unique_ptr<FrameCutter> c = std::make_unique<FrameCutter>();
    void feed(const std::vector<uint8_t>& bytes) {
        // A failed ASSERT leaves only feed, not the test, but it does stop the copy from running
        // past the buffer.
        ASSERT_LE(bytes.size(), c->spaceLeft());
        std::memcpy(c->space(), bytes.data(), bytes.size());
        c->added(bytes.size());
    }
    // Cuts everything it can; returns (type, payload size) of each frame.
    std::vector<std::pair<int, size_t>> cutAll(FrameCutter::Result* last = nullptr) {
        std::vector<std::pair<int, size_t>> out;
        for (;;) {
            auto cut = c->next();
            if (last) *last = cut.result;
            if (cut.result == FrameCutter::Result::Frame) {
                out.push_back({cut.type, cut.payloadSize});
                c->consume();
            } else if (cut.result != FrameCutter::Result::Skipped) {
                // Reached on NeedMore or Error. A skipped piece goes round again, since a whole
                // frame may follow it.
                return out;
            }
        }
    }
};

using Frames = std::vector<std::pair<int, size_t>>;

}  // namespace

TEST(FrameSizes, TableGivesEveryKindOfEntry) {
    struct Case { int type; int fixed; int record; };
    // Fixed sizes include the header: 20082 has 10, which is 6 plus a payload of 4. Counted types
    // give the size of one record, and two zeros mean the type is unknown.
    const Case cases[] = {
        {20082, 10, 0}, {20109, 8, 0}, {20210, 13, 0}, {20932, 269, 0}, {20102, 400, 0}, {20304, 1146, 0},
        {20605, 62, 0}, {21104, 12, 0}, {315, 10, 0},
        {20181, 0, 58}, {20601, 0, 56}, {20604, 0, 56}, {20607, 0, 56},
        {12345, 0, 0}, {11003, 0, 0}, {20101, 0, 0},   // link events and requests are never received
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FrameSizes::fixedSize(c.type), c.fixed) << c.type;
        EXPECT_EQ(FrameSizes::countedRecordSize(c.type), c.record) << c.type;
    }
}

TEST(FrameCutter, CutsWholeFramesOnly) {
    Cutter k;
    auto f = frame(20082, 4);
    // Five bytes are less than a header, so not even the type can be acted on yet.
    k.feed({f.begin(), f.begin() + 5});
    EXPECT_EQ(k.cutAll(), Frames{});
    EXPECT_EQ(k.c->held(), 5u);   // nothing consumed
    k.feed({f.begin() + 5, f.end()});
    auto next = frame(20109, 2);
    k.feed({next.begin(), next.begin() + 3});
    EXPECT_EQ(k.cutAll(), (Frames{{20082, 4}}));
    EXPECT_EQ(k.c->held(), 3u);
    // After a cut, the start of the next frame must be found at data() with its bytes unchanged.
    EXPECT_EQ(std::vector<uint8_t>(k.c->data(), k.c->data() + 3), std::vector<uint8_t>(next.begin(), next.begin() + 3));
    k.feed({next.begin() + 3, next.end()});
    EXPECT_EQ(k.cutAll(), (Frames{{20109, 2}}));
    EXPECT_EQ(k.c->held(), 0u);
}

TEST(FrameCutter, TableDecidesTheSizeNotTheLengthField) {
    Cutter k;
    // The table gives 10 bytes, so the second frame starts right there. Going by the header, the
    // cutter would wait for 206 bytes.
    auto f = frame(20082, 4, /*lengthField=*/200);
    auto g = frame(20210, 7);
    f.insert(f.end(), g.begin(), g.end());
    k.feed(f);
    EXPECT_EQ(k.cutAll(), (Frames{{20082, 4}, {20210, 7}}));
}

TEST(FrameCutter, CountedListsTakeTheirSizeFromTheCount) {
    struct Case { int type; int16_t n; size_t payload; };
    const Case cases[] = {
        {20181, 0, 6}, {20181, -1, 6}, {20181, 2, 6 + 116}, {20601, 2, 6 + 112},
        {20181, 100, 6 + 5800},   // far beyond 2048 bytes: still one message
        {20607, 360, 6 + 20160},  // the largest that fits the receive buffer
    };
    for (const auto& c : cases) {
        Cutter k;
        auto f = counted(c.type, c.n, static_cast<size_t>(FrameSizes::countedRecordSize(c.type)));
        // Holding back the last byte shows that a list is not handed out until its final record is
        // complete.
        k.feed({f.begin(), f.end() - 1});
        EXPECT_EQ(k.cutAll(), Frames{}) << c.type << " n=" << c.n;
        k.feed({f.end() - 1, f.end()});
        EXPECT_EQ(k.cutAll(), (Frames{{c.type, c.payload}})) << c.type << " n=" << c.n;
    }
}

TEST(FrameCutter, UnknownTypeIsSkippedWholeEvenAcrossReads) {
    Cutter k;
    auto unknown = frame(12345, 300);
    auto known = frame(20082, 4);
    // An unknown type has no table entry, so the header's length of 300 decides. These 100 bytes
    // are dropped at once, and the cutter has to remember the remaining 206 for the next read.
    k.feed({unknown.begin(), unknown.begin() + 100});
    FrameCutter::Result last;
    EXPECT_EQ(k.cutAll(&last), Frames{});
    EXPECT_EQ(k.c->held(), 0u);
    std::vector<uint8_t> rest(unknown.begin() + 100, unknown.end());
    rest.insert(rest.end(), known.begin(), known.end());
    k.feed(rest);
    EXPECT_EQ(k.cutAll(&last), (Frames{{20082, 4}}));
    EXPECT_EQ(last, FrameCutter::Result::NeedMore);

    Cutter empty;
    // With a length of 0 only the six header bytes are skipped, and the known frame follows
    // directly.
    auto bare = frame(12345, 0);
    bare.insert(bare.end(), known.begin(), known.end());
    empty.feed(bare);
    EXPECT_EQ(empty.cutAll(), (Frames{{20082, 4}}));
}

TEST(FrameCutter, BadMagicAndFramesThatCanNeverFitAreErrors) {
    Cutter bad;
    auto f = frame(20082, 4);
    f[0] = 'x';
    bad.feed(f);
    FrameCutter::Result last;
    EXPECT_EQ(bad.cutAll(&last), Frames{});
    EXPECT_EQ(last, FrameCutter::Result::Error);

    Cutter huge;
    auto head = counted(20181, 400, 58);   // 12 + 23200 bytes > 20240
    // Twelve bytes are enough to read the count of 400. Asking for more would never end, because
    // the whole message is larger than the buffer.
    huge.feed({head.begin(), head.begin() + 12});
    EXPECT_EQ(huge.cutAll(&last), Frames{});
    EXPECT_EQ(last, FrameCutter::Result::Error);
}

// Reads of any size cut the same frames with the same bytes; the largest frame still fits
// after many small ones were consumed from the front of the buffer.
TEST(FrameCutter, AnyReadSizeCutsTheSameFramesAndBytes) {
    std::vector<std::vector<uint8_t>> frames;
    // These come to 200 * 10 + 100 * 13 = 3300 bytes. With the 20,172 that follow they exceed the
    // buffer, so the space of consumed frames has to be used again.
    for (int i = 0; i < 300; ++i) frames.push_back(i % 3 ? frame(20082, 4) : frame(20210, 7));
    frames.push_back(counted(20607, 360, 56));   // 20,172 bytes of a 20,240-byte buffer
    for (int i = 0; i < 50; ++i) frames.push_back(counted(20181, int16_t(i % 5), 58));
    std::vector<uint8_t> stream;
    for (const auto& f : frames) stream.insert(stream.end(), f.begin(), f.end());
    for (size_t chunk : {size_t(1), size_t(7), size_t(1024), size_t(5000), stream.size()}) {
        Cutter k;
        std::vector<std::vector<uint8_t>> got;
        for (size_t pos = 0; pos < stream.size();) {
            const size_t n = std::min({chunk, stream.size() - pos, k.c->spaceLeft()});
            // With no space left n would be 0 and pos would stand still, so the test stops here
            // instead of looping forever.
            ASSERT_GT(n, 0u) << "the buffer filled up at " << pos << ", reads of " << chunk;
            k.feed({stream.begin() + std::ptrdiff_t(pos), stream.begin() + std::ptrdiff_t(pos + n)});
            pos += n;
            for (;;) {
                auto cut = k.c->next();
                if (cut.result != FrameCutter::Result::Frame) break;
                // The header lies directly before the payload, so stepping back over it gives the
                // whole frame. It is copied before consume gives the bytes up.
                got.emplace_back(cut.payload - FrameHeader::kSize, cut.payload + cut.payloadSize);
                k.c->consume();
            }
        }
        EXPECT_EQ(got, frames) << "reads of " << chunk;
        EXPECT_EQ(k.c->held(), 0u);
    }
}
