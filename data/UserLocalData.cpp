/*
 * Resets the player's state before a login, fills the account fields from the account file, and
 * answers lookups over the owned pets, items and equipment. Records carry two kinds of id: a
 * unique one for the owned piece, and a table id that dataDispatcher turns into a configuration
 * row. The lookups scan the lists on each call and cache nothing. Those returning pointers to
 * owned records point into the vectors, so such a pointer must not be kept across an insertion or
 * removal. One comparison underlies both equipment sorts.
 */
#include "data/UserLocalData.h"

#include <algorithm>

#include "data/DataDispatcher.h"
#include "data/FileOp.h"
#include "data/Saturate.h"
#include "engine/Log.h"

namespace {
constexpr std::size_t kBigChapterFlags = 10;

struct EquipKey {
    uint32_t wearer, seat, level, quality;
};

// An item without a table row gets 0 for seat, level and quality but keeps its wearer, so it still
// has a defined place in the order.
EquipKey equipKey(const tagUserItem& item) {
    const tagItemData* row = dataDispatcher.GetItems(item.itemId);
    return {static_cast<uint32_t>(item.petUid), static_cast<uint32_t>(row ? row->Seat : 0),
            static_cast<uint32_t>(row ? row->Level : 0), static_cast<uint32_t>(row ? row->Quality : 0)};
}

// -1, 0, 1 on (wearer, Seat, Level, Quality); the wearer as unsigned so unworn (0) comes first.
// Seat, Level and Quality compare as signed numbers.
int compareEquip(const tagUserItem& a, const tagUserItem& b) {
    // The first differing field decides: for one wearer, seat 2 at level 50 comes before seat 3 at
    // level 1. As unsigned, a wearer of -1 would be 4294967295 and come last.
    EquipKey ka = equipKey(a), kb = equipKey(b);
    if (ka.wearer != kb.wearer) return ka.wearer < kb.wearer ? -1 : 1;
    auto cmp = [](uint32_t x, uint32_t y) {
        int32_t sx = static_cast<int32_t>(x), sy = static_cast<int32_t>(y);
        return sx == sy ? 0 : (sx < sy ? -1 : 1);
    };
    if (int c = cmp(ka.seat, kb.seat)) return c;
    if (int c = cmp(ka.level, kb.level)) return c;
    return cmp(ka.quality, kb.quality);
}
}  // namespace

bool lessmark(const tagUserItem& a, const tagUserItem& b) { return compareEquip(a, b) < 0; }

// The unique id breaks ties, so std::sort, which is not stable, still gives one fixed order.
bool UserLocalData::ItemCompare(const tagUserItem& a, const tagUserItem& b) {
    int c = compareEquip(a, b);
    return c != 0 ? c < 0 : a.id < b.id;
}

// signInState and continuousTaken have no initializers of their own, so resetSignIn gives them
// their starting 0xFF.
UserLocalData::UserLocalData() {
    resetSignIn();
    vBigChapterFetched.assign(kBigChapterFlags, 0);
}

void UserLocalData::resetSignIn() {
    std::fill(std::begin(signInState), std::end(signInState), uint8_t(0xFF));
    std::fill(std::begin(continuousTaken), std::end(continuousTaken), uint8_t(0xFF));
    signInToday = 0;
    signInValue = 0;
    signInCount = 0;
    signInValue2 = 0;
    continuousDay = 0;
}

// The account and password in use and the server address are left alone, while the saved pair is
// cleared.
void UserLocalData::initData() {
    guideState = -1;
    messageBoxShown = false;
    dailyTaskOwned = 0;
    battleSpeed = 0;
    lastLevel = 0;
    spareWord = 0;
    accountSwitchState = 0;
    // The cast limits the assignment to the base part. A field added to PlayerRecordBlock is
    // therefore reset by this line, but one added to UserLocalData needs its own line here.
    static_cast<PlayerRecordBlock&>(*this) = PlayerRecordBlock();
    warSeat = tagUserWarSeat();
    recommendRefreshTime = 0;
    arenaCooldownEnd = 0;
    sssPetId = 0;
    sssPetPrice = 0;
    sssPetCount = -1;
    challengeTimeCount = 0;
    // Starts at 1, so slot 0 survives the reset; slot 2 then returns to its initial 1.
    for (std::size_t i = 1; i < std::size(serverLoginData); ++i) serverLoginData[i] = 0;
    serverLoginData[2] = 1;

    savedAccount.clear();
    savedPassword.clear();
    vUserPet.clear();
    vUserItem.clear();
    vUserEquip.clear();
    mapUserBigChapter.clear();
    mapUserChapter.clear();
    mapUserShopData.clear();
    mapUserFriend.clear();
    mapFriendRequest.clear();
    mapFriendRecommend.clear();
    mapUserMail.clear();
    mapSystemMail.clear();
    mapUserTask.clear();
    mapUserActivity.clear();
    mapEventActivity.clear();
    mapActivityAccumulate.clear();
    mapUserLuckyCat.clear();
    mapUserIllustrator.clear();
    mapClosedFeature.clear();
    mapOpenedFeature.clear();
    vLevelRank.clear();
    vStarRank.clear();
    vIllustratorRank.clear();
    vArenaUser.clear();
    vArenaBattle.clear();
    chatQueue.initQueue();
    vUserRechargeInfo.clear();
    vNoticeReceive.clear();
    vActivityPetFood.clear();
    vActiveSwitch.clear();
    vRollingNoticeRcvList.clear();
    vDailyContinuousReward.clear();
    vChapterChallengeTime.clear();
    resetSignIn();
    vBigChapterFetched.assign(kBigChapterFlags, 0);
}

// On failure it returns before any assignment, so the earlier values stay.
bool UserLocalData::parseUserFileData() {
    auto fields = FileOp::readAccountFile(FileOp::accountFilePath());
    if (!fields) return false;
    // Both pairs: going to the background copies the saved pair back into the pair in use.
    account = savedAccount = fields->account;
    password = savedPassword = fields->password;
    serverAddress = fields->serverAddress;
    serverPort = fields->serverPort;
    serverName = fields->serverName;
    savedNickname = fields->nickname;
    return true;
}

// ---- equipment ordering

std::vector<tagUserItem> UserLocalData::GetUserEquip(int type, bool withType5) const {
    // Selects from vUserItem, not from vUserEquip, and returns copies: changing them does not
    // change the player's items.
    std::vector<tagUserItem> out;
    for (const auto& item : vUserItem) {
        const tagItemData* row = dataDispatcher.GetItems(item.itemId);
        if (row && (row->Type == type || (withType5 && row->Type == 5))) out.push_back(item);
    }
    // lessmark leaves full ties equal, and the stable sort keeps those in the order of vUserItem.
    std::stable_sort(out.begin(), out.end(), lessmark);
    return out;
}

void UserLocalData::sortEquip() { std::sort(vUserEquip.begin(), vUserEquip.end(), ItemCompare); }

// ---- accessors

tagUserPet* UserLocalData::GetUserPetById(int uid) {
    for (auto& pet : vUserPet)
        if (pet.id == uid) return &pet;
    return nullptr;
}

std::vector<tagUserPet*> UserLocalData::GetUserPet() {
    std::vector<tagUserPet*> out;
    out.reserve(vUserPet.size());
    for (auto& pet : vUserPet) out.push_back(&pet);
    return out;
}

// An empty seat holds 0, so asking for uid 0 tells whether any seat is empty.
bool UserLocalData::IsInWarSeat(int uid) const {
    return std::find(std::begin(warSeat.seat), std::end(warSeat.seat), uid) != std::end(warSeat.seat);
}

int UserLocalData::GetWarSeatCount() const {
    return static_cast<int>(std::count_if(std::begin(warSeat.seat), std::end(warSeat.seat), [](int32_t s) { return s != 0; }));
}

bool UserLocalData::hasSeatPet() const { return GetWarSeatCount() > 0; }

// Turns the unique ids in the seats into pet table ids. Seats holding 41, 0 and 57 give {3, 7} if
// those pets have petId 3 and 7. A seat whose pet is not in vUserPet is skipped, so the result can
// be shorter than GetWarSeatCount.
std::vector<int> UserLocalData::GetSeatPet() const {
    std::vector<int> out;
    for (int32_t uid : warSeat.seat) {
        if (uid == 0) continue;
        for (const auto& pet : vUserPet)
            if (pet.id == uid) {
                out.push_back(pet.petId);
                break;
            }
    }
    return out;
}

// arenaSeat already holds pet table ids, unlike warSeat, so no owned record is searched; ids
// without a row are dropped.
std::vector<int> UserLocalData::GetArenaPet() const {
    std::vector<int> out;
    for (int32_t id : arenaSeat)
        if (id != 0 && dataDispatcher.GetPetData(id)) out.push_back(id);
    return out;
}

// The ids belong to the monster table and keep seat order, but empty seats are left out, so an
// index is not a seat number.
std::vector<int> UserLocalData::GetChapterMonster(int chapterId) const {
    std::vector<int> out;
    const tagChapterData* c = dataDispatcher.GetChapterData(chapterId);
    if (!c) {
        engine::log("GetChapterMonster: no chapter %d", chapterId);
        return out;
    }
    for (int id : {c->SeatFrist, c->SeatSecond, c->SeatThird, c->SeatFourth, c->SeatFifth, c->SeatSixth})
        if (id != 0) out.push_back(id);
    return out;
}

tagUserItem* UserLocalData::GetUserItemById(int uid) {
    for (auto& item : vUserItem)
        if (item.id == uid) return &item;
    return nullptr;
}

std::vector<tagUserItem*> UserLocalData::GetItemByItemId(int itemId) {
    std::vector<tagUserItem*> out;
    for (auto& item : vUserItem)
        if (item.itemId == itemId) out.push_back(&item);
    return out;
}

// Adds up all stacks in 64 bits and clamps at the end: 2,000,000,000 + 1,000,000,000 returns
// 2147483647.
int UserLocalData::GetItemCount(int itemId) const {
    int64_t sum = 0;
    for (const auto& item : vUserItem)
        if (item.itemId == itemId) sum += item.amount;
    return static_cast<int>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

// The table id is copied before the erase, which invalidates the iterator. Only vUserItem changes;
// vUserEquip is not touched.
int UserLocalData::removeUserItem(int uid) {
    auto it = std::find_if(vUserItem.begin(), vUserItem.end(), [uid](const tagUserItem& i) { return i.id == uid; });
    if (it == vUserItem.end()) return 0;
    int itemId = it->itemId;
    vUserItem.erase(it);
    return itemId;
}

// Returns the shared table row, not the player's record. Null means either no such piece or no row
// for it.
tagItemData* UserLocalData::GetUserEquipById(int uid) const {
    for (const auto& item : vUserEquip)
        if (item.id == uid) return dataDispatcher.GetItems(item.itemId);
    return nullptr;
}

int UserLocalData::GetNoPetEquipCount() const {
    return static_cast<int>(std::count_if(vUserEquip.begin(), vUserEquip.end(), [](const tagUserItem& i) { return i.petUid == 0; }));
}

int UserLocalData::GetEquipCountByQuality(int quality) const {
    int n = 0;
    for (const auto& item : vUserEquip) {
        const tagItemData* row = dataDispatcher.GetItems(item.itemId);
        if (row && row->Quality == quality) ++n;
    }
    return n;
}

// items is added to without being cleared, so earlier entries remain. Both maps are keyed by
// unique id, and a piece without a table row enters neither.
std::map<int, tagItemData> UserLocalData::GetPetEquip(int petUid, std::map<int, tagUserItem>& items) const {
    std::map<int, tagItemData> rows;
    for (const auto& item : vUserEquip) {
        if (item.petUid != petUid) continue;
        const tagItemData* row = dataDispatcher.GetItems(item.itemId);
        if (!row) continue;
        rows[item.id] = *row;
        items[item.id] = item;
    }
    return rows;
}

void UserLocalData::GetPetEquip(int petUid, std::map<int, tagItemData>& out) const {
    std::map<int, tagUserItem> items;
    out = GetPetEquip(petUid, items);
}

// A new key starts at n; an existing one is added to in 64 bits and clamped, so 2147483600 + 100
// stays at 2147483647. A negative n subtracts, and an entry that reaches 0 remains in the map.
void UserLocalData::addMapData(std::map<unsigned, int32_t>& map, unsigned key, int32_t n) {
    auto [it, inserted] = map.emplace(key, n);
    if (!inserted) it->second = saturateInt32(int64_t(it->second) + n);
}

// The first record with this id wins; an unknown id gives a default-constructed result, not an
// error.
tagProtocolActiveSWResult UserLocalData::getactiveSWData(int id) const {
    for (const auto& r : vActiveSWRecord)
        if (r.activityId() == id) return r;
    return tagProtocolActiveSWResult();
}
