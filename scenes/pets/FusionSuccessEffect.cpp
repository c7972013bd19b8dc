/*
 * Plays the chain of effects after a fusion: up to five staggered stars fly to a point above the
 * pedestal, and starArrived counts the bursts they end in. The last burst leads to flash, directly
 * or by way of the level-up effect, and the second finished bar glow removes the layer. Positions,
 * star count and level flag are read from the static PFData, so they must be filled in before
 * create is called.
 */
#include "scenes/pets/FusionSuccessEffect.h"

#include <algorithm>

#include "engine/Actions.h"
#include "engine/NotificationCenter.h"
#include "engine/Sprite.h"
#include "scenes/pets/PFData.h"
#include "scenes/pets/PetFigures.h"
#include "scenes/pets/PetFusionRegion.h"
#include "util/ResourcePaths.h"
#include "util/SoundManager.h"

using namespace engine;

namespace {
constexpr float kFrame = 0.0625f;
constexpr Size kSize(1222, 806);

// Goes through world space to give the node's centre in self's coordinates; a null or parentless
// node yields (0, 0).
Vec2 centreIn(Node* self, Node* node) {
    if (!node || !node->getParent()) return Vec2();
    const Size s = node->getContentSize();
    return self->convertToNodeSpace(node->convertToWorldSpace(Vec2(s.width / 2, s.height / 2)));
}
}  // namespace

PFSpecialEffectLayer* PFSpecialEffectLayer::create(std::function<void()> beforeFlash) {
    return engine::createWithInit<PFSpecialEffectLayer>([&](PFSpecialEffectLayer* l) { return l->initWithCallback(beforeFlash); });
}

bool PFSpecialEffectLayer::initWithCallback(std::function<void()> beforeFlash) {
    if (!TouchDispatcherLayer::Init(true, false, 0)) return false;
    ignoreAnchorPointForPosition(false);
    setAnchorPoint(Vec2(0, 0));
    setContentSize(kSize);
    beforeFlash_ = std::move(beforeFlash);
    // Capped at five because the value bounds the slot index and is the number of bursts
    // starArrived waits for.
    stars_ = std::min(PFData::ms_sePosition.stars, 5);
    SoundManager::PlayEffect(res::music_sound_7_mp3);
    const Vec2 target = centreIn(this, PFData::ms_sePosition.pedestal) + Vec2(0, 80);
    if (stars_ == 0) {
        // Without stars no burst would call starArrived, so the flash is scheduled here and runs
        // after create has returned.
        scheduleOnce("flash", [this](float) { flash(); }, 0);
        return true;
    }
    for (int i = 0; i < stars_; ++i) {
        Node* slot = PFData::ms_sePosition.slots[i];
        const Vec2 from = centreIn(this, slot);
        Sprite* star = petfig::frameEffect(res::frame_srotation_fmt, 15, kFrame, true);
        Node* mover = star ? static_cast<Node*>(star) : Node::create();
        mover->setPosition(from);
        mover->setScale(0.01f);
        addChild(mover, 2);
        // Star i sets off after 0.3 * i seconds and lands 1.7 seconds later, so star 4 lands at
        // 2.9. It first backs away by a fifth of its distance: from x 100 with the target at 600
        // it moves to 0, then to 600.
        mover->runAction(Sequence::create(
            DelayTime::create(0.3f * i), CallFunc::create([slot] {
                if (slot)
                    if (Node* icon = slot->getChildByTag(PetFusionRegion::kIconTag)) icon->removeFromParent();
            }),
            ScaleTo::create(0.3f, 0.95f), DelayTime::create(0.7f), MoveBy::create(0.2f, (from - target) * 0.2f),
            MoveTo::create(0.5f, target), ScaleTo::create(0.01f, 0.01f), CallFuncN::create([this, target](Node* n) {
                n->removeFromParent();
                Sprite* burst = petfig::frameEffect(res::frame_sexplode_fmt, 14, kFrame, false, [this] { starArrived(); });
                if (burst) {
                    burst->setPosition(target);
                    addChild(burst, 3);
                }
            })));
    }
    return true;
}

void PFSpecialEffectLayer::starArrived() {
    if (++exploded_ < stars_) return;
    if (!PFData::ms_bLevelUp) return flash();
    Sprite* up = petfig::frameEffect(res::frame_plu_fmt, 15, kFrame, false, [this] { flash(); });
    if (up) {
        up->setPosition(centreIn(this, PFData::ms_sePosition.pedestal) + Vec2(0, 170));
        addChild(up, 4);
    }
}

void PFSpecialEffectLayer::flash() {
    if (beforeFlash_) beforeFlash_();
    // Cleared so that the callback runs once and whatever it captured is let go.
    beforeFlash_ = nullptr;
    NotificationCenter::instance().post(PFData::PFD_NOTIFICATION_CHANGEBTNSTATE, Payload::integer(0));
    flashes_ = 0;
    for (Node* bar : {PFData::ms_sePosition.expBar, PFData::ms_sePosition.elementBar}) {
        const Vec2 at = centreIn(this, bar);
        // Both glows count here; the second schedules the removal, so the layer is not destroyed
        // inside its own child's callback.
        Sprite* glow = petfig::frameEffect(res::frame_exp_fmt, 5, kFrame, false, [this] {
            if (++flashes_ == 2) scheduleOnce("end", [this](float) { removeFromParent(); }, 0);
        });
        if (glow) {
            glow->setPosition(at);
            addChild(glow, 4);
        }
    }
}
