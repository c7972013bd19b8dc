// One skill record as one timeline: the attacker's frame effects, the close-up or the name
// plate, the body's attack (in place or with a run to the target), the flying or area effect,
// the function results at the hit, and the return to the idle loop that ends the timeline.
// Every time is a delay from the moment the record is played; f is the speed factor.
#include <algorithm>
#include <cmath>

#include "data/DataDispatcher.h"
#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/Armature.h"
#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/SpriteFrameCache.h"
#include "scenes/battle/BattlePictures.h"
#include "scenes/battle/WarScene.h"
#include "ui/KitParts.h"
#include "util/GlobalEntity.h"
#include "util/ResourcePaths.h"
#include "util/SoundManager.h"

using namespace engine;

// ---------------------------------------------------------------- frame effects

const WarScene::FrameEffect& WarScene::frameEffect(const std::string& name, const std::string& sheet) {
    auto it = effects_.find(name);
    if (it != effects_.end()) return it->second;
    FrameEffect effect;
    // count is what the sheet reports and frames is what the cache could supply. Times are worked
    // out from count, so a frame that is not found shortens what is drawn but leaves the timeline
    // as planned: with 12 counted and 11 found the effect still takes 12 frame times.
    effect.count = std::max(0, GlobalEntity::GetFramesCount(sheet.c_str(), name.c_str()));
    auto& cache = SpriteFrameCache::instance();
    for (int n = 0; n < effect.count; ++n)
        if (SpriteFrame* frame = cache.spriteFrameByName(name + std::to_string(n) + ".png")) effect.frames.emplace_back(frame);
    return effects_.emplace(name, std::move(effect)).first->second;
}

const WarScene::FrameEffect& WarScene::skillEffect(const std::string& name) {
    return frameEffect(name, res::directory_effect.str() + name + ".plist");
}

float WarScene::effectDuration(const FrameEffect& effect) const {
    return static_cast<float>(effect.count) * kFrameTime * speed_;
}

Sprite* WarScene::effectSprite(const FrameEffect& effect) const {
    // The sprite starts hidden because effects are created when the record is played and then wait
    // for their start; playOnce or the caller's own actions show it. Null means there are no
    // frames, and the callers on the timeline still count the effect's time.
    if (effect.frames.empty()) return nullptr;
    Sprite* sprite = Sprite::createWithSpriteFrame(effect.frames.front().get());
    if (sprite) sprite->setVisible(false);
    return sprite;
}

void WarScene::playOnce(Sprite* sprite, const FrameEffect& effect, float start, unsigned loops) const {
    if (!sprite) return;
    std::vector<SpriteFrame*> frames;
    for (const auto& f : effect.frames) frames.push_back(f.get());
    Animation* animation = Animation::createWithSpriteFrames(frames, kFrameTime * speed_, loops);
    sprite->runAction(Sequence::create(DelayTime::create(std::max(0.0f, start)), Show::create(),
                                       Animate::create(animation), RemoveSelf::create()));
}

float WarScene::unitEffect(float t, PetSprite* unit, const std::string& name, const Vec2& modelPoint) {
    const FrameEffect& effect = skillEffect(name);
    if (Sprite* sprite = effectSprite(effect)) {
        // The effect becomes a child of the unit and so travels with it during a run or a
        // knock-back. The end time is returned even when no sprite could be made.
        sprite->setPosition(ConvertInSpritePoint(modelPoint, unit->isFlipped()));
        sprite->setFlipX(unit->isFlipped());
        sprite->setScale(kEffectScale);
        unit->addChild(sprite, kUnitEffectZ);
        playOnce(sprite, effect, t);
    }
    return t + effectDuration(effect);
}

Sprite* WarScene::layerEffect(const FrameEffect& effect, float scale) {
    Sprite* sprite = effectSprite(effect);
    if (!sprite) return nullptr;
    sprite->setAnchorPoint(Vec2(0.5f, 0.5f));
    sprite->setScale(scale);
    battle_->addChild(sprite, kEffectZ);
    return sprite;
}

float WarScene::AttackEffect(float t, PetSprite* attacker, const std::string& effect) {
    return unitEffect(t, attacker, effect, attacker->model()->buffdian);
}

float WarScene::AttackReleaseEffect(float t, PetSprite* attacker, const std::string& effect) {
    return unitEffect(t, attacker, effect, attacker->model()->shifangdian);
}

float WarScene::UnderAttackEffect(float t, PetSprite* target, const std::string& effect) {
    return unitEffect(t, target, effect, target->model()->shoujidian);
}

WarScene::EffectTimes WarScene::AttackEffectNormal(float h, PetSprite* attacker, const std::string& effect) {
    return {unitEffect(h, attacker, effect, attacker->model()->gongjidian), 0};
}

void WarScene::AddPetBuffEffect(PetSprite* unit, const std::string& name) {
    const FrameEffect& effect = skillEffect(name);
    Sprite* sprite = effectSprite(effect);
    if (!sprite) return;
    sprite->setPosition(ConvertInSpritePoint(unit->model()->buffdian, unit->isFlipped()));
    sprite->setFlipX(unit->isFlipped());
    // An effect added to a unit whose body is hidden stays hidden as well, for example after
    // LostAction has faded the body out.
    sprite->setVisible(unit->body() == nullptr || unit->body()->isVisible());
    std::vector<SpriteFrame*> frames;
    for (const auto& f : effect.frames) frames.push_back(f.get());
    sprite->runAction(RepeatForever::create(Animate::create(Animation::createWithSpriteFrames(frames, kFrameTime * speed_))));
    unit->AddBuffEffect(sprite);
}

void WarScene::AddAndPlayReflectDamageEffect(PetSprite* unit) {
    unit->CreateReflectDamageEffect();
    const FrameEffect& effect = skillEffect(res::effect_fanshang);
    Sprite* sprite = effectSprite(effect);
    if (!sprite || !unit->reflectDamageEffect()) return;
    sprite->setPosition(ConvertInSpritePoint(unit->model()->buffdian, unit->isFlipped()));
    sprite->setFlipX(unit->isFlipped());
    sprite->setScale(kEffectScale);
    unit->reflectDamageEffect()->addChild(sprite);
    playOnce(sprite, effect, 0);
}

// ---------------------------------------------------------------- one skill's timeline

bool WarScene::PlayBattleSkillRecord(tagBattleSkillRecord* record, std::function<void()> onEnd) {
    // False means nothing was started and onEnd will not be called, so the caller must go on by
    // itself; true means onEnd is left to the end of ActionEnd's sequence.
    const tagSkillData* skill = record ? dataDispatcher.GetSkillData(record->skillId) : nullptr;
    if (!skill) return false;
    const std::vector<PetSprite*> targets = GetBattleSkillTargets(record);
    const TrendType side = AttackerSide(record->attackerSide);
    PetSprite* attacker = GetBattlePet(record->attackerPosition, side);
    // Nothing to show without someone hit, or without the one who strikes.
    if (targets.empty() || !attacker || !attacker->model()) return false;
    // The offsets add up over a record, so they start from 0 here, before a flying effect staggers
    // them and before the results move them on.
    for (PetSprite* target : targets) target->underAttackTime = target->healthChangeTime = 0;

    const float f = speed_;
    const tagModelData* model = attacker->model();
    float t = 0;
    if (!skill->SkillEffect.empty()) {
        after(attacker, 0.1f * f, [] { SoundManager::PlayEffect(res::music_sound_23_wav.str()); });
        t = AttackEffect(0, attacker, skill->SkillEffect);
    }
    // The close-up replaces both the release effect and the name plate. A skill with a run to the
    // target, ActionType 1, does not get it, nor does one without a name, since the close-up shows
    // the name picture.
    if (model->texieleixing != 0 && skill->ActionType != 1 && !skill->SkillName.empty()) {
        t = AttackBigReleaseEffect(t, attacker, *skill);
    } else {
        if (!skill->ReleaseEffect.empty()) t = AttackReleaseEffect(t, attacker, skill->ReleaseEffect);
        // The plate starts at 70 percent of the time so far, while the release effect may still be
        // playing, and does not move t: the attack does not wait for it.
        if (skill->SkillType != 1) PlaySkillName(t * 0.7f, attacker, *skill);
    }

    float a = t;
    switch (skill->ActionType) {
    case 0:
    case 2: a = ActionAttack(t, attacker); break;
    case 1: a = ActionAttack(ActionMove(t, attacker, targets.front()), attacker); break;
    default: break;
    }
    // h is the hit: the end of the attack animation plus two delays from the model and the skill,
    // scaled like the rest. With a = 1, delays of 0.2 and 0.3 and f = 0.5 it is 1.25.
    float h = a + model->pugongyanchi * f + skill->AttackDelay * f;
    float extra = 0;
    // This must come before the loop over the results: staggered effects write their targets'
    // offsets, and PlayUnderAttack and PlayChangeHealthAction start from them. h becomes the
    // moment the effect strikes, extra the added time the stagger needs.
    if (!skill->SkillFlyEffect.empty()) std::tie(h, extra) = PlayFlyEffect(h, attacker, targets, *skill);

    // Results are pulled ahead of h by UnderAttackDelay. With h = 2, a delay of 0.5, f = 1 and no
    // stagger, r is 1.5, the hit effect starts at 1.7 and the first knock-back and number, which
    // add 0.2 of their own, at 1.9.
    const float r = h - skill->UnderAttackDelay * f;
    for (const tagBattleSkillFunctionResult& result : record->functions)
        PlayBattleSkillFunctionResult(r + 0.2f * f, attacker, skill->UnderAttackEffect, side, result, skill);

    // Adds back what r took off, so the end is h + extra whatever the UnderAttackDelay.
    float end = r + extra + skill->UnderAttackDelay * f;
    if (skill->ActionType == 1) end = ActionBack(end, attacker);
    ActionEnd(end, attacker, std::move(onEnd));
    return true;
}

float WarScene::ActionAttack(float delay, PetSprite* unit) {
    const float f = speed_;
    // f stretches time, so the playback speed is divided by it. The returned end comes from the
    // model's frame count at 24 a second, not from the body: 36 frames take 1.5 s at f = 1 and
    // 0.75 s at f = 0.5, with or without a body.
    after(unit, delay, [unit, f] {
        if (!unit->body()) return;
        unit->body()->setSpeedScale(GlobalEntity::GetSpeedScale() / f);
        unit->body()->play(res::movement_gongji.str(), -1, 0);
    });
    return delay + static_cast<float>(unit->model()->gongjizhenshu) / 24.0f * f;
}

float WarScene::ActionMove(float delay, PetSprite* attacker, PetSprite* target) {
    const float f = speed_;
    const tagModelData* model = attacker->model();
    // The attacker stops where its attack point, not its anchor, meets the target's x. With a
    // width of 200, the point at 160, the anchor at 100 and a scale of 0.5, own is 30 and the unit
    // stops 30 to the left; flipped, the point is 40, own is -30 and it stops 30 to the right.
    const float point = attacker->isFlipped() ? attacker->getContentSize().width - model->gongjidian.x : model->gongjidian.x;
    const float own = (point - attacker->getAnchorPointInPoints().x) * attacker->getScale();
    const tagGridInfo cell = GetCoordinateToScreen(target->cell());
    const Vec2 destination(GetPointOfPositionX(target) - own, toLayer(cell.bottomMiddle).y);
    attacker->runAction(Sequence::create(DelayTime::create(std::max(0.0f, delay)), CallFunc::create([this, attacker] {
                                             if (attacker->body()) attacker->body()->stop();
                                             savedZ_ = attacker->getZOrder();
                                             attacker->getParent()->reorderChild(attacker, kMeleeZ);
                                         }),
                                         MoveTo::create(kMeleeMove * f, destination)));
    return delay + kMeleeMove * f;
}

float WarScene::ActionBack(float delay, PetSprite* attacker) {
    const float f = speed_;
    const tagGridInfo cell = GetCoordinateToScreen(attacker->cell());
    // The unit's own order follows from its cell, so two runs at once cannot mix them up.
    const int z = kUnitZ + 3 * static_cast<int>(attacker->cell().y) + static_cast<int>(attacker->cell().x);
    // The destination is the unit's own cell in absolute terms, so the offset from the run is gone
    // on arrival. The order is put back after the move, so the unit keeps its melee order on the
    // way; a cell at x 1, y 2 gives kUnitZ + 7.
    attacker->runAction(Sequence::create(DelayTime::create(std::max(0.0f, delay)),
                                         MoveTo::create(kMoveBack * f, toLayer(cell.bottomMiddle)),
                                         CallFunc::create([attacker, z] { attacker->getParent()->reorderChild(attacker, z); })));
    return delay + kMoveBack * f;
}

void WarScene::ActionEnd(float delay, PetSprite* attacker, std::function<void()> onEnd) {
    // onEnd runs in a sequence on the attacker, after ActionAwait and a pause scaled by the speed;
    // stopping the attacker's actions in between would keep it from being called.
    attacker->runAction(Sequence::create(DelayTime::create(std::max(0.0f, delay)),
                                         CallFunc::create([this, attacker] { ActionAwait(attacker); }),
                                         DelayTime::create(kPauseAfterAction * speed_), CallFunc::create(std::move(onEnd))));
}

// ---------------------------------------------------------------- flying and area effects

WarScene::EffectTimes WarScene::PlayFlyEffect(float h, PetSprite* attacker, const std::vector<PetSprite*>& targets,
                                              const tagSkillData& skill) {
    // PlayBattleSkillRecord has made sure there is a target. The pair returned is the moment the
    // effect strikes and the extra time for staggered targets; an unlisted type draws nothing and
    // strikes at h.
    PetSprite* first = targets.front();
    const std::string& name = skill.SkillFlyEffect;
    switch (skill.SkillEffectType) {
    case 1: return AttackEffectLinear(h, first, name);
    case 2: return AttackEffectFall(h, attacker, targets, skill);
    case 3: return AttackEffectFly(h, attacker, first, name);
    case 4: return AttackEffectNormal(h, attacker, name);
    case 5: return AttackEffectRows(h, first, name);
    case 6: return AttackEffectFullRange(h, first, skill);
    case 7: return AttackEffectFullRandom(h, first, name);
    case 8: return AttackEffectAttackUnderAttack(h, attacker, targets, skill);
    case 9: return AttackEffectRight(h, attacker, targets, skill);
    case 10: return AttackEffectPsychokinesis(h, attacker, targets, name);
    default: return {h, 0};
    }
}

// Effects that face the targets' way are mirrored when the first target is not.
WarScene::EffectTimes WarScene::AttackEffectLinear(float h, PetSprite* target, const std::string& name) {
    const FrameEffect& effect = skillEffect(name);
    if (Sprite* sprite = layerEffect(effect)) {
        // Seats count three to a column, so seat 4 becomes 1: the effect is placed at the cell of
        // the same row in the front column, on its left edge for the own side and its right edge
        // for the other.
        const tagGridInfo cell = GetCoordinateToScreen(GetTrendType(target->seat() % 3, target->side()));
        sprite->setPosition(toLayer(target->side() == TrendTypeOwn ? cell.leftMiddle : cell.rightMiddle));
        sprite->setFlipX(!target->isFlipped());
        playOnce(sprite, effect, h);
    }
    return {h + effectDuration(effect), 0};
}

// Lays the targets out one after another and hands the result on in two ways: the list gives the
// start of a target's sprite, and the offsets on the target delay its knock-backs and numbers by
// the same time. Three targets start at 0, 1 and 2 steps, and total is 3 steps.
std::vector<std::pair<PetSprite*, float>> WarScene::staggeredTargets(PetSprite* attacker,
                                                                     const std::vector<PetSprite*>& targets,
                                                                     const tagSkillData& skill, float& total) const {
    std::vector<std::pair<PetSprite*, float>> out;
    float s = 0;
    for (PetSprite* target : targets) {
        // A target passed over takes no step, so the others close up and its own offsets stay at
        // 0.
        if (skill.IsSuck == 1 && target->side() == attacker->side()) continue;
        out.emplace_back(target, s);
        // The stagger is already a scaled time.
        target->underAttackTime = s;
        target->healthChangeTime = s;
        s += kStagger * speed_;
    }
    total = s;
    return out;
}

WarScene::EffectTimes WarScene::AttackEffectFall(float h, PetSprite* attacker, const std::vector<PetSprite*>& targets,
                                                 const tagSkillData& skill) {
    const FrameEffect& effect = skillEffect(skill.SkillFlyEffect);
    float total = 0;
    for (const auto& [target, s] : staggeredTargets(attacker, targets, skill, total)) {
        Sprite* sprite = layerEffect(effect);
        if (!sprite) continue;
        const Size size = sprite->getContentSize();
        // The anchor is worked out afresh for each target, mirrored inside the frame when needed.
        Vec2 point = skill.SkillFlyEffectAnchor;
        // The skill's anchor is a point inside the unmirrored frame. In a frame 300 wide an x of
        // 100 becomes 200 when the sprite is flipped, so the same drawn spot lands on the target.
        if (!target->isFlipped()) point.x = size.width - point.x;
        sprite->setAnchorPoint(ConvertAnchorPoint(point, size));
        sprite->setPosition(target->getPosition());
        sprite->setFlipX(!target->isFlipped());
        playOnce(sprite, effect, h + s);
    }
    // The stagger is not added to the hit time, as the targets' offsets already hold it; total
    // goes back apart to push out the end of the timeline.
    return {h + effectDuration(effect), total};
}

WarScene::EffectTimes WarScene::AttackEffectFly(float h, PetSprite* attacker, PetSprite* target, const std::string& name) {
    const FrameEffect& effect = skillEffect(name);
    const Vec2 from = GetPointOfPosition(attacker, attacker->model()->gongjidian);
    const Vec2 to = GetPointOfPosition(target, target->model()->shoujidian);
    // This is 2000 units a second at speed factor 1: a distance of 1000 takes 0.5 s. The hit is
    // counted from the arrival, not from the animation's length.
    const float v = from.distance(to) / 2000.0f * speed_;
    if (Sprite* sprite = layerEffect(effect)) {
        sprite->setPosition(from);
        sprite->setFlipX(attacker->isFlipped());
        std::vector<SpriteFrame*> frames;
        for (const auto& f : effect.frames) frames.push_back(f.get());
        // Two actions run side by side. The frames start at once, while the sprite is still
        // hidden, and are looped 20 times to cover the wait and the flight; RemoveSelf in the
        // other action ends them.
        sprite->runAction(Animate::create(Animation::createWithSpriteFrames(frames, kFrameTime * speed_, 20)));
        sprite->runAction(Sequence::create(DelayTime::create(std::max(0.0f, h)), Show::create(), MoveTo::create(v, to),
                                           RemoveSelf::create()));
    }
    return {h + v, 0};
}

WarScene::EffectTimes WarScene::AttackEffectRows(float h, PetSprite* target, const std::string& name) {
    const FrameEffect& effect = skillEffect(name);
    if (Sprite* sprite = layerEffect(effect)) {
        const int middle = target->seat() < 3 ? 1 : 4;   // front or back column
        sprite->setPosition(toLayer(GetCoordinateToScreen(GetTrendType(middle, target->side())).centre));
        sprite->setFlipX(!target->isFlipped());
        playOnce(sprite, effect, h);
    }
    return {h + effectDuration(effect), 0};
}

WarScene::EffectTimes WarScene::AttackEffectFullRange(float h, PetSprite* target, const tagSkillData& skill) {
    const FrameEffect& effect = skillEffect(skill.SkillFlyEffect);
    if (Sprite* sprite = layerEffect(effect, skill.SkillEffectScale)) {
        const tagGridInfo cell = GetCoordinateToScreen(GetTrendType(1, target->side()));
        sprite->setPosition(toLayer(target->side() == TrendTypeOwn ? cell.leftMiddle : cell.rightMiddle));
        sprite->setFlipX(!target->isFlipped());
        playOnce(sprite, effect, h);
    }
    return {h + effectDuration(effect), 0};
}

WarScene::EffectTimes WarScene::AttackEffectFullRandom(float h, PetSprite* target, const std::string& name) {
    const FrameEffect& effect = skillEffect(name);
    Srand();
    // The block of the targets' side: from the back column's top cell to the front column's bottom one.
    const tagGridInfo back = GetCoordinateToScreen(GetTrendType(3, target->side()));
    const tagGridInfo front = GetCoordinateToScreen(GetTrendType(2, target->side()));
    auto tenths = [](float v) { return static_cast<int>(std::ceil(v / 10.0f)); };
    // Which corner has the smaller x depends on the side, so min and max sort them before they go
    // to Random. Rounding up to tens puts the places on a grid of 10: 123 becomes 13 here and 130
    // when it is used.
    const int x0 = tenths(std::min(back.topLeft.x, front.bottomRight.x));
    const int x1 = tenths(std::max(back.topLeft.x, front.bottomRight.x));
    const int y0 = tenths(std::min(back.topLeft.y, front.bottomRight.y));
    const int y1 = tenths(std::max(back.topLeft.y, front.bottomRight.y));
    for (int i = 0; i < 15; ++i) {
        Sprite* sprite = layerEffect(effect);
        if (!sprite) break;
        sprite->setAnchorPoint(Vec2(0.5f, 0));
        sprite->setPosition(toLayer(Vec2(static_cast<float>(Random(x0, x1) * 10), static_cast<float>(Random(y0, y1) * 10))));
        sprite->setFlipX(!target->isFlipped());
        playOnce(sprite, effect, h + static_cast<float>(i) * 0.06f * speed_);
    }
    // For an effect of 0.9 s at f = 1 this is h + 1.74, the moment the fifteenth sprite, started
    // at h + 0.84, ends.
    return {h + 2 * effectDuration(effect) - 0.06f * speed_, 0};
}

WarScene::EffectTimes WarScene::AttackEffectAttackUnderAttack(float h, PetSprite* attacker,
                                                              const std::vector<PetSprite*>& targets,
                                                              const tagSkillData& skill) {
    const FrameEffect& effect = skillEffect(skill.SkillFlyEffect);
    float total = 0;
    for (const auto& [target, s] : staggeredTargets(attacker, targets, skill, total)) {
        Sprite* sprite = layerEffect(effect);
        if (!sprite) continue;
        sprite->setPosition(GetPointOfPosition(target, target->model()->shoujidian));
        sprite->setFlipX(target->isFlipped());
        playOnce(sprite, effect, h + s);
    }
    return {h + effectDuration(effect), total};
}

WarScene::EffectTimes WarScene::AttackEffectRight(float h, PetSprite* attacker, const std::vector<PetSprite*>& targets,
                                                  const tagSkillData& skill) {
    const FrameEffect& effect = skillEffect(skill.SkillFlyEffect);
    float total = 0;
    for (const auto& [target, s] : staggeredTargets(attacker, targets, skill, total)) {
        Sprite* sprite = layerEffect(effect);
        if (!sprite) continue;
        // The anchor is the edge that touches the hit point, so the picture reaches back from
        // there towards the attacker: to the left for an unflipped attacker, to the right for a
        // flipped one.
        sprite->setAnchorPoint(attacker->isFlipped() ? Vec2(0, 0.5f) : Vec2(1, 0.5f));
        sprite->setPosition(GetPointOfPosition(target, target->model()->shoujidian));
        sprite->setFlipX(attacker->isFlipped());
        playOnce(sprite, effect, h + s);
    }
    return {h + effectDuration(effect), total};
}

WarScene::EffectTimes WarScene::AttackEffectPsychokinesis(float h, PetSprite* attacker,
                                                          const std::vector<PetSprite*>& targets,
                                                          const std::string& name) {
    const FrameEffect& effect = skillEffect(name);
    const float f = speed_;
    const float d = effectDuration(effect);
    for (PetSprite* target : targets) {
        if (Sprite* sprite = layerEffect(effect)) {
            // Read before the target is re-anchored below, which changes its position; afterwards
            // the same call would give the centre.
            sprite->setPosition(target->getPosition());
            sprite->setFlipX(attacker->isFlipped());
            // 1.1 f is the landing: the rise of 1.0 f, with the half turn inside it, and the drop
            // of 0.1 f.
            playOnce(sprite, effect, h + 1.1f * f);
        }
        // Turned about its own centre: re-anchored there without moving what is drawn.
        const Vec2 centre = GetCentreOfPosition(target);
        target->setAnchorPoint(Vec2(0.5f, 0.5f));
        target->setPosition(centre);
        target->runAction(Sequence::create(
            DelayTime::create(std::max(0.0f, h)), CallFunc::create([target] {
                target->HiddenHealthBarAndIcon();
                if (target->shadow()) target->shadow()->setVisible(false);
            }),
            Spawn::create(RotateTo::create(0.5f * f, target->isFlipped() ? -180.0f : 180.0f),
                          MoveBy::create(1.0f * f, Vec2(0, 200))),
            MoveTo::create(0.1f * f, centre)));
        // Waits for the effect to end as well as the landing. Rotation and stand are put back for
        // a fallen unit too, since LostAction may have come in between; its bar and shadow are
        // then left alone.
        after(target, h + 1.1f * f + d, [target] {
            target->setRotation(0);
            target->restoreStand();
            if (target->isDead()) return;
            target->ShowHealthBarAndIcon();
            if (target->shadow()) target->shadow()->setVisible(true);
        });
    }
    return {h + 1.1f * f + d, 0};
}

// ---------------------------------------------------------------- close-up and name plate

float WarScene::AttackBigReleaseEffect(float t, PetSprite* attacker, const tagSkillData& skill) {
    const float f = speed_;
    // At f = 1 the band takes 0.167 s to open, stays 0.542 s and takes 0.167 s to close, 0.875 s
    // together.
    const float c = 4.0f / 24 * f;
    const float span = 0.875f * f;
    const Size win = Director::instance().getWinSize();
    const bool second = attacker->model()->texieleixing == 2;
    const bool flipped = attacker->isFlipped();

    LayerColor* dim = LayerColor::create(Color4B(0, 0, 0, 211), win.width, win.height);
    dim->setVisible(false);
    battle_->addChild(dim, kCloseUpZ);
    dim->runAction(Sequence::create(DelayTime::create(t), Show::create(), DelayTime::create(span), RemoveSelf::create()));

    // The band opens, stays and closes; what it holds is laid out in its own 394 high box.
    Node* band = Node::create();
    band->setContentSize(Size(win.width, 394));
    band->setAnchorPoint(Vec2(0.5f, 0.5f));
    band->setPosition(win.width / 2, 600);
    band->setScaleY(0);
    dim->addChild(band);
    // The band counts t itself, because a child's actions run even while its hidden parent waits.
    // Its total equals the dim layer's, and what it holds goes with it.
    band->runAction(Sequence::create(DelayTime::create(t), ScaleTo::create(c, 1, 1), DelayTime::create(span - 2 * c),
                                     ScaleTo::create(c, 1, 0), RemoveSelf::create()));
    Sprite* back = kit::picture(second ? res::bigfeaturebackground1_png : res::bigfeaturebackground_png);
    const Size bs = back->getContentSize();
    if (bs.width > 0 && bs.height > 0) {
        back->setScaleX(win.width / bs.width);
        back->setScaleY(394 / bs.height);
    }
    back->setPosition(win.width / 2, 197);
    band->addChild(back);

    const FrameEffect& lines = skillEffect(second ? res::effect_suduxian1 : res::effect_suduxian);
    if (Sprite* sprite = effectSprite(lines)) {
        sprite->setPosition(win.width / 2, 197);
        sprite->setScaleX(2 * win.width / 1632);
        sprite->setScaleY(2);
        sprite->setFlipX(flipped);
        // effectSprite hands it out hidden and no Show follows here, because the hidden dim layer
        // already covers the wait. The endless loop ends with the band's removal.
        sprite->setVisible(true);
        std::vector<SpriteFrame*> frames;
        for (const auto& fr : lines.frames) frames.push_back(fr.get());
        sprite->runAction(RepeatForever::create(Animate::create(Animation::createWithSpriteFrames(frames, kFrameTime * f))));
        band->addChild(sprite);
    }
    const FrameEffect& flare = skillEffect(second ? res::effect_texietexiao1 : res::effect_texietexiao);
    if (Sprite* sprite = effectSprite(flare)) {
        sprite->setPosition(win.width / 2, 197);
        sprite->setScale(kEffectScale);
        sprite->setFlipX(flipped);
        band->addChild(sprite);
        playOnce(sprite, flare, t);
    }
    if (Sprite* portrait = battlepics::picture(attacker->model()->datexie)) {
        portrait->setAnchorPoint(flipped ? Vec2(1, 0.5f) : Vec2(0, 0.5f));
        // The portrait starts 100 outside the window edge and, once the band is open, drifts 100
        // inwards until the close-up ends, so from -100 it comes to 0.
        portrait->setPosition(flipped ? win.width + 100 : -100, 197);
        portrait->setFlipX(flipped);
        band->addChild(portrait);
        portrait->runAction(
            Sequence::create(DelayTime::create(t + c), MoveBy::create(span - c, Vec2(flipped ? -100.0f : 100.0f, 0))));
    }
    Sprite* shade = kit::picture(res::bigfeatureshadow_png);
    const Size ss = shade->getContentSize();
    if (ss.width > 0 && ss.height > 0) {
        shade->setScaleX(win.width / ss.width);
        shade->setScaleY(378 / ss.height);
    }
    shade->setPosition(win.width / 2, 197);
    band->addChild(shade);

    if (Sprite* name = Sprite::create(res::directory_skillname.str() + skill.SkillName)) {
        name->setAnchorPoint(flipped ? Vec2(0, 0.5f) : Vec2(1, 0.5f));
        name->setPosition(flipped ? 100 : win.width - 100, 540);
        name->setVisible(false);
        name->setScale(5);
        name->setOpacity(0);
        // The name goes into the battle layer, not into the band, whose opening and closing would
        // squash it. So it needs its own wait and its own removal at the same moment: 0.25 + 0.458
        // + 0.167 = 0.875 s at f = 1.
        battle_->addChild(name, kCloseUpNameZ);
        const float grow = 6.0f / 24 * f;
        name->runAction(Sequence::create(DelayTime::create(t), Show::create(),
                                         Spawn::create(ScaleTo::create(grow, 1), engine::FadeIn::create(grow)),
                                         DelayTime::create(std::max(0.0f, span - grow - c)), FadeOut::create(c),
                                         RemoveSelf::create()));
    }
    return t + span;
}

void WarScene::PlaySkillName(float t, PetSprite* attacker, const tagSkillData& skill) {
    const float f = speed_;
    const Vec2 at = GetCentreOfPosition(attacker) + Vec2(0, 130);
    const FrameEffect& effect = skillEffect(res::effect_Zhaoshumingpai);
    Sprite* plate = layerEffect(effect, 1);
    if (plate) {
        plate->setPosition(at);
        std::vector<SpriteFrame*> frames;
        for (const auto& fr : effect.frames) frames.push_back(fr.get());
        // No RemoveSelf here: the plate stays on its last frame until fadeAway takes it off, so
        // the pointer that fadeAway holds is still good.
        plate->runAction(Sequence::create(DelayTime::create(t), Show::create(),
                                          Animate::create(Animation::createWithSpriteFrames(frames, kFrameTime * f))));
    }
    Sprite* name = skill.SkillName.empty() ? nullptr : Sprite::create(res::directory_skillname.str() + skill.SkillName);
    // Both fade out together when the name has been read; the plate alone after as long.
    auto fadeAway = [plate, name, f] {
        for (Sprite* s : {plate, name})
            if (s) s->runAction(Sequence::create(FadeOut::create(0.2f * f), RemoveSelf::create()));
    };
    Node* timer = name ? static_cast<Node*>(name) : static_cast<Node*>(plate);
    if (!timer) return;
    if (name) {
        name->setPosition(at);
        name->setScale(3);
        name->setOpacity(0);
        battle_->addChild(name, kEffectZ);
    }
    // The Spawn lasts as long as its longest part. With t = 0 and f = 1 the name begins to appear
    // at 0.2 s and stands full at 0.4 s; fadeAway starts at 1.2 s and ends at 1.4 s.
    timer->runAction(Sequence::create(
        DelayTime::create(t), DelayTime::create(0.2f * f),
        Spawn::create(DelayTime::create(t), engine::FadeIn::create(0.2f * f), ScaleTo::create(0.2f * f, 1)),
        DelayTime::create(0.8f * f), CallFunc::create(fadeAway)));
}
