#pragma once
// The layer under a gift's three icons that opens the tip of the item a touch lands on
// (currencies, whose item id is 0, have no tip).
#include <vector>

#include "engine/Layer.h"

class ItemLayer;

class RewardsItemLayer : public engine::Layer {
public:
    static RewardsItemLayer* create();
    bool init() override;
    const char* typeName() const override { return "RewardsItemLayer"; }

    // Each icon carries its item.csv id as its user data (0 for a currency or an empty slot).
    void setItem(const std::vector<ItemLayer*>& icons);
    static void setItemId(ItemLayer* icon, int itemId);
    static int itemIdOf(const ItemLayer* icon);
    // The window the tips open on (its parent when not set).
    void setWindow(engine::Node* window) { window_ = window; }

    bool touchBegan(engine::Touch* touch) override;
    void touchMoved(engine::Touch*) override {}
    void touchEnded(engine::Touch* touch) override;
    void touchCancelled(engine::Touch*) override { touched_ = -1; }

    int touchedIndex() const { return touched_; }

private:
    std::vector<ItemLayer*> icons_;
    engine::Node* window_ = nullptr;
    int touched_ = -1;
};
