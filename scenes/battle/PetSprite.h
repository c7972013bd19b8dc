#pragma once
// The figure of one pet in a 256 by 256 box: its armature body, a shadow, and in battle a
// health bar with the pet's element, the row of buff icons over the bar, one looping buff
// effect and the node the reflect-damage effect plays on. Screens outside the battle use the
// body alone (AddPetBodyArmature); the battle scene fills and drives the rest.
#include <vector>

#include "engine/Sprite.h"
#include "engine/Types.h"
#include "ui/HealthBar.h"

namespace engine {
class Armature;
class CharMapLabel;
}  // namespace engine
struct tagPetData;
struct tagModelData;

// The side of a battle unit: the player's on the left, the opponent's on the right, mirrored.
enum TrendType : int { TrendTypeNone = 0, TrendTypeOwn = 1, TrendTypeEnemy = 2 };

// One buff icon of the row.
struct tagBuffIcon {
    engine::Sprite* icon = nullptr;
    engine::CharMapLabel* turnsLabel = nullptr;
    int functionId = 0;      // skill_function.csv ID
    int functionClass = 0;   // the kind of buff; icons are matched by it
    int functionLevel = 0;
    int turns = 0;
    float offset = 0;        // from the first icon place
};

class PetSprite : public engine::Sprite {
public:
    static constexpr float kBoxSize = 256;
    static constexpr float kBodyLift = 20;
    static constexpr float kIconStep = 46;
    static constexpr float kIconLeft = 38;
    static constexpr float kIconRise = 35;
    static constexpr int kShadowZ = 1, kBodyZ = 2, kEffectZ = 3, kBarZ = 10;

    static PetSprite* create();
    bool init() override;
    const char* typeName() const override { return "PetSprite"; }

    // ---- parts
    // The body stands at the box's bottom middle, 20 units up; no health bar.
    void AddPetBodyArmature(engine::Armature* body);
    void AddPeHealthBar(const engine::Vec2& point);
    void AddPetBody(engine::Armature* body, const engine::Vec2& healthBarPoint);
    void AddShadow(engine::Sprite* shadow);
    // Flips the unit's own picture, its shadow and buff effect; flipping on also mirrors the
    // body by its x scale (flipping off leaves that scale as it is).
    void SetFlipX(bool flipped);
    void SetElement(ElementType element);

    engine::Armature* body() const { return body_; }
    engine::Sprite* shadow() const { return shadow_; }
    HealthBar* healthBar() const { return healthBar_; }
    engine::Sprite* buffEffect() const { return buffEffect_; }
    engine::Node* reflectDamageEffect() const { return reflectEffect_; }

    bool IsReflectDamageEffect() const { return reflectEffect_ != nullptr; }
    void CreateReflectDamageEffect();

    // The looping effect of the buff on top; a new one replaces the old.
    void AddBuffEffect(engine::Sprite* effect);
    void RemoveBuffEffect();

    // ---- buff icons, in a row from the health bar's left edge
    void AddBuffIcon(engine::Sprite* icon, int functionId, int functionClass, int functionLevel, int turns);
    // Puts the icon in the place of the first icon of that class; nothing without one.
    void ReplaceBuffIcon(engine::Sprite* icon, int functionId, int functionClass, int functionLevel, int turns);
    // Removes every icon of the class and closes the gap.
    void RemoveBuffIcon(int functionClass);
    void LessBuffIcon(int functionClass, int turns);
    // The function id of the last icon of the row; 0 when the row is empty.
    int GetLastSkillFunctionID() const;
    const std::vector<tagBuffIcon>& buffIcons() const { return icons_; }
    float nextIconOffset() const { return nextIconOffset_; }

    // Without a health bar both do nothing.
    void HiddenHealthBarAndIcon();
    void ShowHealthBarAndIcon();
    // Health bar, body and shadow transparent; and faded back in.
    void SetOut();
    void FadeIn(float delay, float duration);

    // A point given from the box's top-left corner as a normalised anchor.
    engine::Vec2 ConvertAnchorPoint(const engine::Vec2& point) const;

    // ---- the unit's place in a battle
    int seat() const { return seat_; }
    const engine::Vec2& cell() const { return cell_; }
    TrendType side() const { return side_; }
    const tagPetData* pet() const { return pet_; }
    const tagModelData* model() const { return model_; }
    bool isFlipped() const { return flipped_; }
    void setPlace(int seat, const engine::Vec2& cell, TrendType side, const tagPetData* pet, const tagModelData* model);

    bool isDead() const { return dead_; }
    void setDead(bool dead) { dead_ = dead; }

    // How far the unit's knock-backs and health numbers are already scheduled in the skill
    // being played; the battle resets both at the start of every skill.
    float underAttackTime = 0;
    float healthChangeTime = 0;

    // Where the unit stands, kept so that effects moving it can put it back.
    const engine::Vec2& standAnchor() const { return standAnchor_; }
    const engine::Vec2& standPosition() const { return standPosition_; }
    void setStand(const engine::Vec2& anchor, const engine::Vec2& position);
    void restoreStand();

private:
    void placeIcon(tagBuffIcon& entry);
    engine::Vec2 iconRowStart() const;
    static engine::CharMapLabel* turnsLabelFor(engine::Sprite* icon, int turns);

    engine::Armature* body_ = nullptr;
    engine::Sprite* shadow_ = nullptr;
    engine::Sprite* buffEffect_ = nullptr;
    engine::Node* reflectEffect_ = nullptr;
    int seat_ = 0;
    engine::Vec2 cell_;
    TrendType side_ = TrendTypeNone;
    const tagPetData* pet_ = nullptr;
    const tagModelData* model_ = nullptr;
    bool flipped_ = false;
    HealthBar* healthBar_ = nullptr;
    std::vector<tagBuffIcon> icons_;
    float nextIconOffset_ = 0;
    bool dead_ = false;
    engine::Vec2 standAnchor_;
    engine::Vec2 standPosition_;
};
