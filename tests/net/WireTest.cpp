/*
 * Checks how message fields are read from and written to raw bytes at explicit offsets,
 * little-endian and without padding. Reader and writer are tested apart, against bytes spelled out
 * by hand, so a mistake shared by both cannot cancel out. In both, an access past the end clears
 * ok(), while a text that is merely cut leaves it set.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "net/WireReader.h"
#include "net/WireWriter.h"

TEST(WireReader, ReadsLittleEndianAndRefusesReadsPastTheEnd) {
    const uint8_t data[] = {0x85, 0x4E, 0xFF, 0xFF, 0x01, 0x02, 0x03, 0x04};
    WireReader in(data, sizeof data);
    EXPECT_EQ(in.i16(0), 20101);
    EXPECT_EQ(in.i16(2), -1);
    EXPECT_EQ(in.u16(2), 0xFFFF);
    EXPECT_EQ(in.u32(4), 0x04030201u);
    EXPECT_TRUE(in.ok());
    EXPECT_EQ(in.i32(6), 0);          // two bytes short
    EXPECT_FALSE(in.ok());
    // A fresh reader is needed because ok() is already false on the first. The offset -4 plus 8
    // bytes would wrap round to 4, which looks as if it lay inside the data.
    WireReader far(data, sizeof data);
    EXPECT_EQ(far.i64(static_cast<size_t>(-4)), 0);   // an offset that would wrap
    EXPECT_FALSE(far.ok());
}

TEST(WireReader, TextStopsAtTerminatorOrFieldAndNeverSplitsACharacter) {
    struct Case { std::vector<uint8_t> field; std::string expected; const char* why; };
    const Case cases[] = {
        {{'a', 'b', 0, 'x', 'y'}, "ab", "up to the terminator"},
        {{'a', 'b', 'c', 'd', 'e'}, "abcd", "no terminator: width - 1 bytes"},
        {{'a', 'b', 0xE4, 0xBD, 0xA0}, "ab", "a three-byte character cut by the field end is dropped"},
        {{'a', 0xE4, 0xBD, 0xA0, 'z'}, "a\xE4\xBD\xA0", "a whole character before the cut stays"},
    };
    for (const auto& c : cases) {
        WireReader in(c.field.data(), c.field.size());
        EXPECT_EQ(in.text(0, c.field.size()), c.expected) << c.why;
        EXPECT_TRUE(in.ok()) << c.why;
    }
    const uint8_t shortField[] = {'a', 'b'};
    WireReader in(shortField, 2);
    // The field is wider than the data, so nothing is returned, not even the two bytes present.
    EXPECT_EQ(in.text(0, 50), "");
    EXPECT_FALSE(in.ok());
}

TEST(WireWriter, ZeroFillsAndCutsTextsOnACharacterBoundary) {
    uint8_t buf[16];
    std::memset(buf, 0xAA, sizeof buf);
    WireWriter out(buf, 12);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(buf[i], 0) << i;
    EXPECT_EQ(buf[12], 0xAA);   // nothing beyond the area

    EXPECT_TRUE(out.text(0, 4, "abc"));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 3), "abc");
    EXPECT_EQ(buf[3], 0);
    // "你好" is six bytes; a 6-byte field holds one character and the terminator.
    EXPECT_FALSE(out.text(4, 6, "\xE4\xBD\xA0\xE5\xA5\xBD"));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf + 4)), "\xE4\xBD\xA0");
    EXPECT_EQ(buf[7], 0);
    EXPECT_EQ(buf[9], 0);
    EXPECT_TRUE(out.ok());

    // 10 + 4 = 14 is beyond the 12-byte area.
    out.i32(10, 7);   // would end past the area
    EXPECT_FALSE(out.ok());
    EXPECT_EQ(buf[12], 0xAA);
}

TEST(WireWriter, WritesPackedLittleEndianFields) {
    uint8_t buf[10];
    WireWriter out(buf, sizeof buf);
    out.i16(0, 21103);
    out.i32(2, 8073);
    // 1.5f is 0x3FC00000, hence 00 00 C0 3F.
    out.f32(6, 1.5f);
    const uint8_t expected[] = {0x6F, 0x52, 0x89, 0x1F, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x3F};
    EXPECT_EQ(std::vector<uint8_t>(buf, buf + 10), std::vector<uint8_t>(expected, expected + 10));
}
