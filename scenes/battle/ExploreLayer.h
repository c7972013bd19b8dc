#pragma once
// The stage panel of one big chapter, over the chapter map: its chapter groups as cards in a
// horizontal table, the difficulties of the chosen group, the chosen chapter's drops, record
// lines and challenges today, and the four actions (fight, sweep, star exchange, close). A fight
// leaves the map through StartFight and the transition scene into the battle.
#include <vector>

#include "data/UserLocalData.h"
#include "engine/NotificationCenter.h"
#include "engine/TableView.h"
#include "ui/Delegates.h"
#include "ui/TouchDispatcherLayer.h"

namespace engine {
class Armature;
class Label;
class Sprite;
}  // namespace engine
class StretchButton;

// The panel's table: a touch counts as a touch on a card only above the card's difficulty row.
class ExploreTableView : public engine::TableView {
public:
    static constexpr float kRowHeight = 140;   // the bottom of a card, where the difficulty row hangs

    static ExploreTableView* create(engine::TableViewDataSource* source, const engine::Size& viewSize);
    const char* typeName() const override { return "ExploreTableView"; }
    static bool countsAsCardTouch(const engine::Size& cell, const engine::Vec2& local);
};

class ExploreLayer : public TouchDispatcherLayer,
                     public BaseLayerDelgate,
                     public ExtSpriteDelegate,
                     public engine::TableViewDataSource,
                     public engine::TableViewDelegate,
                     public StretchButtonDelgate,
                     public PopupWindowDelegate {
public:
    enum Button { kClose = 0, kFight = 1, kSweep = 2, kExchange = 3, kLeftArrow = 4, kRightArrow = 5,
                  kDifficulty0 = 11, kDifficulty2 = 13 };
    // Children of a card's frame.
    static constexpr int kCardFrameTag = 1000;
    static constexpr int kChallengeLineTag = 1001;
    static constexpr int kResetPopupTag = 100;
    static constexpr int kTaskWindowZ = 10000;
    static constexpr int kSweepZ = 10000;
    static constexpr float kCardWidth = 235;
    static constexpr float kCardHeight = 440;
    static constexpr float kTableHeight = 550;
    static constexpr float kUnlockCheckDelay = 0.1f;
    static constexpr float kUnlockFadeSeconds = 1.0f;
    static constexpr int kNoLimit = 255;
    // What a reset reply goes on with.
    enum Pending { kPendingNone = 0, kPendingFight = 1, kPendingSweep = 2 };

    ExploreLayer() = default;
    static ExploreLayer* createWithChapterID(int bigMapId, int groupIndex, int difficulty);
    using TouchDispatcherLayer::init;
    bool init(int bigMapId, int groupIndex, int difficulty);
    const char* typeName() const override { return "ExploreLayer"; }

    // Prepares the battle of a chapter and leaves for the transition scene (chapter 0: the
    // guide's scripted battle). Needs nothing of a panel: the guide and the battle result
    // call it without one.
    static void StartFight(int chapterId);

    // The exchange button's highlight: on while a star-reward tier is there to take.
    void checkConvertEffect();
    // The first tier (1..6) with a threshold whose reward is not yet taken; -1 without a record
    // of the big chapter or with every such tier taken.
    static int GetBigChapterConvertId(int bigMapId);
    // The stars the tier needs; 1000 (never reached) for a threshold of 0 or a tier outside 1..6.
    static int GetConvertStarCount(int bigMapId, int tier);

    void onEnter() override;
    // The guide's step on the panel comes up once the panel has opened.
    void NGDriverAfterShowUI() override;
    void onExit() override;
    void touchEnded(engine::Touch* touch) override;
    void StrectButtonTouchEnded(int tag, engine::Node* button) override;
    void OnPopupYesClicked(PopupWindow* window) override;

    // Table.
    engine::Size cellSizeForTable(engine::TableView* table) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, unsigned idx) override;
    unsigned numberOfCellsInTableView(engine::TableView* table) override;
    void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override;
    void scrollViewDidScroll(engine::ScrollView* view) override;

    // The unlock animation of a newly opened chapter.
    void playUnlock();
    void fadeOut();
    void unlockCallBack();
    void reset();

    void setChapterCaption();
    void ShowDropIcon();
    void setTableViewOffset(int index);
    void checkTask();
    void callReSetChapter(const engine::Payload&);

    // Inspection (tests, the scripted player).
    int bigMapId() const { return bigMapId_; }
    int groupIndex() const { return groupIndex_; }
    int difficulty() const { return difficulty_; }
    int selectedGroup() const { return selected_; }
    int fightChapter() const { return fightChapter_; }
    int unlockChapter() const { return unlockChapter_; }
    int pendingGroup() const { return pendingGroup_; }
    int pendingAction() const { return pending_; }
    const std::vector<tagChapter>& groups() const { return groups_; }
    ExploreTableView* table() const { return table_; }
    engine::Sprite* convertHighlight() const { return convertHighlight_; }
    engine::Sprite* fightHighlight() const { return fightHighlight_; }
    StretchButton* button(int tag) const;
    StretchButton* difficultyButton(int chapterId) const;   // of the selected card, when built
    engine::Node* dropPanel() const { return dropPanel_; }
    engine::Label* caption() const { return caption_; }
    engine::Label* recordLine(int i) const { return i >= 0 && i < 3 ? records_[i] : nullptr; }
    engine::Label* vitalityLabel() const { return vitality_; }
    engine::Label* starLabel() const { return stars_; }
    engine::Node* frame() const { return frame_; }
    engine::Armature* lockArmature() const { return lock_; }
    bool unlockPlaying() const { return unlockLocked_; }

private:
    static void loadPanelResources();
    void buildFrame();
    void buildTopBar();
    void buildBottom();
    void fillCard(engine::TableViewCell* cell, unsigned idx);
    void addLockCover(engine::Node* card, const tagChapter& entry, bool unlocking);
    void addDifficultyRow(engine::TableViewCell* cell, engine::Node* frame, const tagChapter& entry);
    StretchButton* createFightBtn(const tagChapter& entry, bool enabled);
    void toAddExtraStrFun(engine::Node* frame);
    void LevelBtnChooseCallBack(StretchButton* button, int chapterId);
    void initBloods(const tagChapter& entry);
    void refreshArrows();
    void refreshVitality(const engine::Payload&);
    void onTaskAutoMessage(const engine::Payload&);
    void onHeroLevelUp(const engine::Payload&);
    void unlockCheck(float);
    void toast(int textId);
    std::vector<tagChapter> entries() const;
    void selectFromCreation(int groupIndex);
    void onFightButton();
    void onSweepButton();
    bool askForReset(int pending);
    void openSweep();
    void closePanel();
    void releaseUnlockLock();

    int bigMapId_ = 0;
    int groupIndex_ = 0;
    int unlockChapter_ = 0;
    int difficulty_ = -1;
    ExploreTableView* table_ = nullptr;
    int selected_ = -1;
    int pendingGroup_ = -1;
    int drops_[4] = {};
    std::vector<tagChapterData*> rows_;
    std::vector<tagChapter> groups_;
    engine::Sprite* fightHighlight_ = nullptr;
    engine::Sprite* convertHighlight_ = nullptr;
    engine::Node* dropPanel_ = nullptr;
    engine::Label* caption_ = nullptr;
    int fightChapter_ = -1;
    StretchButton* sweepButton_ = nullptr;
    StretchButton* leftArrow_ = nullptr;
    StretchButton* rightArrow_ = nullptr;
    engine::Label* vitality_ = nullptr;
    engine::Armature* lock_ = nullptr;
    engine::Label* lockLabels_[2] = {};
    engine::Label* records_[3] = {};
    engine::Node* recordsPanel_ = nullptr;
    float challengeLineY_ = 0;
    int pending_ = kPendingNone;

    engine::Node* frame_ = nullptr;
    engine::Label* stars_ = nullptr;
    StretchButton* fightButton_ = nullptr;
    StretchButton* exchangeButton_ = nullptr;
    StretchButton* closeButton_ = nullptr;
    engine::Node* selectedRow_ = nullptr;   // the difficulty row of the selected card
    bool unlockLocked_ = false;             // the touch lock of the unlock animation is on
};
