#pragma once
// What the two tabs of the task window share: the list of tasks on the left and, on the right,
// the chosen task's description with its progress, its rewards, a go button that leads where the
// task is done and a commit button that claims a finished task. PlotTask (story) and
// EveryDayTask (daily) differ in their rows, their rewards and where the description sits.
#include <string>
#include <vector>

#include "engine/Layer.h"
#include "engine/Sprite.h"
#include "engine/TableView.h"
#include "scenes/economy/TaskRows.h"
#include "ui/ChooseItem.h"
#include "ui/Delegates.h"
#include "util/ResourcePaths.h"

class ItemLayer;
class StretchButton;

class TaskTab : public engine::Layer,
                public engine::TableViewDataSource,
                public engine::TableViewDelegate,
                public StretchButtonDelgate,
                public ChooseItemDelegate {
public:
    enum Tag { kGoTag = 100, kCommitTag = 1000, kContentTag = 10000, kRowTag = 10, kFinishedBadgeTag = 10 };
    static constexpr int kMaxRewardIcons = 4;
    static constexpr int kBadgePopRows = 6;
    static constexpr float kRowWidth = 324;

    // The looping hint over a button: "prompt%d.png" 1..10, 0.03 s a frame.
    static engine::Sprite* hintAnimation();
    // The frames of the hint and of the task-done burst, loaded while some screen holds them.
    class Sheets {
    public:
        ~Sheets() { release(); }
        void hold();
        void release();

    private:
        bool held_ = false;
    };

    void onEnter() override;
    void onExit() override;

    // Rebuilds the rows from the task map (the tab's own selection of tasks) and reloads the list.
    void rebuildRows();
    // Builds the description of that task; nothing for a task that is not a row of the list.
    void setTaskDescription(unsigned taskId);
    // Removes the description (the content layer, tag 10000).
    void clearDescription();
    // The finished badges of the first rows pop in, one after another.
    void popBadges();

    // Table view.
    engine::Size tableCellSizeForIndex(engine::TableView* table, unsigned idx) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, unsigned idx) override;
    unsigned numberOfCellsInTableView(engine::TableView* table) override;

    void ItemTouchEnded(ChooseItem* row) override;
    void StrectButtonTouchEnded(int tag, engine::Node* button) override;
    bool touchBegan(engine::Touch* touch) override;
    void touchEnded(engine::Touch* touch) override;

    // For the window and the tests.
    engine::TableView* table() const { return table_; }
    const std::vector<task>& rows() const { return rows_; }
    const std::vector<task>& finishedRows() const { return finished_; }
    int rowCount() const { return static_cast<int>(rows_.size()); }
    int chosenIndex() const { return chosen_; }
    void setChosenIndex(int index) { chosen_ = index; }
    engine::Node* descriptionPanel() const { return panel_; }
    engine::Node* content() const;
    // The finished badge of a row on show, or null.
    engine::Node* finishedBadge(unsigned idx) const;
    StretchButton* goButton() const { return go_; }
    StretchButton* commitButton() const { return commit_; }
    engine::Sprite* goHint() const { return goHint_; }
    engine::Sprite* commitHint() const { return commitHint_; }
    const std::vector<reward>& rewards() const { return rewards_; }
    const std::vector<ItemLayer*>& rewardIcons() const { return icons_; }
    bool isDaily() const { return style_.daily; }

protected:
    // Where a tab puts its parts; the description's positions count down from the panel's top.
    struct Style {
        bool daily = false;
        float cellHeight = 130;
        float nameWidth = 220;
        engine::Vec2 rowAt;
        int group = 0;
        float titleDown = 60;
        float progressDown = 150;
        float textDown = 250;
        float goDown = 50;
    };

    bool initTab(const Style& style);
    virtual TaskRowGroups readRows() const = 0;
    virtual std::vector<reward> rewardsOf(const tagTaskData& row) const = 0;
    virtual const res::Path& typeIcon(const tagTaskData& row) const = 0;
    // The tab's own lines of a description (the daily grade), below the title.
    virtual void describeMore(engine::Node* content, const tagTaskData& row) {}
    // After a commit request went out.
    virtual void afterCommit() {}

    Style style_;
    engine::TableView* table_ = nullptr;
    int chosen_ = 0;
    std::vector<task> rows_, unfinished_, finished_;
    bool hideBadges_ = true;   // the badges of the first rows wait for their pop
    engine::Node* panel_ = nullptr;
    StretchButton* go_ = nullptr;
    StretchButton* commit_ = nullptr;
    engine::Sprite* goHint_ = nullptr;
    engine::Sprite* commitHint_ = nullptr;
    std::vector<reward> rewards_;
    std::vector<ItemLayer*> icons_;

private:
    void openRewardTip(size_t index);
    Sheets sheets_;
    bool onShow() const;
    bool touchRegistered_ = false;
};
