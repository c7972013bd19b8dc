#pragma once
// The five material slots of the fusion tab. A tap on a slot (while a main pet is chosen) opens
// the material list; the slots show the first five chosen materials.
#include "engine/Layer.h"
#include "engine/NotificationCenter.h"

namespace engine {
class Label;
class Sprite;
}  // namespace engine

class PetFusionRegion : public engine::Layer {
public:
    static constexpr int TAG_SPR_TEXT = 3000;
    static constexpr int kIconTag = 3001;
    static constexpr float XCOORDINATES[5] = {80, 240, 400, 560, 720};
    static constexpr float YCOORDINATE = 135;
    static PetFusionRegion* create();
    bool init() override;
    const char* typeName() const override { return "PetFusionRegion"; }
    void onEnter() override;
    void onExit() override;
    bool touchBegan(engine::Touch* touch) override;
    void touchEnded(engine::Touch* touch) override;

    void callFuncForChosenChange(const engine::Payload&);
    engine::Sprite* slot(int i) const { return i >= 0 && i < 5 ? slots_[i] : nullptr; }
    engine::Label* caption(int i) const { return i >= 0 && i < 5 ? captions_[i] : nullptr; }

private:
    int slotAt(engine::Touch* touch) const;
    engine::Sprite* slots_[5] = {};
    engine::Label* captions_[5] = {};
    int touched_ = -1;
};
