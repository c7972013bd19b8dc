#pragma once
// The health bar over a battle pet: the top bar jumps to the health, the damage trail under
// it follows in half a second, and an element icon may sit at its left end.
#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"

enum ElementType : int { ElementNone = 0, ElementGrass = 1, ElementThunder, ElementWind, ElementWater, ElementFire };

class HealthBar : public engine::Sprite {
public:
    static HealthBar* create();
    bool init() override;
    const char* typeName() const override { return "HealthBar"; }

    void SetPercentage(float percent);   // 0..100
    void SetElement(ElementType element);

    engine::ProgressTimer* trail() const { return middle_; }
    engine::ProgressTimer* top() const { return top_; }
    engine::Sprite* elementIcon() const { return element_; }

    static constexpr float kTrailSeconds = 0.5f;

private:
    engine::Sprite* element_ = nullptr;
    engine::ProgressTimer* middle_ = nullptr;
    engine::ProgressTimer* top_ = nullptr;
    engine::Size backSize_;
};
