#pragma once
// The column of the player's pets on the left of the fusion tab: pets on a seat first, then
// by level and grade. The chosen row is highlighted and becomes the main pet.
#include <vector>

#include "data/UserRecords.h"
#include "engine/Layer.h"
#include "engine/TableView.h"

class PetChooseRegion : public engine::Layer, public engine::TableViewDataSource, public engine::TableViewDelegate {
public:
    static constexpr int kFrameTag = 456;
    static constexpr int kHighlightTag = 457;
    static const engine::Size kSize;      // 150 x 750
    static const engine::Size kTableSize;   // 164 x 760
    static const engine::Size kRowSize;     // 160 x 150

    static PetChooseRegion* create();
    bool init() override;
    const char* typeName() const override { return "PetChooseRegion"; }
    void onEnter() override;

    // Pets on a battle seat first; then higher level; then higher grade.
    static bool PetCompare(const tagUserPet& a, const tagUserPet& b);

    // Rebuilds the column from the player's pets and chooses the remembered row again.
    void reload();
    engine::TableView* table() const { return table_; }
    int chosenRow() const { return chosen_; }
    // Unique id of the pet in a row; 0 outside the column.
    int petAt(int row) const;
    int rowCount() const { return static_cast<int>(order_.size()); }
    // Chooses a row as a tap does.
    void tapRow(int row);

    engine::Size cellSizeForTable(engine::TableView*) override { return kRowSize; }
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, unsigned idx) override;
    unsigned numberOfCellsInTableView(engine::TableView*) override { return static_cast<unsigned>(order_.size()); }
    void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override;
    void scrollViewDidScroll(engine::ScrollView*) override {}
    void scrollViewDidZoom(engine::ScrollView*) override {}

protected:
    // What choosing a row does in this tab; tapped is false when the column chooses by itself.
    virtual void choose(int row, bool tapped);
    virtual int& serial();
    // The star-up column sorts each time a row is built.
    virtual bool sortsPerRow() const { return false; }
    void sortPets();
    void chooseRemembered();
    void highlight(int row);
    void scrollIntoBand(int row);

    engine::TableView* table_ = nullptr;
    // The column keeps its own order of unique ids: sorting the player's pet list itself
    // would move the records other screens hold pointers to.
    std::vector<int> order_;
    int chosen_ = -1;
};
