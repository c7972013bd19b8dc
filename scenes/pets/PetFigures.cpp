/*
 * Turns rows of the pet and model tables into pictures: a looping figure, grade and element
 * pictures, a framed icon, and animations from sprite sheets. A figure needs its armature
 * registered first, so the order is loadArmature, then figure, then unloadArmature once the figure
 * is gone. The picture tables start at 0 while the game data counts from 1, so the lookups test
 * the range and subtract one. No state is kept here between calls; armatures and frames live in
 * the engine's shared managers.
 */
#include "scenes/pets/PetFigures.h"

#include "data/ConfigRecords.h"
#include "data/DataDispatcher.h"
#include "data/SceneResourceLists.h"
#include <cstdio>

#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/Armature.h"
#include "engine/ArmatureDataManager.h"
#include "engine/Log.h"
#include "engine/SpriteFrameCache.h"
#include "scenes/battle/BattlePictures.h"
#include "scenes/battle/PetSprite.h"
#include "ui/KitParts.h"
#include "util/ResourcePaths.h"

using namespace engine;

namespace petfig {

namespace {
// The order is tied to the data, since GrowUpType minus one is the index: type 1 gives GD, type 4
// gives GA and type 6 gives GSSS. kGradeFrames is indexed the same way.
const res::Path* const kGrades[6] = {&res::ui2_general_GD_png, &res::ui2_general_GC_png, &res::ui2_general_GB_png,
                                     &res::ui2_general_GA_png, &res::ui2_general_GS_png, &res::ui2_general_GSSS_png};
const res::Path* const kElements[5] = {&res::ui2_general_iconGrass_png, &res::ui2_general_iconThunder_png,
                                       &res::ui2_general_iconWind_png, &res::ui2_general_iconWater_png,
                                       &res::ui2_general_iconFire_png};
const res::Path* const kGradeFrames[6] = {&res::ui2_general_GCellFrame_png, &res::ui2_general_GFrameGreen_png,
                                          &res::ui2_general_GFrameBlue_png, &res::ui2_general_GFramePurple_png,
                                          &res::ui2_general_GFrameOrange_png, &res::ui2_general_GFrameRed_png};
}  // namespace

tagModelData* modelOf(const tagPetData* pet) { return pet ? dataDispatcher.GetModelData(pet->ModelID) : nullptr; }

bool loadArmature(const tagModelData& model) {
    if (model.donghuawenjian.empty()) return false;
    return ArmatureDataManager::instance().addArmatureFileInfo(sceneres::petPicture(model.donghuawenjian),
                                                               sceneres::petFrameList(model.donghuawenjian),
                                                               sceneres::petDescription(model.donghuawenjian));
}

void unloadArmature(const tagModelData& model) {
    if (model.donghuawenjian.empty()) return;
    // Removal goes by the description path, so it must be built from the same name that
    // loadArmature used.
    ArmatureDataManager::instance().removeArmatureFileInfo(sceneres::petDescription(model.donghuawenjian));
}

PetSprite* figure(const tagModelData& model) {
    if (!ArmatureDataManager::instance().hasArmature(model.donghuawenjian)) {
        log("pets: no armature %s for model %d", model.donghuawenjian.c_str(), model.id);
        return nullptr;
    }
    Armature* body = Armature::create(model.donghuawenjian);
    PetSprite* unit = PetSprite::create();
    if (!body || !unit) return nullptr;
    body->play(kIdle, -1, 1);
    unit->AddPetBodyArmature(body);
    unit->setAnchorPoint(unit->ConvertAnchorPoint(model.zhanlidian));
    return unit;
}

Sprite* gradePicture(int growUpType) {
    if (growUpType < 1 || growUpType > 6) return nullptr;
    return Sprite::create(*kGrades[growUpType - 1]);
}

Sprite* elementIcon(int elementType) {
    if (elementType < 1 || elementType > 5) return nullptr;
    return Sprite::create(*kElements[elementType - 1]);
}

// The 0 for an unknown element lies outside the 1..5 that elementIcon accepts, so the result can
// be handed on as it is and then gives no icon.
int elementTypeOf(const tagPetData* pet) {
    if (!pet) return 0;
    const tagElementData* e = dataDispatcher.GetElementData(pet->ElementID);
    return e ? e->ElementType : 0;
}

Sprite* iconWithFrame(const tagPetData* pet) {
    // A null row or a grade outside 1..6 falls back to the frame of grade 1. The icon becomes a
    // child of the frame, so moving or scaling the returned sprite takes both along.
    const int grade = pet && pet->GrowUpType >= 1 && pet->GrowUpType <= 6 ? pet->GrowUpType : 1;
    Sprite* frame = kit::picture(*kGradeFrames[grade - 1]);
    const tagModelData* model = modelOf(pet);
    if (model && !model->icon.empty()) {
        if (Sprite* icon = battlepics::picture(model->icon)) {
            const Size fs = frame->getContentSize();
            icon->setPosition(fs.width / 2, fs.height / 2);
            frame->addChild(icon, 1);
        }
    }
    return frame;
}

// Frames missing from the cache are skipped: with 12 asked for and one absent, 11 are played,
// which at a delay of 0.1 lasts about 1.1 seconds. The format must take exactly one int, and a
// built name may have at most 63 characters, because snprintf cuts it to the buffer.
Sprite* frameEffect(const std::string& format, int frames, float delay, bool forever, std::function<void()> done) {
    std::vector<SpriteFrame*> list;
    auto& cache = SpriteFrameCache::instance();
    for (int i = 1; i <= frames; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, format.c_str(), i);
        if (SpriteFrame* f = cache.spriteFrameByName(name)) list.push_back(f);
    }
    Sprite* s = list.empty() ? nullptr : Sprite::createWithSpriteFrame(list.front());
    if (!s) {
        if (done) done();
        return nullptr;
    }
    Animate* play = Animate::create(Animation::createWithSpriteFrames(list, delay));
    // An endless animation has no end to report, so done is dropped here. In the other branch done
    // runs before RemoveSelf.
    if (forever) s->runAction(RepeatForever::create(play));
    else s->runAction(Sequence::create(play, CallFunc::create([done] {
                                           if (done) done();
                                       }),
                                       RemoveSelf::create()));
    return s;
}

}  // namespace petfig
