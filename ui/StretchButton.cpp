/*
 * Implements a picture button with a normal and a pressed look, a layer of captions and an
 * optional looping animation on top. Creation only sets the state; initWithBackground must follow
 * to supply pictures, size and the caption holder, and captions are added after that. A press
 * shows the pressed picture and scales it up together with the captions; the release reverses both
 * and reports the tag to the delegate if it ends on the button.
 */
#include "ui/StretchButton.h"

#include <cstdio>
#include <vector>

#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/Director.h"
#include "engine/SpriteFrameCache.h"
#include "ui/GraySprite.h"
#include "util/GlobalEntity.h"

using namespace engine;

namespace {
constexpr float kFrameDelay = 0.1f;
}

StretchButton* StretchButton::create() { return Create(true, 0); }

StretchButton* StretchButton::Create(bool allowTouch) { return Create(allowTouch, 0); }

StretchButton* StretchButton::Create(bool allowTouch, int priority) {
    return engine::createWithInit<StretchButton>(
        [&](StretchButton* button) { return button->initData(allowTouch, priority); });
}

bool StretchButton::initData(bool allowTouch, int priority) {
    if (!Layer::init()) return false;
    allowTouch_ = allowTouch;
    priority_ = priority;
    pressEffect_ = true;
    selected_ = false;
    grey_ = false;
    tag_ = 0;
    delegate_ = nullptr;
    // Makes setPosition honour the anchor point, which owners rely on to align a button by its
    // edge.
    ignoreAnchorPointForPosition(false);
    setContentSize(Size());
    setTouchMode(TouchMode::OneByOne);
    setTouchEnabled(true);
    return true;
}

bool StretchButton::initWithBackground(const std::string& normalPicture, const std::string& pressedPicture, int tag) {
    // When the animated overload calls in, its animation is already a child and must survive, so
    // children are cleared only without one.
    if (!anim_) removeAllChildren(true);
    normal_ = pressed_ = nullptr;
    captions_ = nullptr;
    tag_ = tag;
    // An empty sheet_ means the names are picture files; otherwise they are frames of the sheet
    // already loaded.
    if (sheet_.empty()) {
        normal_ = GraySprite::create(normalPicture.c_str());
        pressed_ = GraySprite::create(pressedPicture.c_str());
    } else {
        normal_ = GraySprite::createWithSpriteFrameName(normalPicture.c_str());
        pressed_ = GraySprite::createWithSpriteFrameName(pressedPicture.c_str());
    }
    // One missing picture fails the whole setup; captions_ is still null then, so added captions
    // are ignored.
    if (!normal_ || !pressed_) {
        normal_ = pressed_ = nullptr;
        setContentSize(Size());
        return false;
    }
    const Size size = normal_->getContentSize();
    setContentSize(size);
    const Vec2 centre(size.width / 2, size.height / 2);
    if (anim_) anim_->setPosition(centre);

    normal_->setPosition(centre);
    pressed_->setPosition(centre);
    pressed_->setVisible(false);
    addChild(normal_);
    addChild(pressed_);

    // An empty sprite as large as the picture: captions use the picture's coordinates and scale
    // together about its centre.
    captions_ = Sprite::create();
    captions_->setContentSize(size);
    captions_->setPosition(centre);
    addChild(captions_);

    normal_->setScale(kRestScale);
    pressed_->setScale(kRestScale);
    captions_->setScale(kRestScale);
    return true;
}

bool StretchButton::initWithBackground(const std::string& animationName, const std::string& normalPicture,
                                       const std::string& pressedPicture, int tag) {
    removeAllChildren(true);
    // The old animation went with the children, so its pointer must not be kept.
    anim_ = nullptr;
    sheet_ = animationName + ".plist";
    SpriteFrameCache::instance().addSpriteFramesWithFile(sheet_);

    std::vector<SpriteFrame*> frames;
    const int count = GlobalEntity::GetFramesCount(sheet_.c_str(), sheet_.c_str());
    char name[256];
    for (int i = 0; i < count; ++i) {
        // Frames are numbered from 0: for the name "glow" and a count of 3 they are glow0.png to
        // glow2.png. Names not in the cache are skipped.
        std::snprintf(name, sizeof name, "%s%d.png", animationName.c_str(), i);
        if (SpriteFrame* f = SpriteFrameCache::instance().spriteFrameByName(name)) frames.push_back(f);
    }
    // Without frames an empty sprite stands in. It keeps anim_ non-null, which the setup of the
    // pictures below depends on.
    anim_ = frames.empty() ? Sprite::create() : Sprite::createWithSpriteFrame(frames.front());
    anim_->setScale(kRestScale);
    addChild(anim_, 1);
    if (!frames.empty()) {
        anim_->runAction(RepeatForever::create(Animate::create(Animation::createWithSpriteFrames(frames, kFrameDelay))));
    }
    return initWithBackground(normalPicture, pressedPicture, tag);
}

void StretchButton::AddBackground(Node* node) {
    if (captions_ && node) captions_->addChild(node);
}

// Half the button's size is also the centre of the caption holder, as both have the picture's
// size. Before initWithBackground has succeeded there is no holder and the node is not attached.
void StretchButton::AddBackgroundCenter(Node* node) {
    if (!captions_ || !node) return;
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    node->setPosition(getContentSize().width / 2, getContentSize().height / 2);
    captions_->addChild(node);
}

void StretchButton::SetSelected(bool selected) {
    selected_ = selected;
    if (pressed_) pressed_->setVisible(selected);
    if (normal_) normal_->setVisible(!selected);
}

// Greying also turns touches off, and ungreying turns them on again. Captions and the animation
// keep their colours.
void StretchButton::SetGray(bool gray) {
    if (normal_) normal_->setGray(gray);
    if (pressed_) pressed_->setGray(gray);
    grey_ = gray;
    setTouchEnabled(!gray);
}

// The normal picture is left out because it is hidden while pressed and stays at its resting
// scale. Stopping by tag first keeps a fast release from competing with the press animation.
void StretchButton::SetAction(bool pressed) {
    const float to = pressed ? 1.0f : kRestScale;
    auto run = [to](Node* n) {
        if (!n) return;
        n->stopActionByTag(kPressActionTag);
        Action* a = ScaleTo::create(kPressSeconds, to);
        a->setTag(kPressActionTag);
        n->runAction(a);
    };
    run(pressed_);
    run(captions_);
}

void StretchButton::registerWithTouchDispatcher() {
    Director::instance().touchDispatcher().addTargetedDelegate(this, priority_, !allowTouch_);
}

// Only the pictures and captions are scaled, not the button node, so the touch area is the full
// picture size even at rest.
bool StretchButton::hit(const Vec2& world) const {
    Node* parent = getParent();
    if (!parent) return false;
    return boundingBox().containsPoint(parent->convertToNodeSpace(world));
}

bool StretchButton::touchBegan(Touch* touch) {
    if (!isVisible()) return false;
    // A touch outside is still claimed when allowTouch_ is set, but it changes nothing in the
    // button's look at this point.
    if (!hit(touch->getLocation())) return allowTouch_;
    if (pressEffect_) {
        SetAction(true);
        SetSelected(true);
    }
    return true;
}

void StretchButton::touchEnded(Touch* touch) {
    if (!isVisible()) return;
    SetSelected(false);
    SetAction(false);
    // Last: the owner may close the screen that holds this button.
    if (delegate_ && hit(touch->getLocation())) delegate_->StrectButtonTouchEnded(tag_, this);
}

// Restores the resting look without telling the delegate.
void StretchButton::touchCancelled(Touch*) {
    if (!isVisible()) return;
    SetSelected(false);
    SetAction(false);
}
