#pragma once
// The help window of the player-info panel: sixteen topics on the left, the entries of the
// chosen topic from "help.csv" on the right.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/TableView.h"
#include "ui/Delegates.h"
#include "ui/TouchDispatcherLayer.h"

// One row of "help.csv".
struct helpData {
    uint32_t ID = 0;
    std::string Name;
    std::string Memo;
    uint32_t Type = 0;   // the topic, 1 to 16
    std::string Caption;
};

class HelpTips : public TouchDispatcherLayer,
                 public StretchButtonDelgate,
                 public engine::TableViewDataSource,
                 public engine::TableViewDelegate {
public:
    static constexpr int kCloseTag = 20;
    static constexpr int kContentTag = 999;
    static constexpr int kTopics = 16;
    static constexpr size_t kEntriesShown = 4;

    static HelpTips* create();
    static engine::Scene* scene();
    bool init() override;
    const char* typeName() const override { return "HelpTips"; }
    void onEnter() override;

    // Reads "help.csv" (rows in file order).
    void LoadData();
    // Reads the rows of a help table's text.
    static std::vector<helpData> parseRows(class CSVParse& csv);

    // The first row of the topic and the rows of that topic right after it; nothing happens
    // for a topic without rows.
    void findTag(int type);
    // Shows up to four rows from index on the right.
    void setCaptionData(int index, int count);

    engine::Size cellSizeForTable(engine::TableView* table) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, unsigned idx) override;
    unsigned numberOfCellsInTableView(engine::TableView* table) override;
    void scrollViewDidScroll(engine::ScrollView*) override {}
    void scrollViewDidZoom(engine::ScrollView*) override {}

    void StrectButtonTouchEnded(int tag, engine::Node* button) override;

    const std::vector<helpData>& rows() const { return rows_; }
    void setRows(std::vector<helpData> rows) { rows_ = std::move(rows); }
    engine::TableView* table() const { return table_; }
    engine::Node* contentPanel() const { return right_; }
    // The titles and texts on show, in order: title, text, title, text...
    std::vector<std::string> shownTexts() const;

private:
    std::vector<helpData> rows_;
    std::vector<const char*> topics_;
    engine::TableView* table_ = nullptr;
    engine::Node* right_ = nullptr;
    bool closing_ = false;
};
