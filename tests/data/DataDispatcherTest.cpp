/*
 * Holds the table store to its rules by writing small CSV files, running one loader or the whole
 * load, and reading the rows back through getters and public tables. Cell texts go through the
 * tablecell converters, which take what they can read from the front of a cell and answer zero for
 * the rest; loaders then key the rows, and getters look them up without adding any. The Tables
 * fixture gives each test its own store and files, while the texture, frame, settings and
 * notification objects are shared, so the icon tests release what they loaded.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "TableFiles.h"
#include "data/DataDispatcher.h"
#include "data/DataDispatcherConvert.h"
#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/NotificationCenter.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/UserDefault.h"

namespace {
// Keeps the order of the list, so a comparison with the result checks sorting as well as
// membership.
std::vector<int> ids(const std::vector<tagChapterData*>& list) {
    std::vector<int> out;
    for (auto* c : list) out.push_back(c->ID);
    return out;
}
}  // namespace

TEST(TableCell, ConvertsLeniently) {
    struct IntCase { const char* cell; int64_t as64; int as32; };
    // Reading stops at the first character that does not fit, so "1.9" gives 1. toInt keeps the
    // low 32 bits of the 64-bit value: 4294967297 is 2^32 + 1 and gives 1. The last text exceeds
    // 64 bits and is held at the maximum, whose low 32 bits are all ones, hence -1.
    const IntCase ints[] = {
        {"", 0, 0}, {"abc", 0, 0}, {"12abc", 12, 12}, {"1.9", 1, 1}, {"  -7", -7, -7}, {"+5", 5, 5},
        {"0.15", 0, 0}, {"4294967296", 4294967296LL, 0}, {"4294967297", 4294967297LL, 1},
        {"6000000000", 6000000000LL, static_cast<int>(6000000000LL - 2 * 4294967296LL)},
        {"99999999999999999999999", std::numeric_limits<int64_t>::max(), -1},
    };
    for (const auto& c : ints) {
        EXPECT_EQ(tablecell::toInt64(c.cell), c.as64) << c.cell;
        EXPECT_EQ(tablecell::toInt(c.cell), c.as32) << c.cell;
    }
    // The 16-bit converters wrap in the same way: 65537 - 65536 = 1, and 65535 read as signed is
    // -1.
    EXPECT_EQ(tablecell::toU16("65537"), 1);
    EXPECT_EQ(tablecell::toI16("65535"), -1);

    EXPECT_FLOAT_EQ(tablecell::toFloat("0.15"), 0.15f);
    EXPECT_FLOAT_EQ(tablecell::toFloat(""), 0.0f);
    EXPECT_FLOAT_EQ(tablecell::toFloat("x"), 0.0f);
    EXPECT_FLOAT_EQ(tablecell::toFloat("2.5e1x"), 25.0f);
    EXPECT_TRUE(std::isinf(tablecell::toFloat("1e300")));   // no undefined narrowing

    struct PointCase { const char* cell; float x, y; };
    // A point needs a semicolon, so "7" alone gives (0, 0). Each part is read as a whole number,
    // which turns 12.5 into 12, and a third part is ignored.
    const PointCase points[] = {
        {"7", 0, 0}, {"", 0, 0}, {"7;-3;9", 7, -3}, {"12.5;3", 12, 3}, {"0.5;0.5", 0, 0}, {"10;-20", 10, -20},
        {" 4 ; 5 ", 4, 5},
    };
    for (const auto& c : points) {
        engine::Vec2 p = tablecell::toPoint(c.cell);
        EXPECT_EQ(p, engine::Vec2(c.x, c.y)) << c.cell;
    }
}

TEST(TableCell, NumbersReadAsTheCLibraryReadsThem) {
    // The converters read straight from the row; strtoll and strtod stay the reference.
    auto check = [](const std::string& cell) {
        // strtoll stops at the limits of 64 bits, so texts beyond them must give the largest or
        // smallest value here as well.
        const long long ref64 = std::strtoll(cell.c_str(), nullptr, 10);
        EXPECT_EQ(tablecell::toInt64(cell), ref64) << "[" << cell << "]";
        const double d = std::strtod(cell.c_str(), nullptr);
        const float got = tablecell::toFloat(cell);
        if (std::isnan(d)) {
            // NaN compares unequal to itself, so an equality check could not pass.
            EXPECT_TRUE(std::isnan(got)) << "[" << cell << "]";
        } else if (std::fabs(d) <= std::numeric_limits<float>::max()) {
            EXPECT_EQ(got, static_cast<float>(d)) << "[" << cell << "]";
        } else {
            // Above the largest float the result must be infinite, without rounding back:
            // -3.4028235e38 as a double lies just past the limit, about 3.40282347e38, and so has
            // to read as minus infinity.
            EXPECT_EQ(got, d > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity())
                << "[" << cell << "]";
        }
    };
    // Collects limits of the 64-bit range, signs and exponents without digits, hexadecimal forms,
    // infinities and NaNs. The last literal is split because "\x1c5" would be read as one
    // hexadecimal escape.
    const char* const cells[] = {
        "9223372036854775807", "9223372036854775808", "-9223372036854775808", "-9223372036854775809",
        " \t\n\v\f\r-3", "+-1", "-+1", "+", "-", "+.5", "-.5", ".", "e5", "1.e5", "1e", "1e+", "00012",
        "0x1p3", "-0x1P-3", "+0x10", "0x", "inf", "-INF", "+infinity", "nan", "-nan", "nan(12)", "1e400",
        "-1e400", "1e-400", "4.9e-324", "3.4028236e38", "-3.4028235e38", "0.1000000000000000055511151231257827",
        "123456789012345678901234567890", "1_000", "12abc", "\x1c" "5",
    };
    for (const char* c : cells) check(c);
    // A fixed-seed sweep over short texts of number characters.
    const char alphabet[] = "0123456789.+-eExXinfaN \t";
    uint32_t seed = 12345;
    for (int n = 0; n < 20000; ++n) {
        std::string cell;
        // Lengths run from 0 to 11, so the empty cell is covered too.
        for (size_t len = (seed >> 8) % 12; len > 0; --len) {
            seed = seed * 1664525u + 1013904223u;
            cell += alphabet[(seed >> 16) % (sizeof alphabet - 1)];
        }
        seed = seed * 1664525u + 1013904223u;
        check(cell);
    }
}

class Tables : public ::testing::Test {
protected:
    // Declared before the store, so the files exist first and are taken away after the store is
    // gone.
    TableFiles files;
    DataDispatcher dd;
};

TEST_F(Tables, FirstRowOfAKeyWinsAndEmptyKeysAreZero) {
    // Three rows compete for key 0: the one with an empty ID, the blank line, which has no columns
    // at all, and the one that writes 0. The first of them stays, so two keys remain.
    files.write("task.csv", "ID,Name\n3,first\n3,second\n,blank\n\n0,zero\n");
    dd.LoadTaskData();
    ASSERT_EQ(dd.taskTable.size(), 2u);
    EXPECT_EQ(dd.GetTaskData(3)->Name, "first");
    EXPECT_EQ(dd.GetTaskData(0)->Name, "blank");   // the blank line and the 0 row came later
}

TEST_F(Tables, GettersNeverAddRows) {
    files.write("pet.csv", "ID,Name\n1,a\n");
    files.write("fusegold.csv", "ID,level,gold\n1,1,500\n");
    files.write("strengthenGold.csv", "ID,gold\n2,200\n");
    files.write("number_of_times.csv", "ID,LuckyCatSpend,PetSummonGoldSpend\n1,10,10000\n");
    dd.LoadPetData();
    dd.loadFuseGold();
    dd.loadStrengthenGold();
    dd.loadNumberOfTimes();
    // Two rounds, because a getter that inserted on a miss would answer from the new row the
    // second time; the sizes checked afterwards would also have grown.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(dd.GetPetData(9), nullptr);
        EXPECT_EQ(dd.GetMonsterData(1), nullptr);   // pets and monsters are separate key spaces
        EXPECT_EQ(dd.getFuseGold(7), 0);
        EXPECT_EQ(dd.getStrengthenGold(9), 0);
        EXPECT_EQ(dd.getPetSummonGoldSpend(5), 0);
        EXPECT_EQ(dd.getLuckyCatSpend(5), 0);
        EXPECT_EQ(dd.getNumberOfTimes(5), nullptr);
    }
    EXPECT_EQ(dd.petTable.size(), 1u);
    EXPECT_EQ(dd.fuseGoldTable.size(), 1u);
    EXPECT_EQ(dd.strengthenGoldTable.size(), 1u);
    EXPECT_EQ(dd.numberOfTimesTable.size(), 1u);
    EXPECT_EQ(dd.getFuseGold(1), 500);
    EXPECT_EQ(dd.getStrengthenGold(2), 200);
    EXPECT_EQ(dd.getPetSummonGoldSpend(1), 10000);
    EXPECT_EQ(dd.getLuckyCatSpend(1), 10);
}

TEST_F(Tables, MonsterRowsUseTheirOwnColumnSpelling) {
    // The monster loader reads baseDefense and defenseGrow in this spelling. The StarLevel and
    // BeFuseExperience columns are there to show that it leaves those fields at zero.
    files.write("monster.csv",
                "ID,baseDefense,defenseGrow,StarLevel,BeFuseExperience,BaseHitRate\n1,40,2.5,3,9,0.85\n");
    dd.LoadMonsterData();
    const tagPetData* m = dd.GetMonsterData(1);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->BaseDefense, 40);
    EXPECT_FLOAT_EQ(m->DefenseGrow, 2.5f);
    EXPECT_EQ(m->StarLevel, 0);
    EXPECT_EQ(m->BeFuseExperience, 0);
    EXPECT_FLOAT_EQ(m->BaseHitRate, 0.85f);

    // A second store starts empty, so its row 1 can come just from the rewritten file. That file
    // spells the column as the pet table does, and the monster loader does not find it.
    DataDispatcher other;
    files.write("monster.csv", "ID,BaseDefense\n1,40\n");
    other.LoadMonsterData();
    EXPECT_EQ(other.GetMonsterData(1)->BaseDefense, 0);

    files.write("pet.csv", "ID,BaseDefense,DefenseGrow,StarLevel,BeFuseExperience\n2,50,1.5,70000,9\n");
    other.LoadPetData();
    EXPECT_EQ(other.GetPetData(2)->BaseDefense, 50);
    // StarLevel has 16 bits: 70000 - 65536 = 4464.
    EXPECT_EQ(other.GetPetData(2)->StarLevel, static_cast<int16_t>(70000 & 0xFFFF));
    EXPECT_EQ(other.GetPetData(2)->BeFuseExperience, 9);
}

TEST_F(Tables, ModelAndSkillPoints) {
    // The empty cell and the single 7 both give (0, 0) as points, while the last but one column is
    // a plain float and keeps its 12.5.
    files.write("model.csv", "beizhu,id,zhanlidian,shifangdian,gongjidian,zhuangjidian,donghuawenjian\n"
                             "m,5,,7,7;-3;9,12.5,pet05\n");
    files.write("skill.csv", "ID,SkillFlyEffectAnchor,TriggerRate\n1,10;-20,0.15\n2,0.5;0.5,x\n");
    // Caption is in the file but is not taken over, so the field reads empty below, while
    // FunctionValue beside it is filled.
    files.write("skill_function.csv", "ID,Caption,FunctionValue\n4,shown nowhere,0.15\n");
    dd.LoadModelData();
    dd.LoadSkillData();
    dd.LoadSkillFunctionData();
    const tagModelData* m = dd.GetModelData(5);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->zhanlidian, engine::Vec2(0, 0));
    EXPECT_EQ(m->shifangdian, engine::Vec2(0, 0));
    EXPECT_EQ(m->gongjidian, engine::Vec2(7, -3));
    EXPECT_FLOAT_EQ(m->zhuangjidian, 12.5f);
    EXPECT_EQ(m->donghuawenjian, "pet05");
    EXPECT_EQ(dd.GetSkillData(1)->SkillFlyEffectAnchor, engine::Vec2(10, -20));
    EXPECT_FLOAT_EQ(dd.GetSkillData(1)->TriggerRate, 0.15f);
    EXPECT_EQ(dd.GetSkillData(2)->SkillFlyEffectAnchor, engine::Vec2(0, 0));
    EXPECT_EQ(dd.GetSkillFunctionData(4)->Caption, "");
    EXPECT_FLOAT_EQ(dd.GetSkillFunctionData(4)->FunctionValue, 0.15f);
}

TEST_F(Tables, SpecialKeys) {
    // The key is the text of PetID and Star joined by an underscore. Rows 1 and 3 both give "5_3",
    // so the first stays; row 2 gives "05_4", which a lookup with the number 5 cannot build.
    files.write("level_star.csv", "ID,PetID,Star,AttributeGrow\n1,5,3,1.3\n2,05,4,1.4\n3,5,3,9\n");
    // Both rows share the source item 41001, which is the key, so the first recipe stays and 40002
    // is dropped.
    files.write("synthesis.csv", "ID,SourceItemID,TargetItemID\n900,41001,40001\n901,41001,40002\n");
    // The VIP column is the key here and the ID column is not; the second row for VIP 1 loses to
    // the first.
    files.write("vip.csv", "ID,VIP,FriendAmount\n77,0,20\n78,1,22\n79,1,99\n");
    files.write("vipprivilege.csv", "ID,VIP,Content\n1,1,first\n2,1,second\n3,0,zero\n");
    // Two columns differ just in case. The key is taken from the lower-case one, so 8 is found and
    // 9 is not.
    files.write("model.csv", "id,ID,icon\n8,9,m.png\n");
    dd.LoadLevelStar();
    dd.LoadSynthesis();
    dd.loadVip();
    dd.loadVipPrivilegeConfigData();
    dd.LoadModelData();

    ASSERT_NE(dd.GetLevelStarData(5, 3), nullptr);
    EXPECT_FLOAT_EQ(dd.GetLevelStarData(5, 3)->AttributeGrow, 1.3f);
    EXPECT_EQ(dd.GetLevelStarData(5, 4), nullptr);   // written "05": loaded but never found
    EXPECT_EQ(dd.levelStarTable.count("05_4"), 1u);

    ASSERT_NE(dd.getSynthesisData(41001), nullptr);
    EXPECT_EQ(dd.getSynthesisData(41001)->TargetItemID, 40001);
    EXPECT_EQ(dd.getSynthesisData(900), nullptr);   // the recipe id is not the key

    ASSERT_NE(dd.getVipData(0), nullptr);
    EXPECT_EQ(dd.getVipData(0)->FriendAmount, 20);
    EXPECT_EQ(dd.getVipData(1)->FriendAmount, 22);
    EXPECT_EQ(dd.getVipData(77), nullptr);

    // The lookup uses the low 16 bits of its argument: 65537 finds the row of VIP 1.
    ASSERT_NE(dd.getVipPrivilegeData(65537), nullptr);
    EXPECT_EQ(dd.getVipPrivilegeData(65537)->Content, "first");
    EXPECT_EQ(dd.getVipPrivilegeData(0)->Content, "zero");

    EXPECT_NE(dd.GetModelData(8), nullptr);
    EXPECT_EQ(dd.GetModelData(9), nullptr);
}

TEST_F(Tables, SixtyFourBitColumnsStayWhole) {
    // The values are chosen above 2^32 so that a 32-bit step anywhere would show: 5000000000 would
    // become 705032704 and 4294967296 would become 0.
    files.write("store.csv", "ID,ActivityBegin,ActivityDuration\n1,5000000000,4294967296\n");
    files.write("level_experience.csv",
                "ID,PlayerRequiredExperienceTotal,PetRequiredExperienceTotal,VipRequiredExperienceTotal\n"
                "1,4294967296,8589934593,12\n");
    files.write("task.csv", "ID,Duration\n1,\n2,6000000000\n");
    files.write("activity.csv", "ID,BeginDataTime,EndDataTime\n1,1767225600,9999999999\n");
    dd.LoadStore();
    dd.LoadLevelExperience();
    dd.LoadTaskData();
    dd.LoadActivity();
    EXPECT_EQ(dd.storeTable.at(1).ActivityBegin, 5000000000LL);
    EXPECT_EQ(dd.storeTable.at(1).ActivityDuration, 4294967296LL);
    EXPECT_EQ(dd.GetLevelExperience(1)->PlayerRequiredExperienceTotal, 4294967296LL);
    EXPECT_EQ(dd.GetLevelExperience(1)->PetRequiredExperienceTotal, 8589934593LL);
    EXPECT_EQ(dd.GetTaskData(1)->Duration, 0);
    EXPECT_EQ(dd.GetTaskData(2)->Duration, 6000000000LL);
    EXPECT_EQ(dd.activityTable.at(1).EndDataTime, 9999999999LL);
}

TEST_F(Tables, StringTableAndTextLists) {
    // Ids 100 to 129 are written without 102, so the list for that range gets 29 texts. The last
    // row appended below has no line end and an empty Chinese text.
    std::string text = "ID,SimplifiedChinese,English\n";
    for (int id = 100; id <= 129; ++id)
        if (id != 102) text += std::to_string(id) + ",t" + std::to_string(id) + ",\n";
    for (int id = 300; id <= 303; ++id) text += std::to_string(id) + ",f" + std::to_string(id) + ",F\n";
    text += "131,c1,Assault\n132,c2,\n900,ok,Done\n";
    text += "18038,day,continuousDay\n18038,dup,Dup\n15030,\"%d级开放\",Opens at level %d\n7,,OnlyEnglish";
    files.write("language.csv", text);
    dd.LoadStringData();

    EXPECT_EQ(dd.GetStringData(99999), "");
    EXPECT_EQ(dd.GetStringData(18038), "day");
    EXPECT_EQ(dd.GetEnglishStringData(18038), "continuousDay");
    EXPECT_EQ(dd.GetEnglishStringData(132), "");
    // The two languages differ here: an empty English text gets no entry, while an empty Chinese
    // one is stored, as id 7 shows.
    EXPECT_EQ(dd.englishStringTable.count(132), 0u);
    EXPECT_EQ(dd.GetStringData(7), "");   // present with an empty text
    EXPECT_EQ(dd.stringTable.count(7), 1u);
    EXPECT_EQ(dd.GetEnglishStringData(7), "OnlyEnglish");   // the last line had no line end

    // A position in the list equals id - 100 just up to the gap; index 2 holds the text of 103.
    // Code that turns an id into an index would be off by one from there on.
    ASSERT_EQ(dd.textList100.size(), 29u);
    EXPECT_EQ(dd.textList100[2], "t103");   // later texts move forward past the gap
    EXPECT_EQ(dd.textList300.size(), 4u);
    EXPECT_EQ(dd.textList131.size(), 2u);
    EXPECT_TRUE(dd.textList6000.empty());

    // Indexes from data are checked.
    EXPECT_EQ(dd.GetCareerText(1), "c1");
    EXPECT_EQ(dd.GetCareerText(0), "");
    EXPECT_EQ(dd.GetCareerText(3), "");
    EXPECT_EQ(dd.GetCareerText(-2147483647 - 1), "");
    // Account replies count from 0, unlike careers: index 0 is the text of id 900.
    EXPECT_EQ(dd.GetAccountReplyText(0), "ok");
    EXPECT_EQ(dd.GetAccountReplyText(12), "");
    EXPECT_EQ(DataDispatcher::textAt(dd.textList300, 4), "");

    // A reload replaces everything; without the file everything is empty.
    files.write("language.csv", "ID,SimplifiedChinese,English\n300,only,\n");
    dd.LoadStringData();
    EXPECT_EQ(dd.textList300, (std::vector<std::string>{"only"}));
    EXPECT_TRUE(dd.textList100.empty());
    EXPECT_EQ(dd.GetStringData(18038), "");
    std::remove((files.dir() + "/language.csv").c_str());
    dd.LoadStringData();
    EXPECT_TRUE(dd.stringTable.empty());
    EXPECT_TRUE(dd.textList300.empty());

    std::vector<std::string> out{"kept"};
    // With no texts for these ids nothing is added, and what the caller's vector already held is
    // not cleared.
    dd.getStringVector(1, 3, out);
    EXPECT_EQ(out, (std::vector<std::string>{"kept"}));
}

TEST_F(Tables, BlockedWords) {
    EXPECT_FALSE(dd.HaveInvalidCharacter("anything"));   // before loading
    // Five rows follow the header: three words, the blank line and the lone comma. The spaces
    // around the third row's word are trimmed, which lets it match in the middle of a sentence.
    files.write("xt_ping_bi_zi.csv", "nei_rong\nbad\n\n 外挂 \nFuck\n,\n");
    dd.LoadMgStringData();
    EXPECT_EQ(dd.blockedWords.size(), 5u);   // empty cells are kept in the list
    struct Case { const char* text; bool blocked; };
    // A plain substring search finds an empty word in any text, so the two empty entries must be
    // passed over or even "hello" would be blocked.
    const Case cases[] = {
        {"hello", false},          // the empty entries match nothing
        {"", false},
        {"notbadatall", true},     // inside a longer word
        {"BAD", false},            // no case folding
        {"我不用外挂的", true},
        {"fuck", false},
        {"Fuck!", true},
    };
    for (const auto& c : cases) EXPECT_EQ(dd.HaveInvalidCharacter(c.text), c.blocked) << c.text;
}

TEST_F(Tables, LoadListNamesByType) {
    // The type decides which file names are built and joined into the key: 1 gives one picture, 2
    // a picture and its list, 3 those two and an ExportJson, 5 a pvr.ccz. Type 4 gives no entry,
    // and neither does "01", so the type is compared as text and not as a number.
    files.write("loadlist.csv", "id,beizhu,type,name\n1,,1,cityBg\n2,,2,ui\n3,,3,pet01\n4,,5,pet01\n5,,4,no\n6,,01,no\n");
    dd.LoadLoadList();
    std::vector<std::string> keys;
    for (const auto& kv : dd.loadListTable) keys.push_back(kv.first);
    EXPECT_EQ(keys, (std::vector<std::string>{"cityBg0.png", "pet01.pvr.ccz", "pet010.pngpet010.plistpet01.ExportJson",
                                              "ui0.pngui0.plist"}));
}

class ChapterQueries : public Tables {
protected:
    void load(const std::string& rows) {
        files.write("chapter.csv", "ID,BigMapID,ChapterGroup,DifficultyType\n" + rows);
        dd.LoadChapterData();
    }
};

TEST_F(ChapterQueries, GroupKeepsTheThreeLowestIds) {
    // Group 1 of map 1 holds 11 to 15 in mixed order, and the result is the three lowest, whatever
    // their difficulty. Map 1 has six chapters with group 2 included, and at three stars each that
    // makes 18.
    load("15,1,1,0\n11,1,1,1\n13,1,1,2\n12,1,1,0\n14,1,1,1\n20,1,2,0\n30,2,1,0\n");
    EXPECT_EQ(ids(dd.GetChapterDataGroup(1, 1)), (std::vector<int>{11, 12, 13}));
    EXPECT_EQ(ids(dd.GetChapterDataGroup(1, 2)), (std::vector<int>{20}));
    EXPECT_TRUE(dd.GetChapterDataGroup(3, 1).empty());
    EXPECT_EQ(dd.getBigChapterStarCount(1), 18);   // all difficulties
    EXPECT_EQ(dd.getBigChapterStarCount(9), 0);
}

TEST_F(ChapterQueries, SortedByGroupThenId) {
    // Group -1 sorts behind group 2 because the groups compare as unsigned numbers, which makes it
    // the largest. The query by difficulty type orders by id alone, so there 50 is last just for
    // its id.
    load("30,1,2,0\n40,1,1,0\n10,1,2,0\n50,1,-1,0\n60,1,1,1\n5,0,3,0\n6,0,1,1\n");
    EXPECT_EQ(ids(dd.GetChapterDataById(1, DIFFICULTY_NORMAL)), (std::vector<int>{40, 10, 30, 50}));
    EXPECT_EQ(ids(dd.getChapterDataByDiffType(1, DIFFICULTY_NORMAL)), (std::vector<int>{10, 30, 40, 50}));
    EXPECT_EQ(ids(dd.GetChapterDataById(1)), (std::vector<int>{40, 60, 10, 30, 50}));
    // Map id 0 has two meanings: without a difficulty it selects the whole table, with one it is
    // matched like any other map id. Chapter 6 also has map 0 but difficulty 1, so it is left out
    // of the second list.
    EXPECT_EQ(ids(dd.GetChapterDataById(0)), (std::vector<int>{6, 40, 60, 10, 30, 5, 50}));   // every chapter
    EXPECT_EQ(ids(dd.GetChapterDataById(0, DIFFICULTY_NORMAL)), (std::vector<int>{5}));     // only BigMapID 0
    EXPECT_EQ(ids(dd.getChapterDataByDiffType(1, DIFFICULTY_HARD)), (std::vector<int>{60}));
}

TEST_F(ChapterQueries, BigChaptersInIdOrder) {
    EXPECT_TRUE(dd.GetBigChapterData().empty());
    files.write("big_chapter.csv", "ID,Name,ChapterMap1\n3,c,m3\n1,a,m1\n2,b,m2\n");
    dd.LoadBigChapter();
    auto all = dd.GetBigChapterData();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0]->ID, 1);
    EXPECT_EQ(all[2]->ChapterMap1, "m3");
    // Both getters hand out pointers to the same stored row, so comparing addresses is enough.
    EXPECT_EQ(dd.GetBigChapterData(2), all[1]);
    EXPECT_EQ(dd.GetBigChapterData(4), nullptr);
}

TEST_F(Tables, OpenLevelsAndExactRewardLookups) {
    files.write("open_level.csv", "ID,Name,Level\n10,chat,0\n60,shop,10\n");
    files.write("arena_rank_reward.csv", "ID,RankRewardGold\n10,100\n20,50\n");
    dd.loadOpenLevel();
    dd.LoadArenaRankReward();
    struct Case { OpenLevel feature; int level; bool open; };
    // A feature is open from its own level on, so 10 is enough for level 10. As an unsigned number
    // -1 is the largest level and opens it too. OPENLEVEL_230 has no row here and stays closed at
    // level 150.
    const Case cases[] = {
        {OPENLEVEL_10, 0, true}, {OPENLEVEL_60, 9, false}, {OPENLEVEL_60, 10, true}, {OPENLEVEL_60, 11, true},
        {OPENLEVEL_60, -1, true},   // unsigned comparison
        {OPENLEVEL_230, 150, false},
    };
    for (const auto& c : cases) EXPECT_EQ(dd.isOpen(c.feature, c.level), c.open) << c.feature << " " << c.level;
    ASSERT_NE(dd.getOpenLevel(OPENLEVEL_60), nullptr);
    EXPECT_EQ(dd.getOpenLevel(OPENLEVEL_60)->Level, 10);
    EXPECT_EQ(dd.getOpenLevel(OPENLEVEL_230), nullptr);
    // Rank rewards need the exact key: 15 lies between two rows and does not fall back to either.
    EXPECT_EQ(dd.getArenaRankReward(15), nullptr);
    EXPECT_EQ(dd.getArenaRankReward(20)->RankRewardGold, 50);
}

TEST_F(Tables, ActivityRowsWrittenAfterLoading) {
    files.write("activity.csv", "ID,Name,ActivityValueType\n6,sale,6\n");
    dd.LoadActivity();
    // Writing a blank row adds it if the key is new and sets its ID; the other fields checked here
    // are at their defaults.
    tagActivityData& written = dd.writeBlankActivity(3);
    EXPECT_EQ(written.ID, 3);
    EXPECT_EQ(dd.activityTable.at(3).Name, "");
    dd.writeBlankActivity(6);   // a loaded row is overwritten the same way
    EXPECT_EQ(dd.activityTable.at(6).Name, "");
    EXPECT_EQ(dd.activityTable.at(6).ActivityValueType, 0);
    dd.eraseActivity(6);
    // Erasing an id that is not in the table does nothing. Of rows 6 and 3 just the written 3 is
    // left.
    dd.eraseActivity(42);
    EXPECT_EQ(dd.activityTable.size(), 1u);
}

TEST_F(Tables, MissingTablesLoadEmptyAndProgressPostsStillGoOut) {
    files.write("item.csv", "ID\n1\n");
    files.write("pet.csv", "ID\n1\n");
    files.write("monster.csv", "ID\n1\n");
    files.write("vipprivilege.csv", "ID,VIP\n1,0\n");
    // A snapshot of table sizes taken inside each progress post; it shows which tables were
    // already filled when that percentage went out.
    struct Seen { int64_t percent; size_t items, stores, pets, monsters, bigChapters, vipPrivileges; };
    std::vector<Seen> seen;
    auto& center = engine::NotificationCenter::instance();
    int listener = center.addPostListener([&](const std::string& name, const engine::Payload& p) {
        if (name != "NOTIFICATIONCSVLOADPERCENT") return;
        // The fallback of -1 makes a post without a number fail the percentage checks instead of
        // passing as 0.
        seen.push_back({p.asInteger(-1), dd.itemTable.size(), dd.storeTable.size(), dd.petTable.size(),
                        dd.monsterTable.size(), dd.bigChapterTable.size(), dd.vipPrivilegeTable.size()});
    });
    dd.LoadGameData();
    // The listener refers to locals of this test and the center outlives them, so it has to be
    // removed before the test returns.
    center.removePostListener(listener);

    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].percent, 20);
    EXPECT_EQ(seen[0].items, 1u);   // after item.csv ...
    EXPECT_EQ(seen[0].pets, 0u);    // ... before pet.csv
    EXPECT_EQ(seen[1].percent, 30);
    EXPECT_EQ(seen[1].pets, 1u);
    EXPECT_EQ(seen[1].monsters, 0u);
    EXPECT_EQ(seen[2].percent, 40);
    EXPECT_EQ(seen[2].monsters, 1u);
    EXPECT_EQ(seen[3].percent, 50);
    EXPECT_EQ(seen[3].vipPrivileges, 1u);

    EXPECT_TRUE(dd.chapterTable.empty());
    EXPECT_TRUE(dd.stringTable.empty());
    EXPECT_TRUE(dd.blockedWords.empty());
    EXPECT_EQ(dd.GetChapterData(1), nullptr);
    EXPECT_EQ(dd.GetStringData(1), "");
    EXPECT_EQ(dd.iconFrameIndex.size(), 3u);   // the three sheets, with no frames
    for (const auto& kv : dd.iconFrameIndex) EXPECT_TRUE(kv.second.empty()) << kv.first;
}

TEST_F(Tables, SoundSwitchesAreStoredOnceAfterTheTables) {
    auto& settings = engine::UserDefault::instance();
    auto& fileUtils = engine::FileUtils::instance();
    // Deleting the file alone would leave the values held in memory; the reload after it makes
    // both switches absent before the load.
    std::remove(settings.filePath().c_str());   // a fresh installation
    settings.reload();
    std::vector<std::string> duringLoad;
    auto& center = engine::NotificationCenter::instance();
    int listener = center.addPostListener([&](const std::string& name, const engine::Payload&) {
        if (name != "NOTIFICATIONCSVLOADPERCENT") return;
        // Reads the settings file as it is on disk at the moment of the post; a file that does not
        // exist yet counts as empty text.
        duringLoad.push_back(fileUtils.getFileData(settings.filePath()).value_or(""));
    });
    dd.LoadGameData();
    center.removePostListener(listener);
    ASSERT_EQ(duringLoad.size(), 4u);
    for (const auto& text : duringLoad) EXPECT_EQ(text, "") << "no settings write between the tables";
    // Reads the file again, so the checks below speak for what was stored and not for what was
    // still in memory.
    settings.reload();
    EXPECT_TRUE(settings.hasKey("issoundopen"));
    EXPECT_TRUE(settings.hasKey("iseffectopen"));
    // The default passed is false, so true can come just from the stored value.
    EXPECT_TRUE(settings.getBoolForKey("issoundopen", false));
    EXPECT_TRUE(settings.getBoolForKey("iseffectopen", false));
}

TEST_F(Tables, IconFrameIndexListsEachSheetsFrames) {
    // The index takes the keys directly under frames: the nested x and the metadata beside it must
    // not turn up as frame names.
    files.write("itemIcon10.plist",
                "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                "<key>frames</key><dict><key>item2.png</key><dict><key>x</key><integer>1</integer></dict>"
                "<key>item1.png</key><dict/></dict><key>metadata</key><dict/></dict></plist>");
    files.write("petIcon10.plist", "<plist><dict><key>metadata</key><dict/></dict></plist>");
    // A list that cannot be parsed still gets an entry for its sheet, with no frames, just like
    // the list without a frames part.
    files.write("peopleIcon10.plist", "not xml at all");
    dd.loadRes();
    std::vector<std::string> sheets;
    for (const auto& kv : dd.iconFrameIndex) sheets.push_back(kv.first);
    EXPECT_EQ(sheets, (std::vector<std::string>{"itemIcon10", "peopleIcon10", "petIcon10"}));
    const auto& items = dd.iconFrameIndex.at("itemIcon10");
    ASSERT_EQ(items.size(), 2u);
    // Each frame name maps to itself.
    EXPECT_EQ(items.at("item1.png"), "item1.png");
    EXPECT_TRUE(dd.iconFrameIndex.at("petIcon10").empty());
    EXPECT_TRUE(dd.iconFrameIndex.at("peopleIcon10").empty());
    dd.releaseEngineResources();
    dd.releaseEngineResources();   // twice is harmless
}

namespace {
// A 2 x 2 picture and a frame list of two 1 x 1 frames on it.
const char kTinyPng[] =
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00\x02\x08\x06"
    "\x00\x00\x00\x72\xb6\x0d\x24\x00\x00\x00\x11\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\xf0\x1f\x84\x41\x08"
    "\x0c\x01\x45\xcc\x07\xf9\xca\x27\x19\xcf\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";
// The frames sit on opposite corners of the picture, pet1.png at {0,0} and pet2.png at {1,1},
// unrotated and without offset.
const char kTwoFrames[] =
    "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>frames</key><dict>"
    "<key>pet1.png</key><dict><key>frame</key><string>{{0,0},{1,1}}</string>"
    "<key>offset</key><string>{0,0}</string><key>rotated</key><false/>"
    "<key>sourceSize</key><string>{1,1}</string></dict>"
    "<key>pet2.png</key><dict><key>frame</key><string>{{1,1},{1,1}}</string>"
    "<key>offset</key><string>{0,0}</string><key>rotated</key><false/>"
    "<key>sourceSize</key><string>{1,1}</string></dict>"
    "</dict></dict></plist>";
}  // namespace

TEST_F(Tables, IconPicturesAreCachedAsTheirFilesAndDecodedOnFirstUse) {
    // The picture data contains NUL bytes, so the string is built with an explicit length; the - 1
    // leaves out the terminator of the literal.
    files.write("petIcon10.png", std::string(kTinyPng, sizeof kTinyPng - 1));
    files.write("petIcon10.plist", kTwoFrames);
    files.write("itemIcon10.png", "not a picture");   // fails as it would in the cache's own load
    // Both sheets list the same two frame names, so the check on the frame's texture below also
    // shows that the broken sheet did not claim them.
    files.write("itemIcon10.plist", kTwoFrames);
    auto& textures = engine::TextureCache::instance();
    const std::string key = textures.keyForPath("petIcon10.png");
    dd.LoadGameData();

    engine::Texture2D* t = textures.textureForKey(key);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->decodePending()) << "no icon drawn yet";
    EXPECT_EQ(t->pixelsWide(), 2);
    EXPECT_EQ(t->pixelsHigh(), 2);
    EXPECT_EQ(t->origin(), engine::Texture2D::Origin::File);   // so a lost context decodes it again
    EXPECT_EQ(t->sourcePath(), key);
    engine::Image direct;
    std::string error;
    // Decodes the same file directly, as the reference for the pixels and the alpha flag of the
    // cached texture.
    ASSERT_TRUE(engine::decodeImageFile(key, direct, error)) << error;
    // Asking for the pixels is what triggers the decoding, so the check that it was pending has to
    // come earlier and the check that it is done comes after.
    EXPECT_EQ(t->pixels(), direct.rgba);
    EXPECT_FALSE(t->decodePending());
    EXPECT_EQ(t->hasPremultipliedAlpha(), direct.premultiplied);
    engine::SpriteFrame* frame = engine::SpriteFrameCache::instance().spriteFrameByName("pet1.png");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getTexture(), t);
    EXPECT_EQ(textures.textureForKey(textures.keyForPath("itemIcon10.png")), nullptr);
    EXPECT_EQ(dd.iconFrameIndex.at("itemIcon10").size(), 2u);   // the names come from the list alone
    dd.releaseEngineResources();
    // The order matters: the store gives up its frames first, and then the texture is unused and
    // the cache can drop it.
    textures.removeUnusedTextures();
    EXPECT_EQ(textures.textureForKey(key), nullptr);
}

TEST_F(Tables, IconFramesStayInTheFrameCacheUntilReleased) {
    files.write("petIcon10.png", std::string(kTinyPng, sizeof kTinyPng - 1));
    files.write("petIcon10.plist", kTwoFrames);
    auto& frames = engine::SpriteFrameCache::instance();
    dd.loadRes();
    ASSERT_NE(frames.spriteFrameByName("pet1.png"), nullptr);
    EXPECT_EQ(dd.iconFrameIndex.at("petIcon10").size(), 2u);
    // This call drops frames that nobody but the cache holds. The store keeps its own hold on the
    // icon frames, so they survive a clean-up between scenes.
    frames.removeUnusedSpriteFrames();   // the icon frames are held
    EXPECT_NE(frames.spriteFrameByName("pet1.png"), nullptr);
    EXPECT_NE(frames.spriteFrameByName("pet2.png"), nullptr);
    dd.releaseEngineResources();
    // The release takes the names out of the frame cache itself; no second call to
    // removeUnusedSpriteFrames is needed.
    EXPECT_EQ(frames.spriteFrameByName("pet1.png"), nullptr);
    EXPECT_EQ(frames.spriteFrameByName("pet2.png"), nullptr);
    // The texture cache is shared with the tests that follow, so the picture loaded here is
    // cleared from it.
    engine::TextureCache::instance().removeUnusedTextures();
}
