/*
 * Builds the card grid for the offers of one commodity type. init reads the offers before it makes
 * the layer the grid's delegate, because ActiveAtIndex looks each cell's offer up by index. card()
 * goes the other way and finds a built card again by the tag it was added under.
 */
#include "scenes/economy/TMallPropLayer.h"

#include "scenes/economy/ItemCard.h"
#include "scenes/economy/TMData.h"

using namespace engine;

namespace {
constexpr int kCardTag = 1;
constexpr Size kCell(310, 332);
constexpr Size kView(1193, 664);
}  // namespace

TMallPropLayer* TMallPropLayer::Create(int commodityType) { return createWith<TMallPropLayer>(commodityType); }

bool TMallPropLayer::init(int commodityType) {
    if (!Layer::init()) return false;
    type_ = commodityType;
    offers_ = TMData::offers(commodityType);
    setContentSize(Size(kWidth, kHeight));
    // Two offers share a column, rounded up: 5 offers give (5 + 1) / 2 = 3 columns.
    const int columns = (static_cast<int>(offers_.size()) + 1) / 2;
    grid_ = GridView::create();
    grid_->SetDelegate(this);
    grid_->SetViewTouchEnabled(false);
    grid_->SetGrid(Size(static_cast<float>(columns), 2), 0, kCell, kView, ScrollDirection::Vertical);
    grid_->setAnchorPoint(Vec2(0.5f, 0.5f));
    grid_->setPosition(kWidth / 2, kHeight / 2);
    addChild(grid_);
    grid_->ReloadData();
    return true;
}

void TMallPropLayer::ActiveAtIndex(void*, Layer* cell, int index) {
    // An odd number of offers leaves a place over: 5 offers in 3 by 2 places have none for index
    // 5.
    if (!cell || index < 0 || static_cast<size_t>(index) >= offers_.size()) return;
    ItemCard* card = ItemCard::create();
    if (!card || !card->InitWithData(*offers_[static_cast<size_t>(index)])) return;
    card->ignoreAnchorPointForPosition(false);
    card->setAnchorPoint(Vec2(0.5f, 0.5f));
    card->setPosition(131, 166);
    cell->addChild(card, 0, kCardTag);
}

ItemCard* TMallPropLayer::card(int index) const {
    if (!grid_ || index < 0) return nullptr;
    for (const tagGridLayer& c : grid_->cells())
        if (c.index == index && c.layer) return dynamic_cast<ItemCard*>(c.layer->getChildByTag(kCardTag));
    return nullptr;
}
