#pragma once
// One offer of the shop: the item's name and icon, its price (and the price before, crossed out,
// when it was cut), and a buy button, or a sold-out mark once bought.
#include <string>

#include "data/ConfigRecords.h"
#include "engine/Layer.h"
#include "ui/Delegates.h"

class StretchButton;

class ItemCard : public engine::Layer, public StretchButtonDelgate {
public:
    enum Tag { kBuyTag = 2000, kSoldOutTag = 2001, kPriceTag = 2002, kPrevPriceTag = 2003 };
    static constexpr float kWidth = 216, kHeight = 306;

    static ItemCard* create();
    bool init() override;
    bool InitWithData(tagStoreData& row);
    const char* typeName() const override { return "ItemCard"; }

    // True when the shop of the row's CommodityType offers this row and it was bought.
    static bool IsPurchased(const tagStoreData& row);
    // A price as the card writes it: "%u", or "%uW" in ten-thousands for a round amount above 9999.
    static std::string PriceText(unsigned amount);

    void StrectButtonTouchEnded(int tag, engine::Node* button) override;

    const tagStoreData* row() const { return row_; }
    StretchButton* buyButton() const { return buy_; }

private:
    engine::Node* priceLine(unsigned amount, float y);
    tagStoreData* row_ = nullptr;
    StretchButton* buy_ = nullptr;
};
