#pragma once
// The chapter map: the ten big chapters along a landscape that scrolls sideways in three layers,
// the player's status bar, the way back to the hub, the task button with its badges and the
// formation button. Tapping an open big chapter fetches its chapter records once per login and
// opens its stage panel at the furthest chapter the player may fight.
#include "engine/NotificationCenter.h"
#include "engine/ScrollView.h"
#include "ui/BaseLayer.h"
#include "ui/Delegates.h"

namespace engine {
class Label;
class Sprite;
}  // namespace engine
class ExtSprite;
class MainCityTopBar;
class StretchButton;

class LevelScene : public BaseLayer,
                   public BaseLayerDelgate,
                   public engine::ScrollViewDelegate,
                   public ExtSpriteDelegate,
                   public StretchButtonDelgate,
                   public PopupWindowDelegate {
public:
    enum Button { kBack = 0, kTask = 15, kFormation = 16 };   // 1..10: the big chapters
    static constexpr int kBigChapterCount = 10;
    static constexpr int kPanelZ = 2;
    static constexpr int kWindowZ = 10000;
    static constexpr int kUpgradeZ = 10003;
    static constexpr int kTopBarTag = 100;
    static constexpr int kExitPopupTag = 1015;
    static constexpr float kOverscroll = 100;
    static constexpr int kFlagOpenPanel = 1, kFlagChapter = 2, kFlagBigChapter = 3;

    // How the next completed chapter fetch is handled (1 open the stage panel; the task window
    // sets 2 and 3) and the chapter or big chapter the task window asked for.
    static int selectFlag;
    static int selectChapterId;

    static engine::Scene* scene();
    static engine::Scene* scene(int bigMapId, int groupIndex, int difficulty);
    static LevelScene* create();
    // The map with the stage panel of that group and difficulty already open.
    static LevelScene* CreateWithId(int bigMapId, int groupIndex, int difficulty);
    bool init() override;
    const char* typeName() const override { return "LevelScene"; }

    void onEnter() override;
    void onExit() override;
    void keyBackClicked() override;
    void StrectButtonTouchEnded(int tag, engine::Node* button) override;
    void OnPopupYesClicked(PopupWindow* window) override;
    void scrollViewDidScroll(engine::ScrollView* view) override;

    void Dispatcher(float dt);
    void showChaptersInfo();
    void refurbish_topinfo();
    void prompt();
    // A window (the stage panel, a sweep, a task window, a question...) stands over the map.
    bool hasWindowOpen() const;

    // Inspection (tests, the scripted player).
    int currentBigChapter() const { return current_; }
    engine::ScrollView* backdrop() const { return back_; }
    engine::ScrollView* map() const { return map_; }
    engine::ScrollView* overlay() const { return front_; }
    ExtSprite* place(int bigChapterId) const;              // null for a locked place
    engine::Sprite* lockedPlace(int bigChapterId) const;   // null for an open place
    engine::Node* starBadge(int bigChapterId) const;
    StretchButton* button(int tag) const;
    engine::Sprite* taskAlert() const { return taskAlert_; }
    engine::Sprite* dailyBadge() const { return dailyBadge_; }
    engine::Label* dailyCountLabel() const { return dailyCount_; }
    MainCityTopBar* topBar() const { return topBar_; }

private:
    void buildStrips();
    void buildPlaces();
    void buildButtons();
    void create_PlayUi();
    void onBigChapter(int id);
    void markFetched(int bigChapterId);
    int dailyTasksLeft(bool sameDayOnly) const;
    void showDailyCount(int left);
    void stopPrompt();

    void onTaskFinished(const engine::Payload&);
    void onNoTaskFinish(const engine::Payload&);
    void onTaskDidNotFinish(const engine::Payload&);
    void onEveryTaskCount(const engine::Payload&);
    void onLevelChanged(const engine::Payload&);
    void onBuyVitality(const engine::Payload& status);
    void onRefurbish(const engine::Payload&);
    void onChaptersFetched(const engine::Payload&);
    void onVitalityChanged(const engine::Payload&);

    int current_ = 0;
    engine::ScrollView* back_ = nullptr;
    engine::ScrollView* map_ = nullptr;
    engine::ScrollView* front_ = nullptr;
    engine::Sprite* taskAlert_ = nullptr;
    engine::Label* dailyCount_ = nullptr;
    engine::Sprite* dailyBadge_ = nullptr;
    MainCityTopBar* topBar_ = nullptr;

    ExtSprite* places_[kBigChapterCount] = {};
    engine::Sprite* locked_[kBigChapterCount] = {};
    engine::Node* badges_[kBigChapterCount] = {};
    StretchButton* backButton_ = nullptr;
    StretchButton* taskButton_ = nullptr;
    StretchButton* formationButton_ = nullptr;
};
