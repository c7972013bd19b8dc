// The tables shipped in res/ load and refer to each other consistently.
#include <gtest/gtest.h>

#include <set>

#include "data/CSVParse.h"
#include "data/DataDispatcher.h"
#include "engine/FileUtils.h"

namespace {
// Loads the tables once for the whole suite and shares them between its tests. Tests must only
// read through dd, because a change made by one would still be there for the next.
class SampleTables : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The search paths belong to a process-wide singleton, so a copy is kept for the teardown.
        // The new path has to be set before LoadGameData runs, so that loading looks in res.
        saved_ = new std::vector<std::string>(engine::FileUtils::instance().searchPaths());
        engine::FileUtils::instance().setSearchPaths({std::string(SOURCE_DIR) + "/res"});
        dd_ = new DataDispatcher();
        dd_->LoadGameData();
    }
    static void TearDownTestSuite() {
        delete dd_;
        // The saved list must be handed back before it is deleted, since this call reads it.
        engine::FileUtils::instance().setSearchPaths(*saved_);
        delete saved_;
    }
    // Static because GoogleTest creates a new fixture object for each test, while the suite setup
    // runs once and has no object.
    static DataDispatcher* dd_;
    static std::vector<std::string>* saved_;
    // Bound when a test's fixture object is constructed, which is after SetUpTestSuite has filled
    // dd_.
    DataDispatcher& dd = *dd_;
};
DataDispatcher* SampleTables::dd_ = nullptr;
std::vector<std::string>* SampleTables::saved_ = nullptr;

// Uses a parser of its own for each call and returns the column names in the parser's order, so
// comparing the vectors checks order as well as spelling.
std::vector<std::string> headerOf(const char* file) {
    CSVParse csv;
    csv.initWidthFile(file);
    return csv.header();
}
}  // namespace

// Mostly a floor check: a table that failed to load would show up here as empty. Exact sizes are
// asked for only where a fixed number of rows is expected.
TEST_F(SampleTables, EveryTableHasRows) {
    EXPECT_GE(dd.petTable.size(), 12u);
    EXPECT_FALSE(dd.modelTable.empty());
    EXPECT_FALSE(dd.monsterTable.empty());
    EXPECT_FALSE(dd.skillTable.empty());
    EXPECT_FALSE(dd.skillFunctionTable.empty());
    EXPECT_FALSE(dd.elementTable.empty());
    EXPECT_FALSE(dd.stringTable.empty());
    EXPECT_FALSE(dd.englishStringTable.empty());
    EXPECT_FALSE(dd.itemTable.empty());
    EXPECT_FALSE(dd.levelExperienceTable.empty());
    // The chapter map has a place for each of ten big chapters, ids 1..10.
    ASSERT_EQ(dd.bigChapterTable.size(), 10u);
    // Together with the size check this pins the ids exactly: ten rows with 1 to 10 all present
    // leave no room for another id.
    for (int id = 1; id <= 10; ++id) EXPECT_EQ(dd.bigChapterTable.count(id), 1u) << id;
    EXPECT_FALSE(dd.chapterTable.empty());
    EXPECT_FALSE(dd.moodTable.empty());
    EXPECT_FALSE(dd.fuseGoldTable.empty());
    EXPECT_FALSE(dd.strengthenGoldTable.empty());
    EXPECT_EQ(dd.playerHeadTable.size(), 8u);
    EXPECT_FALSE(dd.storeTable.empty());
    EXPECT_FALSE(dd.taskTable.empty());
    EXPECT_FALSE(dd.levelStarTable.empty());
    EXPECT_FALSE(dd.synthesisTable.empty());
    EXPECT_FALSE(dd.tomorrowAwardTable.empty());
    EXPECT_FALSE(dd.tyroTable.empty());
    EXPECT_FALSE(dd.activityTable.empty());
    EXPECT_FALSE(dd.arenaRankRewardTable.empty());
    EXPECT_FALSE(dd.activityParamTable.empty());
    EXPECT_FALSE(dd.numberOfTimesTable.empty());
    EXPECT_FALSE(dd.levelUpRewardTable.empty());
    EXPECT_FALSE(dd.loadListTable.empty());
    EXPECT_FALSE(dd.blockedWords.empty());
    // An empty string is found inside every text, so a blank entry would match anything in a plain
    // substring search.
    for (const auto& w : dd.blockedWords) EXPECT_FALSE(w.empty());
}

// Follows each id held by a pet, monster or skill row to the row it names. Pets and monsters share
// one checker, and kind tells them apart in the failure text.
TEST_F(SampleTables, CreaturesReferToModelsSkillsAndElements) {
    auto checkCreature = [&](const tagPetData& p, const char* kind) {
        EXPECT_NE(dd.GetModelData(p.ModelID), nullptr) << kind << " " << p.ID;
        EXPECT_NE(dd.GetElementData(p.ElementID), nullptr) << kind << " " << p.ID;
        EXPECT_NE(dd.GetSkillData(p.AttackSkill), nullptr) << kind << " " << p.ID;
        // Zero marks an unused innate slot and is skipped. The attack skill above has no such
        // exception, so every creature needs one.
        for (int s : {p.InnateSkillFrist, p.InnateSkillSecond, p.InnateSkillThird})
            if (s) { EXPECT_NE(dd.GetSkillData(s), nullptr) << kind << " " << p.ID << " skill " << s; }
        EXPECT_GT(p.BaseDefense, 0) << kind << " " << p.ID;   // the defense columns are spelt per file
        EXPECT_GT(p.DefenseGrow, 0) << kind << " " << p.ID;
        EXPECT_GE(p.Career, 1);
        EXPECT_LE(p.Career, 4);
        EXPECT_FALSE(dd.GetCareerText(p.Career).empty());
    };
    for (const auto& [id, p] : dd.petTable) {
        checkCreature(p, "pet");
        EXPECT_GT(p.BeFuseExperience, 0);
        // A fusion price of 0 counts as missing, so each GrowUpType in use needs a nonzero price.
        EXPECT_NE(dd.getFuseGold(p.GrowUpType), 0) << "pet " << id;
        // Star rows are looked up by pet and star together, so one pet needs five of them, for
        // stars 1 to 5.
        for (int star = 1; star <= 5; ++star) EXPECT_NE(dd.GetLevelStarData(id, star), nullptr) << id << "_" << star;
    }
    for (const auto& [id, m] : dd.monsterTable) checkCreature(m, "monster");
    for (const auto& [id, m] : dd.modelTable) EXPECT_FALSE(m.donghuawenjian.empty()) << id;
    // As with innate skills, a function slot of 0 is unused and any other value must lead to a
    // row.
    for (const auto& [id, s] : dd.skillTable)
        for (int f : {s.FunctionFirst, s.FunctionSecond, s.FunctionThird, s.FunctionFourth})
            if (f) { EXPECT_NE(dd.GetSkillFunctionData(f), nullptr) << "skill " << id << " function " << f; }
    // Fusion halves experience unless the pet's element is kind x 100, so pets carry such ids.
    for (const auto& [id, p] : dd.petTable) EXPECT_EQ(p.ElementID % 100, 0) << id;
}

TEST_F(SampleTables, ChaptersReferToMonstersAndItems) {
    for (const auto& [id, c] : dd.chapterTable) {
        EXPECT_NE(dd.GetBigChapterData(c.BigMapID), nullptr) << id;
        // Single seats may be empty (0), but a chapter with all six empty would have no monster at
        // all, so occupied seats are counted.
        int seated = 0;
        for (int m : {c.SeatFrist, c.SeatSecond, c.SeatThird, c.SeatFourth, c.SeatFifth, c.SeatSixth}) {
            if (!m) continue;
            ++seated;
            EXPECT_NE(dd.GetMonsterData(m), nullptr) << "chapter " << id << " monster " << m;
        }
        EXPECT_GT(seated, 0) << id;
        for (int item : {c.DropShow1, c.DropShow2, c.DropShow3, c.DropShow4})
            if (item) { EXPECT_NE(dd.GetItems(item), nullptr) << "chapter " << id << " drop " << item; }
    }
    for (auto* big : dd.GetBigChapterData()) {
        // Both difficulties of a big chapter are fetched separately and must have equally many
        // chapters, at least three each.
        auto normal = dd.GetChapterDataById(big->ID, DIFFICULTY_NORMAL);
        auto hard = dd.GetChapterDataById(big->ID, DIFFICULTY_HARD);
        EXPECT_GE(normal.size(), 3u) << big->ID;
        EXPECT_EQ(normal.size(), hard.size()) << big->ID;
        // Each chapter is worth three stars on either difficulty: three normal and three hard
        // chapters give 3 * (3 + 3) = 18.
        EXPECT_EQ(dd.getBigChapterStarCount(big->ID), 3 * static_cast<int>(normal.size() + hard.size()));
        // The sixth exchange may not ask for more stars than the big chapter can give, or it could
        // never be reached.
        EXPECT_LE(big->ExchangeStar6, dd.getBigChapterStarCount(big->ID));
        // Unlike the drop slots, these six have no zero exception: each must name an existing
        // item.
        for (int item : {big->ExchangeItem1, big->ExchangeItem2, big->ExchangeItem3, big->ExchangeItem4,
                         big->ExchangeItem5, big->ExchangeItem6})
            EXPECT_NE(dd.GetItems(item), nullptr) << big->ID;
        // One chapter per difficulty in each group.
        for (auto* c : normal) EXPECT_EQ(dd.GetChapterDataGroup(big->ID, c->ChapterGroup).size(), 2u);
    }
}

TEST_F(SampleTables, ItemsShopAndRewardsReferToRealRows) {
    std::set<int> types;
    for (const auto& [id, item] : dd.itemTable) {
        types.insert(item.Type);
        // What an item must refer to depends on its type: type 4 needs an existing pet, and type 1
        // needs a nonzero strengthening price for its quality.
        if (item.Type == 4) { EXPECT_NE(dd.GetPetData(item.PetID), nullptr) << id; }
        if (item.Type == 1) { EXPECT_NE(dd.getStrengthenGold(item.Quality), 0) << id; }
    }
    // Equality works in both directions: a type with no items fails, and so does an item whose
    // type is outside 1 to 5.
    EXPECT_EQ(types, (std::set<int>{1, 2, 3, 4, 5}));
    for (const auto& [key, s] : dd.synthesisTable) {
        EXPECT_NE(dd.GetItems(s.SourceItemID), nullptr) << key;
        EXPECT_NE(dd.GetItems(s.TargetItemID), nullptr) << key;
    }
    for (const auto& [id, s] : dd.storeTable) EXPECT_NE(dd.GetItems(s.ItemID), nullptr) << "store " << id;
    std::set<int> classes;
    for (const auto& [id, t] : dd.taskTable) {
        classes.insert(t.TaskClass);
        for (int item : {t.Item1, t.Item2, t.Item3})
            if (item) { EXPECT_NE(dd.GetItems(item), nullptr) << "task " << id; }
        // Zero means the task has no predecessor.
        if (t.NeedPrevTask) { EXPECT_NE(dd.GetTaskData(t.NeedPrevTask), nullptr) << "task " << id; }
    }
    // Only these classes are required. Further classes in the table do not fail the test.
    for (int cls : {2, 4, 5, 8, 13, 29}) EXPECT_EQ(classes.count(cls), 1u) << "task class " << cls;
    for (const auto& [id, p] : dd.activityParamTable) {
        EXPECT_EQ(dd.activityTable.count(static_cast<unsigned>(p.ActivityID)), 1u) << id;
        EXPECT_NE(dd.GetItems(p.ItemID), nullptr) << id;
    }
    for (const auto& [id, r] : dd.levelUpRewardTable) EXPECT_NE(dd.GetItems(r.ItemID), nullptr) << id;
    for (const auto& [id, r] : dd.tomorrowAwardTable)
        for (int item : {r.Item1, r.Item2, r.Item3})
            if (item) { EXPECT_NE(dd.GetItems(item), nullptr) << id; }
}

TEST_F(SampleTables, ProgressionCoversEveryLevelTheRulesRead) {
    // Both ends count, so 151 rows are needed, including one for level 0. The VIP loop below
    // likewise needs 13 levels, 0 to 12, in each of two tables.
    for (int level = 0; level <= 150; ++level) EXPECT_NE(dd.GetLevelExperience(level), nullptr) << level;
    for (int vip = 0; vip <= 12; ++vip) {
        EXPECT_NE(dd.getVipData(vip), nullptr) << vip;
        EXPECT_NE(dd.getVipPrivilegeData(vip), nullptr) << vip;
    }
    for (int feature : {10, 20, 21, 22, 23, 40, 50, 60, 61, 72, 80, 92, 101, 102, 120, 150, 151, 160, 161, 162, 190,
                        230, 240, 241})
        EXPECT_NE(dd.getOpenLevel(static_cast<OpenLevel>(feature)), nullptr) << feature;
    // Totals grow with the level wherever a level has a span.
    const tagLevelExperienceData* prev = nullptr;
    // Compares neighbouring rows, so it relies on ascending level order. A row with total 100 and
    // span 50 must be followed by one with total 150. Levels 0 and 1 are not compared, but prev
    // still moves over them, so level 2 is checked against the row before it.
    for (const auto& [level, row] : dd.levelExperienceTable) {
        if (prev && level >= 2) {
            EXPECT_EQ(row.PlayerRequiredExperienceTotal,
                      prev->PlayerRequiredExperienceTotal + prev->PlayerRequiredExperience) << level;
        }
        prev = &row;
    }
}

TEST_F(SampleTables, TextsForEveryListAndBothColumns) {
    // Exact sizes, so adding or removing a text in one of these lists means changing the number
    // here too.
    EXPECT_EQ(dd.textList900.size(), 13u);
    EXPECT_EQ(dd.textList131.size(), 4u);
    EXPECT_EQ(dd.textList100.size(), 30u);
    EXPECT_EQ(dd.textList6000.size(), 10u);
    EXPECT_EQ(dd.textList400.size(), 5u);
    EXPECT_EQ(dd.textList200.size(), 8u);
    EXPECT_EQ(dd.textList5400.size(), 14u);
    EXPECT_EQ(dd.textList300.size(), 4u);
    EXPECT_EQ(dd.textList9100.size(), 14u);
    EXPECT_EQ(dd.textList5100.size(), 2u);
    for (const auto& [id, text] : dd.stringTable) {
        EXPECT_FALSE(text.empty()) << id;
        // Looked up under the same id as the main text, so a row with only its first column filled
        // fails here.
        EXPECT_FALSE(dd.GetEnglishStringData(id).empty()) << id;
    }
    for (int id : {10108, 10110, 15030, 18020, 18037, 18038}) EXPECT_FALSE(dd.GetStringData(id).empty()) << id;
}

TEST_F(SampleTables, FeatureTablesHaveTheirColumns) {
    using H = std::vector<std::string>;
    EXPECT_EQ(headerOf("name.csv"), (H{"ID", "Name1", "Name2"}));
    EXPECT_EQ(headerOf("help.csv"), (H{"ID", "Name", "Memo", "Type", "Caption"}));
    EXPECT_EQ(headerOf("ngconfig2.csv"),
              (H{"nodeID", "subID", "circleName", "whence_x", "delta_x", "y", "width", "height", "bSame", "tx", "ty"}));
    EXPECT_EQ(headerOf("fgconfig.csv"),
              (H{"FuncID", "order", "gPosX", "gPosY", "bFlipX", "bSwallow", "bRectangle", "circle", "cPosX", "cPosY",
                 "cSizeX", "cSizeY", "whence", "xPosX", "xPosY", "xSizeX", "xSizeY", "content", "direction"}));
    // Random names draw ids from 1 up without gaps.
    CSVParse names;
    names.initWidthFile("name.csv");
    // The post-increment compares first and then advances, so expected ends one past the last id.
    // Ids 1, 2, 3 leave it at 4, and the check after the loop therefore asks for at least two
    // names.
    int expected = 1;
    while (names.Next()) EXPECT_EQ(names.Read("ID"), std::to_string(expected++));
    EXPECT_GT(expected, 2);
    // Every help topic 1..16 has rows, each topic's rows together.
    CSVParse help;
    help.initWidthFile("help.csv");
    // Records a topic only when it differs from the one before. Types 1, 1, 2, 1 would give 1, 2,
    // 1, so a topic split into two blocks shows up as an extra entry.
    std::vector<std::string> order;
    while (help.Next())
        if (order.empty() || order.back() != help.Read("Type")) order.push_back(help.Read("Type"));
    // Must stop the test on failure, because the loop below indexes all sixteen entries.
    ASSERT_EQ(order.size(), 16u);
    for (int t = 1; t <= 16; ++t) EXPECT_EQ(order[static_cast<size_t>(t - 1)], std::to_string(t));
}
