#pragma once
// One gain of the reward bag's popup: the icon of an item, a piece of equipment or a pet with
// its count; a tap on it (a touch that stays within 20 units of where it began) asks the bag
// for its tip.
#include "engine/Layer.h"

class ItemLayer;

class TreasureItem : public engine::Layer {
public:
    static constexpr float kWidth = 200;
    static constexpr float kHeight = 182.5f;
    static constexpr float kTapSlack = 20;   // half the side of the square a tap stays in

    // kind 1: an item.csv id, 2: an owned item's unique id, 3: an owned pet's unique id; null for other kinds.
    static TreasureItem* Create(unsigned id, unsigned short kind, unsigned count);
    bool init(unsigned id, unsigned short kind, unsigned count);
    using engine::Layer::init;
    const char* typeName() const override { return "TreasureItem"; }

    bool touchBegan(engine::Touch* touch) override;
    void touchEnded(engine::Touch* touch) override;
    void touchCancelled(engine::Touch*) override {}

    unsigned id() const { return id_; }
    unsigned short kind() const { return kind_; }
    unsigned count() const { return count_; }
    ItemLayer* icon() const { return icon_; }
    engine::Node* turningLight() const { return light_; }

private:
    bool inside(const engine::Vec2& world) const;

    ItemLayer* icon_ = nullptr;
    engine::Node* light_ = nullptr;
    unsigned id_ = 0;
    unsigned short kind_ = 0;
    unsigned count_ = 0;
    engine::Vec2 began_;
};
