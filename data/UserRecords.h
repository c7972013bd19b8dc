#pragma once
// The player's records as the server sends them; plain values held by the containers
// of userLocalData. Default construction gives zero numbers and empty texts.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "data/FixedText.h"

// One pet the player owns.
struct tagUserPet {
    int32_t id = 0;      // unique pet id (the war seats hold it)
    int32_t petId = 0;   // pet.csv ID
    int32_t level = 0;
    int16_t star = 0;
    int64_t experience = 0;
    int32_t elementRowId = 0;  // element.csv ID of the pet's element
    uint32_t elementExperience = 0;
};

// One item or piece of equipment.
struct tagUserItem {
    int32_t id = 0;      // unique item id
    int32_t itemId = 0;  // item.csv ID
    int32_t amount = 0;
    int32_t plusLevel = 0;
    uint32_t experience = 0;
    int32_t values[8] = {};  // four (kind, float value) pairs in wire order; kind 0 = none
    int32_t petUid = 0;      // unique id of the pet wearing it; 0 = not worn

    static constexpr int kAttributeCount = 4;
    int32_t attributeKind(int i) const { return (i >= 0 && i < kAttributeCount) ? values[2 * i] : 0; }
    float attributeValue(int i) const {
        float f = 0;
        if (i >= 0 && i < kAttributeCount) std::memcpy(&f, &values[2 * i + 1], sizeof f);
        return f;
    }
};

// The player's record of one cleared chapter.
struct tagUserChapter {
    int32_t chapterId = 0;
    int32_t stars = 0;  // 0..3
    uint8_t challengeTimes = 0;
    int16_t resetCount = 0;
    int16_t resetMax = 0;
    int16_t resetPrice = 0;
    std::string firstClear1;
    std::string firstClear2;
    std::string firstClear3;
    uint8_t resetFlag = 0;  // 1 when the record answers a chapter reset
};

struct tagUserBigChapter {
    int32_t id = 0;
    int32_t chestTaken[6] = {};  // star chests 1 to 6; 0 = not yet exchanged
    int32_t starTotal = 0;
    int32_t state = 0;  // 1 = cleared: the next big chapter opens
};

struct tagUserTask {
    int32_t taskId = 0;
    int16_t taskClass = 0;  // 3 = daily task
    int32_t target = 0;
    int32_t progress = 0;   // finished when progress >= target
    int64_t expireTime = 0;
};

struct tagMailAttachment {
    uint32_t itemId = 0;
    uint32_t amount = 0;
};

struct tagUserMail {
    uint32_t mailId = 0;
    uint32_t senderId = 0;
    FixedText<50> senderName;
    FixedText<1024> text;
    int64_t sendTime = 0;
    int16_t opened = 0;  // 0 = unread
    tagMailAttachment attachItem[4];
    uint32_t attachGold = 0;
    uint32_t attachHonor = 0;
    int16_t attachTaken = 0;  // 1 = attachments taken
    uint32_t attachDiamond = 0;
};

struct tagUserFriend {
    uint32_t userId = 0;
    std::string name;
    uint32_t photo = 0;
    uint32_t level = 0;
    uint32_t moodId = 0;
    uint32_t rank = 0;
    uint32_t extra = 0;        // further value of the list messages
    uint32_t seatPet[6] = {};  // pet ids of the six seats (detail message)
    uint32_t detail[12] = {};  // further values of the detail message
    int64_t value64 = 0;
};

struct tagShopOffer {
    uint32_t storeId = 0;  // store.csv ID
    uint32_t bought = 0;   // 1 = already bought
};

struct tagUserShopData {
    tagShopOffer offer[8];
    uint32_t spare1 = 0;
    uint32_t spare2 = 0;
    uint32_t refreshPrice = 0;
    int16_t shopType = 0;  // 1 props shop, 2 honour shop
    uint32_t refreshUsed = 0;
    uint32_t refreshMax = 0;
};

struct tagUserActivity {
    uint32_t id = 0;          // activity_param.csv ID of a tier, or an activity id
    uint32_t activityId = 0;  // 0: skipped by the activity screens
    uint32_t count = 0;
};

struct tagUserActivityAccumulate {
    uint32_t activityId = 0;
    uint32_t amount = 0;
};

struct tagUserLuckyCat {
    uint32_t catId = 0;
    int64_t time = 0;  // server time from which the row counts down
};

struct tagUserIllustrator {
    uint32_t petId = 0;
    uint32_t state = 0;  // 1 = obtained
};

struct tagUserRechargeInfo {
    int32_t tierId = 0;
    int32_t value1 = 0;
    int32_t value2 = 0;
    int32_t value3 = 0;
    int32_t value4 = 0;
    int32_t value5 = 0;
    int32_t value6 = 0;
    int32_t value7 = 0;
    std::string name;
    std::string caption;
};

struct tagNoticeReceive {
    int16_t index = -1;
    int16_t value = -1;
    std::string title;
    std::string page;
};

struct tagRollingNoticeReceive {
    int16_t index = -1;  // position once the list is complete
    int16_t _mMaxScrollTime = 0;
    int16_t noticeId = 0;
    std::string context;
};

struct tagDailyContinuousRewardData {
    int32_t rewardId = 0;
    std::string title;
    std::string label;
    uint8_t flag = 0;
    uint8_t day = 0;
    int32_t values[10] = {};  // gold, diamonds, then four (item.csv ID, amount) pairs
};

struct tagActivityPetFood {
    FixedText<10> startTime;  // hours:minutes
    FixedText<10> endTime;
    int32_t value = 0;
};

struct tagArenaUser {
    int32_t userId = 0;
    FixedText<50> nickname;
    int32_t photo = 0;
    int32_t level = 0;
    int32_t arenaRank = 0;
    int32_t title = 0;
};

struct ArenaBattleUnit {
    FixedText<50> name;
    int16_t value1 = 0;
    int16_t value2 = 0;
};

// The three ranking rows share one layout.
struct tagRankRow {
    FixedText<52> name;
    uint32_t value = 0;
};
struct tagUserLevelRank : tagRankRow {};
struct tagUserStarRank : tagRankRow {};
struct tagUserIllustratorRank : tagRankRow {};

// A 76-byte activity record kept whole as it came from the wire (little-endian).
struct tagProtocolActiveSWResult {
    static constexpr std::size_t kSize = 76;
    uint8_t bytes[kSize] = {};

    int16_t messageType() const { return static_cast<int16_t>(u16(0)); }
    int32_t activityId() const { return static_cast<int32_t>(u32(2)); }
    // Unsigned 32-bit seconds on the wire, so they stay right past 2038.
    int64_t beginTime() const { return static_cast<int64_t>(u32(60)); }
    int64_t endTime() const { return static_cast<int64_t>(u32(64)); }
    // Copies at most kSize bytes; the rest stays zero.
    void assign(const void* data, std::size_t size) {
        std::memset(bytes, 0, kSize);
        if (data) std::memcpy(bytes, data, size < kSize ? size : kSize);
    }

private:
    uint32_t u16(std::size_t at) const { return bytes[at] | (bytes[at + 1] << 8); }
    uint32_t u32(std::size_t at) const {
        return uint32_t(bytes[at]) | (uint32_t(bytes[at + 1]) << 8) | (uint32_t(bytes[at + 2]) << 16) |
               (uint32_t(bytes[at + 3]) << 24);
    }
};

// One game server of the server list.
struct tagServerInfo {
    int32_t id = 0;
    FixedText<20> ip;
    int32_t port = 0;
    FixedText<20> name;
    char state = 0;  // first character of the status text
    FixedText<7> status;
};

struct tagUserWarSeat {
    int32_t seat[6] = {};  // unique pet ids of seats 1 to 6; 0 = empty
};

struct tagDropItemUnit {
    int32_t itemId = 0;
    int32_t amount = 0;
};

struct tagDropResult {
    int32_t reward[7] = {};  // gold, diamonds, player exp, pet exp, prestige, sixth, honour
    std::vector<tagDropItemUnit> items;
};

struct tagChapterChallengeTimeData {
    int32_t chapterId = 0;
    int32_t maxTimes = 0;  // daily challenge limit
};

struct LastGiftBagEntry {
    FixedText<52> name;
    int32_t itemId = 0;
};

struct tagItemShowFadeInfo {
    int32_t id = 0;      // item or pet id, -1 gold, -2 diamonds
    int32_t number = 0;
    int32_t type = 0;    // 0 item, 1 pet, 2 gold, 3 diamonds
};
