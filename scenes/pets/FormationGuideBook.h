#pragma once
// The formation editor's help book: a small window growing out of the editor's info button,
// with a table of 20 rows of explanations and suggested formations (attack types and ranges),
// all from the string table and a table compiled in. It sends and changes nothing.
#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/TableView.h"
#include "ui/Delegates.h"
#include "ui/TouchDispatcherLayer.h"

struct tagCellInfo {
    std::vector<int> textIds;
    float fontSize = 25;
};

// Title text id, number, then for each of two lines three attack types and three ranges.
struct tagCellInfo2 {
    std::array<uint32_t, 14> words{};
};

class FormationGuideBook : public TouchDispatcherLayer,
                           public engine::TableViewDataSource,
                           public engine::TableViewDelegate,
                           public StretchButtonDelgate {
public:
    static constexpr int TAG_BTN_CLOSE = 5000;
    static constexpr int kRowCount = 20;

    static bool m_bDataInited;
    static std::map<int, engine::Size> m_mapSize;
    static std::map<int, tagCellInfo> m_mapBookCellInfo1;
    static std::map<int, tagCellInfo2> m_mapBookCellInfo2;
    static std::map<uint32_t, int> m_mapStrIDAttackType;
    static std::map<uint32_t, int> m_mapStrIDAttackRange;
    static void initData();   // once per process

    static FormationGuideBook* create();
    bool init() override;
    const char* typeName() const override { return "FormationGuideBook"; }
    void onEnter() override;

    void openBook();
    void closeBook();
    void callFuncForCloseTouchClip();
    // Told once the book has closed (its owner keeps a pointer to it).
    void setOnClosed(std::function<void()> done) { onClosed_ = std::move(done); }

    bool touchBegan(engine::Touch* touch) override;
    void touchMoved(engine::Touch* touch) override;
    void touchEnded(engine::Touch* touch) override;
    void keyBackClicked() override { closeBook(); }
    void StrectButtonTouchEnded(int tag, engine::Node* button) override;

    unsigned numberOfCellsInTableView(engine::TableView* table) override { return kRowCount; }
    engine::Size tableCellSizeForIndex(engine::TableView* table, unsigned idx) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, unsigned idx) override;
    void tableCellTouched(engine::TableView*, engine::TableViewCell*) override {}

    // The two text lines of a suggested formation row; a line whose first pair is empty is left out.
    static std::string lineText(const tagCellInfo2& info, int line);
    static std::string pairText(uint32_t type, uint32_t range);

    engine::Node* frame() const { return frame_; }
    engine::TableView* table() const { return table_; }
    bool isClosing() const { return closing_; }

private:
    engine::Node* makeLabelWithInfo1(int row);
    engine::Node* makeLabelWithInfo2(int row);
    bool insideFrame(const engine::Vec2& world) const;

    engine::Node* frame_ = nullptr;
    engine::TableView* table_ = nullptr;
    bool closeOnRelease_ = false;
    bool closing_ = false;
    std::function<void()> onClosed_;
};
