#pragma once
// The arena window: the player's standing (repute title and progress, honour, challenges left,
// the cooldown after a fight), the reward of the player's rank, and the opponents near that
// rank, each with a challenge button. A challenge the server accepts leaves for the battle scene
// in arena mode; the result panel brings the player back to the hub, which reopens this window.
// Opened by the hub at z 10000.
#include <cstdint>
#include <string>

#include "engine/Label.h"
#include "engine/NotificationCenter.h"
#include "engine/TableView.h"
#include "ui/Delegates.h"
#include "ui/TouchDispatcherLayer.h"

namespace engine {
class ProgressTimer;
}
class ItemLayer;
class PopupWindow;
class StretchButton;

class PKLayer : public TouchDispatcherLayer,
                public engine::TableViewDataSource,
                public engine::TableViewDelegate,
                public StretchButtonDelgate,
                public PopupWindowDelegate {
public:
    enum Tag {
        kClose = 0, kBuy = 2, kFormation = 4, kHistory = 5, kRankings = 6, kShop = 7,
        kFirstChallenge = 10, kLastChallenge = 22,   // 10 + the opponent's row
    };
    static constexpr int kChildZ = 10000;          // windows opened from here
    static constexpr int kRewardItem = 615;        // the item the rank reward shows
    static constexpr int64_t kCooldownSeconds = 600;
    static constexpr int kFreshDayChallenges = 5;  // shown on a new day while fewer are stored
    static constexpr float kRowWidth = 600, kRowHeight = 173;

    static PKLayer* create();
    bool init() override;
    const char* typeName() const override { return "PKLayer"; }

    void onEnter() override;
    void onExit() override;
    void keyBackClicked() override;
    void touchEnded(engine::Touch* touch) override;
    void StrectButtonTouchEnded(int tag, engine::Node* button) override;
    void OnPopupYesClicked(PopupWindow* window) override;
    void OnPopupNoClicked(PopupWindow* window) override;
    void OnTouchOutOfWindow(PopupWindow* window) override { OnPopupYesClicked(window); }

    engine::Size cellSizeForTable(engine::TableView*) override { return engine::Size(kRowWidth, kRowHeight); }
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, unsigned idx) override;
    unsigned numberOfCellsInTableView(engine::TableView*) override;

    // Replies.
    void dataLoadOver(const engine::Payload&);
    void arenaBattleResult(const engine::Payload& status);
    void arenaHistoryResult(const engine::Payload&) {}
    void getAwardResult(const engine::Payload& status);
    void buyResult(const engine::Payload& status);

    void arenaFight();
    void CDUpdate(float);
    void checkRank();
    // Whether a server time falls on today's date (local calendar).
    static bool judgeTime(int64_t serverTime);
    // The challenges left as shown: a new day starts with 5 unless more are stored.
    static int shownChallenges();
    // "m:s" without leading zeros.
    static std::string cooldownText(int64_t secondsLeft);
    // The lowest VIP level whose row allows buying challenges; -1 when none does.
    static int buyVipLevel();

    // What the window shows, for tests and the scripted player.
    engine::TableView* table() const { return table_; }
    engine::Label* countLabel() const { return countLabel_; }
    engine::Label* cooldownLabel() const { return cdLabel_; }
    engine::Node* cooldownPanel() const { return cdPanel_; }
    engine::Label* rankLabel() const { return rankLabel_; }
    engine::Label* honourLabel() const { return honourLabel_; }
    engine::Label* reputeLabel() const { return reputeLabel_; }
    engine::Label* titleLabel() const { return titleLabel_; }
    engine::ProgressTimer* reputeBar() const { return reputeBar_; }
    ItemLayer* rewardIcon() const { return rewardIcon_; }
    StretchButton* button(int tag) const;   // a fixed button of the window
    StretchButton* challengeButton(unsigned row) const;   // null while the row is not built
    PopupWindow* buyQuestion() const { return buyQuestion_; }
    bool inList() const { return inList_; }
    int challenges() const { return count_; }
    bool isLeaving() const { return leaving_; }   // a fight was accepted

private:
    void buildLeft(engine::Node* column);
    void buildStanding(engine::Node* column);
    void showChallenges();
    void showCooldown();
    void toastCentre(const std::string& text);
    void askToBuy();

    bool inList_ = false;
    engine::Label* cdLabel_ = nullptr;
    engine::Node* cdPanel_ = nullptr;
    engine::TableView* table_ = nullptr;
    int count_ = 0;
    engine::Label* countLabel_ = nullptr;
    ItemLayer* rewardIcon_ = nullptr;
    engine::Node* rewardPanel_ = nullptr;

    engine::Node* frame_ = nullptr;
    engine::Label* rankLabel_ = nullptr;
    engine::Label* honourLabel_ = nullptr;
    engine::Label* reputeLabel_ = nullptr;
    engine::Label* titleLabel_ = nullptr;
    engine::ProgressTimer* reputeBar_ = nullptr;
    PopupWindow* buyQuestion_ = nullptr;
    bool showAnimated_ = true;   // false when the hub reopens the window after an arena battle
    bool leaving_ = false;       // a fight was accepted: the scene is being replaced
};
