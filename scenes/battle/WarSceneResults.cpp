// What a skill does to its targets: knock-backs, hit effects, buffs with their icons and
// effects, health changes split over the skill's hits, the numbers, misses, critical marks,
// heals, the screen flash, reflected damage and death.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "data/DataDispatcher.h"
#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/Armature.h"
#include "engine/CharMapLabel.h"
#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/SpriteFrameCache.h"
#include "scenes/battle/BattlePictures.h"
#include "scenes/battle/WarScene.h"
#include "ui/KitParts.h"
#include "util/FormatText.h"
#include "util/ResourcePaths.h"
#include "util/SoundManager.h"

using namespace engine;

namespace {

// Number pictures: cells of 44 by 56; damage digits from '0', heal digits from '+'.
constexpr int kNumberCellW = 44, kNumberCellH = 56;
constexpr int kDamageFirst = 48, kHealFirst = 43;
constexpr float kNumberScale = 0.7f;
constexpr float kGrownScale = 1.873f;
constexpr uint8_t kEchoOpacity = 110;
constexpr uint8_t kFlashOpacity = 38;

// Reflected damage has no row of its own: it changes health and is shown.
const tagSkillFunctionData& reflectedRow() {
    static const tagSkillFunctionData row = [] {
        tagSkillFunctionData r;
        r.FunctionValueTarget = 4;
        return r;
    }();
    return row;
}

// Reads one target's entry from a result's parallel lists. A list shorter than the target
// positions gives the fallback instead of a read past its end, so a missing result type counts as
// a health change. Callers that pass a plain 0 for an int16_t list name the type, since T would
// otherwise be deduced in two different ways.
template <class T>
T valueAt(const std::vector<T>& v, size_t i, T fallback = T()) {
    return i < v.size() ? v[i] : fallback;
}

// The flight of a damage number or a miss: two curves away from the unit while it fades.
Action* flyAway(float f, float toward) {
    // toward is 1 or -1 and mirrors the curves. The points are relative: with toward = 1 the first
    // curve ends 125 right and 149 up, the second a further 130 right and 293 down, which is 255
    // right and 144 below the start. At f = 1 the curves end at 0.55 s while the fade runs from
    // 0.3 s to 0.8 s; the Spawn waits for the longer of the two before the node removes itself.
    BezierConfig up{Vec2(toward * 125, 149), Vec2(toward * 60, 80), Vec2(toward * 105, 145)};
    BezierConfig down{Vec2(toward * 130, -293), Vec2(0, 0), Vec2(toward * 26, -15)};
    return Sequence::create(
        Spawn::create(Sequence::create(DelayTime::create(0.05f * f), BezierBy::create(0.25f * f, up),
                                       BezierBy::create(0.25f * f, down)),
                      Sequence::create(DelayTime::create(0.05f * f + 0.25f * f), FadeOut::create(0.5f * f))),
        RemoveSelf::create());
}

}  // namespace

// ---------------------------------------------------------------- function results

void WarScene::PlayBattleSkillFunctionResult(float time, PetSprite* attacker, const std::string& underAttackEffect,
                                             TrendType attackerSide, const tagBattleSkillFunctionResult& result,
                                             const tagSkillData* skill) {
    const bool reflected = result.functionId == 0;
    const tagSkillFunctionData* function =
        reflected ? &reflectedRow() : dataDispatcher.GetSkillFunctionData(result.functionId);
    if (!function) {
        log("WarScene: skill function %d has no row; its result is passed over", result.functionId);
        return;
    }
    const int hits = reflected || !skill ? 1 : std::max(1, skill->Frequency);
    // targetSide is relative to the attacker: 1 means the attacker's own side, other values the
    // opposing one.
    const TrendType side = result.targetSide == 1 ? attackerSide : OtherSide(attackerSide);
    for (size_t i = 0; i < result.targetPositions.size(); ++i) {
        PetSprite* unit = GetBattlePet(result.targetPositions[i], side);
        if (!unit || !unit->model()) continue;   // nobody on that seat: nothing to show
        if (skill) {
            const int kind = valueAt(result.resultTypes, i, kResultHealth);
            // Knock-backs are for opposing units whose health changes, and for skill types 1 and
            // 3. Effect type 10 is left out because AttackEffectPsychokinesis lifts and drops its
            // targets itself, and a sideways move at the same time would disturb that path.
            if ((skill->SkillType == 1 || skill->SkillType == 3) && side != attackerSide && skill->SkillEffectType != 10 &&
                kind == kResultHealth)
                PlayUnderAttack(time, unit, skill->Frequency);
            if (!underAttackEffect.empty() && !reflected && (skill->IsSuck != 1 || side != attackerSide))
                UnderAttackEffect(time, unit, underAttackEffect);
        }
        applyFunctionToTarget(time, unit, *function, result, i, hits, reflected, skill == nullptr);
    }
}

void WarScene::PlayBattleSkillRecordBuff(tagBattleSkillRecord* record) {
    if (!record) return;
    const TrendType side = AttackerSide(record->attackerSide);
    // Time 0, no effect name and no skill reduce the shared path to the results themselves:
    // knock-backs and hit effects need a skill, and the null skill is what sets buffPhase.
    for (const tagBattleSkillFunctionResult& result : record->functions)
        PlayBattleSkillFunctionResult(0, nullptr, std::string(), side, result, nullptr);
}

void WarScene::applyFunctionToTarget(float time, PetSprite* unit, const tagSkillFunctionData& function,
                                     const tagBattleSkillFunctionResult& result, size_t i, int hits, bool reflected,
                                     bool buffPhase) {
    // The callbacks run after this function has returned, so they take a pointer to the row and a
    // copy of the turns, not the result. The row must therefore stay where it is until the delay
    // has passed; the static row for reflected damage does.
    const tagSkillFunctionData* row = &function;
    const int turns = result.buffValue;
    switch (valueAt(result.resultTypes, i, kResultHealth)) {
    case kResultBuffAdded:
        after(unit, time, [this, unit, row, turns] {
            if (!row->FunctionEffect.empty()) AddPetBuffEffect(unit, row->FunctionEffect);
            if (!row->FunctionIcon.empty()) AddPetBuffIcon(unit, *row, turns);
        });
        return;
    case kResultBuffReplaced:
        // The replacing row may have no icon; the old icon of its class is then removed so that it
        // does not outlive the buff it stood for. The effect is chosen afterwards, once the icons
        // have been changed.
        after(unit, time, [this, unit, row, turns] {
            if (!row->FunctionIcon.empty()) ReplacePetBuffIcon(unit, *row, turns);
            else RemovePetBuffIcon(unit, row->FunctionClass);
            rechooseBuffEffect(unit);
        });
        return;
    case kResultBuffRemoved:
        after(unit, time, [this, unit, row] {
            RemovePetBuffIcon(unit, row->FunctionClass);
            rechooseBuffEffect(unit);
        });
        return;
    case kResultBuffCountLowered:
        after(unit, time, [unit, row, turns] { unit->LessBuffIcon(row->FunctionClass, turns); });
        return;
    default: break;
    }
    if (function.FunctionValueTarget != 3 && function.FunctionValueTarget != 4) return;
    const float value = function.FunctionValueTarget == 4 ? valueAt(result.firstAmounts, i, 0.0f) : 0.0f;
    const float fraction = valueAt(result.healthChanges, i, 0.0f);
    const int hitKind = valueAt<int16_t>(result.displayValues, i, 0);
    const bool dies = valueAt<int16_t>(result.flags, i, 0) != 0;
    // Buff phase changes come as one number, so the amount is also the sum, and they bypass
    // PlayChangeHealthAction: no split, no critical mark and no use of healthChangeTime.
    if (buffPhase) {
        HealthChange change;
        change.fraction = fraction;
        change.amount = change.sum = static_cast<int>(value);
        change.hitKind = hitKind;
        change.heal = function.IsBenefit;
        change.dies = dies;
        ChangeHealthAction(0, unit, change);
        return;
    }
    PlayChangeHealthAction(time, unit, hits, fraction, value, hitKind, function.IsBenefit, dies, reflected);
}

void WarScene::rechooseBuffEffect(PetSprite* unit) {
    const int id = unit->GetLastSkillFunctionID();
    const tagSkillFunctionData* row = id > 0 ? dataDispatcher.GetSkillFunctionData(id) : nullptr;
    if (row && !row->FunctionEffect.empty()) AddPetBuffEffect(unit, row->FunctionEffect);
    else unit->RemoveBuffEffect();
}

void WarScene::AddPetBuffIcon(PetSprite* unit, const tagSkillFunctionData& function, int turns) {
    if (Sprite* icon = battlepics::picture(function.FunctionIcon))
        unit->AddBuffIcon(icon, function.ID, function.FunctionClass, function.FunctionLevel, turns);
}

void WarScene::ReplacePetBuffIcon(PetSprite* unit, const tagSkillFunctionData& function, int turns) {
    if (Sprite* icon = battlepics::picture(function.FunctionIcon))
        unit->ReplaceBuffIcon(icon, function.ID, function.FunctionClass, function.FunctionLevel, turns);
}

void WarScene::RemovePetBuffIcon(PetSprite* unit, int functionClass) { unit->RemoveBuffIcon(functionClass); }

// ---------------------------------------------------------------- knock-backs

void WarScene::PlayUnderAttack(float time, PetSprite* unit, int hits) {
    // underAttackTime is the unit's running offset: it moves on by one step per hit and is not
    // reset here, so a second result for the same unit queues its knock-backs behind the first
    // ones. PlayBattleSkillRecord clears it and staggeredTargets may set a later start.
    for (int k = 0; k < hits; ++k) {
        UnderAttack(time + 0.2f * speed_ + unit->underAttackTime, unit);
        unit->underAttackTime += kHitStep * speed_;
    }
}

float WarScene::UnderAttack(float delay, PetSprite* unit) {
    const float f = speed_;
    const float away = unit->side() == TrendTypeOwn ? -50.0f : 50.0f;   // away from the centre
    // The two moves are relative and cancel out, so the unit ends where it stood. A negative delay
    // is cut to 0 for the action; the returned time, one hit step later, keeps the delay as given.
    unit->runAction(Sequence::create(DelayTime::create(std::max(0.0f, delay)), MoveBy::create(kFrameTime * f, Vec2(away, 0)),
                                     MoveBy::create(kFrameTime * f, Vec2(-away, 0))));
    return delay + kHitStep * f;
}

// ---------------------------------------------------------------- health changes

void WarScene::PlayChangeHealthAction(float time, PetSprite* unit, int hits, float fraction, float value, int hitKind,
                                      int heal, bool dies, bool reflected) {
    // Splits one amount over the hits. With value -10 and 3 hits, a is 10 and perHit 3, so the
    // hits show 3, 3 and 4, the last taking the remainder, and the running sums are 3, 6 and 10.
    // With value -3 and 5 hits, perHit is 1: three hits show 1 and the last two miss.
    const float f = speed_;
    const int n = heal ? 1 : std::max(1, hits);   // a heal shows as one number
    const int sign = value < 0 ? -1 : 1;
    const int a = static_cast<int>(std::min(std::fabs(value), 2.0e9f));
    const int perHit = a >= n ? a / n : 1;
    const float markAt = time + 0.2f * f + unit->healthChangeTime;
    float span = 0;
    int remainder = a, sum = 0, kind = hitKind;
    for (int i = 0; i < n; ++i) {
        int amount = i == n - 1 ? remainder : perHit;
        if (remainder < 1) {
            amount = 0;
            kind = 2;   // nothing left to take: this hit and the ones after it miss
        }
        sum += amount;
        HealthChange change;
        // The fraction is the same for the whole set of hits, so the bar reaches its final length
        // with the first one while the numbers go on counting.
        change.fraction = fraction;
        change.amount = sign * amount;
        change.sum = sign * sum;
        change.hitKind = kind;
        change.heal = heal;
        change.dies = dies && i == n - 1;   // the unit falls with the last hit
        change.reflected = reflected;
        change.flash = true;
        ChangeHealthAction(time + 0.2f * f + unit->healthChangeTime, unit, change);
        // Left advanced after the loop, so the unit's next result in this record starts after
        // these numbers instead of on top of them.
        unit->healthChangeTime += kHitStep * f;
        span += kHitStep * f;
        remainder -= amount;
    }
    // Tests the kind from the record, not the loop's copy, which may have turned to a miss by the
    // last hit. One mark covers the span of the hits.
    if (hitKind == 1) {
        const Vec2 mark = GetPointOfPosition(unit, unit->model()->xuetiaodian) + Vec2(0, 110);
        PlayCritDodge(markAt, span, mark);
    }
}

void WarScene::ChangeHealthAction(float delay, PetSprite* unit, const HealthChange& change) {
    after(unit, delay, [this, unit, change] { CallFuncForChangeHealth(unit, change); });
}

void WarScene::CallFuncForChangeHealth(PetSprite* unit, const HealthChange& c) {
    // The fraction is clamped to 0..1 before it becomes a percentage, so 1.2 fills the bar and no
    // more. The bar moves whatever the kind; kind 2 adds the miss, kinds below it a number, and 3
    // and above add nothing.
    if (HealthBar* bar = unit->healthBar()) bar->SetPercentage(std::clamp(c.fraction, 0.0f, 1.0f) * 100);
    if (c.hitKind == 2) {
        ChangeHealthCharacterMissAction(unit);
    } else if (c.hitKind < 3) {
        if (c.heal) {
            TreatmentHealthCharacterAction(unit, c.amount);
        } else {
            // Losses arrive negative and are shown without a sign: an amount of -4 with a sum of
            // -10 gives 4 and 10.
            ChangeHealthCharacterAction(unit, -c.amount, -c.sum);
            if (c.reflected) AddAndPlayReflectDamageEffect(unit);
            else if (c.flash) PlayFlash();
        }
    }
    if (c.dies) LostAction(unit);
}

void WarScene::PlayFlash() {
    const float f = speed_;
    if (flash_) {
        flash_->stopAllActions();
        flash_->setVisible(true);
        flash_->runAction(Sequence::create(FadeTo::create(kFrameTime * f, kFlashOpacity), FadeTo::create(kFrameTime * f, 0),
                                           Hide::create()));
    }
    // The field pulses; the speed and skip buttons in the corners stay put inside the screen.
    battle_->runAction(Sequence::create(ScaleTo::create(kFrameTime * f, 1.01f), ScaleTo::create(kFrameTime * f, 1.0f)));
    SoundManager::PlayEffect(res::music_sound_24_wav.str());
}

// ---------------------------------------------------------------- numbers

namespace {
// Where a unit's health bar stands in the battle layer, and its width.
struct BarPlace {
    Vec2 at;
    float width = 0;
};

// Which way a number flies from the bar: away from the field's middle, unless that would take
// it past the window's edge (a narrow window), then the other way.
float flightSide(const PetSprite* unit, const BarPlace& b, float halfWidth) {
    const float away = unit->isFlipped() ? 1.0f : -1.0f;
    // With a bar 100 wide and a half width of 30 the reach is 50 + 130 + 30 = 210. An unflipped
    // unit whose bar is at x = 150 would send its number to -60, so it flies right instead.
    const float reach = b.width / 2 + 130 + halfWidth;
    const float end = b.at.x + away * reach;
    const float W = engine::Director::instance().getWinSize().width;
    return end < 0 || end > W ? -away : away;
}

BarPlace barOf(const PetSprite* unit, const Node* layer) {
    BarPlace b;
    if (const HealthBar* bar = unit->healthBar()) {
        // The bar sits inside the unit, so its place goes through world space to include the
        // unit's own position and scale. Without a bar the model's point is used and the width
        // stays 0, which puts the numbers at that point itself.
        b.at = layer->convertToNodeSpace(unit->convertToWorldSpace(bar->getPosition()));
        b.width = bar->getContentSize().width;
    } else if (unit->model()) {
        b.at = WarScene::GetPointOfPosition(unit, unit->model()->xuetiaodian);
    }
    return b;
}
}  // namespace

void WarScene::ChangeHealthCharacterAction(PetSprite* unit, int amount, int sum) {
    const float f = speed_;
    const BarPlace b = barOf(unit, battle_);
    if (CharMapLabel* label = CharMapLabel::create(FormatText("%d", amount), res::damage_c_png, kNumberCellW,
                                                   kNumberCellH, kDamageFirst)) {
        const float toward = flightSide(unit, b, label->getContentSize().width * kNumberScale / 2);
        label->setScale(kNumberScale);
        label->setAnchorPoint(Vec2(0.5f, 0.5f));
        label->setPosition(b.at.x + toward * b.width / 2, b.at.y);
        battle_->addChild(label, kNumberZ);
        label->runAction(flyAway(f, toward));
    }
    PlayNormalNumber(0.05f * f, Vec2(b.at.x, b.at.y + 50), sum);
}

void WarScene::PlayNormalNumber(float delay, const Vec2& at, int sum) {
    const float f = speed_;
    const std::string text = FormatText("%d", sum);
    CharMapLabel* still = CharMapLabel::create(text, res::damage_c_png, kNumberCellW, kNumberCellH, kDamageFirst);
    CharMapLabel* grows = CharMapLabel::create(text, res::damage_c_png, kNumberCellW, kNumberCellH, kDamageFirst);
    // The still number has no action of its own and is removed by the growing one, so one must not
    // be added without the other.
    if (!still || !grows) return;
    for (CharMapLabel* l : {still, grows}) {
        l->setAnchorPoint(Vec2(0.5f, 0.5f));
        l->setPosition(at);
        battle_->addChild(l, kNumberZ);
    }
    grows->runAction(Sequence::create(
        DelayTime::create(delay),
        Spawn::create(ScaleTo::create(5.0f / 24 * f, kGrownScale), FadeOut::create(6.0f / 24 * f)),
        CallFunc::create([still] { still->removeFromParentAndCleanup(true); }), RemoveSelf::create()));
    const FrameEffect& burst = frameEffect(res::effect_shanghai, res::effect_shanghai.str() + "0.plist");
    // The burst is drawn under the numbers it goes with.
    if (Sprite* sprite = layerEffect(burst)) {
        sprite->setPosition(at);
        playOnce(sprite, burst, delay);
    }
}

void WarScene::TreatmentHealthCharacterAction(PetSprite* unit, int amount) {
    const float f = speed_;
    const BarPlace b = barOf(unit, battle_);
    CharMapLabel* label = CharMapLabel::create(FormatText("%s%d", "+", std::abs(amount)), res::treatment_c_png,
                                               kNumberCellW, kNumberCellH, kHealFirst);
    if (!label) return;
    label->setScale(kNumberScale);
    label->setAnchorPoint(Vec2(0, 0.5f));
    label->setPosition(b.at.x + b.width / 2, b.at.y - 120);
    label->setOpacity(0);
    battle_->addChild(label, kNumberZ);
    // At f = 1 the number climbs 120 up to the bar by 0.175 s, is held until 0.425 s and has faded
    // by 0.925 s. The FadeIn ends at 0.125 s, well before the FadeOut starts, so the two do not
    // fight over the opacity.
    label->runAction(Sequence::create(
        Spawn::create(Sequence::create(DelayTime::create(0.05f * f), MoveTo::create(0.125f * f, Vec2(b.at.x + b.width / 2, b.at.y)),
                                       DelayTime::create(0.25f * f), FadeOut::create(0.5f * f)),
                      engine::FadeIn::create(0.125f * f)),
        RemoveSelf::create()));
}

void WarScene::ChangeHealthCharacterMissAction(PetSprite* unit) {
    const float f = speed_;
    const BarPlace b = barOf(unit, battle_);
    if (Sprite* miss = Sprite::create(res::miss_png)) {
        const float toward = flightSide(unit, b, miss->getContentSize().width * kNumberScale / 2);
        miss->setScale(kNumberScale);
        miss->setPosition(b.at.x + toward * b.width / 2, b.at.y);
        battle_->addChild(miss, kNumberZ);
        miss->runAction(flyAway(f, toward));
    }
    PlayMiss(0.05f * f, Vec2(b.at.x, b.at.y + 50));
}

void WarScene::PlayMiss(float delay, const Vec2& at) {
    const float f = speed_;
    Sprite* still = Sprite::create(res::miss_png);
    Sprite* grows = Sprite::create(res::miss_png);
    // Unlike PlayNormalNumber, a missing picture skips the words but not the puff. Both sprites
    // are needed, since the growing one removes the still one.
    if (still && grows) {
        for (Sprite* s : {still, grows}) {
            s->setPosition(at);
            battle_->addChild(s, kNumberZ);
        }
        grows->setOpacity(kEchoOpacity);   // a faint echo that grows off the word, which stays readable under it
        grows->runAction(Sequence::create(
            DelayTime::create(delay),
            Spawn::create(ScaleTo::create(5.0f / 24 * f, kGrownScale), FadeOut::create(5.0f / 24 * f)),
            CallFunc::create([still] { still->removeFromParentAndCleanup(true); }), RemoveSelf::create()));
    }
    const FrameEffect& puff = frameEffect(res::effect_miss, res::effect_miss.str() + "0.plist");
    if (Sprite* sprite = layerEffect(puff)) {
        sprite->setPosition(at);
        playOnce(sprite, puff, delay);
    }
}

void WarScene::PlayCritDodge(float start, float span, const Vec2& at) {
    const float f = speed_;
    auto& cache = SpriteFrameCache::instance();
    SpriteFrame* edge = cache.spriteFrameByName(res::effect_baoji.str() + "0.png");
    SpriteFrame* middle = cache.spriteFrameByName(res::effect_baoji.str() + "1.png");
    if (!edge || !middle) return;
    // As many middle frames as the hits take, whatever the speed (the span is already scaled).
    const int m = std::max(1, static_cast<int>(std::ceil((span / f - kHitStep) * 24 - 1e-3f)));
    // span / f - kHitStep is the time of the hits after the first; a single hit gives 0 and is
    // raised to one middle frame, so the mark has three frames. The 1e-3 keeps rounding noise from
    // adding a frame: 12.00001 still gives 12.
    std::vector<SpriteFrame*> frames{edge};
    for (int i = 0; i < m; ++i) frames.push_back(middle);
    frames.push_back(edge);
    Sprite* mark = Sprite::createWithSpriteFrame(edge);
    if (!mark) return;
    mark->setVisible(false);
    mark->setPosition(at);
    battle_->addChild(mark, kNumberZ);
    mark->runAction(Sequence::create(DelayTime::create(std::max(0.0f, start)), Show::create(),
                                     Animate::create(Animation::createWithSpriteFrames(frames, kFrameTime * f)),
                                     RemoveSelf::create()));
}

// ---------------------------------------------------------------- death

void WarScene::LostAction(PetSprite* unit) {
    // More than one change can carry a death; the flag turns the second into a no-op, so the fades
    // are not started twice.
    if (!unit || unit->isDead()) return;
    const float f = speed_;
    // Set at once, ahead of the fades, since the last callback in AttackEffectPsychokinesis asks
    // isDead before it brings the bar and shadow back.
    unit->setDead(true);
    unit->HiddenHealthBarAndIcon();
    for (Node* part : {static_cast<Node*>(unit->body()), static_cast<Node*>(unit->shadow()),
                       static_cast<Node*>(unit->buffEffect())}) {
        if (!part) continue;
        part->runAction(Sequence::create(DelayTime::create(kDeathDelay * f), FadeOut::create(kDeathFade * f), Hide::create()));
    }
}
