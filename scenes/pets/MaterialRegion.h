#pragma once
// The four cost slots of the star-up tab: the gold and up to three kinds of items the next star
// needs, each with the amount owned against the amount needed.
#include "engine/Layer.h"
#include "engine/NotificationCenter.h"

namespace engine {
class Label;
class Sprite;
}  // namespace engine

class MaterialRegion : public engine::Layer {
public:
    static constexpr int TAG_SPR_TEXT = 3000;
    static constexpr int TAG_SPR_CVR = 3001;
    static constexpr int kIconTag = 3002;
    static constexpr float XCOORDINATES[4] = {94, 282, 470, 658};
    static constexpr float YCOORDINATE = 135;
    static bool canStarUp;

    static MaterialRegion* create();
    bool init() override;
    const char* typeName() const override { return "MaterialRegion"; }
    void onEnter() override;
    void onExit() override;

    void callFuncForShowMaterial(const engine::Payload&);
    engine::Label* amount(int i) const { return i >= 0 && i < 4 ? amounts_[i] : nullptr; }
    engine::Label* caption(int i) const { return i >= 0 && i < 4 ? captions_[i] : nullptr; }
    engine::Sprite* slot(int i) const { return i >= 0 && i < 4 ? slots_[i] : nullptr; }

private:
    void emptySlot(int i);
    engine::Vec2 centreInTab(int i) const;
    engine::Sprite* slots_[4] = {};
    engine::Label* amounts_[4] = {};
    engine::Label* captions_[4] = {};
};
