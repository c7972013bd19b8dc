// The activity switch test and the copy of a player's detail into a friend record.
#include <gtest/gtest.h>

#include <cstring>

#include "data/UserLocalData.h"
#include "net/FriendDetailRecord.h"
#include "net/NetDispatcher.h"

// Checks two NetDispatcher helpers without a server. The switch test compares full ids with the
// signed entries of the shared vActiveSwitch list, so 32773 must not pass for 5; the list is
// cleared at both ends because it outlives the test. The copy test lays out a 152-byte detail by
// hand and checks which fields of a friend record are filled and which are left.
TEST(ActivitySwitch, MatchesOnlyAnEqualSwitchedOnId) {
    NetDispatcher net;
    userLocalData.vActiveSwitch.clear();
    EXPECT_FALSE(net.getActivitySwitchByAId(0));
    userLocalData.vActiveSwitch = {5, -1, 13, 32767};
    struct Case {
        unsigned id;
        bool on;
    };
    const Case cases[] = {
        {5, true}, {13, true}, {32767, true}, {6, false}, {0, false},
        {65535, false},        // -1 is not 65535
        {4294967295u, false},  // nor 0xFFFFFFFF
        {32768 + 5, false},
    };
    for (const auto& c : cases) EXPECT_EQ(net.getActivitySwitchByAId(c.id), c.on) << c.id;
    userLocalData.vActiveSwitch.clear();
}

TEST(FriendDetailCopy, FillsNameFiguresSeatsAndDetailsOnly) {
    NetDispatcher net;
    uint8_t bytes[152] = {};
    auto put = [&](size_t off, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[off + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    put(2, 4242);
    std::memset(bytes + 6, 'z', 50);   // a nickname that fills its field
    put(56, 1);
    put(60, 2);
    put(64, 3);
    put(68, 4);
    put(72, 5);
    // The 18 words hold 10 to 27: six seats, 10 to 15, then twelve details, 16 to 27.
    for (int i = 0; i < 18; ++i) put(76 + 4 * i, 10 + i);
    put(148, 2);
    tagProtocolUserFriendPet detail;
    detail.assign(bytes, sizeof bytes);

    tagUserFriend f;
    f.userId = 7;
    f.extra = 8;
    f.value64 = 9;
    net.setFriendInfo(detail, &f);
    // The name field has no terminator, so its 50th byte is dropped.
    EXPECT_EQ(f.name, std::string(49, 'z'));
    EXPECT_EQ(f.photo, 1u);
    EXPECT_EQ(f.level, 2u);
    EXPECT_EQ(f.moodId, 3u);
    EXPECT_EQ(f.rank, 4u);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(f.seatPet[i], 10u + i);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(f.detail[i], 16u + i);
    // The detail carries id 4242, but the record keeps its own 7.
    EXPECT_EQ(f.userId, 7u);
    EXPECT_EQ(f.extra, 8u);
    EXPECT_EQ(f.value64, 9);
    net.setFriendInfo(detail, nullptr);   // no record: nothing to do
}
