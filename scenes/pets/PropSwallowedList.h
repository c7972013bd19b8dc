#pragma once
// The list in which the player picks up to four items for the chosen equipment to swallow:
// every unworn piece of equipment and type-5 item but the equipment itself, the stackable
// material once per unit, each row with its check box. OK confirms the choice; the close
// button puts the choice back as it was.
#include <cstdint>
#include <vector>

#include "data/UserRecords.h"
#include "engine/TableView.h"
#include "ui/Delegates.h"
#include "ui/TouchDispatcherLayer.h"

class StretchButton;

class PropSwallowedList : public TouchDispatcherLayer,
                          public engine::TableViewDataSource,
                          public engine::TableViewDelegate,
                          public StretchButtonDelgate {
public:
    enum ButtonTag { kClose = 0, kOk = 1 };
    static constexpr int kTickTag = 222;
    static constexpr int kStackableItem = 100;   // offered once per unit owned
    static constexpr int kMaxChosen = 4;
    static constexpr int kMinRows = 5;
    static constexpr int kFullText = 10439;

    // The selection shares the records' values, one entry per unit chosen, so a stack can stand
    // in it several times; copies, so nothing in it outlives the record it names.
    static std::vector<tagUserItem> vectorChosenEquip;   // confirmed: shown in the four slots
    static std::vector<tagUserItem> vectorChosen;        // while the list is open
    static std::vector<int> vecIndex;                    // rows chosen (they tell stack units apart)
    static int64_t allBeSwalllowedExp;                   // experience of the confirmed selection

    // The swallowable items for the equipment being strengthened (stack units repeated), sorted
    // with compEquipList.
    static std::vector<tagUserItem> candidates(int equipmentUid);

    static PropSwallowedList* create();
    bool init() override;
    const char* typeName() const override { return "PropSwallowedList"; }
    void onEnter() override;

    bool IsInChosenProp(const tagUserItem& item) const;
    // A row's choice changes (the row or its check box was tapped).
    void toggleRow(int row);

    void StrectButtonTouchEnded(int tag, engine::Node* button) override;
    engine::Size cellSizeForTable(engine::TableView*) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, unsigned idx) override;
    unsigned numberOfCellsInTableView(engine::TableView*) override;
    void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override;

    const std::vector<tagUserItem>& rows() const { return rows_; }
    engine::TableView* table() const { return table_; }
    StretchButton* okButton() const { return ok_; }
    StretchButton* closeButton() const { return close_; }
    bool rowChosen(int row) const;

private:
    void refreshOk();
    void fillCell(engine::TableViewCell* cell, unsigned idx);

    std::vector<tagUserItem> rows_;
    std::vector<int> savedIndex_;
    engine::TableView* table_ = nullptr;
    StretchButton* ok_ = nullptr;
    StretchButton* close_ = nullptr;
    bool done_ = false;
};
