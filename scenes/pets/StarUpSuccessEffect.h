#pragma once
// The star-up's success effect: a star from each cost slot flies into the pet and explodes,
// then the level-up burst plays and the tab redraws the pet and the next costs.
#include "engine/Layer.h"

class PSSpecialEffectLayer : public engine::Layer {
public:
    static PSSpecialEffectLayer* create();
    bool init() override;
    const char* typeName() const override { return "PSSpecialEffectLayer"; }
    int stars() const { return stars_; }

private:
    void starArrived();
    void finish();
    int stars_ = 0;
    int exploded_ = 0;
};
