#pragma once
// The consumption ranking: the top spenders' names, the player's own place, the ranking's
// reward pet and two paid draws (the first free once a day) whose gains the reward bag shows.
#include <string>
#include <vector>

#include "engine/Label.h"
#include "engine/NotificationCenter.h"
#include "engine/TableView.h"
#include "ui/Delegates.h"
#include "ui/TouchDispatcherLayer.h"

class StretchButton;

class ConsumeRankLayer : public TouchDispatcherLayer,
                         public StretchButtonDelgate,
                         public engine::TableViewDataSource,
                         public engine::TableViewDelegate {
public:
    enum Tag { kDrawFirst = 10, kDrawSecond = 11, kClose = 1001 };
    static const unsigned consume_diamond[2];
    // Where the ranking's figures sit in the reply's four values.
    enum Value { kOwnRank = 0, kRewardPet = 1, kDrawsToday = 2, kSpent = 3 };

    static ConsumeRankLayer* create();
    bool init() override;
    const char* typeName() const override { return "ConsumeRankLayer"; }
    void onEnter() override;
    void onExit() override;
    void keyBackClicked() override;

    void InitData();
    void StrectButtonTouchEnded(int tag, engine::Node* button) override;
    void GetAcitveRankVauleCallBack(const engine::Payload& payload);

    engine::Size cellSizeForTable(engine::TableView* table) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, unsigned idx) override;
    unsigned numberOfCellsInTableView(engine::TableView* table) override;

    // Inspection (tests, the scripted player).
    const std::vector<std::string>& names() const { return names_; }
    engine::Node* firstPriceLabel() const { return price_; }
    engine::TableView* table() const { return table_; }
    engine::Node* ownRank() const { return ownRank_; }
    StretchButton* closeButton() const { return close_; }

private:
    void toast(int textId);
    void close();

    std::vector<std::string> names_;
    engine::Node* price_ = nullptr;
    engine::TableView* table_ = nullptr;
    engine::Node* ownRank_ = nullptr;
    StretchButton* close_ = nullptr;
    bool closing_ = false;
};
