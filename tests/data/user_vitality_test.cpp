/*
 * Checks what the user state works out from its clock and tables: vitality that grows with time,
 * purchases left today, capacities, and the conditions for entering a chapter. Time is gNow plus
 * serverTimeOffset, and the tests move gNow by hand instead of waiting. For vitality they set the
 * value, its maximum and the stamp first, then call checkVitality and look at the new value, the
 * moved stamp and the notices in a PostLog.
 */
#include "user_fixture.h"

using namespace usertest;

namespace {
constexpr char kVitality[] = "NOTIFICATIONVITALITYCHANGED";

// The stamp is expected as an advance in seconds rather than as a time, so the rows hold for
// whatever gNow the fixture starts with.
struct VitalityCase {
    const char* what;
    int32_t vitality, maxVitality;
    int64_t age;  // seconds since the stamp; the stamp is 0 when age is kNoStamp
    int32_t expectVitality;
    int64_t expectStampAdvance;
    int expectPosts;
};
// Ages may be negative, for a stamp in the future, so the marker is a number no row would use as
// an age.
constexpr int64_t kNoStamp = INT64_MIN;

// A period is 120 seconds. An age of 601 holds five: 10 becomes 15, the stamp moves 600 and the
// odd second counts towards the next point. When the maximum is reached the stamp stays put. The
// -1 reads as 4294967295 when unsigned, hence above 60.
const VitalityCase kCases[] = {
    {"one period below the max", 58, 60, 130, 59, 120, 1},
    {"two periods reach the max: set, stamp kept, still posted", 58, 60, 250, 60, 0, 1},
    {"exactly reaching the max", 59, 60, 120, 60, 0, 1},
    {"less than a period", 58, 60, 119, 58, 0, 0},
    {"several periods, the remainder stays on the stamp", 10, 60, 601, 15, 600, 1},
    {"far more periods than room", 10, 60, 100000, 60, 0, 1},
    {"already full: nothing changes, nothing posted", 60, 60, 500, 60, 0, 0},
    {"above the max stays", 61, 60, 500, 61, 0, 0},
    {"negative vitality counts as above the max (unsigned)", -1, 60, 500, -1, 0, 0},
    {"no stamp", 10, 60, kNoStamp, 10, 0, 0},
    {"stamp in the future", 10, 60, -50, 10, 0, 0},
};
}  // namespace

TEST_F(UserStateTest, VitalityRegeneratesOnePointPerPeriod) {
    for (const auto& c : kCases) {
        UserLocalData u;
        u.vitality = c.vitality;
        u.maxVitality = c.maxVitality;
        // The marker is tested before the subtraction, which would overflow with INT64_MIN. The
        // ages hold because a new UserLocalData has no server offset.
        u.vitalityTime = c.age == kNoStamp ? 0 : gNow - c.age;
        int64_t stamp = u.vitalityTime;
        PostLog log;
        u.checkVitality();
        EXPECT_EQ(u.vitality, c.expectVitality) << c.what;
        EXPECT_EQ(u.vitalityTime - stamp, c.expectStampAdvance) << c.what;
        EXPECT_EQ(log.count(kVitality), c.expectPosts) << c.what;
    }
}

TEST_F(UserStateTest, VitalityTicksAtTheMaxPostOnlyOnce) {
    user.vitality = 58;
    user.maxVitality = 60;
    user.vitalityTime = gNow - 250;
    PostLog log;
    // The first call takes two periods out of the 250 seconds and fills up to 60. The later ones
    // find the vitality full and post nothing, though the stamp is still old.
    for (int i = 0; i < 5; ++i) {
        user.checkVitality();
        ++gNow;
    }
    EXPECT_EQ(user.vitality, 60);
    EXPECT_EQ(log.count(kVitality), 1);
}

TEST_F(UserStateTest, VitalityFollowsTheServerClockOverManyTicks) {
    user.serverTimeOffset = 3600;  // the server runs an hour ahead
    user.vitality = 0;
    user.maxVitality = 100;
    // The stamp is in server time, so it needs the same offset that checkVitality sees; with plain
    // gNow the first tick would find an hour to make up.
    const int64_t start = gNow + 3600;
    user.vitalityTime = start;
    PostLog log;
    // The call comes before the clock moves, so 361 rounds are needed for one call at exactly 360
    // seconds, where the third point falls due.
    for (int s = 0; s < 361; ++s) {  // one tick a second for six minutes
        user.checkVitality();
        ++gNow;
    }
    EXPECT_EQ(user.vitality, 3);
    EXPECT_EQ(user.vitalityTime, start + 3 * 120);
    EXPECT_EQ(log.count(kVitality), 3);
}

TEST_F(UserStateTest, TimestampIsLocalTimePlusOffsetIn64Bits) {
    gNow = 4'102'444'800;  // 2100-01-01, past the 32-bit range
    user.serverTimeOffset = -5;
    EXPECT_EQ(user.getTimestamp(), 4'102'444'795);
}

TEST_F(UserStateTest, VitalityPurchasesLeftToday) {
    addVip(2, 0, 0, 5);
    user.vip = 2;
    user.vitalityBuyCount = 3;

    user.vitalityBuyTime = user.getTimestamp();
    EXPECT_EQ(user.GetBuyVitalityCount(), 2) << "bought today";
    // Whole days back, and several of them, give another date whatever the hour of the test clock.
    user.vitalityBuyTime = user.getTimestamp() - 3 * 86400;
    EXPECT_EQ(user.GetBuyVitalityCount(), 5) << "bought on another day";
    user.vitalityBuyTime = user.getTimestamp();
    user.vitalityBuyCount = 9;
    EXPECT_EQ(user.GetBuyVitalityCount(), 0) << "never below zero";
    user.vip = 7;
    EXPECT_EQ(user.GetBuyVitalityCount(), 0) << "no VIP row";
}

TEST_F(UserStateTest, CapacitiesByVipAndLevel) {
    addVip(0, 10, 20, 0);
    addVip(3, 40, 35, 0);
    struct Case { int vip, level, bag; unsigned maxItems; int maxFriends; };
    // Items are the bag plus the VIP row's share, 50 + 40 = 90 for vip 3. Friends are the VIP
    // share plus a fifth of the level, rounded down, so level 4 adds nothing and level 15 adds 3.
    const Case cases[] = {
        {0, 14, 50, 60, 22},   // FriendAmount 20 + 14 / 5
        {0, 15, 50, 60, 23},
        {3, 4, 50, 90, 35},
        {9, 30, 50, 50, 6},    // no VIP row: only the base and the level part
    };
    for (const auto& c : cases) {
        user.vip = c.vip;
        user.level = c.level;
        user.bagCapacity = c.bag;
        EXPECT_EQ(user.getMaxItemCount(), c.maxItems) << "vip " << c.vip;
        EXPECT_EQ(user.getMaxFriend(), c.maxFriends) << "vip " << c.vip << " level " << c.level;
    }
}

TEST_F(UserStateTest, ChapterConditionChecksInOrder) {
    addVip(0, 0, 0, 0);
    addItem(1, 1);  // equipment
    addItem(2, 2);  // other
    tagChapterData& c = addChapter(100, 1, 1);
    c.ConsumeVitality = 6;

    struct Case { const char* what; int vitality, otherItems, bag, pets, petCap, unworn, worn, equipCap, expect; };
    // The codes do not follow the order of the checks: vitality gives 1, then the bag 4, pets 2
    // and equipment 3. Vitality equal to the cost is enough, while a store holding as many as its
    // capacity is full.
    const Case cases[] = {
        {"all fine", 6, 1, 5, 1, 5, 1, 3, 5, 0},
        {"vitality short first, even with a full bag", 5, 9, 5, 9, 5, 9, 0, 5, 1},
        {"bag full before pets", 6, 5, 5, 9, 5, 9, 0, 5, 4},
        {"pets full before equipment", 6, 1, 5, 5, 5, 9, 0, 5, 2},
        {"unworn equipment full", 6, 1, 5, 1, 5, 5, 0, 5, 3},
        {"worn equipment does not count", 6, 1, 5, 1, 5, 4, 9, 5, 0},
    };
    for (const auto& k : cases) {
        UserLocalData u;
        u.vitality = k.vitality;
        u.bagCapacity = k.bag;
        u.petCapacity = k.petCap;
        u.equipCapacity = k.equipCap;
        for (int i = 0; i < k.pets; ++i) u.vUserPet.push_back(tagUserPet{});
        for (int i = 0; i < k.otherItems; ++i) u.vUserItem.push_back(tagUserItem{i + 1, 2});
        for (int i = 0; i < k.unworn + k.worn; ++i) {
            tagUserItem e{1000 + i, 1};
            // A petUid of 0 means unworn; 77 stands for some wearer.
            e.petUid = i < k.unworn ? 0 : 77;
            // Equipment sits in the item list as well, but must not fill the bag: the last case
            // has 14 entries there against a bag of 5 and still passes.
            u.vUserItem.push_back(e);
            u.vUserEquip.push_back(e);
        }
        EXPECT_EQ(u.checkChapterCondition(100), k.expect) << k.what;
    }
    EXPECT_EQ(user.checkChapterCondition(999), 0) << "an unknown chapter is left to the server";
}
