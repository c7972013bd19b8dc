/*
 * Shows an armature as a button and accepts touches only where something is drawn. The touch test
 * renders the node into a small texture and reads back one pixel, at the start and at the end of a
 * touch. The delegate hears of a tap only when both tests hit.
 */
#include "ui/ExtSprite.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/RenderTexture.h"

using namespace engine;

ExtSprite* ExtSprite::create() { return createWith<ExtSprite>(); }

bool ExtSprite::init() {
    if (!Sprite::init()) return false;
    delegate_ = nullptr;
    tag_ = 0;
    return true;
}

bool ExtSprite::initWithArmature(const std::string& armatureName, int tag, bool press) {
    press_ = press;
    tag_ = tag;
    Armature* armature = Armature::create(armatureName);
    // The new armature is made before the old one is removed, so an unknown name leaves the old
    // one on screen.
    if (!armature) return false;
    if (armature_) armature_->removeFromParentAndCleanup(true);
    armature_ = armature;
    if (press) armature_->setScale(kRestScale);
    armature_->playByIndex(0);
    setAnchorPoint(Vec2(0.5f, 0));
    armature_->setAnchorPoint(Vec2(0.5f, 0));
    addChild(armature_);
    armature_->setPosition(getContentSize().width / 2, getContentSize().height / 2);
    return true;
}

void ExtSprite::onEnter() {
    Director::instance().touchDispatcher().addTargetedDelegate(this, 0, true);
    Sprite::onEnter();
}

void ExtSprite::onExit() {
    Director::instance().touchDispatcher().removeDelegate(static_cast<TargetedTouchDelegate*>(this));
    Sprite::onExit();
}

bool ExtSprite::isOpaqueAt(const Vec2& world) {
    const float csf = Director::instance().getContentScaleFactor();
    const Vec2 local = convertToNodeSpace(world);
    const Vec2 p(local.x * csf, local.y * csf);
    const int side = std::max(1, static_cast<int>(csf));
    RenderTexture* rt = RenderTexture::create(side, side);
    if (!rt) return false;

    // Draw the button so that the touched pixel lands on the texture's origin.
    const Vec2 position = getPosition();
    // The node itself is drawn, so its anchor, position and scale are changed for the drawing and
    // must be put back before returning. At a scale factor of 1, a touch at local (30, 40) moves
    // the node to (-30, -40).
    const Vec2 anchor = getAnchorPoint();
    const float sx = getScaleX(), sy = getScaleY();
    rt->beginWithClear(0, 0, 0, 0);
    setAnchorPoint(Vec2(0, 0));
    setPosition(Vec2(-p.x, -p.y));
    if (press_) setScale(1.0f);
    rt->visitNode(this);
    setAnchorPoint(anchor);
    setPosition(position);
    setScaleX(sx);
    setScaleY(sy);
    const Color4B pixel = rt->readPixel(0, 0);
    rt->end();
    return pixel.r || pixel.g || pixel.b || pixel.a;
}

bool ExtSprite::touchBegan(Touch* touch) {
    if (!delegate_) return false;
    if (!isOpaqueAt(touch->getLocation())) return false;
    if (press_ && armature_) armature_->setScale(1.0f);
    return true;
}

void ExtSprite::touchEnded(Touch* touch) {
    // Shrinking back comes before the test, so the end of a touch is judged against the same
    // rest-size drawing as its start.
    if (press_ && armature_) armature_->setScale(kRestScale);
    if (delegate_ && isOpaqueAt(touch->getLocation())) delegate_->StrectButtonTouchEnded(tag_, this);
}

void ExtSprite::touchCancelled(Touch*) {
    if (press_ && armature_) armature_->setScale(kRestScale);
}
