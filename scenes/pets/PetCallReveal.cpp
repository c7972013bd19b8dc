// The summoning screen's reveal: what the server granted, one result at a time, on the grey
// layer; a pet card shows the pet's figure and grade, any other item its icon.
#include <cstdio>

#include "data/DataDispatcher.h"
#include "data/SceneResourceLists.h"
#include "data/UserLocalData.h"
#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/ArmatureDataManager.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/SpriteFrameCache.h"
#include "scenes/battle/BattlePictures.h"
#include "scenes/battle/PetSprite.h"
#include "scenes/pets/PetCallLayer.h"
#include "scenes/pets/PetFigures.h"
#include "ui/KitParts.h"
#include "ui/StretchButton.h"
#include "util/FormatText.h"
#include "util/LoadList.h"
#include "util/ResourcePaths.h"
#include "util/SoundManager.h"
#include "util/TextureManager2.h"

using namespace engine;

namespace {

constexpr int kPetCardType = 4;
// Index 10 is the eleventh entry, so continueReveal stops there even if the result holds more.
constexpr int kTenLast = 10;            // a ten summon shows indices 0..10
constexpr int kPointsText = 18050;
// At 24 frames a second a 15-frame burst lasts 0.625 s and one round of the 9-frame glow 0.375 s.
constexpr float kEffectFrame = 1.0f / 24;

Sprite* effect(const res::Path& format, int frames, bool forever, float scale) {
    Sprite* s = petfig::frameEffect(format, frames, kEffectFrame, forever);
    if (s) s->setScale(scale);
    return s;
}

// Null for an unknown item and for any item that is not a pet card. openBall and continueReveal
// both use this test to tell pets from plain items.
const tagPetData* petOfCard(const tagDropItemUnit& unit) {
    const tagItemData* item = dataDispatcher.GetItems(unit.itemId);
    if (!item || item->Type != kPetCardType) return nullptr;
    return dataDispatcher.GetPetData(item->PetID);
}

}  // namespace

// The ball and the result that replaces it both ask here, so they land on the same spot as long as
// index_ does not change in between. A ten summon depends on index_, which continueReveal raises
// before it places the next ball.
Vec2 PetCallLayer::currentPosition() const {
    if (mode_ == kSingle) return Vec2(win_.width / 2, win_.height / 2);
    return resultPosition(index_, win_);
}

// Starts a chain that runs once per result: placeResultBall grows a ball, openBall picks the pet
// or the item path, and continueReveal places the next ball or shows the OK button. items_ is a
// copy, so the swap below leaves the stored drop result as it was.
void PetCallLayer::openPetBall(int mode) {
    mode_ = mode;
    index_ = 0;
    items_ = userLocalData.dropResult.items;
    // Done for exactly eleven entries, so index 10 exists. The entry granted last is revealed
    // third, and the third one last.
    if (items_.size() == 11) std::swap(items_[2], items_[10]);   // the eleventh in the middle of the lower arc
    revealedAt_.clear();
    revealedNodes_.clear();
    createGrayLayer();
    // With no entries openBall would return at once and the chain would never reach the OK button,
    // so it is shown here directly.
    if (items_.empty()) {
        log("PetCallLayer: the summon granted nothing to show");
        showOkButton();
        return;
    }
    placeResultBall();
}

// The ball grows from nothing for half a second and opens when the action ends. It stays in
// resultBall_ until the reveal takes it away, which for a pet still loading can be later than
// that.
void PetCallLayer::placeResultBall() {
    if (!overlay_) return;
    resultBall_ = kit::picture(res::ui2_PetCall_resultBall_png);
    resultBall_->setPosition(currentPosition());
    resultBall_->setScale(0);
    overlay_->addChild(resultBall_, 2);
    resultBall_->runAction(Sequence::create(ScaleTo::create(0.5f, mode_ == kSingle ? 3.0f : 1.0f),
                                            CallFuncN::create([this](Node* n) { openBall(n); })));
}

// The node is not used: index_ alone says which result opens. A card whose pet or model is missing
// takes the item path, so the chain goes on without a figure.
void PetCallLayer::openBall(Node*) {
    if (index_ < 0 || index_ >= static_cast<int>(items_.size())) return;
    const tagDropItemUnit& unit = items_[index_];
    const tagPetData* pet = petOfCard(unit);
    const tagModelData* model = petfig::modelOf(pet);
    if (!pet || !model) {
        if (pet) log("PetCallLayer: pet %d has no model; shown as an item", pet->ID);
        NotificationCenter::instance().post(PETCALL_NOTIFICATIONNOPET);
        return;
    }
    shownModel_ = model;
    const std::string& name = model->donghuawenjian;
    if (ArmatureDataManager::instance().hasArmature(name)) {
        // Already loaded (a pet of an earlier result, or one on the seats): no load, no wait.
        revealPet(unit);
        return;
    }
    // Set before the load is requested, because the completion callback ignores any call made
    // while this name is empty.
    awaitedArmature_ = name;
    LoadList list;
    list.AddBoneImage(sceneres::petPicture(name), sceneres::petFrameList(name), sceneres::petDescription(name));
    loadKeys_.push_back(name);
    TextureManager2::SharedTextureManager()->addLoadListAsyn(name, list);
}

// A completion does not say whose load ended, so the armature manager is asked. If the awaited
// armature is absent while other loads are pending, the wait goes on; if it is absent and none is
// pending, it counts as failed and the pet is revealed without its figure.
void PetCallLayer::callFuncPetBoneAsynAddRequest(const Payload&) {
    if (awaitedArmature_.empty()) return;   // another screen's load
    const bool loaded = ArmatureDataManager::instance().hasArmature(awaitedArmature_);
    if (!loaded && ArmatureDataManager::instance().pendingAsyncLoads() > 0) return;   // ours is still coming
    if (!loaded) log("PetCallLayer: armature %s could not be loaded; the pet is shown without its figure",
                     awaitedArmature_.c_str());
    // Cleared before the reveal, so a later completion returns at the top and does not reveal the
    // same pet twice.
    awaitedArmature_.clear();
    if (index_ >= 0 && index_ < static_cast<int>(items_.size())) revealPet(items_[index_]);
}

// Builds the card in layers by z order: frame and glow at 1, figure at 3, grade at 4 and the burst
// at 5 over everything. A ten summon uses smaller scales and offsets, as its results share the
// screen.
void PetCallLayer::revealPet(const tagDropItemUnit& unit) {
    if (!overlay_) return;
    const tagPetData* pet = petOfCard(unit);
    const tagModelData* model = petfig::modelOf(pet);
    if (!pet || !model) return;
    const bool single = mode_ == kSingle;
    const Vec2 at = currentPosition();
    if (resultBall_) {
        resultBall_->removeFromParent();
        resultBall_ = nullptr;
    }
    Sprite* frame = kit::picture(res::ui2_PetCall_resultFrame_png);
    frame->setPosition(at);
    if (!single) frame->setScale(0.4f);
    overlay_->addChild(frame, 1);
    if (Sprite* grade = petfig::gradePicture(pet->GrowUpType)) {
        grade->setPosition(at + (single ? Vec2(150, 150) : Vec2(70, 80)));
        overlay_->addChild(grade, 4);
    }
    // Grades 5 and 6 get a looping glow and a bigger burst from another effect. For example, grade
    // 6 in a ten summon has the glow at 3.3 and the burst at 5.7, while a grade 4 pet there has no
    // glow and a burst at 1.0.
    const bool rare = pet->GrowUpType == 5 || pet->GrowUpType == 6;
    if (rare) {
        const float scale = pet->GrowUpType == 5 ? (single ? 5.0f : 2.0f) : (single ? 8.1f : 3.3f);
        if (Sprite* glow = effect(res::frame_Pingjieffect_fmt, 9, true, scale)) {
            glow->setPosition(at);
            overlay_->addChild(glow, 1);
        }
    }
    Node* shown = nullptr;
    if (PetSprite* figure = petfig::figure(*model)) {
        // The figure is placed below the result's centre, then hops up and comes back to the same
        // place. In a single summon with a window 960 high it starts at y 280, rises to 480 in 0.2
        // s and is back at 280 after another 0.4 s.
        const Vec2 place = single ? Vec2(win_.width / 2, win_.height / 2 - 200) : at - Vec2(0, 90);
        const float jump = single ? 200.0f : 80.0f;
        figure->setScale(single ? 1.8f : 0.8f);
        figure->setPosition(place);
        overlay_->addChild(figure, 3);
        figure->runAction(Sequence::create(MoveBy::create(0.2f, Vec2(0, jump)), MoveBy::create(0.4f, Vec2(0, -jump))));
        shown = figure;
    }
    const float burst = rare ? (single ? 11.4f : 5.7f) : (single ? 2.0f : 1.0f);
    if (Sprite* flash = effect(rare ? res::frame_SSSeffect_fmt : res::frame_petCallEffect_fmt, 15, false, burst)) {
        flash->setPosition(at);
        overlay_->addChild(flash, 5);
    }
    // Both lists grow by one for each revealed result, here and in callFuncNoPet, so the same
    // index means the same result in both. The frame stands in when there is no figure.
    revealedAt_.push_back(at);
    revealedNodes_.push_back(shown ? shown : frame);
    continueReveal(false);
}

// The item counterpart of revealPet. The payload names no result, so the item is read from index_
// again, with its range checked.
void PetCallLayer::callFuncNoPet(const Payload&) {
    if (!overlay_ || index_ < 0 || index_ >= static_cast<int>(items_.size())) return;
    const tagDropItemUnit& unit = items_[index_];
    const bool single = mode_ == kSingle;
    const Vec2 at = currentPosition();
    if (resultBall_) {
        resultBall_->removeFromParent();
        resultBall_ = nullptr;
    }
    Sprite* frame = kit::picture(res::ui2_PetCall_resultFrame_png);
    frame->setPosition(at);
    if (!single) frame->setScale(0.4f);
    overlay_->addChild(frame, 1);
    // The grade of the pet the item's synthesis makes, when it makes one.
    const tagSynthesisData* recipe = dataDispatcher.getSynthesisData(unit.itemId);
    const tagItemData* product = recipe ? dataDispatcher.GetItems(recipe->TargetItemID) : nullptr;
    // petOfCard reads just the item id, so the 1 has no effect here. If the recipe, its product or
    // the product's pet is missing, no grade is drawn.
    const tagPetData* pet = product ? petOfCard(tagDropItemUnit{product->ID, 1}) : nullptr;
    if (pet)
        if (Sprite* grade = petfig::gradePicture(pet->GrowUpType)) {
            grade->setPosition(at + (single ? Vec2(150, 150) : Vec2(70, 80)));
            overlay_->addChild(grade, 4);
        }
    const tagItemData* item = dataDispatcher.GetItems(unit.itemId);
    Sprite* icon = item ? battlepics::picture(item->Icon) : nullptr;
    // An item without a record or a picture is shown as the ball, so each place still gets a node
    // to show and record.
    if (!icon) icon = kit::picture(res::ui2_PetCall_resultBall_png);
    const float rest = single ? 2.5f : 1.5f, pulse = single ? 3.0f : 2.0f;
    icon->setPosition(at);
    icon->setScale(rest);
    overlay_->addChild(icon, 3);
    icon->runAction(Sequence::create(ScaleTo::create(0.3f, pulse), ScaleTo::create(0.3f, rest)));
    if (Sprite* flash = effect(res::frame_petCallEffect_fmt, 15, false, single ? 2.0f : 1.0f)) {
        flash->setPosition(at);
        overlay_->addChild(flash, 5);
    }
    revealedAt_.push_back(at);
    revealedNodes_.push_back(icon);
    continueReveal(true);
}

// A single summon ends after its first result, whatever else items_ holds. A ten summon ends at
// index 10 or at the last entry if that comes sooner: with four entries it stops at index 3.
void PetCallLayer::continueReveal(bool afterItem) {
    const int last = static_cast<int>(items_.size()) - 1;
    if (mode_ == kSingle || index_ >= kTenLast || index_ >= last) {
        showOkButton();
        return;
    }
    ++index_;
    // Between two plain items the next ball waits 0.3 s before its 0.5 s growth, so it opens 0.8 s
    // after this reveal, when the icon's 0.6 s pulse is over. In the other cases it starts at
    // once.
    const bool nextIsPet = petOfCard(items_[index_]) != nullptr;
    if (afterItem && !nextIsPet) overlay_->runAction(Sequence::create(DelayTime::create(0.3f), CallFunc::create([this] {
                                                                          placeResultBall();
                                                                      })));
    else placeResultBall();
}

// Does nothing while a button is already up; okButton_ is also what revealShowing() reports.
void PetCallLayer::showOkButton() {
    if (!overlay_ || okButton_) return;
    StretchButton* ok = StretchButton::create();
    if (!ok || !ok->initWithBackground(res::ui2_general_btnGExecute_png, res::ui2_general_btnGExecute_png, kOK)) return;
    ok->AddBackgroundCenter(kit::picture(res::ui2_character_chrOK_png));
    ok->SetDelegate(this);
    const Vec2 at = mode_ == kSingle ? Vec2(win_.width / 2, 275) : Vec2(win_.width / 2, win_.height / 2);
    ok->setPosition(at);
    overlay_->addChild(ok, 10);
    okButton_ = ok;
    // The points line appears just for a diamond summon with a nonzero first value. Its anchor is
    // the top centre, so the text hangs down from 30 units below the button.
    if (kind_ == kDiamondKind && extra1_ != 0) {
        if (Label* points = Label::create(FormatText(dataDispatcher.GetStringData(kPointsText), extra1_, extra2_),
                                          kit::kFont1, 40)) {
            points->setAnchorPoint(Vec2(0.5f, 1));
            points->setPosition(at.x, at.y - ok->getContentSize().height / 2 - 30);
            overlay_->addChild(points, 10);
        }
    }
}

// The grey layer goes first; the summoning panel is refreshed once the reveal is over.
void PetCallLayer::endReveal() {
    removeOverlay();
    SoundManager::PlayEffect(res::music_sound_10_mp3);
    index_ = 0;
    updatePetCallData();
    showDiamondFreeTips();
}
