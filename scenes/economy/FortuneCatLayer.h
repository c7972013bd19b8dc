#pragma once
// The lucky cat: the player provokes the own cat for gold (free once a day, then a number of
// paid tries a day by VIP level) and pacifies all friends' cats at once; a list shows every
// friend with the cooldown of their cat. The server decides every outcome.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/Label.h"
#include "engine/NotificationCenter.h"
#include "engine/ProgressTimer.h"
#include "engine/TableView.h"
#include "ui/Delegates.h"
#include "ui/TouchDispatcherLayer.h"

class StretchButton;

struct friendData {
    int value = 0;
    std::string name;
    unsigned id = 0;
};

class FortuneCatLayer : public TouchDispatcherLayer,
                        public StretchButtonDelgate,
                        public engine::TableViewDataSource,
                        public engine::TableViewDelegate {
public:
    enum Tag { kProvoke = 100, kClose = 1001, kPacifyAll = 1002 };
    static constexpr int kRowTag = 1;

    static FortuneCatLayer* create();
    bool init() override;
    const char* typeName() const override { return "FortuneCatLayer"; }
    void onEnter() override;
    void onExit() override;
    void keyBackClicked() override;

    void neatenData();
    static bool compare1(const friendData& a, const friendData& b) { return a.value > b.value; }

    // ---- the rules the labels and the button share
    // The try a provoke now would be: 0 for the day's free one, else today's count + 1.
    static int nextTry();
    // The diamonds that try costs; -1 when no row prices it.
    static int priceOfTry(int tryNumber);
    // The gold a provoke brings at a cat level.
    static int64_t gainAtLevel(int64_t level);
    // What a provoke tap does now: 0 send, else the id of the text that refuses it.
    static int provokeRefusal();

    void StrectButtonTouchEnded(int tag, engine::Node* button) override;
    engine::Size cellSizeForTable(engine::TableView* table) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, unsigned idx) override;
    unsigned numberOfCellsInTableView(engine::TableView* table) override;

    void fortuneResult(const engine::Payload& p);
    void careCatResult(const engine::Payload& p);
    void changeCatData(const engine::Payload& p);
    void addCatData(const engine::Payload& p);

    // Inspection (tests, the scripted player).
    const std::vector<friendData>& rows() const { return rows_; }
    engine::TableView* table() const { return table_; }
    engine::Label* levelLabel() const { return level_; }
    engine::Label* experienceLabel() const { return experience_; }
    engine::Label* priceLabel() const { return price_; }
    engine::ProgressTimer* bar() const { return bar_; }
    StretchButton* provokeButton() const { return provoke_; }
    StretchButton* pacifyButton() const { return pacify_; }
    StretchButton* closeButton() const { return close_; }

private:
    void refreshLabels();
    void rise(int textId, engine::Node* from = nullptr);
    void close();
    void onCat(const engine::Payload& p);

    engine::ProgressTimer* bar_ = nullptr;
    engine::Label* level_ = nullptr;
    engine::Label* experience_ = nullptr;
    engine::Label* price_ = nullptr;
    StretchButton* pacify_ = nullptr;
    StretchButton* provoke_ = nullptr;
    StretchButton* close_ = nullptr;
    engine::TableView* table_ = nullptr;
    std::vector<friendData> rows_;
    std::map<unsigned, unsigned> rowOf_;
    bool closing_ = false;
};
