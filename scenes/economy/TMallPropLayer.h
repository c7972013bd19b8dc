#pragma once
// The offers of one shop as a grid of cards, two rows high; the grid does not scroll.
#include <vector>

#include "data/ConfigRecords.h"
#include "engine/Layer.h"
#include "ui/GridView.h"

class ItemCard;

class TMallPropLayer : public engine::Layer, public GridViewDelgate {
public:
    static constexpr float kWidth = 1222, kHeight = 720;

    // 1 the props shop, 2 the honour shop.
    static TMallPropLayer* Create(int commodityType);
    using engine::Layer::init;
    bool init(int commodityType);
    const char* typeName() const override { return "TMallPropLayer"; }

    void ActiveAtIndex(void* grid, engine::Layer* cell, int index) override;

    int commodityType() const { return type_; }
    const std::vector<tagStoreData*>& offers() const { return offers_; }
    GridView* grid() const { return grid_; }
    // The card of an offer on show, or null.
    ItemCard* card(int index) const;

private:
    int type_ = 0;
    std::vector<tagStoreData*> offers_;
    GridView* grid_ = nullptr;
};
