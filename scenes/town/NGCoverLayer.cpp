/*
 * Dims the screen except for a hole, and marks the hole with a ring, a tapping finger and an
 * arrow. createWithInfo takes one guide step and initWithInfo works the centre out once through
 * holeCentre, so stencil, ring and finger share it. The drag step is the exception: its hole
 * stands still, and finger and arrow are hidden.
 */
#include "scenes/town/NGCoverLayer.h"

#include <vector>

#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/ClippingNode.h"
#include "engine/Director.h"
#include "engine/SpriteFrameCache.h"
#include "scenes/town/NGLayerChild.h"
#include "ui/KitParts.h"
#include "util/ResourcePaths.h"
#include "util/FormatText.h"

using namespace engine;

namespace {
constexpr float kArrowGap = 10;
const char* const kHoleDir = "ui2/newbieguide/";

// Scale to 1.2 in 1/3 s, wait, to 0.9 in 0.5 s, wait, back to 1 in 1/6 s; forever.
Action* pulse() {
    return RepeatForever::create(Sequence::create(ScaleTo::create(1.0f / 3, 1.2f), DelayTime::create(0.05f),
                                                  ScaleTo::create(0.5f, 0.9f), DelayTime::create(0.05f),
                                                  ScaleTo::create(1.0f / 6, 1.0f)));
}

Sprite* holePicture(const std::string& name) {
    if (name.empty()) return Sprite::create();
    return kit::picture(std::string(kHoleDir) + name);
}
}  // namespace

Vec2 NGCoverLayer::holeCentre(const NGCONFIG_INFO& info, float windowWidth) {
    // whence_x chooses the edge that the x offset counts from: 0 the left, 1 the middle, 2 the
    // right. In a window 960 wide, 1 with an offset of 100 gives 580, and 2 with -100 gives 860.
    return Vec2(static_cast<float>(info.whence_x) * 0.5f * windowWidth + info.rect.origin.x, info.rect.origin.y);
}

NGCoverLayer* NGCoverLayer::createWithInfo(const NGCONFIG_INFO& info) {
    NGCoverLayer* layer = createWith<NGCoverLayer>();
    if (layer && !layer->initWithInfo(info)) return nullptr;
    return layer;
}

bool NGCoverLayer::initWithInfo(const NGCONFIG_INFO& info) {
    const Size win = Director::instance().getWinSize();
    const Vec2 centre = holeCentre(info, win.width);
    const bool drag = NGID{info.nodeID, info.subID} == NGLayerChild::kDragStep;

    // The screen dimmed everywhere but where the stencil draws.
    Sprite* stencil = holePicture(info.circleName);
    stencil->setPosition(centre);
    ClippingNode* clip = ClippingNode::create(stencil);
    if (!clip) return false;
    // Inverted, the clip draws the dimming where the stencil is not; the alpha threshold keeps the
    // stencil's faint pixels from counting as hole.
    clip->setInverted(true);
    clip->setAlphaThreshold(0.5f);
    clip->addChild(LayerColor::create(Color4B(0, 0, 0, kDimAlpha)));
    addChild(clip, 0);

    ring_ = holePicture(info.circleName);
    ring_->setPosition(centre);
    addChild(ring_, 1);
    if (!drag) {
        // Each node needs its own action object; equal timing keeps the ring on the rim of the
        // pulsing hole.
        stencil->runAction(pulse());
        ring_->runAction(pulse());
    }

    // The tapping finger.
    auto& frames = SpriteFrameCache::instance();
    frames.addSpriteFramesWithFile(res::effect_uiEffect_NewbieGuide0_plist);
    std::vector<SpriteFrame*> taps;
    for (int i = 0; i < kFingerFrames; ++i)
        if (SpriteFrame* f = frames.spriteFrameByName(FormatText("newbieguide%u.png", kFirstFingerFrame + i)))
            taps.push_back(f);
    // With no frames the finger is an empty sprite and runs no animation.
    finger_ = taps.empty() ? Sprite::create() : Sprite::createWithSpriteFrame(taps.front());
    if (!finger_) finger_ = Sprite::create();
    finger_->setPosition(centre);
    if (!taps.empty())
        finger_->runAction(RepeatForever::create(Animate::create(Animation::createWithSpriteFrames(taps, kFingerFrameSeconds))));
    addChild(finger_, 2);

    // The arrow: below a hole in the upper part of the screen, above (turned over) otherwise.
    arrow_ = kit::picture(res::ui2_newbieguide_guideArrow_png);
    // From the hole's centre to the arrow's middle: a ring 120 high and an arrow 60 high give 60 +
    // 30 + 10 = 100.
    const float d = ring_->getContentSize().height / 2 + arrow_->getContentSize().height / 2 + kArrowGap;
    if (info.rect.origin.y > kArrowTurnAbove) {
        arrow_->setPosition(centre.x, centre.y - d);
    } else {
        arrow_->setPosition(centre.x, centre.y + d);
        arrow_->setRotation(180);
    }
    addChild(arrow_, 2);

    if (drag) {
        finger_->setVisible(false);
        arrow_->setVisible(false);
    } else {
        arrow_->runAction(RepeatForever::create(Blink::create(0.5f, 1)));
    }
    return true;
}

void NGCoverLayer::onExit() {
    stopAllActions();
    Layer::onExit();
}
