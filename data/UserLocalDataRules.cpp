// The rules that compute something from the player state: clock, vitality, capacities,
// chapters and stars, task progress, open levels and experience previews.
#include <algorithm>
#include <atomic>
#include <ctime>
#include <string>
#include <utility>

#include "data/DataDispatcher.h"
#include "data/DataNotifications.h"
#include "data/Saturate.h"
#include "data/UserLocalData.h"
#include "engine/Log.h"
#include "engine/NotificationCenter.h"

namespace {

constexpr int64_t kVitalityPeriod = 120;  // seconds per regenerated point
// The element walk in getCurrentLevelExp stops after this row, so rows with a higher key never
// raise an element level.
constexpr int kElementMaxLevel = 10;
// getUserLevelExp falls back to this row when the level asked for has no row of its own.
constexpr int kFallbackPlayerLevelRow = 150;

// Null means the system clock. It is atomic so that setLocalClock can swap it while another thread
// reads the time.
std::atomic<UserLocalData::ClockFunction> gClock{nullptr};

int64_t localNow() {
    // Loaded once, so the null test and the call use the same pointer even if the clock is
    // replaced in between.
    UserLocalData::ClockFunction f = gClock.load();
    return f ? f() : static_cast<int64_t>(std::time(nullptr));
}

// Compares calendar days in the device's time zone, not 24-hour spans: 23:59 and 00:01 are
// different days. A time that cannot be converted counts as another day.
bool sameLocalDay(int64_t a, int64_t b) {
    std::time_t ta = static_cast<std::time_t>(a), tb = static_cast<std::time_t>(b);
    std::tm ma{}, mb{};
    if (!localtime_r(&ta, &ma) || !localtime_r(&tb, &mb)) return false;
    return ma.tm_year == mb.tm_year && ma.tm_mon == mb.tm_mon && ma.tm_mday == mb.tm_mday;
}

// Returns a pointer into the map, or null when the chapter has no record. The pointer holds only
// while that entry stays in the map.
const tagUserChapter* findChapter(const std::map<unsigned, tagUserChapter>& m, int id) {
    auto it = m.find(static_cast<unsigned>(id));
    return it == m.end() ? nullptr : &it->second;
}

// Notifications of the task rules are posted after the walk over the tasks, so an
// observer that changes the task map cannot invalidate the walk.
struct PendingPosts {
    std::vector<std::pair<const char*, int32_t>> posts;
    void add(const char* name, int32_t taskId) { posts.emplace_back(name, taskId); }
    void send() {
        for (const auto& [name, id] : posts) engine::NotificationCenter::instance().post(name, engine::Payload::integer(id));
        posts.clear();
    }
};

}  // namespace

void UserLocalData::setLocalClock(ClockFunction clock) { gClock.store(clock); }

// ---- time, vitality and counters

int64_t UserLocalData::getTimestamp() const { return localNow() + serverTimeOffset; }
// The bare local clock; getTimestamp adds the server offset on top of it.
int64_t UserLocalData::localTime() { return localNow(); }

// Regenerates lazily: each call works out how many whole periods have passed since the stamp. With
// vitality 10, a maximum of 50 and 250 seconds gone, n is 2, vitality becomes 12 and the stamp
// moves on by 240 seconds.
void UserLocalData::checkVitality() {
    // A value above the maximum is left alone, not cut down. A value equal to the maximum goes on,
    // but ends in the lower branch without a notification.
    if (static_cast<uint32_t>(vitality) > static_cast<uint32_t>(maxVitality)) return;
    if (vitalityTime <= 0) return;
    int64_t d = getTimestamp() - vitalityTime;
    // The clock may stand at or before the stamp, for instance after the server offset changed;
    // then nothing has regenerated.
    if (d <= 0) return;
    int64_t n = d / kVitalityPeriod;
    int64_t reached = static_cast<int64_t>(vitality) + n;
    if (n > 0 && reached < maxVitality) {
        // Only whole periods are added to the stamp. Setting it to the current time would lose the
        // remainder, the 10 seconds of the example, on each call.
        vitalityTime += n * kVitalityPeriod;
        vitality = static_cast<int32_t>(reached);
        engine::NotificationCenter::instance().post(DataNotification::kVitalityChanged);
    } else if (reached >= maxVitality) {
        // The stamp stays: the server sends a new one with the player record.
        bool changed = vitality != maxVitality;
        vitality = maxVitality;
        if (changed) engine::NotificationCenter::instance().post(DataNotification::kVitalityChanged);
    }
}

// The purchase count only applies on the day of the last purchase. With an allowance of 5 and 2
// bought today, 3 remain; once the day changes the full 5 are back, without anyone resetting the
// counter.
int UserLocalData::GetBuyVitalityCount() const {
    const tagVipData* row = dataDispatcher.getVipData(vip);
    int allowed = row ? row->Vitality : 0;
    if (sameLocalDay(vitalityBuyTime, getTimestamp())) return std::max(0, allowed - vitalityBuyCount);
    return allowed;
}

// Without a VIP row the bag has just its own capacity.
unsigned UserLocalData::getMaxItemCount() const {
    const tagVipData* row = dataDispatcher.getVipData(vip);
    return static_cast<unsigned>(bagCapacity) + static_cast<unsigned>(row ? row->KnapsackAmount : 0);
}

int UserLocalData::getMaxFriend() const {
    const tagVipData* row = dataDispatcher.getVipData(vip);
    // Integer division: level 27 adds 5 friends, and the next one comes at level 30.
    return (row ? row->FriendAmount : 0) + level / 5;
}

// Returns 0 when nothing blocks the chapter, otherwise the code of the first failing check: 1 for
// vitality, 4 for items, 2 for pets, 3 for equipment. Several can fail at once, so the order of
// the checks decides which one the caller sees.
int UserLocalData::checkChapterCondition(int chapterId) const {
    const tagChapterData* c = dataDispatcher.GetChapterData(chapterId);
    if (!c) {
        engine::log("checkChapterCondition: no chapter %d", chapterId);
        return 0;  // the server decides; nothing here to refuse on
    }
    if (static_cast<uint32_t>(vitality) < static_cast<uint32_t>(c->ConsumeVitality)) return 1;
    // Equipment is taken out of the item count because it has its own limit below. The sizes are
    // unsigned, so the comparison keeps the difference from wrapping to a huge number.
    std::size_t items = vUserItem.size() > vUserEquip.size() ? vUserItem.size() - vUserEquip.size() : 0;
    if (items >= getMaxItemCount()) return 4;
    if (vUserPet.size() >= static_cast<uint32_t>(petCapacity)) return 2;
    if (static_cast<uint32_t>(GetNoPetEquipCount()) >= static_cast<uint32_t>(equipCapacity)) return 3;
    return 0;
}

// ---- chapters and stars

bool UserLocalData::CanFight(int chapterId) const {
    const tagChapterData* c = dataDispatcher.GetChapterData(chapterId);
    // Looks at the player level only; vitality and free space are the business of
    // checkChapterCondition. An unknown chapter cannot be fought.
    return c && level >= c->Level;
}

// Having a record is enough; its star count is not looked at.
bool UserLocalData::CanSweep(int chapterId) const { return findChapter(mapUserChapter, chapterId) != nullptr; }

int UserLocalData::GetChapterChallengeTime(int chapterId) const {
    const tagUserChapter* r = findChapter(mapUserChapter, chapterId);
    return r ? r->challengeTimes : 0;
}

int UserLocalData::GetChapterMaxChallengeTime(int chapterId) const {
    for (const auto& e : vChapterChallengeTime)
        if (e.chapterId == chapterId) return e.maxTimes;
    // A chapter that is not listed gets 0.
    return 0;
}

bool UserLocalData::isFinishBigChapter(int bigMap, int difficulty) const {
    auto list = dataDispatcher.getChapterDataByDiffType(bigMap, static_cast<DifficultyType>(difficulty));
    // Without this test the loop below would run zero times and report a map with no chapters of
    // this difficulty as finished.
    if (list.empty()) return false;
    for (const tagChapterData* c : list)
        if (!findChapter(mapUserChapter, c->ID)) return false;
    return true;
}

// Adds the stars of the player's records over every chapter the table assigns to this big map,
// whatever its group or difficulty.
int UserLocalData::GetUserStarCount(int bigMap) const {
    int64_t sum = 0;
    for (const auto& [id, c] : dataDispatcher.chapterTable) {
        if (c.BigMapID != bigMap) continue;
        if (const tagUserChapter* r = findChapter(mapUserChapter, id)) sum += r->stars;
    }
    // With no stars found in the chapter records, the total kept in the big chapter's own record
    // is used, or 0 if that is missing too.
    if (sum == 0) {
        auto it = mapUserBigChapter.find(static_cast<unsigned>(bigMap));
        return it == mapUserBigChapter.end() ? 0 : it->second.starTotal;
    }
    return saturateInt32(sum);
}

// Has no fallback like the one above, since the stored total belongs to the big map and cannot be
// split by group.
int UserLocalData::GetUserStarCount(int bigMap, int group) const {
    int64_t sum = 0;
    for (const auto& [id, c] : dataDispatcher.chapterTable) {
        if (c.BigMapID != bigMap || c.ChapterGroup != group) continue;
        if (const tagUserChapter* r = findChapter(mapUserChapter, id)) sum += r->stars;
    }
    return saturateInt32(sum);
}

int UserLocalData::getCanfightBigChapter() const {
    if (mapUserBigChapter.empty()) return 0;
    // The map is ordered by id, so its last entry is the highest big chapter with a record.
    const auto& [id, record] = *mapUserBigChapter.rbegin();
    int highest = static_cast<int>(id);
    // State 1 opens the next big chapter, but never past 10: highest 3 with state 1 gives 4, while
    // 10 stays 10.
    return (record.state == 1 && highest < 10) ? highest + 1 : highest;
}

// Marks each chapter of a group by its position relative to the first one without a record. With
// records for the first and third of three chapters, the first shows its stars, the second is open
// and the third is locked despite its record. The result depends on the order in which the
// dispatcher lists the group.
std::vector<tagChapter> UserLocalData::GetChapterDataGroup(int bigMap, int group) const {
    std::vector<tagChapter> out;
    bool gap = false;  // an earlier chapter of the group has no record
    for (const tagChapterData* c : dataDispatcher.GetChapterDataGroup(bigMap, group)) {
        tagChapter e;
        e.chapter = c;
        const tagUserChapter* r = findChapter(mapUserChapter, c->ID);
        if (!gap && r) {
            e.stars = static_cast<int16_t>(r->stars);
        } else if (!gap) {
            gap = true;  // the first without a record is the one to fight next
        } else {
            e.locked = true;
        }
        out.push_back(e);
    }
    return out;
}

// Lists normal chapters up to and including the first locked one, so the caller gets at most one
// locked entry, always at the end.
std::vector<tagChapter> UserLocalData::GetChapterDataById(int bigMap, bool keepLast) const {
    std::vector<tagChapter> out;
    for (const tagChapterData* c : dataDispatcher.GetChapterDataById(bigMap, DIFFICULTY_NORMAL)) {
        tagChapter e;
        e.chapter = c;
        if (const tagUserChapter* r = findChapter(mapUserChapter, c->ID)) {
            e.stars = static_cast<int16_t>(r->stars);
            out.push_back(e);
            continue;
        }
        // A chapter without a record opens when the one before it has at least one star and the
        // player level suffices. The first chapter has no predecessor and needs only the level.
        bool previousOk = out.empty() || out.back().stars >= 1;
        if (previousOk && level >= c->Level) {
            out.push_back(e);
            continue;
        }
        e.locked = true;
        out.push_back(e);
        break;
    }
    // Drops the last entry whether or not it is locked.
    if (!keepLast && !out.empty()) out.pop_back();
    return out;
}

// The first big chapter is always open. The others open through a record of their own, or by
// directly following the highest recorded one when that has state 1: if 3 is the highest and has
// state 1, 4 is open and 5 is locked.
std::vector<tagBigChapter> UserLocalData::GetBigChapterData() const {
    std::vector<tagBigChapter> out;
    int highest = mapUserBigChapter.empty() ? 0 : static_cast<int>(mapUserBigChapter.rbegin()->first);
    bool highestCleared = !mapUserBigChapter.empty() && mapUserBigChapter.rbegin()->second.state == 1;
    bool first = true;
    for (const tagBigChapterData* b : dataDispatcher.GetBigChapterData()) {
        tagBigChapter e;
        e.bigChapter = b;
        bool hasRecord = mapUserBigChapter.count(static_cast<unsigned>(b->ID)) != 0;
        if (first) e.locked = false;
        else if (b->ID == highest + 1) e.locked = !(hasRecord || highestCleared);
        else e.locked = !hasRecord;
        first = false;
        out.push_back(e);
    }
    return out;
}

// Picks the last unlocked chapter of the group, which is the first one without a record, or the
// final one when all have records. If the group does not exist, group 1 of the following big map
// is tried; if that is empty too, the result is 0.
int UserLocalData::GetNextChapterId(int bigMap, int group, int /*difficulty*/) const {
    std::vector<tagChapter> list = GetChapterDataGroup(bigMap, group);
    if (list.empty()) list = GetChapterDataGroup(bigMap + 1, 1);
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (!it->locked) return it->chapter->ID;
    return 0;
}

// Moves to the group after the one this chapter is in. An unknown chapter id comes back unchanged.
int UserLocalData::GetNextChapterId(int chapterId) const {
    const tagChapterData* c = dataDispatcher.GetChapterData(chapterId);
    if (!c) return chapterId;
    return GetNextChapterId(c->BigMapID, c->ChapterGroup + 1, c->DifficultyType);
}

// Starts from the last chapter with a record and tries to move forward twice: to the next id, then
// into the next group. Each move must stay in the same big map and within the player level.
int UserLocalData::getMaxCanFightChapter(int bigMap) const {
    std::vector<tagChapterData*> list = dataDispatcher.GetChapterDataById(bigMap);
    // Big map 0 is answered with the last listed chapter, without looking at records or level.
    if (bigMap == 0) return list.empty() ? 0 : list.back()->ID;

    int found = 0;
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (findChapter(mapUserChapter, (*it)->ID)) {
            found = (*it)->ID;
            break;
        }
    if (found == 0) {
        // Nothing recorded in this map yet: offer the first chapter of group 1, whatever the
        // player level.
        auto group1 = dataDispatcher.GetChapterDataGroup(bigMap, 1);
        return group1.empty() ? 0 : group1.front()->ID;
    }
    int result = found;
    // Relies on following chapters having consecutive ids. The big map test stops the step at the
    // end of a map.
    if (const tagChapterData* next = dataDispatcher.GetChapterData(found + 1))
        if (next->BigMapID == bigMap && level >= next->Level) result = found + 1;
    // GetNextChapterId can spill over into the next big map, which is why its answer is tested for
    // the map again below.
    int next = GetNextChapterId(result);
    if (next != 0)
        if (const tagChapterData* c = dataDispatcher.GetChapterData(next))
            if (level >= c->Level && c->BigMapID == bigMap) result = next;
    return result;
}

// ---- task progress

void UserLocalData::checkFightPet(tagUserTask& task, int target) {
    // Progress is overwritten from the current seat count, not added to, so repeated calls cannot
    // count twice. The notification goes out at once because no walk over the tasks is running
    // here.
    task.progress = GetWarSeatCount();
    if (task.progress >= target)
        engine::NotificationCenter::instance().post(DataNotification::kTaskFinished,
                                                    engine::Payload::integer(task.taskId));
}

void UserLocalData::checkTaskBigChapterStar(int chapterId, int target, tagUserTask& task) {
    const tagUserChapter* r = findChapter(mapUserChapter, chapterId);
    // Without a record the task keeps its progress and nothing is posted.
    if (!r) return;
    task.progress = r->stars;
    if (task.progress >= target)
        engine::NotificationCenter::instance().post(DataNotification::kTaskFinished,
                                                    engine::Payload::integer(task.taskId));
}

void UserLocalData::checkTaskChapterStar(int bigMap, int target, tagUserTask& task) {
    // Uses the whole-map count, including its fallback to the stored total.
    task.progress = GetUserStarCount(bigMap);
    if (task.progress >= target)
        engine::NotificationCenter::instance().post(DataNotification::kTaskFinished,
                                                    engine::Payload::integer(task.taskId));
}

// Runs one change through all tasks; TaskClass selects which argument matters. Classes 2, 4 and 5
// need the item, class 8 reads only value, and classes 13 and 29 ignore the arguments and
// recompute progress from the current state.
void UserLocalData::changeTaskItem(int itemId, int count, int value) {
    PendingPosts pending;
    // Null for id 0 as well as for an id the dispatcher does not know; classes 4 and 5 then skip
    // the task.
    const tagItemData* item = itemId != 0 ? dataDispatcher.GetItems(itemId) : nullptr;
    for (auto& [id, task] : mapUserTask) {
        const tagTaskData* row = dataDispatcher.GetTaskData(task.taskId);
        if (!row) continue;
        switch (row->TaskClass) {
        case 2: {
            if (itemId == 0 || row->TaskCountType != 1) break;
            int32_t before = task.progress;
            // Node 2 counts only the item named by TaskValue, node 4 counts every item. The sum is
            // formed in 64 bits and clamped, so a large count cannot wrap the progress.
            if (row->TaskNode == 2 && itemId == row->TaskValue) task.progress = saturateInt32(int64_t(task.progress) + count);
            else if (row->TaskNode == 4) task.progress = saturateInt32(int64_t(task.progress) + count);
            // The finished notification repeats on every call while progress is at or above the
            // target. The opposite one is sent only on the fall below it: target 5, progress 5 and
            // count -2 give 3 and one kTaskDidNotFinish.
            if (task.progress >= task.target) pending.add(DataNotification::kTaskFinished, task.taskId);
            else if (before >= task.target) pending.add(DataNotification::kTaskDidNotFinish, task.taskId);
            break;
        }
        case 4:
            if (!item) break;
            if (item->Quality == 4 && item->Type == 1) task.progress = saturateInt32(int64_t(task.progress) + count);
            if (task.progress >= task.target) pending.add(DataNotification::kTaskFinished, task.taskId);
            break;
        case 5:
            if (!item) break;
            if (item->Quality == 5 && item->Type == 1) task.progress = saturateInt32(int64_t(task.progress) + 1);
            if (task.progress >= task.target) pending.add(DataNotification::kTaskFinished, task.taskId);
            break;
        case 8:
            // Progress is written only once value reaches the target; smaller values leave the old
            // progress standing.
            if (value >= task.target) {
                task.progress = value;
                pending.add(DataNotification::kTaskFinished, task.taskId);
            }
            break;
        case 13:
            task.progress = GetWarSeatCount();
            if (task.progress >= task.target) pending.add(DataNotification::kTaskFinished, task.taskId);
            break;
        case 29:
            // TaskNode decides how TaskValue is read: a single chapter id for node 1, a big map id
            // for node 5.
            if (row->TaskNode == 1) {
                if (const tagUserChapter* r = findChapter(mapUserChapter, row->TaskValue)) {
                    task.progress = r->stars;
                    if (task.progress >= task.target) pending.add(DataNotification::kTaskFinished, task.taskId);
                }
            } else if (row->TaskNode == 5) {
                task.progress = GetUserStarCount(row->TaskValue);
                if (task.progress >= task.target) pending.add(DataNotification::kTaskFinished, task.taskId);
            }
            break;
        default: break;
        }
    }
    pending.send();
}

// ---- open levels

void UserLocalData::checkOpenLevel(int lv) {
    // Only adds to the closed features. emplace keeps an entry that is already there, and features
    // at or below lv are not removed here; changeOpenLevel does that.
    for (const auto& [id, row] : dataDispatcher.openLevelTable)
        if (row.Level > lv) mapClosedFeature.emplace(id, row);
}

// Moves every closed feature whose level has been reached to the opened map, where it stays until
// removeChangeOpenLevel is called for its id.
void UserLocalData::changeOpenLevel(int lv) {
    for (auto it = mapClosedFeature.begin(); it != mapClosedFeature.end();) {
        if (it->second.Level <= lv) {
            // Copied before the erase, which destroys the entry. erase then returns the next valid
            // position, so the loop must not advance the iterator itself.
            mapOpenedFeature[it->first] = it->second;
            it = mapClosedFeature.erase(it);
        } else {
            ++it;
        }
    }
}

void UserLocalData::removeChangeOpenLevel(unsigned id) { mapOpenedFeature.erase(id); }

// ---- experience and level previews

void UserLocalData::getItemLevel(int64_t exp, int itemUid, tagItemAttributeValue& out, int maxLevel) const {
    out = tagItemAttributeValue();
    const auto& table = dataDispatcher.levelExperienceTable;
    auto rowOf = [&](int key) -> const tagLevelExperienceData* {
        auto it = table.find(key);
        return it == table.end() ? nullptr : &it->second;
    };
    // Total experience needed for maxLevel. It stays 0 when maxLevel is not positive or has no
    // row.
    int64_t limitTotal = 0;
    if (maxLevel > 0)
        if (const auto* r = rowOf(maxLevel)) limitTotal = r->ItemRequiredExperienceTotal;

    // May stay null for an unknown uid; the level is still worked out then, but the attribute
    // values keep their defaults.
    const tagUserItem* item = nullptr;
    for (const auto& i : vUserItem)
        if (i.id == itemUid) {
            item = &i;
            break;
        }

    if (exp <= 0) {
        out.level = 0;
        out.levelExp = 0;
        out.levelSpan = table.empty() ? 0 : table.begin()->second.ItemRequiredExperience;
        out.needExp = limitTotal;
    } else {
        for (const auto& [key, row] : table) {
            if (row.ItemRequiredExperience == 0) {  // the end of the item levels
                if (exp > limitTotal) {
                    out.level = maxLevel;
                    out.needExp = 0;
                }
                break;
            }
            // Stops at the first row whose total is not below exp, which assumes that the totals
            // rise with the key.
            if (row.ItemRequiredExperienceTotal < exp) continue;
            // With totals of 300 for row 3 and 600 for row 4, exp 450 stops at key 4 and gives
            // level 3 with 150 into the level, while exp 600 is exactly level 4 with 0.
            int lv = exp == row.ItemRequiredExperienceTotal ? key : key - 1;
            // Level 1 is reported as 0, the same level as an item without experience.
            if (lv <= 1) lv = 0;
            if (key - 1 > maxLevel) lv = maxLevel;
            out.level = lv;
            if (const auto* r = rowOf(lv)) {  // a gap in the table gives an empty bar, not a bad read
                out.levelExp = exp - r->ItemRequiredExperienceTotal;
                out.levelSpan = r->ItemRequiredExperience;
            }
            // The room left is measured from the item's stored experience, not from the previewed
            // exp, and never goes below zero.
            if (item) out.needExp = std::max<int64_t>(0, limitTotal - static_cast<int64_t>(item->experience));
            break;
        }
    }

    if (item)
        if (const tagItemData* row = dataDispatcher.GetItems(item->itemId)) {
            // Growth counts from level 1, so levels 0 and 1 both give the base value. At level 5
            // with growth 2.5 and base 10, n is 4, the value is 20 and the growth part is 10.
            float n = static_cast<float>(std::min(maxLevel, std::max(out.level - 1, 0)));
            out.attributeType1 = row->AttributeType1;
            out.attributeType2 = row->AttributeType2;
            // Table floats may be anything; the shown values clamp rather than overflow.
            out.value1 = saturateRealToInt32(double(n) * row->AttributeGrowUp1 + row->AttributeValue1);
            out.value2 = saturateRealToInt32(double(n) * row->AttributeGrowUp2 + row->AttributeValue2);
            out.growValue1 = saturateRealToInt32(double(n) * row->AttributeGrowUp1);
        }
}

namespace {
// One level walk over the rows with key <= lastKey: the level whose total exp has reached.
template <class Total, class Span>
void levelFromTotals(const std::map<int, tagLevelExperienceData>& table, int lastKey, int64_t exp, Total total,
                     Span span, int32_t& level, int64_t& inLevel, int64_t& levelSpan) {
    // Cleared first, so an empty table or one without rows up to lastKey yields zeros.
    level = 0;
    inLevel = 0;
    levelSpan = 0;
    const tagLevelExperienceData* last = nullptr;
    for (const auto& [key, row] : table) {
        if (key > lastKey) break;
        // The first total above exp means the level before it is the current one. With totals 0,
        // 100 and 300 for rows 1 to 3, exp 150 stops at row 3 and gives level 2, 50 into it, with
        // the span of row 2.
        if (total(row) > exp) {
            level = key - 1;
            auto prev = table.find(key - 1);
            if (prev != table.end()) {
                inLevel = exp - total(prev->second);
                levelSpan = span(prev->second);
            } else {
                // No row precedes this one, so all of exp counts as progress and the span comes
                // from this row.
                inLevel = exp;
                levelSpan = span(row);
            }
            return;
        }
        last = &row;
    }
    if (!last) return;
    level = last->ID;
    levelSpan = span(*last);
    // Past the last usable row the surplus is cut to the span, so the bar shows full and does not
    // overrun.
    inLevel = std::min(exp - total(*last), levelSpan);
}
}  // namespace

void UserLocalData::getCurrentLevelExp(int64_t petExp, int64_t elementExp, tagLevelExpInfo& out) const {
    const auto& table = dataDispatcher.levelExperienceTable;
    // Pets may use every row of the table; INT32_MAX sets no limit.
    levelFromTotals(
        table, INT32_MAX, petExp, [](const tagLevelExperienceData& r) { return r.PetRequiredExperienceTotal; },
        [](const tagLevelExperienceData& r) { return r.PetRequiredExperience; }, out.petLevel, out.petExp, out.petSpan);
    levelFromTotals(
        table, kElementMaxLevel, elementExp,
        [](const tagLevelExperienceData& r) { return r.ElementRequiredExperienceTotal; },
        [](const tagLevelExperienceData& r) { return r.ElementRequiredExperience; }, out.elementLevel, out.elementExp,
        out.elementSpan);
}

// Unlike the pet and element walk, the level is given and not derived from the experience; only
// the position within it is computed.
void UserLocalData::getUserLevelExp(int64_t exp, int lv, tagUserLevelInfo& out) const {
    const auto& table = dataDispatcher.levelExperienceTable;
    auto it = table.find(lv);
    if (it != table.end()) {
        out.levelExp = exp - it->second.PlayerRequiredExperienceTotal;
        out.levelSpan = it->second.PlayerRequiredExperience;
        return;
    }
    it = table.find(kFallbackPlayerLevelRow);
    if (it == table.end()) {
        out.levelExp = 0;
        out.levelSpan = 0;
        return;
    }
    out.levelSpan = it->second.PlayerRequiredExperience;
    // std::clamp needs an upper bound that is not below the lower one, hence the max with 0 for a
    // negative span.
    out.levelExp = std::clamp<int64_t>(exp - it->second.PlayerRequiredExperienceTotal, 0, std::max<int64_t>(out.levelSpan, 0));
}

int UserLocalData::levelBarPercent(int64_t levelExp, int64_t levelSpan) {
    // Also keeps the division below from dividing by zero.
    if (levelSpan <= 0 || levelExp <= 0) return 0;
    if (levelExp >= levelSpan) return 100;
    // Floating point keeps the multiplication by 100 from overflowing 64 bits. The cast cuts off
    // decimals, so 199 of 200 shows 99.
    return static_cast<int>(static_cast<long double>(levelExp) * 100 / static_cast<long double>(levelSpan));
}

void UserLocalData::getFuseExp(const std::vector<tagUserPet*>& materials, tagFuseExpInfo& out, int element) const {
    out = tagFuseExpInfo();
    for (const tagUserPet* pet : materials) {
        if (!pet) continue;
        const tagPetData* row = dataDispatcher.GetPetData(pet->petId);
        if (!row) {
            // A pet without a table row still gives its own experience, unhalved, but adds no
            // gold.
            out.experience = saturatingAdd(out.experience, pet->experience);
            out.elementExperience = saturatingAdd(out.elementExperience, pet->elementExperience);
            continue;
        }
        int64_t exp = saturatingAdd(pet->experience, row->BeFuseExperience);
        int64_t elementExp = static_cast<int64_t>(pet->elementExperience) + row->BeFuseElementExperience;
        // ElementID is stored as a hundredfold, so element 3 matches 300. The halving covers the
        // pet's own experience as well as the row's bonus and rounds down, 101 to 50; the gold
        // below is not halved.
        if (row->ElementID != element * 100) {  // another element gives half
            exp /= 2;
            elementExp /= 2;
        }
        out.experience = saturatingAdd(out.experience, exp);
        out.elementExperience = saturatingAdd(out.elementExperience, elementExp);
        out.gold = saturatingAdd(out.gold, dataDispatcher.getFuseGold(row->GrowUpType));
    }
}

void UserLocalData::getItemExp(const std::vector<tagUserItem*>& items, tagItemExpInfo& out,
                               std::vector<int64_t>& perItem) const {
    out = tagItemExpInfo();
    for (const tagUserItem* item : items) {
        if (!item) continue;
        const tagItemData* row = dataDispatcher.GetItems(item->itemId);
        // An item without a table row counts with its own experience alone and costs no gold.
        int64_t exp = static_cast<int64_t>(item->experience) + (row ? row->BeSwallowedExperience : 0);
        // Appended to whatever perItem already holds. Null items add no entry, so positions match
        // the input only when it contains none and perItem started empty.
        perItem.push_back(exp);
        out.experience = saturatingAdd(out.experience, exp);
        if (row) out.gold = saturatingAdd(out.gold, dataDispatcher.getStrengthenGold(row->Quality));
    }
}
