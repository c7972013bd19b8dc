/*
 * Puts touch handling and an optional press animation on a sprite. The two factories set the tag
 * and whether the button scales; onEnter then registers it for touches and sets its resting scale,
 * and onExit undoes the registration. A press counts only if it both begins and ends on the
 * button, which pressedInside_ carries from touchBegan to touchEnded.
 */
#include "ui/SpriteButton.h"

#include "engine/Actions.h"
#include "engine/Director.h"

using namespace engine;

SpriteButton* SpriteButton::createWithSprite(const std::string& file, int tag) {
    return createWithInit<SpriteButton>([&](SpriteButton* button) {
        if (!button->initWithFile(file)) return false;
        button->tag_ = tag;
        button->scalable_ = true;
        return true;
    });
}

SpriteButton* SpriteButton::createWithFrameName(const std::string& frameName, int tag) {
    return engine::createWith<SpriteButton>(frameName, tag);
}

bool SpriteButton::init(std::string frameName, int tag) {
    if (!initWithSpriteFrameName(frameName)) return false;
    tag_ = tag;
    scalable_ = false;
    return true;
}

void SpriteButton::registerWithTouchDispatcher() {
    Director::instance().touchDispatcher().addTargetedDelegate(this, 0, true);
}

void SpriteButton::onEnter() {
    registerWithTouchDispatcher();
    // The resting scale is applied here and not at creation, so a setScalable call made before the
    // button enters the scene takes effect.
    setScale(scalable_ ? kRestScale : 1.0f);
    Sprite::onEnter();
}

void SpriteButton::onExit() {
    // The cast names the base the dispatcher was given; with several bases its address can differ
    // from the sprite's.
    Director::instance().touchDispatcher().removeDelegate(static_cast<TargetedTouchDelegate*>(this));
    Sprite::onExit();
}

void SpriteButton::SetSpriteButtonDisplayFrame(SpriteFrame* frame) {
    if (frame) setDisplayFrame(frame);
}

// The box includes the button's own scale: a scalable picture 100 wide takes touches over 90 at
// rest. A button without a parent is never hit.
bool SpriteButton::hit(const Vec2& world) const {
    Node* parent = getParent();
    if (!parent) return false;
    return boundingBox().containsPoint(parent->convertToNodeSpace(world));
}

bool SpriteButton::touchBegan(Touch* touch) {
    if (!isVisible()) return false;
    pressedInside_ = hit(touch->getLocation());
    if (!pressedInside_) return false;
    SetAction(true);
    return true;
}

void SpriteButton::touchEnded(Touch* touch) {
    const bool report = pressedInside_ && hit(touch->getLocation()) && delegate_;
    // The owner may close the screen holding the button; keep it alive to the end.
    RefPtr<SpriteButton> keep(this);
    if (report) delegate_->SpriteButtonTouchEnded(tag_, this);
    SetAction(false);
    pressedInside_ = false;
}

void SpriteButton::touchCancelled(Touch*) {
    SetAction(false);
    pressedInside_ = false;
}

void SpriteButton::SetAction(bool pressed) {
    if (!scalable_) return;
    // Stopping the earlier scaling by tag keeps a quick press and release from running two at
    // once, and leaves other actions alone.
    stopActionByTag(kPressActionTag);
    Action* a = ScaleTo::create(kPressSeconds, pressed ? 1.0f : kRestScale);
    a->setTag(kPressActionTag);
    runAction(a);
}
