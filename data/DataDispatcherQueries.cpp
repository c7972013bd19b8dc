// Getters and the chapter queries. Every lookup is a find: absent keys add no row.
#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "data/DataDispatcher.h"

namespace {
// Answers lookups on the loaded tables. Single-row getters search one map by key and return a
// pointer to the stored row or null, while the cost getters turn a missing row into 0. Chapter
// queries walk chapterTable and collect such pointers, some sorted with groupLessmark, and the VIP
// reading walks levelExperienceTable in key order. The loaders must have run first, since an empty
// map gives null, 0 or an empty list. A pointer stays good as long as its row is in the map,
// because std::map does not move its nodes.
template <class Map, class Key>
typename Map::mapped_type* findRow(Map& table, const Key& key) {
    auto it = table.find(key);
    return it == table.end() ? nullptr : &it->second;
}
}  // namespace

tagPetData* DataDispatcher::GetPetData(int id) { return findRow(petTable, id); }
tagPetData* DataDispatcher::GetMonsterData(int id) { return findRow(monsterTable, id); }
tagModelData* DataDispatcher::GetModelData(int id) { return findRow(modelTable, id); }

// Rebuilds the text key that LoadLevelStar stores: pet 101 at star 3 is searched as "101_3". Two
// ints take at most 11 characters each, so with the underscore and the terminator 24 of the 32
// bytes suffice.
tagLevelStarData* DataDispatcher::GetLevelStarData(int petId, int star) {
    char key[32];
    std::snprintf(key, sizeof key, "%d_%d", petId, star);
    return findRow(levelStarTable, std::string(key));
}

tagSkillData* DataDispatcher::GetSkillData(int id) { return findRow(skillTable, id); }
tagSkillFunctionData* DataDispatcher::GetSkillFunctionData(int id) { return findRow(skillFunctionTable, id); }
tagElementData* DataDispatcher::GetElementData(int id) { return findRow(elementTable, id); }

tagItemData* DataDispatcher::GetItems(int id) { return findRow(itemTable, id); }
tagSynthesisData* DataDispatcher::getSynthesisData(int sourceItemId) { return findRow(synthesisTable, sourceItemId); }

// Searches directly because findRow returns a pointer to a non-const row, which a const map cannot
// supply.
int DataDispatcher::getFuseGold(int growUpType) const {
    auto it = fuseGoldTable.find(growUpType);
    return it == fuseGoldTable.end() ? 0 : it->second;
}

int DataDispatcher::getStrengthenGold(int quality) const {
    auto it = strengthenGoldTable.find(quality);
    return it == strengthenGoldTable.end() ? 0 : it->second;
}

// The cast mirrors byUnsignedId in the loader, so both sides turn a number into the same key.
const tagNumberOfTimesData* DataDispatcher::getNumberOfTimes(int tryNumber) const {
    auto it = numberOfTimesTable.find(static_cast<unsigned>(tryNumber));
    return it == numberOfTimesTable.end() ? nullptr : &it->second;
}

int DataDispatcher::getLuckyCatSpend(int tryNumber) const {
    const tagNumberOfTimesData* row = getNumberOfTimes(tryNumber);
    return row ? row->LuckyCatSpend : 0;
}

int DataDispatcher::getPetSummonGoldSpend(int tryNumber) const {
    const tagNumberOfTimesData* row = getNumberOfTimes(tryNumber);
    return row ? row->PetSummonGoldSpend : 0;
}

// ---- chapters ----

tagChapterData* DataDispatcher::GetChapterData(int id) { return findRow(chapterTable, id); }
tagBigChapterData* DataDispatcher::GetBigChapterData(int id) { return findRow(bigChapterTable, id); }

std::vector<tagBigChapterData*> DataDispatcher::GetBigChapterData() {
    std::vector<tagBigChapterData*> out;
    out.reserve(bigChapterTable.size());
    for (auto& kv : bigChapterTable) out.push_back(&kv.second);
    return out;
}

// Returns at most three chapters in ascending ID order, the map's key order. Fewer matches give a
// shorter list, so check its size before indexing.
std::vector<tagChapterData*> DataDispatcher::GetChapterDataGroup(int bigMapId, int group) {
    std::vector<tagChapterData*> out;
    for (auto& kv : chapterTable) {
        tagChapterData& c = kv.second;
        if (c.BigMapID != bigMapId || c.ChapterGroup != group) continue;
        out.push_back(&c);
        if (out.size() == 3) break;
    }
    return out;
}

std::vector<tagChapterData*> DataDispatcher::getChapterDataByDiffType(int bigMapId, DifficultyType difficulty) {
    std::vector<tagChapterData*> out;
    for (auto& kv : chapterTable)
        if (kv.second.BigMapID == bigMapId && kv.second.DifficultyType == difficulty) out.push_back(&kv.second);
    return out;
}

// A bigMapId of 0 selects the chapters of all maps; the sort then places chapters of different
// maps side by side when they share a group number.
std::vector<tagChapterData*> DataDispatcher::GetChapterDataById(int bigMapId) {
    std::vector<tagChapterData*> out;
    for (auto& kv : chapterTable)
        if (bigMapId == 0 || kv.second.BigMapID == bigMapId) out.push_back(&kv.second);
    std::sort(out.begin(), out.end(), groupLessmark);
    return out;
}

// Here 0 is no wildcard: the filter compares BigMapID as given.
std::vector<tagChapterData*> DataDispatcher::GetChapterDataById(int bigMapId, DifficultyType difficulty) {
    std::vector<tagChapterData*> out = getChapterDataByDiffType(bigMapId, difficulty);
    std::sort(out.begin(), out.end(), groupLessmark);
    return out;
}

// Counts three per chapter of the map, whatever its difficulty: 8 chapters give 24, an unknown map
// 0.
int DataDispatcher::getBigChapterStarCount(int bigMapId) const {
    int count = 0;
    for (const auto& kv : chapterTable)
        if (kv.second.BigMapID == bigMapId) ++count;
    return 3 * count;
}

// Negative numbers sort last, as -1 compares as 4294967295. The ID breaks ties, and being unique
// in chapterTable it makes the sorted order fully determined.
bool groupLessmark(const tagChapterData* a, const tagChapterData* b) {
    const uint32_t ga = static_cast<uint32_t>(a->ChapterGroup), gb = static_cast<uint32_t>(b->ChapterGroup);
    if (ga != gb) return ga < gb;
    return static_cast<uint32_t>(a->ID) < static_cast<uint32_t>(b->ID);
}

// ---- progression and rewards ----

tagLevelExperienceData* DataDispatcher::GetLevelExperience(int level) { return findRow(levelExperienceTable, level); }

tagOpenLevelData* DataDispatcher::getOpenLevel(OpenLevel feature) {
    return findRow(openLevelTable, static_cast<unsigned>(feature));
}

// A feature without a row counts as closed. Reaching the level is enough: a row with Level 10
// opens at 10.
bool DataDispatcher::isOpen(OpenLevel feature, int level) const {
    auto it = openLevelTable.find(static_cast<unsigned>(feature));
    if (it == openLevelTable.end()) return false;
    return static_cast<uint32_t>(level) >= static_cast<uint32_t>(it->second.Level);
}

tagLevelUpRewardData* DataDispatcher::getLevelUpReward(int level) {
    return findRow(levelUpRewardTable, static_cast<unsigned>(level));
}
tagTaskData* DataDispatcher::GetTaskData(int id) { return findRow(taskTable, id); }
tagTomorrowAwardData* DataDispatcher::getTomorrowAward(int id) { return findRow(tomorrowAwardTable, id); }
tagTyroPlayerData* DataDispatcher::getTyro(int stage) { return findRow(tyroTable, stage); }
tagArenaRankRewardData* DataDispatcher::getArenaRankReward(int rank) {
    return findRow(arenaRankRewardTable, static_cast<unsigned>(rank));
}

// ---- VIP ----

tagVipData* DataDispatcher::getVipData(int vip) { return findRow(vipTable, static_cast<unsigned>(vip)); }

// Take rows with span 1000 at total 0, span 2000 at total 1000, and a third at total 3000.
// Experience 1500 passes two rows, leaving have 500, need 2000 and level 1, which is returned as
// 50 of 200 at 25 percent.
tagVipProgress DataDispatcher::GetVipProgressByExp(unsigned exp) const {
    // Rows in level order; the walk stops at the first row the experience has not reached, or
    // at an empty row (the end of the VIP levels). The last row passed is the player's level.
    int64_t have = 0, need = 0;
    unsigned level = 0, passed = 0;
    for (const auto& [id, row] : levelExperienceTable) {
        if (row.VipRequiredExperience == 0 && row.VipRequiredExperienceTotal == 0) break;
        if (row.VipRequiredExperienceTotal > static_cast<int64_t>(exp)) break;
        need = std::max<int64_t>(0, row.VipRequiredExperience);
        have = static_cast<int64_t>(exp) - std::max<int64_t>(0, row.VipRequiredExperienceTotal);
        // The level counts rows passed before this one and ignores the row's ID, so the first row
        // passed is level 0.
        level = passed++;
    }
    // Division drops the remainder, so 1509 is shown as 150; the percentage is worked out from the
    // undivided values.
    auto shown = [](int64_t v) { return static_cast<unsigned>(std::min<int64_t>(v / 10, UINT32_MAX)); };
    tagVipProgress p;
    p.have = shown(have);
    p.need = shown(need);
    p.level = level;
    // A level without a span is the last one: its bar is full. Nothing passed: an empty bar.
    if (need > 0) p.percent = static_cast<float>(std::min<double>(100.0, 100.0 * double(have) / double(need)));
    else p.percent = passed ? 100.0f : 0.0f;
    return p;
}
// Narrowing to 16 bits gives the same key type that the loader reads from the VIP column.
tagVipPrivilegeData* DataDispatcher::getVipPrivilegeData(int vip) {
    return findRow(vipPrivilegeTable, static_cast<uint16_t>(static_cast<unsigned>(vip)));
}
