/*
 * Shows a looping drag demonstration: a hand travels from a start point to an end point while an
 * arrow stands above the path. Entering the scene parks the hand and plays a one-shot glow at the
 * start point, and the glow's completion starts the loop. Touches are observed without being
 * swallowed. A finger going down hides both sprites, and lifting it shows them again and restarts
 * the drag from the beginning.
 */
#include "scenes/town/FormationGuide.h"

#include "engine/Actions.h"
#include "engine/Armature.h"
#include "engine/ArmatureDataManager.h"
#include "engine/Director.h"
#include "scenes/town/NGLayer.h"
#include "ui/KitParts.h"
#include "util/ResourcePaths.h"

using namespace engine;

namespace {
constexpr const char* kGlowArmature = "LightCircle";
}  // namespace

FormationGuide* FormationGuide::create() { return createWith<FormationGuide>(); }

// Offsets run from the screen's middle: a width of 1280 gives a start of (930, 575) and an end of
// (580, 640).
Vec2 FormationGuide::dragStart(float windowWidth) { return Vec2(windowWidth / 2 + 290, 575); }
Vec2 FormationGuide::dragEnd(float windowWidth) { return Vec2(windowWidth / 2 - 60, 640); }

bool FormationGuide::init() {
    if (!Layer::init()) return false;
    const float W = Director::instance().getWinSize().width;
    start_ = dragStart(W);
    end_ = dragEnd(W);
    arrow_ = kit::picture(res::ui2_newbieguide_guideArrow2_png);
    arrow_->setPosition(W / 2 + 145, 705);
    addChild(arrow_, 1);
    hand_ = kit::picture(res::ui2_newbieguide_guideGesture_png);
    hand_->setAnchorPoint(Vec2(0.1f, 0.9f));
    addChild(hand_, 2);
    return true;
}

void FormationGuide::onEnter() {
    Layer::onEnter();
    // Asked first, never swallowing: the drag itself goes on to the formation window.
    Director::instance().touchDispatcher().addTargetedDelegate(this, NGLayer::kPriority, false);
    SetFingerPosition(start_);
    ArmatureDataManager::instance().addArmatureFileInfo(res::ui2_newbieguide_LightCircle0_png,
                                                        res::ui2_newbieguide_LightCircle0_plist,
                                                        res::ui2_newbieguide_LightCircle_ExportJson);
    Armature* glow = Armature::create(kGlowArmature);
    // Without a playable glow no Complete event would come, so the hand starts moving at once.
    if (!glow || glow->movementCount() == 0) {
        startLoop();
        return;
    }
    glow->setAnchorPoint(Vec2(0.5f, 0.7f));
    glow->setPosition(start_);
    addChild(glow, 3);
    // The listener ignores other movement events; Complete removes the glow and hands over to the
    // loop.
    glow->setMovementListener([this](Armature* a, Armature::MovementEventType type, const std::string&) {
        if (type != Armature::MovementEventType::Complete) return;
        a->removeFromParentAndCleanup(true);
        startLoop();
    });
    glow->playByIndex(0, -1, 0);
}

void FormationGuide::onExit() {
    Director::instance().touchDispatcher().removeDelegate(static_cast<TargetedTouchDelegate*>(this));
    ArmatureDataManager::instance().removeArmatureFileInfo(res::ui2_newbieguide_LightCircle_ExportJson);
    Layer::onExit();
}

void FormationGuide::startLoop() {
    if (!hand_) return;
    // startLoop can run again while a loop is active, after a touch or the glow, so the old action
    // is stopped first.
    hand_->stopAllActions();
    hand_->setPosition(start_);
    // MoveTo has an absolute target, so Place must return the hand to the start or later rounds
    // would not move.
    loop_ = hand_->runAction(RepeatForever::create(
        Sequence::create(MoveTo::create(kDragSeconds, end_), Place::create(start_))));
}

void FormationGuide::SetFingerPosition(const Vec2& at) {
    if (!hand_) return;
    hand_->stopAllActions();
    loop_ = nullptr;
    hand_->setPosition(at);
}

void FormationGuide::SetArrowVisible(bool visible) {
    if (arrow_) arrow_->setVisible(visible);
}

bool FormationGuide::touchBegan(Touch*) {
    SetArrowVisible(false);
    if (hand_) hand_->setVisible(false);
    // Claiming the touch is what brings touchEnded later, which makes the sprites visible again.
    return true;
}

void FormationGuide::touchEnded(Touch*) {
    SetArrowVisible(true);
    if (hand_) hand_->setVisible(true);
    startLoop();
}
