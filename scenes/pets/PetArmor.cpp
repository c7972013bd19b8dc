/*
 * Builds a fixed column of tagged children and lets the caller change them one at a time. The
 * setters look a child up by tag, cast it to the expected type and do nothing if it is missing.
 * Slot icons carry the tags 1 to 6, which are also the slot numbers the equip, touch and scale
 * methods use. The figure and the wear effect come and go, so they are held in members that are
 * cleared on removal.
 */
#include "scenes/pets/PetArmor.h"

#include <map>

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/Armature.h"
#include "engine/Label.h"
#include "engine/SpriteFrameCache.h"
#include "scenes/battle/PetSprite.h"
#include "scenes/pets/PetPictures.h"
#include "ui/ExpProgress.h"
#include "ui/ItemLayer.h"
#include "ui/KitParts.h"
#include "util/FormatText.h"
#include "util/LoadList.h"
#include "util/ResourcePaths.h"
#include "util/TextureManager2.h"

using namespace engine;

namespace {

struct SlotSpec {
    const res::Path* placeholder;
    Vec2 at;
};
// Entry k - 1 belongs to slot k, and each position is the icon's lower left corner. The order
// matters because an item's Seat picks its slot by this number.
const SlotSpec kSlots[PetArmor::kSlotCount] = {
    {&res::frame_weapon_png, {25, 600}}, {&res::frame_head_png, {195, 630}}, {&res::frame_armor_png, {365, 600}},
    {&res::frame_hand_png, {25, 150}},   {&res::frame_medal_png, {195, 120}}, {&res::frame_belt_png, {365, 150}},
};
constexpr Vec2 kPlateAt(270, 470);
constexpr int kScaleActionTag = 71;
// The bar with its five stars is about 510 wide and 115 high: from (20, 5) it stays inside the
// column and under the two lower slots.
constexpr float kExpX = 20, kExpY = 5;

}  // namespace

PetArmor* PetArmor::create() { return engine::createWith<PetArmor>(); }

bool PetArmor::init() {
    if (!LayerColor::initWithColor(Color4B(0, 0, 0, 0), kWidth, kHeight)) return false;
    for (int k = 1; k <= kSlotCount; ++k) {
        ItemLayer* icon = ItemLayer::Create(*kSlots[k - 1].placeholder, ItemBackgroundNormal, ItemBorder1);
        if (!icon) continue;
        icon->setAnchorPoint(Vec2(0.5f, 0.5f));
        icon->ignoreAnchorPointForPosition(false);
        const Size s = icon->getContentSize();
        // The icon is anchored at its centre so that equipScale grows it evenly in place; adding
        // half the size turns the corner into that centre. A 100 x 100 icon at {25, 600} lands at
        // (75, 650).
        icon->setPosition(kSlots[k - 1].at + Vec2(s.width / 2, s.height / 2));
        addChild(icon, 2, k);
    }
    plate_ = kit::picture(res::ui2_PetInfo_basePlate_png);
    plate_->setScale(kFigureScale);
    plate_->setPosition(kPlateAt);
    addChild(plate_, 0);

    Node* expBack = kit::nineSlice(res::ui2_general_GLayerBg_png, Size(526, 90));
    // Centred 45 above kExpY, this 90 high back covers y 5 to 95.
    expBack->setPosition(kWidth / 2, kExpY + 45);
    addChild(expBack, 0);
    if (ExpProgress* exp = ExpProgress::Create(10, 5, 9)) {
        exp->setPosition(kExpX, kExpY);
        addChild(exp, 1, kExpTag);
    }
    Sprite* plate = kit::picture(res::ui2_general_GNamePlate_png);
    plate->setPosition(kWidth / 2, kHeight - 70);
    addChild(plate, 1, kNamePlateTag);
    Label* name = Label::create("", kit::kFont1, 48);
    if (!name) name = Label::create();
    name->setPosition(plate->getContentSize().width / 2, plate->getContentSize().height / 2);
    plate->addChild(name, 1, kNameLabelTag);

    Sprite* grade = kit::picture(res::ui2_general_GSSS_png);
    grade->setPosition(133, 890);
    addChild(grade, 1, kGradeTag);
    grade_ = res::ui2_general_GSSS_png.str();
    Sprite* fight = kit::picture(res::ui2_character_fight_png);
    fight->setPosition(420, 840);
    addChild(fight, 3, kFightTag);

    // The setters find their nodes by tag, so these starting values must come after the children
    // are added; any earlier they would silently do nothing.
    setStar(5);
    setLevel(1);
    setPercent(1);
    setFight(true);
    setName("");
    setQuality(6);
    return true;
}

ItemLayer* PetArmor::slot(int k) const {
    return (k >= 1 && k <= kSlotCount) ? dynamic_cast<ItemLayer*>(getChildByTag(k)) : nullptr;
}

// Puts the new letter's texture into the existing sprite, so its position, layer and tag stay. The
// rect has to follow the texture, because the old one may not fit a letter of another size.
void PetArmor::setQuality(int grade) {
    const res::Path* file = petpics::gradeLetter(grade);
    auto* letter = dynamic_cast<Sprite*>(getChildByTag(kGradeTag));
    if (!file || !letter) return;   // a grade outside 1..6 keeps the letter
    Sprite* fresh = Sprite::create(*file);
    if (!fresh) return;
    letter->setTexture(fresh->getTexture());
    letter->setTextureRect(Rect(0, 0, fresh->getContentSize().width, fresh->getContentSize().height));
    grade_ = file->str();
}

void PetArmor::setFight(bool shown) {
    if (Node* n = getChildByTag(kFightTag)) n->setVisible(shown);
}

void PetArmor::setName(const std::string& name) {
    Node* plate = getChildByTag(kNamePlateTag);
    if (auto* label = plate ? dynamic_cast<Label*>(plate->getChildByTag(kNameLabelTag)) : nullptr) label->setString(name);
}

void PetArmor::setStar(int star) {
    if (auto* exp = dynamic_cast<ExpProgress*>(getChildByTag(kExpTag))) exp->setStar(star);
}

void PetArmor::setLevel(int level) {
    if (auto* exp = dynamic_cast<ExpProgress*>(getChildByTag(kExpTag))) exp->setLevel(level);
}

void PetArmor::setPercent(int percent) {
    if (auto* exp = dynamic_cast<ExpProgress*>(getChildByTag(kExpTag))) exp->setExpPercent(percent);
}

void PetArmor::ShowEquips(bool shown) {
    for (int k = 1; k <= kSlotCount; ++k)
        if (ItemLayer* s = slot(k)) s->setVisible(shown);
}

// Clears all slots first, since the loop touches just the seats that hold an item. GetPetEquip
// also fills the map, which is searched by the same uid; a row without an entry there is shown at
// level 0.
void PetArmor::setEquip(int petUid) {
    clearEquip();
    std::map<int, tagUserItem> items;
    for (const auto& [uid, row] : userLocalData.GetPetEquip(petUid, items)) {
        const auto it = items.find(uid);
        setEquip(row.Seat, row.Icon, row.Quality, it != items.end() ? it->second.plusLevel : 0);
    }
}

void PetArmor::setEquip(int k, const std::string& icon, int quality, int level) {
    ItemLayer* s = slot(k);
    if (!s) return;   // a Seat outside 1..6 has no slot
    s->setFrontBg(icon);
    s->setQuality(static_cast<QualityType>(quality));
    s->setLevel(level);
}

void PetArmor::clearEquip(int k) {
    ItemLayer* s = slot(k);
    if (!s) return;
    s->setFrontBg(*kSlots[k - 1].placeholder);
    s->showQuality(false);
    s->setLevel(0);
}

void PetArmor::clearEquip() {
    for (int k = 1; k <= kSlotCount; ++k) clearEquip(k);
}

// The boxes are in this layer's space, so the world point is converted first. Where two boxes
// overlap, the lower slot number wins.
int PetArmor::ContainPoint(const Vec2& world) const {
    const Vec2 p = convertToNodeSpace(world);
    for (int k = 1; k <= kSlotCount; ++k)
        if (ItemLayer* s = slot(k); s && s->getBoundingBox().containsPoint(p)) return k;
    return 0;
}

// Stops a scale still running on this slot, found by its action tag, so that two ScaleTo actions
// do not pull at the same icon. The slot number is remembered for resetEquip, which is not told
// one.
void PetArmor::equipScale(float scale, int k) {
    ItemLayer* s = slot(k);
    if (!s) return;
    s->stopActionByTag(kScaleActionTag);
    Action* a = ScaleTo::create(0.2f, scale);
    a->setTag(kScaleActionTag);
    s->runAction(a);
    highlighted_ = k;
}

// Shrinks the slot last given to equipScale back to 1 and forgets it, so a second call in a row
// does nothing and plays no effect.
void PetArmor::resetEquip(bool withEffect) {
    ItemLayer* s = slot(highlighted_);
    if (!s) return;
    s->stopActionByTag(kScaleActionTag);
    Action* a = ScaleTo::create(0.2f, 1.0f);
    a->setTag(kScaleActionTag);
    s->runAction(a);
    highlighted_ = 0;
    if (withEffect) wearEffect(s);
}

// Plays one effect at a time, removing a running one first. Frames that are not found are skipped:
// all 15 last 15 * 0.06 = 0.9 seconds, fewer end sooner. The sequence then removes its own sprite.
void PetArmor::wearEffect(Node* slotIcon) {
    removeWearEffect();
    if (!slotIcon) return;
    SpriteFrameCache::instance().addSpriteFramesWithFile(res::effect_uiEffect_armorWearEffect0_plist);
    std::vector<SpriteFrame*> frames;
    for (int i = 0; i < kWearFrames; ++i)
        if (SpriteFrame* f = SpriteFrameCache::instance().spriteFrameByName(FormatText(res::format_wearEffect_png.str(), i)))
            frames.push_back(f);
    if (frames.empty()) return;   // the sheet is missing: no effect, the slot is already drawn
    effect_ = Sprite::createWithSpriteFrame(frames[0]);
    if (!effect_) return;
    const Size s = slotIcon->getContentSize();
    effect_->setPosition(s.width / 2, s.height / 2);
    slotIcon->addChild(effect_, 10);
    effect_->runAction(Sequence::create(Animate::create(Animation::createWithSpriteFrames(frames, kWearFrameTime)),
                                        CallFunc::create([this] { removeWearEffect(); })));
}

void PetArmor::removeWearEffect() {
    if (!effect_) return;
    // The member is cleared before the node is taken down, so effect_ does not point to a sprite
    // that is already gone.
    Sprite* e = effect_;
    effect_ = nullptr;
    e->stopAllActions();
    e->removeFromParentAndCleanup(true);
}

// Swaps the figure. The old one is removed before its load list is released, because it draws from
// what that list loaded. An empty name ends there and leaves the plate bare. The new list is
// loaded synchronously, so the armature can be created by name right after it.
void PetArmor::setExtSprite(const std::string& directory, const std::string& name, const Vec2& standPoint) {
    TextureManager2* loader = TextureManager2::SharedTextureManager();
    if (figure_) {
        figure_->removeFromParentAndCleanup(true);
        figure_ = nullptr;
        loader->removeLoadListByKey(kUiKey, kLoadKey);
    }
    figureName_.clear();
    if (name.empty()) return;
    LoadList list;
    list.AddBoneImage(directory + name + ".pvr.ccz", directory + name + ".plist", directory + name + ".ExportJson");
    loader->addLoadListSyn(kUiKey, kLoadKey, list);
    Armature* body = Armature::create(name);
    PetSprite* figure = PetSprite::create();
    if (!body || !figure) return;
    body->play("daiji", -1, 1);
    figure->AddPetBodyArmature(body);
    anchor_ = figure->ConvertAnchorPoint(standPoint);
    figure->setAnchorPoint(anchor_);
    figure->setScale(kFigureScale);
    figure->setPosition(plate_->getPosition());
    addChild(figure, 1);
    figure_ = figure;
    figureName_ = name;
}
