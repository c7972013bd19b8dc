#pragma once
// The achievements window: the player's achievements (task.csv TaskType 4) in task-id order,
// each with its grade in stars, its progress bar, its diamond reward and a claim button; an
// achievement of grade 99 has completed its whole series and shows only a completed picture.
#include <string>
#include <vector>

#include "engine/Label.h"
#include "engine/NotificationCenter.h"
#include "engine/TableView.h"
#include "ui/Delegates.h"
#include "ui/TouchDispatcherLayer.h"

class StretchButton;

// One row of the window.
struct task1 {
    unsigned taskId = 0;
    unsigned target = 0;
    unsigned progress = 0;
    unsigned state = 0;      // 0 in progress, 1 finished and claimable, 2 series complete
    unsigned diamonds = 0;   // the row's Diamond
    unsigned grade = 0;      // the row's Level
    std::string name;
    std::string description;
};

class AchievementTask : public TouchDispatcherLayer,
                        public StretchButtonDelgate,
                        public engine::TableViewDataSource,
                        public engine::TableViewDelegate {
public:
    enum Tag { kClaimTag = 1000, kCloseTag = 1001 };
    enum State : unsigned { kInProgress = 0, kClaimable = 1, kSeriesComplete = 2 };
    static constexpr unsigned kCompleteGrade = 99;
    static constexpr int kStars = 5;
    static constexpr float kCellWidth = 888, kCellHeight = 181;
    // Parts of a cell, by tag.
    enum CellTag { kBarTag = 1, kBarLabelTag = 2, kStarTag = 10, kCompletedTag = 20, kRewardTag = 30 };

    static AchievementTask* create();
    bool init() override;
    void onEnter() override;
    void onExit() override;
    const char* typeName() const override { return "AchievementTask"; }

    void getTaskData();
    void setLaberNumber();
    void taskCommitResult(const engine::Payload& p);

    engine::Size tableCellSizeForIndex(engine::TableView*, unsigned) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, unsigned idx) override;
    unsigned numberOfCellsInTableView(engine::TableView*) override;
    void StrectButtonTouchEnded(int tag, engine::Node* button) override;

    // The claim button of a row on show, or null.
    StretchButton* claimButton(unsigned idx) const;
    // The bar's percentage: progress of target, full at or past it.
    static float barPercent(unsigned progress, unsigned target);

    const std::vector<task1>& rows() const { return rows_; }
    engine::TableView* table() const { return table_; }
    engine::Label* countLabel() const { return countLabel_; }
    StretchButton* closeButton() const { return close_; }

private:
    std::vector<task1> rows_;
    int count_ = 0;
    engine::TableView* table_ = nullptr;
    engine::Label* countLabel_ = nullptr;
    StretchButton* close_ = nullptr;
};
