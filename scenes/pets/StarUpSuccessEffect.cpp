/*
 * Plays the star-up animation and reports back when it is over. init takes the start points and
 * the target from PSData, so these must be set before create is called. Each flight ends in a
 * burst whose callback counts it in starArrived; the last one starts the closing effect, and
 * finish then posts PSD_NOTIFICATION_CHOSENMAIN and removes the layer.
 */
#include "scenes/pets/StarUpSuccessEffect.h"

#include "engine/Actions.h"
#include "engine/NotificationCenter.h"
#include "engine/Sprite.h"
#include "scenes/pets/PSData.h"
#include "scenes/pets/PetFigures.h"
#include "util/ResourcePaths.h"
#include "util/SoundManager.h"

using namespace engine;

namespace {
constexpr float kFrame = 0.0625f;
}

PSSpecialEffectLayer* PSSpecialEffectLayer::create() { return engine::createWith<PSSpecialEffectLayer>(); }

bool PSSpecialEffectLayer::init() {
    if (!Layer::init()) return false;
    ignoreAnchorPointForPosition(false);
    setAnchorPoint(Vec2(0, 0));
    setContentSize(Size(1222, 806));
    SoundManager::PlayEffect(res::music_sound_8_mp3);
    const Vec2 target = PSData::ms_posAnimation;
    const Vec2 from[4] = {PSData::ms_posMat1, PSData::ms_posMat2, PSData::ms_posMat3, PSData::ms_posMat4};
    for (const Vec2& start : from) {
        // A start equal to Vec2() ends the list: with the third slot at the origin only two stars
        // fly, even if the fourth is set.
        if (start == Vec2()) break;
        ++stars_;
    }
    if (stars_ == 0) {
        scheduleOnce("finish", [this](float) { starArrived(); }, 0);
        return true;
    }
    for (int i = 0; i < stars_; ++i) {
        Sprite* star = petfig::frameEffect(res::frame_srotation_fmt, 15, kFrame, true);
        Node* mover = star ? static_cast<Node*>(star) : Node::create();
        mover->setPosition(from[i]);
        mover->setScale(0.01f);
        addChild(mover, 2);
        mover->runAction(Sequence::create(
            ScaleTo::create(0.3f, 0.95f), DelayTime::create(0.7f), MoveTo::create(0.5f, target), ScaleTo::create(0.01f, 0.01f),
            CallFuncN::create([this, target](Node* n) {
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

void PSSpecialEffectLayer::starArrived() {
    // With no stars the count goes to 1, which is not below 0, so the closing effect still plays.
    if (++exploded_ < stars_) return;
    Sprite* up = petfig::frameEffect(res::frame_plu_fmt, 15, kFrame, false, [this] { finish(); });
    if (up) {
        up->setPosition(PSData::ms_posAnimation + Vec2(0, 90));
        addChild(up, 4);
    }
}

void PSSpecialEffectLayer::finish() {
    // The call comes from a child's running effect, so the layer is removed a frame later.
    scheduleOnce("end", [this](float) {
        NotificationCenter::instance().post(PSData::PSD_NOTIFICATION_CHOSENMAIN);
        removeFromParent();
    }, 0);
}
