/*
 * Declares a card that is set up in two steps: create gives an empty layer of fixed size, and
 * InitWithType fills it for one fund. The fund tables are static and shared by all cards, while
 * the chosen record, the child nodes and the pending flag belong to each card. A purchase runs
 * from StrectButtonTouchEnded to callFuncForBuyFundResult, with pending_ linking the two.
 */
#pragma once
// One fund's card: its title and rate, what it costs and pays, the item it shows, its price and
// the buy button. Each card answers the purchase it sent itself.
#include <map>
#include <string>
#include <vector>

#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/NotificationCenter.h"
#include "scenes/economy/FundDataGenerator.h"
#include "ui/Delegates.h"

class ItemLayer;
class RewardsItemLayer;
class StretchButton;

class FundItemLayer : public engine::Layer, public StretchButtonDelgate {
public:
    static constexpr int kBuy = 2000;
    static constexpr float kWidth = 450;
    static constexpr float kHeight = 369;

    static std::map<tagFundType, tagFundData> ms_mapFundData;
    static std::map<tagFundType, std::string> ms_mapFundNameRes;
    static std::map<tagFundType, std::string> ms_mapFundRateRes;

    static FundItemLayer* create();
    bool init() override;
    const char* typeName() const override { return "FundItemLayer"; }
    void onEnter() override;
    void onExit() override;

    // Returns false, with nothing built, when the table has no record of this type.
    bool InitWithType(tagFundType type);
    void ShowFundInfo();
    // Also hides the hint while the button is grey.
    void SetPurchaseBtnGray(bool gray);
    static bool isBought(tagFundType type);

    void StrectButtonTouchEnded(int tag, engine::Node* button) override;
    void callFuncForBuyFundResult(const engine::Payload& status);

    // Inspection (tests, the scripted player).
    const tagFundData& data() const { return data_; }
    StretchButton* buyButton() const { return buy_; }
    engine::Node* hint() const { return hint_; }
    ItemLayer* rewardIcon() const { return icon_; }
    RewardsItemLayer* iconLayer() const { return iconLayer_; }
    engine::Label* priceLabel() const { return price_; }
    const std::vector<engine::Label*>& infoLines() const { return lines_; }
    bool purchasePending() const { return pending_; }

private:
    tagFundData data_;
    StretchButton* buy_ = nullptr;
    engine::Node* hint_ = nullptr;
    ItemLayer* icon_ = nullptr;
    RewardsItemLayer* iconLayer_ = nullptr;
    engine::Label* price_ = nullptr;
    std::vector<engine::Label*> lines_;
    // True from sending a request until its answer; it tells the card which answers are its own.
    bool pending_ = false;
};
