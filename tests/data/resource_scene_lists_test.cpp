/*
 * Checks which pictures, effect sheets and armatures the battle and chapter map scenes ask for,
 * and that they leave the engine's caches with their scene key. The fixture fills the global data
 * tables with a few rows that are linked by id: pet or monster to model and skills, and those to
 * file names. The tests build a LoadList from them and inspect either the list or what
 * TextureManager2 has loaded. Tables, player data and caches outlive a test, so they are cleared
 * on both sides of it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "data/DataDispatcher.h"
#include "data/SceneResourceLists.h"
#include "data/UserLocalData.h"
#include "engine/ArmatureDataManager.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/testing/TestSupport.h"
#include "util/LoadList.h"
#include "util/TextureManager2.h"

namespace {

// Pets, monsters, models and skills named after files the generator writes.
class SceneLists : public ::testing::Test {
protected:
    // Members are constructed in the order they are declared, so the harness exists before tm asks
    // for the shared manager.
    engine::test::Harness harness;
    TextureManager2* tm = TextureManager2::SharedTextureManager();
    std::vector<std::string> unreadable;

    void SetUp() override {
        engine::FileUtils::instance().setSearchPaths({std::string(BUILD_DIR) + "/res/"});
        tm->resetForTest();
        engine::ArmatureDataManager::instance().removeAll();
        engine::SpriteFrameCache::instance().removeSpriteFrames();
        engine::TextureCache::instance().removeAllTextures();
        clear();
        model(1, "qingyechong");
        model(2, "pet01");
        skill(10, "hit5", "", "under5", "release5");
        skill(11, "hit5", "", "under5", "");  // no release effect
        skill(12, "skill_eff51", "", "", "");
        // Pet 1 leads through model 1 to "qingyechong", and through skills 10 and 12 to the
        // effects hit5, under5, release5 and skill_eff51. A 0 marks a skill slot that is not used.
        pet(dataDispatcher.petTable, 1, 1, {10, 12, 0, 0});
        pet(dataDispatcher.petTable, 2, 99, {11, 0, 0, 0});  // its model row is missing
        pet(dataDispatcher.petTable, 3, 1, {10, 0, 0, 0});
        pet(dataDispatcher.monsterTable, 501, 2, {11, 0, 0, 0});
        // Keeps only the lines that contain "cannot", so a test can require that no file failed to
        // load. It is installed last, after the caches have been reset.
        engine::setLogSink([this](const std::string& line) {
            if (line.find("cannot") != std::string::npos) unreadable.push_back(line);
        });
    }
    void TearDown() override {
        // Removed first, since the sink captures this and the clean-up below might still log.
        engine::setLogSink(nullptr);
        clear();
        userLocalData.vUserPet.clear();
        userLocalData.warSeat = tagUserWarSeat{};
        for (auto& s : userLocalData.arenaSeat) s = 0;
        tm->resetForTest();
        engine::ArmatureDataManager::instance().removeAll();
        engine::SpriteFrameCache::instance().removeSpriteFrames();
        engine::TextureCache::instance().removeAllTextures();
    }
    // Empties the four tables that SetUp fills. The chapter table is not among them, so a test
    // that adds a chapter has to erase it itself.
    static void clear() {
        dataDispatcher.petTable.clear();
        dataDispatcher.monsterTable.clear();
        dataDispatcher.modelTable.clear();
        dataDispatcher.skillTable.clear();
    }
    static void model(int id, const char* armature) {
        tagModelData m;
        m.id = id;
        m.donghuawenjian = armature;
        dataDispatcher.modelTable[id] = m;
    }
    static void skill(int id, const char* effect, const char* fly, const char* under, const char* release) {
        tagSkillData s;
        s.ID = id;
        s.SkillEffect = effect;
        s.SkillFlyEffect = fly;
        s.UnderAttackEffect = under;
        s.ReleaseEffect = release;
        dataDispatcher.skillTable[id] = s;
    }
    // Needs exactly the four slots in order, attack skill first and then the three innate ones: a
    // shorter list would be read past its end. The table is a parameter because pets and monsters
    // share one row type.
    static void pet(std::map<int, tagPetData>& table, int id, int modelId, std::vector<int> skills) {
        tagPetData p;
        p.ID = id;
        p.ModelID = modelId;
        p.AttackSkill = skills[0];
        p.InnateSkillFrist = skills[1];
        p.InnateSkillSecond = skills[2];
        p.InnateSkillThird = skills[3];
        table[id] = p;
    }
    static bool hasFrame(const char* name) {
        return engine::SpriteFrameCache::instance().spriteFrameByName(name) != nullptr;
    }
};

TEST_F(SceneLists, PetWithoutModelAddsNoArmatureButItsEffects) {
    // Pets 1 and 3 both use model 1, so the name comes back twice: duplicates are kept at this
    // stage. Pet 2 has no model row and 404 is no pet at all, and both are passed over.
    EXPECT_EQ(userLocalData.GetPetAnimtion({1, 2, 3, 404}), (std::vector<std::string>{"qingyechong", "qingyechong"}));
    // Id 1 exists only as a pet, so the monster lookup ignores it.
    EXPECT_EQ(userLocalData.GetMonsterAnimtion({501, 1}), std::vector<std::string>{"pet01"});
    std::map<std::string, std::string> effects;
    // The last argument chooses the table, false for pets and true for monsters. Pet 2 lacks a
    // model but still contributes the effects of skill 11.
    userLocalData.GetPetEffect(effects, {2}, false);
    EXPECT_EQ(effects, (std::map<std::string, std::string>{{"hit5", "hit5"}, {"under5", "under5"}}));
}

TEST_F(SceneLists, SharedSkillsAddTheirEffectOnce) {
    std::map<std::string, std::string> effects;
    // Pets 1 and 3 share skill 10, and monster 501 brings hit5 and under5 again through skill 11.
    // The map is keyed by effect name, so the repeats add nothing.
    userLocalData.GetPetEffect(effects, {1, 3}, false);
    userLocalData.GetPetEffect(effects, {501}, true);
    EXPECT_EQ(effects.size(), 4u);  // hit5, release5, skill_eff51, under5
    LoadList list;
    userLocalData.addPetEffect(effects, list);
    EXPECT_EQ(list.getFrameMap().size(), 4u);
    EXPECT_EQ(list.getImageMap().count("effect/hit5.pvr.ccz"), 1u);
    // The key of a frame entry is the picture path with the frame list path appended directly,
    // without a separator.
    EXPECT_EQ(list.getFrameMap().count("effect/hit5.pvr.cczeffect/hit5.plist"), 1u);
}

TEST_F(SceneLists, EmptyReleaseEffectLeavesTheOtherThree) {
    std::map<std::string, std::string> effects;
    // Skill 11 has only hit5 and under5. Its two empty names must not become entries, since an
    // empty name would later turn into a path that does not exist.
    userLocalData.InsertEffectMap(effects, 11);
    EXPECT_EQ(effects.size(), 2u);  // the fly effect is empty too
    userLocalData.InsertEffectMap(effects, 404);  // no such skill
    EXPECT_EQ(effects.size(), 2u);
}

TEST_F(SceneLists, BattleSheetsLeaveWithTheBattleKey) {
    LoadList list;
    userLocalData.addPetBone({"qingyechong"}, list);
    // Adds the battle's own sheets to the list and loads all of it under the key "WarScene", so
    // the armature added above is released with that key as well.
    userLocalData.getWarSceneRes(list);
    EXPECT_TRUE(hasFrame("fanshang0.png"));
    EXPECT_TRUE(hasFrame("shanghai0.png"));
    EXPECT_TRUE(engine::ArmatureDataManager::instance().hasArmature("qingyechong"));
    // The streamed part is evaluated only when the expectation fails, so front() is not called on
    // an empty vector.
    EXPECT_TRUE(unreadable.empty()) << unreadable.front();

    tm->removeUiByKey("WarScene");
    EXPECT_FALSE(hasFrame("fanshang0.png"));
    EXPECT_FALSE(hasFrame("shanghai0.png"));
    EXPECT_FALSE(engine::ArmatureDataManager::instance().hasArmature("qingyechong"));
}

TEST_F(SceneLists, ReplayedArenaBattleWithEmptyOpponentLoadsOnlyThePlayersSide) {
    tagUserPet mine;
    mine.id = 77;
    mine.petId = 1;
    userLocalData.vUserPet.push_back(mine);
    // A seat holds the id of the owned pet, here 77, and not the pet table's id. The path runs
    // from seat 77 to petId 1, then to model 1 and "qingyechong".
    userLocalData.warSeat.seat[0] = 77;
    userLocalData.reloadWarRes(0);
    userLocalData.reloadWarRes(0);  // a replay registers "WarScene" again
    EXPECT_TRUE(unreadable.empty()) << unreadable.front();
    // Armature references are counted under the three paths joined together. The count must be 1
    // after two loads: if the replay added a second reference, the single removal below would
    // leave the files in memory.
    EXPECT_EQ(tm->boneRefs(sceneres::petPicture("qingyechong") + sceneres::petFrameList("qingyechong") +
                           sceneres::petDescription("qingyechong")),
              1);
    EXPECT_EQ(engine::ArmatureDataManager::instance().armatureNames(), std::vector<std::string>{"qingyechong"});
    EXPECT_TRUE(hasFrame("hit50.png"));
    tm->removeUiByKey("WarScene");
    EXPECT_FALSE(hasFrame("hit50.png"));
    EXPECT_EQ(tm->imageRefs(sceneres::petPicture("qingyechong")), 0);
}

TEST_F(SceneLists, ChapterMapListReleasesTheSceneLeftAndFindsEveryFile) {
    LoadList hub;
    hub.AddImage("ui2/general/GBg.png");
    // Registers one picture for the hub, so there is something to release when the chapter map is
    // opened from it.
    tm->addLoadListSyn("PrimaryCity", "PrimaryCity", hub);
    LoadList list;
    // The second argument is the key of the scene being left. Its picture has no reference
    // afterwards.
    userLocalData.getLevelSceneRes(list, "PrimaryCity");
    EXPECT_EQ(tm->imageRefs("ui2/general/GBg.png"), 0);
    EXPECT_EQ(list.getBoneMap().size(), 10u);
    EXPECT_EQ(list.getFrameMap().size(), 1u);
    // The sum is 36. Its 1 and 10 equal the numbers of frame lists and armatures checked above.
    EXPECT_EQ(list.getImageMap().size(), 5u + 1u + 20u + 10u);
    EXPECT_EQ(list.getImageMap().count("ui2/explore/guankahouR.png"), 0u);
    // The last number of one series and the first of the other, to catch a loop that runs from 0
    // to 9.
    EXPECT_EQ(list.getImageMap().count("ui2/levelScene/line10.png"), 1u);
    EXPECT_EQ(list.getImageMap().count("ui2/explore/chapterDis1.png"), 1u);
    EXPECT_TRUE(unreadable.empty()) << unreadable.front();
    EXPECT_TRUE(engine::ArmatureDataManager::instance().hasArmature("shuanghudao"));
    EXPECT_EQ(tm->loadKeysOf("LevelScene"), std::vector<std::string>{"LevelScene"});
}

}  // namespace

// Runs three chapter ids against the same player data. Chapter 101 has monster 501, which brings
// pet01 and the effects of skill 11. The player's pet 77 has petId 3, which brings qingyechong and
// the effects of skill 10.
TEST_F(SceneLists, ACampaignBattleListsItsMonstersAndSeatPetsTheGuideBattleItsOwnPets) {
    model(3, "pet02");
    skill(13, "guide13", "", "", "");
    // Only this row leads to pet02 and guide13, so their presence in the case for chapter 0, and
    // their absence from the other two, shows whether the guide's pets were used.
    pet(dataDispatcher.petTable, 219, 3, {13, 0, 0, 0});   // one of the guide battle's pets
    tagChapterData chapter;
    chapter.ID = 101;
    chapter.SeatFrist = 501;
    dataDispatcher.chapterTable[101] = chapter;
    tagUserPet mine;
    mine.id = 77;
    mine.petId = 3;
    userLocalData.vUserPet.push_back(mine);
    // The third seat is used while the first two stay empty, so a search that stopped at the first
    // empty seat would miss the pet.
    userLocalData.warSeat.seat[2] = 77;
    struct Case {
        int chapter;
        std::vector<std::string> armatures;
        std::vector<std::string> effects;
    };
    const Case cases[] = {
        {101, {"pet01", "qingyechong"}, {"hit5", "release5", "under5"}},
        {0, {"qingyechong", "pet02"}, {"guide13", "hit5", "release5", "under5"}},   // no monsters
        {999, {"qingyechong"}, {"hit5", "release5", "under5"}},                    // an unknown chapter
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chapter);
        LoadList list;
        sceneres::addChapterBattle(c.chapter, list);
        std::vector<std::string> armatures, effects;
        for (const auto& [key, entry] : list.getBoneMap()) armatures.push_back(entry.file);
        for (const auto& [key, entry] : list.getFrameMap()) effects.push_back(entry.file);
        std::vector<std::string> wantArmatures, wantEffects;
        for (const auto& a : c.armatures) wantArmatures.push_back(sceneres::petPicture(a));
        for (const auto& e : c.effects) wantEffects.push_back(sceneres::effectPicture(e));
        // Both armature lists are sorted, so their order in the cases does not matter. The effects
        // are compared as the frame map yields them, so a new case must name its effects
        // alphabetically. Comparing whole vectors also catches an entry too many.
        std::sort(armatures.begin(), armatures.end());
        std::sort(wantArmatures.begin(), wantArmatures.end());
        EXPECT_EQ(armatures, wantArmatures);
        EXPECT_EQ(effects, wantEffects);
    }
    // The fixture does not clear the chapter table, so the row would stay there for later tests.
    dataDispatcher.chapterTable.erase(101);
}
