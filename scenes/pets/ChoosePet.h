#pragma once
// The equipment column of the strengthening tab: every piece of equipment the player owns, worn
// ones first, as a scrolling column of icons. The chosen row is marked and shown on the tab; the
// choice is kept for the next opening of the screen.
#include <vector>

#include "data/UserRecords.h"
#include "engine/Layer.h"
#include "engine/NotificationCenter.h"
#include "engine/TableView.h"

class ChooseProp;

class ChoosePet : public engine::Layer, public engine::TableViewDataSource, public engine::TableViewDelegate {
public:
    static constexpr float kWidth = 150;
    static constexpr float kHeight = 765;
    static constexpr int kIconTag = 456;
    static constexpr int kWornTag = 457;
    static constexpr int kMaxRememberedRow = 4;   // a row past it starts the column at row 0

    static int petIndex;   // the chosen row; kept for the process

    // Worn before unworn; then higher Quality, higher item Level, higher strengthening level.
    static bool EquipCompare(const tagUserItem& a, const tagUserItem& b);

    static ChoosePet* create();
    bool init() override;
    const char* typeName() const override { return "ChoosePet"; }
    void onEnter() override;
    void onExit() override;

    void StrengthEquipResult(const engine::Payload& status);
    // Chooses a row as a tap does (the table scrolls to show it).
    void chooseRow(int row);

    engine::Size cellSizeForTable(engine::TableView*) override { return engine::Size(160, 150); }
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, unsigned idx) override;
    unsigned numberOfCellsInTableView(engine::TableView*) override { return unsigned(list_.size()); }
    void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override;

    const std::vector<tagUserItem>& list() const { return list_; }
    engine::TableView* table() const { return table_; }
    engine::Node* marker() const { return marker_; }

private:
    void fillList();
    void keepInView(int row);
    void placeMarker(const engine::Vec2& at);
    void showChosen();

    engine::Node* marker_ = nullptr;
    engine::TableView* table_ = nullptr;
    std::vector<tagUserItem> list_;
};
