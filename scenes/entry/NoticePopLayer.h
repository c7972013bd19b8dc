/*
 * Declares a notice window that is its own table source, table delegate and button delegate, so
 * touches on rows and on the close button both end in this class. The rows come from a copy of the
 * notices, and the selection is an index into that copy.
 */
#pragma once
// The list of the notices the server sent at login, with the page of the chosen one.
#include <cstdint>
#include <vector>

#include "data/UserRecords.h"
#include "engine/TableView.h"
#include "ui/Delegates.h"
#include "ui/TouchDispatcherLayer.h"

class NoticePopLayer : public TouchDispatcherLayer,
                       public StretchButtonDelgate,
                       public engine::TableViewDataSource,
                       public engine::TableViewDelegate {
public:
    // Marks the one holder in the detail background, so that showRow can find and remove it.
    static constexpr int kShownNoticeTag = 1;

    static NoticePopLayer* create();
    bool init() override;
    const char* typeName() const override { return "NoticePopLayer"; }
    void onEnter() override;
    void onExit() override;

    void InitData();
    // The page holder of one notice (tag it and add it to the detail background).
    engine::Node* showSingleNotice(const tagNoticeReceive& notice);
    void ToRemoveNoticeUrl();
    void ReloadTabData();

    engine::Size tableCellSizeForIndex(engine::TableView* table, unsigned idx) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, unsigned idx) override;
    unsigned numberOfCellsInTableView(engine::TableView* table) override;
    void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override;
    void scrollViewDidScroll(engine::ScrollView*) override {}
    void scrollViewDidZoom(engine::ScrollView*) override {}

    void StrectButtonTouchEnded(int tag, engine::Node* button) override;

    const std::vector<tagNoticeReceive>& notices() const { return notices_; }
    uint32_t selectedRow() const { return selected_; }
    engine::TableView* table() const { return table_; }
    engine::Node* detailBackground() const { return detailBg_; }

private:
    void showRow(unsigned index);

    // These three pointers are borrowed from the node tree and are set to null when the close
    // button empties the window.
    engine::Node* panel_ = nullptr;
    engine::Node* detailBg_ = nullptr;
    engine::TableView* table_ = nullptr;
    // Index into the reversed list, not the order of receipt; it holds the largest value when the
    // list starts empty.
    uint32_t selected_ = 0;
    std::vector<tagNoticeReceive> notices_;
    bool pageShown_ = false;
};
