/*
 * Holds helpers that several windows build on. The animation helpers form a chain: promptHint
 * loads a sheet, frameAnimation collects its frames and loopingSprite plays them without end. The
 * others build a centred popup, find the window around a node, name currency icons and read a
 * status from a reply.
 */
#include "scenes/economy/RewardParts.h"

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/SpriteFrameCache.h"
#include "net/WireReader.h"
#include "ui/KitParts.h"
#include "ui/TouchDispatcherLayer.h"
#include "util/FormatText.h"
#include "util/ResourcePaths.h"

using namespace engine;

namespace rewardparts {

namespace {
constexpr int kPromptFrames = 10;
constexpr float kPromptScale = 0.8f;
}  // namespace

Animation* frameAnimation(const std::string& prefix, int first, int count, float delay) {
    std::vector<SpriteFrame*> frames;
    auto& cache = SpriteFrameCache::instance();
    // Missing frames shorten the loop instead of leaving a gap: if 2 of 10 are absent at 1/16 s
    // each, a round lasts 0.5 s.
    for (int i = first; i < first + count; ++i)
        if (SpriteFrame* f = cache.spriteFrameByName(FormatText("%s%d.png", prefix, i))) frames.push_back(f);
    if (frames.empty()) return nullptr;
    return Animation::createWithSpriteFrames(frames, delay);
}

Sprite* loopingSprite(Animation* animation) {
    if (!animation || animation->frameCount() == 0) return Sprite::create();
    // Starts on the first frame, so the sprite has a picture and a size before the action takes
    // its first step.
    Sprite* s = Sprite::createWithSpriteFrame(animation->frameAt(0));
    if (!s) return Sprite::create();
    s->runAction(RepeatForever::create(Animate::create(animation)));
    return s;
}

Sprite* promptHint(float frameSeconds) {
    // The sheet has to be in the cache before the frames are looked up by name; otherwise none
    // would be found and the hint would be empty.
    SpriteFrameCache::instance().addSpriteFramesWithFile(res::effect_uiEffect_prompt0_plist,
                                                         res::effect_uiEffect_prompt0_png);
    Sprite* hint = loopingSprite(frameAnimation("prompt", 1, kPromptFrames, frameSeconds));
    hint->setScale(kPromptScale);
    return hint;
}

Popup addPopup(Node* window, const Size& panelSize, const Size& frameSize) {
    const Size win = Director::instance().getWinSize();
    Popup out;
    out.panel = kit::nineSlice(res::ui2_general_GPopupOuterFrame_png, panelSize);
    out.panel->setPosition(win.width / 2, win.height / 2);
    window->addChild(out.panel);
    out.frame = kit::nineSlice(res::ui2_general_GContentBg_png, frameSize);
    // Given in the panel's own coordinates, as the frame is its child: a panel of 1260 by 900 puts
    // it at 630, 450 whatever the screen size.
    out.frame->setPosition(panelSize.width / 2, panelSize.height / 2);
    out.panel->addChild(out.frame);
    return out;
}

Node* windowOf(Node* node) {
    // The search begins at the parent, so a node that is itself a window yields the window around
    // it. A null node yields null.
    for (Node* n = node ? node->getParent() : nullptr; n; n = n->getParent())
        if (dynamic_cast<TouchDispatcherLayer*>(n)) return n;
    return node ? node->getParent() : nullptr;
}

const std::string& goldIcon() { return res::frame_itemIcon10gold_png.str(); }
const std::string& diamondIcon() { return res::frame_itemIcon10diamond_png.str(); }

int replyStatus(const Payload& payload, int fallback) {
    // An integer takes precedence over bytes. The int16 fills bytes 2 and 3, so a payload shorter
    // than 4 bytes fails the reader's check and gives the fallback.
    if (payload.hasInteger()) return payload.asStatus();
    if (payload.kind() == Payload::Kind::Bytes) {
        WireReader in(payload.data(), payload.size());
        const int16_t status = in.i16(2);
        if (in.ok()) return status;
    }
    return fallback;
}

}  // namespace rewardparts
