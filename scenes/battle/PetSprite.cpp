/*
 * Puts a pet's figure together from child nodes and keeps the row of buff icons in step with the
 * health bar. The parts are optional, so the methods check for them before use. Each icon has a
 * record in icons_ with its offset in the row, and nextIconOffset_ is where the next one goes. The
 * icons are placed relative to the health bar, which therefore has to be added before them. The
 * battle place and stand at the end are plain stored values, apart from setStand and restoreStand,
 * which also move the sprite.
 */
#include "scenes/battle/PetSprite.h"

#include <algorithm>

#include "engine/Actions.h"
#include "engine/Armature.h"
#include "engine/CharMapLabel.h"
#include "util/FormatText.h"
#include "util/ResourcePaths.h"

using namespace engine;

namespace {
// The turn counter's digits: cells of 20 by 22 starting at '/' (47).
constexpr int kTurnCellW = 20, kTurnCellH = 22, kTurnFirstChar = 47;
constexpr int kIconZ = 10;
}  // namespace

PetSprite* PetSprite::create() { return engine::createWith<PetSprite>(); }

bool PetSprite::init() {
    if (!Sprite::init()) return false;
    setContentSize(Size(kBoxSize, kBoxSize));
    body_ = nullptr;
    shadow_ = nullptr;
    buffEffect_ = nullptr;
    reflectEffect_ = nullptr;
    healthBar_ = nullptr;
    nextIconOffset_ = 0;
    return true;
}

// ---------------------------------------------------------------- parts

void PetSprite::AddPetBodyArmature(Armature* body) {
    // A null body leaves the present one in place; otherwise the old body is taken off first, so
    // that the figure has one at most.
    if (!body) return;
    if (body_) body_->removeFromParentAndCleanup(true);
    body->setAnchorPoint(Vec2(0.5f, 0));
    body->setPosition(Vec2(getContentSize().width / 2, kBodyLift));
    addChild(body, kBodyZ);
    body_ = body;
}

void PetSprite::AddPeHealthBar(const Vec2& point) {
    if (healthBar_) healthBar_->removeFromParentAndCleanup(true);
    healthBar_ = HealthBar::create();
    if (!healthBar_) return;
    healthBar_->setPosition(point);
    addChild(healthBar_, kBarZ);
}

void PetSprite::AddPetBody(Armature* body, const Vec2& healthBarPoint) {
    AddPetBodyArmature(body);
    AddPeHealthBar(healthBarPoint);
}

void PetSprite::AddShadow(Sprite* shadow) {
    if (!shadow) return;
    if (shadow_) shadow_->removeFromParentAndCleanup(true);
    addChild(shadow, kShadowZ);
    shadow_ = shadow;
}

// Works on the parts present at the time of the call, so add the body, shadow and buff effect
// first.
void PetSprite::SetFlipX(bool flipped) {
    flipped_ = flipped;
    setFlipX(flipped);
    if (shadow_) shadow_->setFlipX(flipped);
    if (buffEffect_) buffEffect_->setFlipX(flipped);
    // The body is mirrored by its scale; it keeps that scale when flipped back.
    if (flipped && body_) body_->setScaleX(-1);
}

void PetSprite::SetElement(ElementType element) {
    if (healthBar_) healthBar_->SetElement(element);
}

void PetSprite::CreateReflectDamageEffect() {
    if (reflectEffect_) return;
    reflectEffect_ = Node::create();
    addChild(reflectEffect_, kEffectZ);
}

// The old effect goes before the null check, so passing null just clears it.
void PetSprite::AddBuffEffect(Sprite* effect) {
    RemoveBuffEffect();
    if (!effect) return;
    addChild(effect, kEffectZ);
    buffEffect_ = effect;
}

void PetSprite::RemoveBuffEffect() {
    if (!buffEffect_) return;
    buffEffect_->removeFromParentAndCleanup(true);
    buffEffect_ = nullptr;
}

// ---------------------------------------------------------------- buff icons

Vec2 PetSprite::iconRowStart() const {
    // Half the width is taken off because the bar's position is read as its middle. Without a bar
    // the row starts from the box's origin.
    if (!healthBar_) return Vec2();
    const Vec2 bar = healthBar_->getPosition();
    return Vec2(bar.x - healthBar_->getContentSize().width * 0.5f, bar.y);
}

void PetSprite::placeIcon(tagBuffIcon& entry) {
    const Vec2 start = iconRowStart();
    // The third icon has offset 2 * 46 = 92, so it stands 38 + 92 = 130 right of the bar's left
    // edge and 35 above the bar's position.
    if (entry.icon) entry.icon->setPosition(Vec2(start.x + kIconLeft + entry.offset, start.y + kIconRise));
}

// The label becomes a child of the icon, in its bottom right corner 2 units from the edges. It
// moves, hides and goes away with the icon, so a record's turnsLabel must be renewed whenever its
// icon is.
CharMapLabel* PetSprite::turnsLabelFor(Sprite* icon, int turns) {
    CharMapLabel* label =
        CharMapLabel::create(FormatText("%d", turns), res::buffround_c_png, kTurnCellW, kTurnCellH, kTurnFirstChar);
    if (!label || !icon) return label;
    label->setAnchorPoint(Vec2(1, 0));
    label->setPosition(Vec2(icon->getContentSize().width - 2, 2));
    icon->addChild(label);
    return label;
}

// Appends without looking for the same class, so a class can stand in the row more than once. A
// caller wanting one icon per class uses ReplaceBuffIcon for later ones.
void PetSprite::AddBuffIcon(Sprite* icon, int functionId, int functionClass, int functionLevel, int turns) {
    if (!icon) return;
    tagBuffIcon entry;
    entry.icon = icon;
    entry.functionId = functionId;
    entry.functionClass = functionClass;
    entry.functionLevel = functionLevel;
    entry.turns = turns;
    entry.offset = nextIconOffset_;
    placeIcon(entry);
    addChild(icon, kIconZ);
    entry.turnsLabel = turnsLabelFor(icon, turns);
    // An icon added while the bar is hidden stays hidden until ShowHealthBarAndIcon shows them
    // together.
    if (healthBar_ && !healthBar_->isVisible()) icon->setVisible(false);
    icons_.push_back(entry);
    nextIconOffset_ += kIconStep;
}

void PetSprite::ReplaceBuffIcon(Sprite* icon, int functionId, int functionClass, int functionLevel, int turns) {
    if (!icon) return;
    auto it = std::find_if(icons_.begin(), icons_.end(),
                           [functionClass](const tagBuffIcon& b) { return b.functionClass == functionClass; });
    if (it == icons_.end()) return;
    // Read before the old icon is removed, so that the new one takes over its visibility. The
    // record keeps its class and offset, and the rest of the row does not move.
    const bool shown = !it->icon || it->icon->isVisible();
    if (it->icon) it->icon->removeFromParentAndCleanup(true);
    it->icon = icon;
    it->functionId = functionId;
    it->functionLevel = functionLevel;
    it->turns = turns;
    placeIcon(*it);
    addChild(icon, kIconZ);
    it->turnsLabel = turnsLabelFor(icon, turns);
    icon->setVisible(shown);
}

// With classes 5, 7, 5, 9 at offsets 0, 46, 92, 138, removing 5 leaves 7 at 0 and 9 at 46, and the
// next icon goes to 92.
void PetSprite::RemoveBuffIcon(int functionClass) {
    auto first = std::find_if(icons_.begin(), icons_.end(),
                              [functionClass](const tagBuffIcon& b) { return b.functionClass == functionClass; });
    if (first == icons_.end()) return;
    for (auto it = first; it != icons_.end();) {
        if (it->functionClass != functionClass) {
            ++it;
            continue;
        }
        if (it->icon) it->icon->removeFromParentAndCleanup(true);
        // erase returns the record after the removed one, so the iterator must not be advanced
        // again here.
        it = icons_.erase(it);
    }
    // The icons close up into the freed places, one step apart.
    float offset = 0;
    for (tagBuffIcon& b : icons_) {
        b.offset = offset;
        placeIcon(b);
        offset += kIconStep;
    }
    nextIconOffset_ = offset;
}

// Sets the count to the given number rather than subtracting it, on the first icon of the class.
// At 0 the icon stays in the row; taking it away is RemoveBuffIcon's work.
void PetSprite::LessBuffIcon(int functionClass, int turns) {
    for (tagBuffIcon& b : icons_) {
        if (b.functionClass != functionClass) continue;
        b.turns = turns;
        if (b.turnsLabel) b.turnsLabel->setString(FormatText("%d", turns));
        return;
    }
}

int PetSprite::GetLastSkillFunctionID() const { return icons_.empty() ? 0 : icons_.back().functionId; }

// ---------------------------------------------------------------- showing and fading

void PetSprite::HiddenHealthBarAndIcon() {
    if (!healthBar_) return;
    for (tagBuffIcon& b : icons_)
        if (b.icon) b.icon->setVisible(false);
    healthBar_->setVisible(false);
}

void PetSprite::ShowHealthBarAndIcon() {
    if (!healthBar_) return;
    for (tagBuffIcon& b : icons_)
        if (b.icon) b.icon->setVisible(true);
    healthBar_->setVisible(true);
}

// Leaves the buff icons and effects as they are. Call it before FadeIn if the parts are to be
// unseen during the delay.
void PetSprite::SetOut() {
    for (Node* n : {static_cast<Node*>(healthBar_), static_cast<Node*>(body_), static_cast<Node*>(shadow_)})
        if (n) n->setOpacity(0);
}

void PetSprite::FadeIn(float delay, float duration) {
    // Each node gets a sequence of its own, because an action runs on a single target.
    for (Node* n : {static_cast<Node*>(healthBar_), static_cast<Node*>(body_), static_cast<Node*>(shadow_)})
        if (n) n->runAction(Sequence::create(DelayTime::create(delay), engine::FadeIn::create(duration)));
}

// Turns y over, since the point is measured from the top and the anchor from the bottom: (64, 64)
// in the 256 box gives (0.25, 0.75). A box without size gives the centre, which avoids dividing by
// zero.
Vec2 PetSprite::ConvertAnchorPoint(const Vec2& point) const {
    const Size& s = getContentSize();
    if (s.width <= 0 || s.height <= 0) return Vec2(0.5f, 0.5f);
    return Vec2(point.x / s.width, 1 - point.y / s.height);
}

// ---------------------------------------------------------------- place in a battle

void PetSprite::setPlace(int seat, const Vec2& cell, TrendType side, const tagPetData* pet, const tagModelData* model) {
    // Keeps the pet and model as bare pointers, so their owner must keep them alive as long as
    // this sprite uses them. Nothing is moved here; setStand does that.
    seat_ = seat;
    cell_ = cell;
    side_ = side;
    pet_ = pet;
    model_ = model;
}

void PetSprite::setStand(const Vec2& anchor, const Vec2& position) {
    standAnchor_ = anchor;
    standPosition_ = position;
    setAnchorPoint(anchor);
    setPosition(position);
}

// Needs an earlier setStand; before it the stored anchor and position are still the defaults.
void PetSprite::restoreStand() {
    setAnchorPoint(standAnchor_);
    setPosition(standPosition_);
}
