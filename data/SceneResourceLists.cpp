// Load lists of the battle and the chapter map, built from the player's state.
#include "data/SceneResourceLists.h"

#include <cstdio>
#include <map>
#include <vector>

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "util/GlobalEntity.h"
#include "util/LoadList.h"
#include "util/ResourcePaths.h"
#include "util/TextureManager2.h"

namespace sceneres {

std::string effectPicture(const std::string& name) { return GlobalEntity::MergePath("effect/", (name + ".pvr.ccz").c_str()); }
std::string effectFrameList(const std::string& name) { return GlobalEntity::MergePath("effect/", (name + ".plist").c_str()); }
std::string petPicture(const std::string& name) { return GlobalEntity::MergePath("pet/", (name + ".pvr.ccz").c_str()); }
std::string petFrameList(const std::string& name) { return GlobalEntity::MergePath("pet/", (name + ".plist").c_str()); }
std::string petDescription(const std::string& name) { return GlobalEntity::MergePath("pet/", (name + ".ExportJson").c_str()); }
std::string regionPicture(const std::string& name) {
    return GlobalEntity::MergePath("ui2/explore/", (name + ".pvr.ccz").c_str());
}
std::string regionFrameList(const std::string& name) {
    return GlobalEntity::MergePath("ui2/explore/", (name + ".plist").c_str());
}
std::string regionDescription(const std::string& name) {
    return GlobalEntity::MergePath("ui2/explore/", (name + ".ExportJson").c_str());
}

// Only fills the caller's list and loads nothing. Names are gathered first and turned into paths
// at the end. The effects go through a map, so an effect shared by several fighters is listed
// once, while bones is a plain vector and keeps repeats.
void addChapterBattle(int chapterId, LoadList& list) {
    std::vector<int> seats = userLocalData.GetSeatPet();
    std::vector<std::string> bones;
    std::map<std::string, std::string> effects;
    if (chapterId != 0) {
        const std::vector<int> monsters = userLocalData.GetChapterMonster(chapterId);
        bones = userLocalData.GetMonsterAnimtion(monsters);
        const std::vector<std::string> pets = userLocalData.GetPetAnimtion(seats);
        bones.insert(bones.end(), pets.begin(), pets.end());
        userLocalData.GetPetEffect(effects, seats, false);
        // Monster ids belong to the monster table, so the flag must be true here; with false they
        // would be looked up as pet ids and give another row or none.
        userLocalData.GetPetEffect(effects, monsters, true);
    } else {
        // seats is a local copy, so the scripted pets never reach warSeat. Seat pets {5, 9} become
        // {5, 9, 2, 3, 7, 38, 219}.
        for (int id : kGuideBattlePets) seats.push_back(id);
        bones = userLocalData.GetPetAnimtion(seats);
        userLocalData.GetPetEffect(effects, seats, false);
    }
    userLocalData.addPetEffect(effects, list);
    userLocalData.addPetBone(bones, list);
}

}  // namespace sceneres

namespace {

struct SheetFiles {
    const char* plist;
    const char* picture;
};
// The .inc is included twice, each time with a different macro defined; here its BATTLE_SHEET
// entries become rows in the order plist, picture.
constexpr SheetFiles kBattleSheets[] = {
#define BATTLE_SHEET(plist, picture) {plist, picture},
#include "data/SceneResourceLists.inc"
#undef BATTLE_SHEET
};
constexpr const char* kRegions[] = {
#define MAP_REGION(name) name,
#include "data/SceneResourceLists.inc"
#undef MAP_REGION
};

// The battle's shared sheets go into its list, so they leave with the "WarScene" key.
void loadWarList(LoadList list) {
    // AddFrameImage takes the picture first, the reverse of the struct's field order. The sheets
    // must be in the list before the calls below read it.
    for (const auto& s : kBattleSheets) list.AddFrameImage(s.picture, s.plist);
    TextureManager2* loader = TextureManager2::SharedTextureManager();
    loader->setUikey(sceneres::kWarSceneKey, sceneres::kWarSceneKey, list);
    loader->addImageListSyn(sceneres::kWarSceneKey, list.getImageMap());
    loader->addFrameList(sceneres::kWarSceneKey, list.getFrameMap());
    loader->addBoneList(list.getBoneMap());
}

// Goes from the pet row by ModelID to the model row and yields its donghuawenjian, or an empty
// string when either row is absent. Monster rows are tagPetData too, so they share this helper.
std::string armatureOf(tagPetData* pet) {
    if (!pet) return "";
    tagModelData* model = dataDispatcher.GetModelData(pet->ModelID);
    return model ? model->donghuawenjian : "";
}

}  // namespace

// Takes pet table ids, not the unique ids of owned pets. Ids without a pet or model row are
// dropped, so the result can be shorter than petIds and positions need not match.
std::vector<std::string> UserLocalData::GetPetAnimtion(const std::vector<int>& petIds) const {
    std::vector<std::string> out;
    for (int id : petIds) {
        tagPetData* pet = dataDispatcher.GetPetData(id);
        // Checking the model here keeps armatureOf's empty fallback from becoming a nameless path
        // in addPetBone.
        if (!pet || !dataDispatcher.GetModelData(pet->ModelID)) continue;
        out.push_back(armatureOf(pet));
    }
    return out;
}

std::vector<std::string> UserLocalData::GetMonsterAnimtion(const std::vector<int>& monsterIds) const {
    std::vector<std::string> out;
    for (int id : monsterIds) {
        tagPetData* monster = dataDispatcher.GetMonsterData(id);
        if (!monster || !dataDispatcher.GetModelData(monster->ModelID)) continue;
        out.push_back(armatureOf(monster));
    }
    return out;
}

// The name is both key and value, and emplace ignores one already present, so calls for many
// skills build up a set. An id without a skill row adds nothing.
void UserLocalData::InsertEffectMap(std::map<std::string, std::string>& effects, int skillId) const {
    tagSkillData* skill = dataDispatcher.GetSkillData(skillId);
    if (!skill) return;
    for (const std::string* name : {&skill->SkillEffect, &skill->SkillFlyEffect, &skill->UnderAttackEffect,
                                    &skill->ReleaseEffect})
        if (!name->empty()) effects.emplace(*name, *name);
}

// Adds to effects without clearing it, so two calls can merge allies and enemies that come from
// different tables.
void UserLocalData::GetPetEffect(std::map<std::string, std::string>& effects, const std::vector<int>& ids,
                                 bool isMonster) const {
    for (int id : ids) {
        tagPetData* pet = isMonster ? dataDispatcher.GetMonsterData(id) : dataDispatcher.GetPetData(id);
        if (!pet) continue;
        for (int skill : {pet->AttackSkill, pet->InnateSkillFrist, pet->InnateSkillSecond, pet->InnateSkillThird})
            InsertEffectMap(effects, skill);
    }
}

void UserLocalData::addPetEffect(const std::map<std::string, std::string>& effects, LoadList& list) const {
    for (const auto& [name, value] : effects)
        list.AddFrameImage(sceneres::effectPicture(name), sceneres::effectFrameList(name));
}

void UserLocalData::addPetBone(const std::vector<std::string>& names, LoadList& list) const {
    for (const std::string& name : names)
        list.AddBoneImage(sceneres::petPicture(name), sceneres::petFrameList(name), sceneres::petDescription(name));
}

void UserLocalData::getWarSceneRes(LoadList& list) { loadWarList(list); }

// Builds a fresh list and loads it at once. Chapter 0 means the arena here, whereas
// addChapterBattle reads 0 as the guide's battle, so the two are not interchangeable.
void UserLocalData::reloadWarRes(int chapterId) {
    std::vector<std::string> a, b;
    std::map<std::string, std::string> effects;
    const std::vector<int> allies = GetSeatPet();
    if (chapterId != 0) {
        const std::vector<int> enemies = GetChapterMonster(chapterId);
        a = GetMonsterAnimtion(enemies);
        b = GetPetAnimtion(allies);
        GetPetEffect(effects, allies, false);
        GetPetEffect(effects, enemies, true);
    } else {
        // The opponents' seats hold pet table ids, so both sides use the pet lookups and the flag
        // stays false.
        const std::vector<int> enemies = GetArenaPet();
        a = GetPetAnimtion(allies);
        b = GetPetAnimtion(enemies);
        GetPetEffect(effects, allies, false);
        GetPetEffect(effects, enemies, false);
    }
    LoadList list;
    addPetEffect(effects, list);
    addPetBone(a, list);
    addPetBone(b, list);
    loadWarList(list);
}

void UserLocalData::getLevelSceneRes(LoadList& list, const std::string& key) {
    TextureManager2* loader = TextureManager2::SharedTextureManager();
    // key names what to drop and may differ from the key loaded below. Dropping comes first: with
    // key equal to "LevelScene", a later removal would hit the set just registered.
    loader->removeUiByKey(key);
    for (const res::Path* p : {&res::ui2_explore_guankaqianL_png, &res::ui2_explore_guankaqianR_png,
                               &res::ui2_explore_guankaL_png, &res::ui2_explore_guankaR_png,
                               &res::ui2_explore_guankahouL_png})
        list.AddImage(p->str());
    list.AddFrameImage(res::ui2_PrimaryCity_mainCity0_png.str(), res::ui2_PrimaryCity_mainCity0_plist.str());
    // The map draws its path pictures from ui2/levelScene/ and its locked pictures from ui2/explore/.
    char name[32];
    // The longest name, "chapterDis10.png", takes 17 bytes with its terminator, so the 32-byte
    // buffer holds them all.
    for (int n = 1; n <= 10; ++n) {
        std::snprintf(name, sizeof name, "line%d.png", n);
        list.AddImage(GlobalEntity::MergePath("ui2/levelScene/", name));
        std::snprintf(name, sizeof name, "chapterDis%d.png", n);
        list.AddImage(GlobalEntity::MergePath("ui2/explore/", name));
    }
    for (const char* region : kRegions)
        list.AddBoneImage(sceneres::regionPicture(region), sceneres::regionFrameList(region),
                          sceneres::regionDescription(region));
    // list is the caller's own object: it keeps the entries added above, and whatever it held on
    // entry is registered and loaded with them.
    loader->setUikey(sceneres::kLevelSceneKey, sceneres::kLevelSceneKey, list);
    loader->addImageListSyn(sceneres::kLevelSceneKey, list.getImageMap());
    loader->addFrameList(sceneres::kLevelSceneKey, list.getFrameMap());
    loader->addBoneList(list.getBoneMap());
}
