#pragma once
// The task window in its two forms: the list window (story and daily tabs, each with its list,
// a task's description, rewards, go and commit buttons) and the finished-task popup (one task's
// name, completion text and rewards with a commit button). Both commit through the server,
// stamp a task done and tell the game whether finished tasks remain. The window also takes a
// go button's chapter list back and opens the chapter map or the stage list at that chapter.
#include <vector>

#include "engine/Label.h"
#include "engine/NotificationCenter.h"
#include "engine/Sprite.h"
#include "scenes/economy/TaskRows.h"
#include "scenes/economy/TaskTab.h"
#include "ui/Delegates.h"
#include "ui/TableControl.h"
#include "ui/TouchDispatcherLayer.h"

class EveryDayTask;
class ItemLayer;
class PlotTask;
class StretchButton;

class TaskLayer : public TouchDispatcherLayer, public TableControlDelgate, public StretchButtonDelgate {
public:
    enum Tag { kCloseTag = 10, kPopupCommitTag = 1000 };
    enum Tab { kStoryTab = 0, kDailyTab = 1 };
    static constexpr int kStampZ = 1000;
    static constexpr float kTabOffscreen = -2000;

    // A finished-task popup is open: the hub and the chapter map open no other popup.
    static bool isPoping;
    // The task whose go button waits for a chapter list.
    static int selectTaskId;
    // The list window last built; go buttons open other windows on its parent.
    static TaskLayer* m_taskLayer;
    // The window stands on the hub (true) or on the chapter map (false).
    static bool isPriCityCreate;

    // Callers add either form at z 10000; null when building fails.
    static TaskLayer* create();
    static TaskLayer* createWithTaskID(int taskId);
    static TaskLayer* getLayer() { return m_taskLayer; }
    // True once a go route has sent the game to the chapter map (its pictures are in use there).
    static bool hasOpenedChapterMap() { return openedMap_; }

    ~TaskLayer() override;
    bool init() override;
    bool initWithTask(int taskId);
    const char* typeName() const override { return "TaskLayer"; }

    void onEnter() override;
    void onExit() override;
    void NGDriverAfterShowUI() override;
    void _RemoveAndClean() override;

    void StrectButtonTouchEnded(int tag, engine::Node* button) override;
    void UnselectCardChange(int card, engine::Node* content) override;
    void SelectCardChange(int card, engine::Node* content) override;
    void TouchDisabledCard(int card) override;

    void setEveryCount();
    void updataEveryTask();
    void GetChaptersToContinue(const engine::Payload&);
    void taskCommitResult(const engine::Payload& p);
    void newTask(const engine::Payload&);

    // The badge count: the VIP allowance and the daily tasks listed, less those used.
    static int dailyBadgeCount();

    // For the tests and the scripted player.
    bool isAuto() const { return auto_; }
    unsigned taskId() const { return taskId_; }
    int frontTab() const { return tab_; }
    TableControl* tabs() const { return tabs_; }
    PlotTask* plotTab() const { return plot_; }
    EveryDayTask* dailyTab() const { return daily_; }
    engine::Sprite* badge() const { return badge_; }
    engine::Label* badgeLabel() const { return badgeLabel_; }
    StretchButton* closeButton() const { return close_; }
    StretchButton* popupCommit() const { return popupCommit_; }
    const std::vector<reward>& popupRewards() const { return rewards_; }
    const std::vector<ItemLayer*>& popupIcons() const { return popupIcons_; }
    TouchDispatcherLayer* stampLayer() const { return stampLayer_; }

private:
    void scrollToChosen();
    void describeChosen(TaskTab* tab);
    void playStamp();
    void stampDone();
    void openChapter(int chapterId, int flagBigChapter);
    void clearOwnClickRect();

    TableControl* tabs_ = nullptr;
    PlotTask* plot_ = nullptr;
    EveryDayTask* daily_ = nullptr;
    engine::Sprite* stamp_ = nullptr;
    TouchDispatcherLayer* stampLayer_ = nullptr;
    bool auto_ = false;
    unsigned taskId_ = 0;
    std::vector<reward> rewards_;
    std::vector<ItemLayer*> popupIcons_;
    int tab_ = kStoryTab;
    engine::Sprite* badge_ = nullptr;
    engine::Label* badgeLabel_ = nullptr;
    StretchButton* close_ = nullptr;
    StretchButton* popupCommit_ = nullptr;
    engine::Rect clickRect_;
    bool ownsClickRect_ = false;
    TaskTab::Sheets sheets_;
    static bool openedMap_;
};
