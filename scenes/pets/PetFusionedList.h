#pragma once
// The fusion material list: the main pet's element group and every grade-D pet, none of them
// on a seat; a row toggles its pet in and out of the working list, at most five of them.
#include <vector>

#include "data/UserRecords.h"
#include "engine/TableView.h"
#include "ui/Delegates.h"
#include "ui/TouchDispatcherLayer.h"

class PetFusionedList : public TouchDispatcherLayer,
                        public engine::TableViewDataSource,
                        public engine::TableViewDelegate,
                        public StretchButtonDelgate {
public:
    static constexpr int TAG_BTN_CLOSE = 4000;
    static constexpr int TAG_BTN_OK = 4001;
    static constexpr int TAG_SPR_CHECK = 4002;
    static const engine::Size kRowSize;

    static PetFusionedList* create();
    bool init() override;
    const char* typeName() const override { return "PetFusionedList"; }
    void onExit() override;

    // Up to five stars of a pet's star level (1..10) in a 325 x 65 layer.
    static engine::Layer* GetStarShow(int star);

    const std::vector<tagUserPet>& candidates() const { return candidates_; }
    const std::vector<tagUserPet>& working() const { return working_; }
    int counter() const { return counter_; }
    engine::TableView* table() const { return table_; }
    // Toggles a candidate as a tap on its row does.
    void toggle(int index);

    engine::Size tableCellSizeForIndex(engine::TableView*, unsigned idx) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, unsigned idx) override;
    unsigned numberOfCellsInTableView(engine::TableView*) override;
    void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override;
    void scrollViewDidScroll(engine::ScrollView*) override {}
    void scrollViewDidZoom(engine::ScrollView*) override {}
    void StrectButtonTouchEnded(int tag, engine::Node* button) override;

private:
    bool chosen(int uid) const;
    void close();
    engine::TableView* table_ = nullptr;
    engine::Node* frame_ = nullptr;
    std::vector<tagUserPet> candidates_;
    std::vector<tagUserPet> working_;
    int counter_ = 0;
    bool closing_ = false;
};
