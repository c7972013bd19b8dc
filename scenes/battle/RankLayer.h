#pragma once
// The rankings: three tabs (player level, atlas size, stars), each a fixed table of 100 places
// filled from the ranking the server last sent for it. A tab's ranking is asked for at most once
// every 600 s of the device's clock; the limits outlive the window and start afresh at each
// login. Opened by the hub and by the arena window.
#include <cstdint>
#include <vector>

#include "data/UserRecords.h"
#include "engine/NotificationCenter.h"
#include "engine/Sprite.h"
#include "engine/TableView.h"
#include "ui/Delegates.h"
#include "ui/TableControl.h"
#include "ui/TouchDispatcherLayer.h"

class StretchButton;

class RankLayer : public TouchDispatcherLayer,
                  public TableControlDelgate,
                  public engine::TableViewDataSource,
                  public engine::TableViewDelegate,
                  public StretchButtonDelgate {
public:
    enum Tab { kLevelTab = 0, kAtlasTab = 1, kStarTab = 2 };
    static constexpr int kClose = 1000;
    static constexpr int kPlaces = 100;
    static constexpr int64_t kRequestSeconds = 600;
    static constexpr float kRowWidth = 1170, kRowHeight = 81;
    static constexpr int kRowsOnShow = 8;   // places a list fills before it may scroll

    // The local time from which each tab's ranking may be asked for again.
    static int64_t ms_tRankLevelCD;
    static int64_t ms_tRankIllustratorCD;
    static int64_t ms_tRankStarCD;
    // Each tab's scroll offset while the window is open.
    static engine::Vec2 ms_rank0Offset;
    static engine::Vec2 ms_rank1Offset;
    static engine::Vec2 ms_rank2Offset;
    // A new login asks every ranking afresh.
    static void resetRequestLimits();

    static RankLayer* create();
    bool init() override;
    ~RankLayer() override;
    const char* typeName() const override { return "RankLayer"; }

    void onEnter() override;
    void onExit() override;
    void keyBackClicked() override;
    void StrectButtonTouchEnded(int tag, engine::Node* button) override;
    void SelectCardChange(int card, engine::Node* content) override;
    void UnselectCardChange(int card, engine::Node* content) override;
    void callFuncForRankResult(const engine::Payload&);
    void callFuncForSchedule(float);

    engine::Size cellSizeForTable(engine::TableView*) override { return engine::Size(kRowWidth, kRowHeight); }
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, unsigned idx) override;
    unsigned numberOfCellsInTableView(engine::TableView*) override { return kPlaces; }
    void scrollViewDidScroll(engine::ScrollView* view) override;

    // A tab's list as the player state holds it, one row per place; name and value.
    static size_t rowCount(int tab);
    static const tagRankRow* row(int tab, size_t place);

    // What the window shows, for tests and the scripted player.
    int currentTab() const { return tab_; }
    engine::TableView* table() const { return table_; }
    TableControl* tabs() const { return tabs_; }
    engine::Sprite* valueTitle() const { return valueTitle_; }
    StretchButton* closeButton() const { return close_; }
    engine::Vec2 topOffset() const;

private:
    static int64_t& limitOf(int tab);
    static engine::Vec2& offsetOf(int tab);
    static int64_t localNow();
    void request(int tab);
    void showValueTitle(int tab);

    int tab_ = kLevelTab;
    engine::TableView* table_ = nullptr;
    engine::Sprite* valueTitle_ = nullptr;
    engine::Texture2D* titles_[3] = {};
    TableControl* tabs_ = nullptr;
    StretchButton* close_ = nullptr;
    bool clamping_ = false;
};
