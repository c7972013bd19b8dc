#pragma once
// The configuration tables: one ordered map per CSV file, loaded once and then read.
// Getters return a pointer into the map or null, and never add rows.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/ConfigRecords.h"

namespace engine {
class SpriteFrame;
}

// Where a VIP experience stands in its VIP level (level_experience.csv, the VIP columns).
struct tagVipProgress {
    unsigned have = 0;      // experience into the level, in the unit shown (a tenth)
    unsigned need = 0;      // the level's span, in the unit shown; 0 at the last level
    unsigned level = 0;     // the VIP level the experience reaches
    float percent = 0;      // 0..100; 100 at the last level
};

class DataDispatcher {
public:
    DataDispatcher();
    // Touches no engine cache: releaseEngineResources() does that while the engine still runs.
    ~DataDispatcher();
    DataDispatcher(const DataDispatcher&) = delete;
    DataDispatcher& operator=(const DataDispatcher&) = delete;

    // Every table in its fixed order, posting "NOTIFICATIONCSVLOADPERCENT" 20, 30, 40 and 50.
    void LoadGameData();

    // Loaders, one per table (each called once by LoadGameData; LoadStringData also at launch).
    void LoadLoadList();
    void loadOpenLevel();
    void LoadStringData();
    void LoadMgStringData();
    void LoadMood();
    void LoadActivity();
    void LoadArenaRankReward();
    void LoadActivityParam();
    void loadFuseGold();
    void loadStrengthenGold();
    void LoadPlayerHead();
    void LoadModelData();
    void LoadItems();
    void LoadStore();
    void LoadPetData();
    void LoadMonsterData();
    void LoadBigChapter();
    void LoadChapterData();
    void LoadSkillData();
    void LoadTaskData();
    void LoadSkillFunctionData();
    void LoadSynthesis();
    void LoadLevelStar();
    void LoadElementData();
    void LoadLevelExperience();
    void loadTomorrowAward();
    void loadTyro();
    void loadVip();
    void loadNumberOfTimes();
    void loadRes();
    void loadLevelUpReward();
    void loadVipPrivilegeConfigData();

    // Removes the icon sheets that loadRes added; called at shutdown while the engine still runs.
    void releaseEngineResources();

    // Texts.
    std::string GetStringData(int id) const;
    std::string GetEnglishStringData(int id) const;
    void getStringVector(int first, int last, std::vector<std::string>& out) const;
    bool HaveInvalidCharacter(const std::string& text) const;
    // Bounds-checked list lookups: "" for an index outside the list.
    static std::string textAt(const std::vector<std::string>& list, int index);
    std::string GetCareerText(int career) const { return career > 0 ? textAt(textList131, career - 1) : std::string(); }
    std::string GetAccountReplyText(int code) const { return textAt(textList900, code); }

    // Creatures.
    tagPetData* GetPetData(int id);
    tagPetData* GetMonsterData(int id);
    tagModelData* GetModelData(int id);
    tagLevelStarData* GetLevelStarData(int petId, int star);

    // Skills and elements.
    tagSkillData* GetSkillData(int id);
    tagSkillFunctionData* GetSkillFunctionData(int id);
    tagElementData* GetElementData(int id);

    // Items, shop and costs.
    tagItemData* GetItems(int id);
    tagSynthesisData* getSynthesisData(int sourceItemId);
    // Cost lookups read 0 for a missing row and never insert one.
    int getFuseGold(int growUpType) const;
    int getStrengthenGold(int quality) const;
    const tagNumberOfTimesData* getNumberOfTimes(int tryNumber) const;
    int getLuckyCatSpend(int tryNumber) const;
    int getPetSummonGoldSpend(int tryNumber) const;

    // Chapters.
    tagChapterData* GetChapterData(int id);
    tagBigChapterData* GetBigChapterData(int id);
    std::vector<tagBigChapterData*> GetBigChapterData();
    std::vector<tagChapterData*> GetChapterDataGroup(int bigMapId, int group);
    std::vector<tagChapterData*> getChapterDataByDiffType(int bigMapId, DifficultyType difficulty);
    std::vector<tagChapterData*> GetChapterDataById(int bigMapId);
    std::vector<tagChapterData*> GetChapterDataById(int bigMapId, DifficultyType difficulty);
    int getBigChapterStarCount(int bigMapId) const;

    // Progression and rewards.
    tagLevelExperienceData* GetLevelExperience(int level);
    tagOpenLevelData* getOpenLevel(OpenLevel feature);
    bool isOpen(OpenLevel feature, int level) const;
    tagLevelUpRewardData* getLevelUpReward(int level);
    tagTaskData* GetTaskData(int id);
    tagTomorrowAwardData* getTomorrowAward(int id);
    tagTyroPlayerData* getTyro(int stage);
    tagArenaRankRewardData* getArenaRankReward(int rank);

    // VIP.
    tagVipData* getVipData(int vip);
    // The shop and the recharge screen show the VIP bar from this one reading of the table.
    tagVipProgress GetVipProgressByExp(unsigned exp) const;
    tagVipPrivilegeData* getVipPrivilegeData(int vip);

    // The two writes after loading that activity replies and the activity centre make.
    tagActivityData& writeBlankActivity(unsigned id);   // a row holding only the ID, replacing any
    void eraseActivity(unsigned id);

    // Tables, walked in key order by some readers.
    std::map<int, tagModelData> modelTable;
    std::map<int, tagPetData> petTable;
    std::map<int, tagPetData> monsterTable;
    std::map<int, tagChapterData> chapterTable;
    std::map<int, tagSkillData> skillTable;
    std::map<int, tagSkillFunctionData> skillFunctionTable;
    std::map<int, tagElementData> elementTable;
    std::map<int, std::string> stringTable;
    std::map<int, tagItemData> itemTable;
    std::map<int, tagLevelExperienceData> levelExperienceTable;
    std::map<int, tagBigChapterData> bigChapterTable;
    std::map<int, tagMoodInfo> moodTable;
    std::map<int, int> fuseGoldTable;
    std::map<int, int> strengthenGoldTable;
    std::map<int, std::string> playerHeadTable;
    std::map<int, tagStoreData> storeTable;
    std::map<int, tagTaskData> taskTable;
    std::map<std::string, tagLevelStarData> levelStarTable;
    std::map<int, tagSynthesisData> synthesisTable;
    std::map<int, tagTomorrowAwardData> tomorrowAwardTable;
    std::map<int, tagTyroPlayerData> tyroTable;
    std::map<unsigned int, tagActivityData> activityTable;
    std::map<unsigned int, tagArenaRankRewardData> arenaRankRewardTable;
    std::map<unsigned int, tagActivityParamData> activityParamTable;
    std::map<unsigned int, tagVipData> vipTable;
    std::map<unsigned int, tagNumberOfTimesData> numberOfTimesTable;
    std::map<unsigned int, tagOpenLevelData> openLevelTable;
    std::map<unsigned int, tagLevelUpRewardData> levelUpRewardTable;
    std::map<std::string, std::string> loadListTable;
    std::map<uint16_t, tagVipPrivilegeData> vipPrivilegeTable;
    std::map<int, std::string> englishStringTable;

    std::vector<std::string> textList900;
    std::vector<std::string> textList131;
    std::vector<std::string> textList100;
    std::vector<std::string> textList6000;
    std::vector<std::string> textList400;
    std::vector<std::string> textList200;
    std::vector<std::string> textList5400;
    std::vector<std::string> textList300;
    std::vector<std::string> textList9100;
    std::vector<std::string> textList5100;

    std::vector<std::string> blockedWords;

    // Icon sheet base name ("petIcon10", "itemIcon10", "peopleIcon10") -> its frame names
    // (key and value both the frame name), built by loadRes for the icon widget.
    std::map<std::string, std::map<std::string, std::string>> iconFrameIndex;
    static const char* const kIconSheets[3];

private:
    bool iconSheetsAdded_ = false;
    std::vector<engine::SpriteFrame*> heldIconFrames_;
};

// groupLessmark: (ChapterGroup, ID), both compared as unsigned 32-bit numbers.
bool groupLessmark(const tagChapterData* a, const tagChapterData* b);

extern DataDispatcher dataDispatcher;
