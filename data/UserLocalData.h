#pragma once
// Everything the client knows about the signed-in player. Filled by the reply handlers,
// changed by a few local rules, read by every screen. Main thread only.
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "data/ChatQueue.h"
#include "data/ConfigRecords.h"
#include "data/FixedText.h"
#include "data/UserRecords.h"

class LoadList;

// Results of the chapter and preview rules.
struct tagChapter {
    const tagChapterData* chapter = nullptr;  // row of chapter.csv, not owned
    int16_t stars = 0;
    bool locked = false;
};

struct tagBigChapter {
    const tagBigChapterData* bigChapter = nullptr;  // row of big_chapter.csv, not owned
    bool locked = false;
};

struct tagItemAttributeValue {
    int32_t level = 0;
    int32_t attributeType1 = 0;
    int32_t value1 = 0;
    int32_t attributeType2 = 0;
    int32_t value2 = 0;
    int64_t levelExp = 0;   // experience inside the level
    int64_t levelSpan = 0;  // experience of the whole level
    int32_t growValue1 = 0; // the growth part of value1
    int64_t needExp = 0;    // still needed to reach the maximum level, never below 0
};

struct tagLevelExpInfo {
    int32_t petLevel = 0;
    int64_t petExp = 0;
    int64_t petSpan = 0;
    int32_t elementLevel = 0;
    int64_t elementExp = 0;
    int64_t elementSpan = 0;
};

struct tagUserLevelInfo {
    int32_t value1 = 0;  // left as the caller set them
    int32_t value2 = 0;
    int64_t levelExp = 0;
    int64_t levelSpan = 0;
};

struct tagFuseExpInfo {
    int64_t experience = 0;
    int64_t elementExperience = 0;
    int64_t gold = 0;
};

struct tagItemExpInfo {
    int64_t experience = 0;
    int64_t gold = 0;
};

// The player record: filled whole by authentication, field by field by the player-info
// reply, cleared whole before every login.
struct PlayerRecordBlock {
    FixedText<50> email;
    FixedText<50> nickname;
    int32_t photo = 0;
    int32_t level = 0;
    int64_t experience = 0;
    int32_t vip = 0;
    int32_t vipExperience = 0;
    int32_t catLevel = 0;
    int32_t catExperience = 0;
    uint32_t gold = 0;
    uint32_t diamond = 0;
    int32_t repute = 0;
    int32_t reputeTitle = 0;  // index of the repute title the arena shows (0 counts as 1)
    int32_t vitality = 0;
    uint32_t honor = 0;
    int32_t mood = 0;
    int32_t rank = 0;
    int32_t melee = 0;
    int32_t petCapacity = 0;
    int32_t bagCapacity = 0;
    int32_t equipCapacity = 0;
    int32_t spareStat2 = 0;
    int32_t maxVitality = 0;
    int32_t accumulateSpend = 0;
    int32_t spareStat3 = 0;
    int32_t guideNode = 0;  // 2 the scripted first battle, 10 guide finished
    int16_t onlineRewardStage = 0;
    int64_t onlineRewardTime = 0;
    int16_t tomorrowRewardDay = 0;
    int64_t tomorrowRewardTime = 0;
    int16_t fundBought1 = 0;
    int64_t fundTime1 = 0;
    int16_t fundBought2 = 0;
    int64_t fundTime2 = 0;
    int16_t firstPayState = 0;  // 0 none, 1 reward can be taken, 2 taken
    int64_t petFeedTime = 0;
    int64_t vitalityBuyTime = 0;
    int16_t vitalityBuyCount = 0;
    int64_t vitalityTime = 0;  // server time up to which vitality was regenerated; 0 = none
    int64_t arenaTime = 0;
    int16_t arenaBuyCount = 0;
    int16_t catCount = 0;
    int64_t catTime = 0;
    int16_t goldSummonCount = 0;
    int64_t goldSummonTime = 0;
    int64_t diamondSummonMark = 0;
    int64_t diamondSummonTime = 0;
    int16_t arenaCount = 0;        // arena challenges left (the arena shows 5 on a new day)
    int64_t arenaCountTime = 0;    // when the challenges left last changed
    int16_t dailyTaskDone = 0;
    int64_t dailyTaskTime = 0;
    int64_t serverOpenTime = 0;
    int64_t serverTimeOffset = 0;  // server time minus local time, seconds
    int16_t spareCount = 0;
    int64_t spareTime = 0;
    int32_t hasRole = 0;
    int64_t spareTime2 = 0;
    int16_t spareFlags[8] = {};
};

class UserLocalData : public PlayerRecordBlock {
public:
    UserLocalData();

    // ---- activity records, flags and collections
    std::vector<tagProtocolActiveSWResult> vActiveSWRecord;  // never cleared
    tagProtocolActiveSWResult curActiveSW;
    bool isArenaFight = false;
    int16_t guideState = 0;  // -1 after a reset, 1 after authentication, 2 once the guide took its step
    std::vector<tagUserPet> vUserPet;
    std::vector<tagUserItem> vUserItem;
    std::vector<tagUserItem> vUserEquip;  // item.csv Type 1, in the equipment ordering
    std::map<unsigned, tagUserBigChapter> mapUserBigChapter;
    std::map<unsigned, tagUserChapter> mapUserChapter;  // a record means the chapter was cleared
    std::map<unsigned, tagUserShopData> mapUserShopData;
    std::map<unsigned, tagUserFriend> mapUserFriend;
    std::map<unsigned, tagUserFriend> mapFriendRequest;
    std::map<unsigned, tagUserFriend> mapFriendRecommend;
    std::map<unsigned, tagUserMail> mapUserMail;
    std::map<unsigned, tagUserMail> mapSystemMail;
    std::map<unsigned, tagUserTask> mapUserTask;
    std::map<unsigned, tagUserActivity> mapUserActivity;   // reward-tier entries, by tier id
    // Events the replies enter as activities of the centre, by activity id; apart from the
    // tier entries, whose ids they would otherwise overwrite.
    std::map<unsigned, tagUserActivity> mapEventActivity;
    std::map<unsigned, tagUserActivityAccumulate> mapActivityAccumulate;
    std::map<unsigned, tagUserLuckyCat> mapUserLuckyCat;
    std::map<unsigned, tagUserIllustrator> mapUserIllustrator;
    std::map<unsigned, int32_t> mapBagItem;
    std::map<unsigned, int32_t> mapBagEquip;
    std::map<unsigned, int32_t> mapBagPet;
    std::map<unsigned, tagOpenLevelData> mapClosedFeature;
    std::map<unsigned, tagOpenLevelData> mapOpenedFeature;
    std::vector<tagUserLevelRank> vLevelRank;
    std::vector<tagUserStarRank> vStarRank;
    std::vector<tagUserIllustratorRank> vIllustratorRank;
    std::vector<tagArenaUser> vArenaUser;
    std::vector<ArenaBattleUnit> vArenaBattle;
    ChatQueue chatQueue;
    tagUserFriend foundPlayer;
    std::vector<tagServerInfo> vServerInfo;
    int64_t recommendRefreshTime = 0;
    int64_t arenaCooldownEnd = 0;

    // ---- seats and the arena opponent
    tagUserWarSeat warSeat;
    int32_t arenaSeat[6] = {};
    FixedText<50> arenaName;
    int32_t arenaPhoto = 0;
    int32_t arenaValue = 0;
    int32_t arenaHistoryValue = 0;
    int16_t arenaHistoryFlag = 0;

    // ---- results and account (the player record block is the base)
    int32_t lastLevel = 0;
    tagDropResult dropResult;
    tagUserChapter unlockedChapter;
    LastGiftBagEntry lastGiftBag[3];
    std::string account;   // in use for the login in progress
    std::string password;
    int32_t dailyTaskOwned = 0;
    bool messageBoxShown = false;
    std::string savedAccount;  // of the last successful authentication
    std::string savedPassword;
    std::string serverAddress;
    std::string serverName;
    std::string serverPort;  // decimal text; empty means 8073
    std::string savedNickname;
    int32_t spareWord = 0;
    int32_t summonDiamondPrice = 0;
    int32_t summonTenPrice = 0;
    std::string platformUser;
    std::vector<std::string> vTokenVerify;
    std::string closedNoticeText;
    int32_t hasClosedNotice = 0;
    int32_t accountSwitchState = 0;  // 0 none, 1 platform switched, 3 logout asked, 2 handled
    int32_t battleMapIndex = 0;
    int32_t fusionPetUid = 0;
    int32_t fusionChosenCount = 0;  // materials chosen for pet fusion
    int32_t chapterReceivedCount = 0;
    bool taskLayerShown = false;
    uint8_t battleSpeed = 0;
    std::deque<tagItemShowFadeInfo> acquireQueue;
    std::deque<tagItemShowFadeInfo> acquireQueue2;

    // ---- lists and values of the events
    std::vector<tagUserRechargeInfo> vUserRechargeInfo;
    std::vector<tagNoticeReceive> vNoticeReceive;
    std::vector<tagActivityPetFood> vActivityPetFood;
    int32_t sssPetId = 0;
    int32_t sssPetPrice = 0;
    int16_t sssPetCount = -1;  // -1 no sale, 0 bought out, above 0 on sale
    int32_t serverLoginData[11] = {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    FixedText<50> consumeRankName[10];
    int32_t consumeRankValue[4] = {};
    std::vector<int16_t> vActiveSwitch;
    std::vector<tagRollingNoticeReceive> vRollingNoticeRcvList;
    std::vector<tagDailyContinuousRewardData> vDailyContinuousReward;
    uint8_t signInState[31];
    uint8_t signInToday = 0;
    uint8_t signInValue = 0;
    uint8_t continuousTaken[5];
    uint8_t signInCount = 0;
    uint8_t signInValue2 = 0;
    uint8_t continuousDay = 0;
    int32_t challengeTimeCount = 0;
    std::vector<tagChapterChallengeTimeData> vChapterChallengeTime;
    std::vector<int32_t> vBigChapterFetched;  // ten entries

    // ---- reset and account file
    void initData();  // the reset before every login
    // Reads "userAccount.txt"; true when its six fields were taken into both the pair in
    // use and the saved pair.
    bool parseUserFileData();

    // ---- time, vitality and counters
    int64_t getTimestamp() const;  // local time plus serverTimeOffset
    static int64_t localTime();    // the device's clock (the test hook's when one is set)
    void checkVitality();          // once a second
    int GetBuyVitalityCount() const;
    unsigned getMaxItemCount() const;
    int getMaxFriend() const;
    int checkChapterCondition(int chapterId) const;  // 0 may fight; 1 vitality, 4 bag, 2 pets, 3 equipment

    // ---- chapters and stars
    bool CanFight(int chapterId) const;
    bool CanSweep(int chapterId) const;
    int GetChapterChallengeTime(int chapterId) const;
    int GetChapterMaxChallengeTime(int chapterId) const;
    bool isFinishBigChapter(int bigMap, int difficulty) const;
    int GetUserStarCount(int bigMap) const;
    int GetUserStarCount(int bigMap, int group) const;
    int getCanfightBigChapter() const;
    std::vector<tagChapter> GetChapterDataGroup(int bigMap, int group) const;
    std::vector<tagChapter> GetChapterDataById(int bigMap, bool keepLast) const;
    std::vector<tagBigChapter> GetBigChapterData() const;
    int GetNextChapterId(int bigMap, int group, int difficulty) const;
    int GetNextChapterId(int chapterId) const;
    int getMaxCanFightChapter(int bigMap) const;

    // ---- task progress (each posts "NOTIFICATIONTASKFINISHED" with the task id when finished)
    void checkFightPet(tagUserTask& task, int target);
    void checkTaskBigChapterStar(int chapterId, int target, tagUserTask& task);
    void checkTaskChapterStar(int bigMap, int target, tagUserTask& task);
    void changeTaskItem(int itemId, int count, int value);

    // ---- open levels
    void checkOpenLevel(int level);
    void changeOpenLevel(int level);
    void removeChangeOpenLevel(unsigned id);

    // ---- experience and level previews
    void getItemLevel(int64_t exp, int itemUid, tagItemAttributeValue& out, int maxLevel) const;
    void getCurrentLevelExp(int64_t petExp, int64_t elementExp, tagLevelExpInfo& out) const;
    void getUserLevelExp(int64_t exp, int level, tagUserLevelInfo& out) const;
    // The bar of a level preview in per cent, 0..100; 0 for a span of 0 or less.
    static int levelBarPercent(int64_t levelExp, int64_t levelSpan);
    void getFuseExp(const std::vector<tagUserPet*>& materials, tagFuseExpInfo& out, int element) const;
    void getItemExp(const std::vector<tagUserItem*>& items, tagItemExpInfo& out, std::vector<int64_t>& perItem) const;

    // ---- equipment ordering
    static bool ItemCompare(const tagUserItem& a, const tagUserItem& b);  // lessmark, then unique id
    std::vector<tagUserItem> GetUserEquip(int type, bool withType5) const;
    void sortEquip();

    // ---- accessors
    tagUserPet* GetUserPetById(int uid);
    std::vector<tagUserPet*> GetUserPet();
    bool IsInWarSeat(int uid) const;
    int32_t* GetUserWarSeat() { return warSeat.seat; }
    int GetWarSeatCount() const;
    bool hasSeatPet() const;
    std::vector<int> GetSeatPet() const;
    std::vector<int> GetArenaPet() const;
    std::vector<int> GetChapterMonster(int chapterId) const;  // empty for an unknown chapter
    tagUserItem* GetUserItemById(int uid);
    std::vector<tagUserItem*> GetItemByItemId(int itemId);
    int GetItemCount(int itemId) const;
    int removeUserItem(int uid);  // the item.csv id of the erased record; 0 when none
    tagItemData* GetUserEquipById(int uid) const;
    int GetNoPetEquipCount() const;
    int GetEquipCountByQuality(int quality) const;
    std::map<int, tagItemData> GetPetEquip(int petUid, std::map<int, tagUserItem>& items) const;
    // Unique item id -> the item.csv row of every piece the pet wears.
    void GetPetEquip(int petUid, std::map<int, tagItemData>& out) const;
    static void addMapData(std::map<unsigned, int32_t>& map, unsigned key, int32_t n);
    tagProtocolActiveSWResult getactiveSWData(int id) const;

    // ---- scene resource lists (defined with the resource loader)
    std::vector<std::string> GetPetAnimtion(const std::vector<int>& petIds) const;
    std::vector<std::string> GetMonsterAnimtion(const std::vector<int>& monsterIds) const;
    void InsertEffectMap(std::map<std::string, std::string>& effects, int skillId) const;
    void GetPetEffect(std::map<std::string, std::string>& effects, const std::vector<int>& ids, bool isMonster) const;
    void addPetEffect(const std::map<std::string, std::string>& effects, LoadList& list) const;
    void addPetBone(const std::vector<std::string>& names, LoadList& list) const;
    void getWarSceneRes(LoadList& list);
    void reloadWarRes(int chapterId);
    void getLevelSceneRes(LoadList& list, const std::string& key);

    // Test hook: the local clock in seconds; null restores time().
    using ClockFunction = int64_t (*)();
    static void setLocalClock(ClockFunction clock);

private:
    void resetSignIn();
};

// The equipment ordering: wearer, then the item.csv Seat, Level and Quality, all ascending.
bool lessmark(const tagUserItem& a, const tagUserItem& b);

extern UserLocalData userLocalData;
