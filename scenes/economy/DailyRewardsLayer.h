#pragma once
// The daily rewards: a grid of the month's days (signed, missed or open) with today's sign-in
// button, and the continuous-login bar with its chests. The server owns the data; the window
// draws what the player state holds, sends the two claims and redraws on their replies.
#include <cstdint>
#include <vector>

#include "engine/Animation.h"
#include "engine/Label.h"
#include "engine/NotificationCenter.h"
#include "engine/ProgressTimer.h"
#include "scenes/economy/DailySingleLayer.h"
#include "ui/Delegates.h"
#include "ui/GridView.h"
#include "ui/TouchDispatcherLayer.h"

class DailyContinusSingleLayer;
class RewardsDailyItemLayer;
class StretchButton;

class DailyRewardsLayer : public TouchDispatcherLayer, public StretchButtonDelgate, public GridViewDelgate {
public:
    enum Tag { kClose = 0, kSignIn = 1 };
    static constexpr int kDays = 31;
    static constexpr int kColumns = 7;
    static constexpr float kChestStep = 210;

    static DailyRewardsLayer* create();
    bool init() override;
    const char* typeName() const override { return "DailyRewardsLayer"; }
    void onEnter() override;
    void onExit() override;
    void keyBackClicked() override;

    void InitData();
    void InitUIData();
    static engine::Animation* createTRAnimation(const char* prefix, int first, int count, float delay);

    void StrectButtonTouchEnded(int tag, engine::Node* button) override;
    void ActiveAtIndex(void* grid, engine::Layer* cell, int index) override;

    // Replies.
    void onInformation(const engine::Payload&);
    void onSignedIn(const engine::Payload& reply);
    void onChestClaimed(const engine::Payload& reply);

    // Inspection (tests, the scripted player).
    const std::vector<uDailyShowInfo>& days() const { return days_; }
    unsigned signedInGrid() const { return signedCount_; }
    bool todaySigned() const { return todaySigned_; }
    uint8_t daysSigned() const { return daysSigned_; }
    uint8_t target() const { return target_; }
    GridView* grid() const { return grid_; }
    StretchButton* signInButton() const { return signIn_; }
    StretchButton* closeButton() const { return close_; }
    engine::Node* hint() const { return hint_; }
    engine::Label* countLabel() const { return countLabel_; }
    engine::ProgressTimer* bar() const { return bar_; }
    const std::vector<DailyContinusSingleLayer*>& chests() const { return chests_; }
    RewardsDailyItemLayer* chestLayer() const { return chestLayer_; }
    DailySingleLayer* dayCell(int day) const;   // null while the cell is not built

private:
    void buildChests();
    void close();

    std::vector<uDailyShowInfo> days_;
    uint8_t daysSigned_ = 0;
    uint8_t target_ = 0;
    uint16_t signedCount_ = 0;
    bool todaySigned_ = false;
    GridView* grid_ = nullptr;
    StretchButton* signIn_ = nullptr;
    StretchButton* close_ = nullptr;
    engine::Node* hint_ = nullptr;
    engine::Label* countLabel_ = nullptr;
    engine::ProgressTimer* bar_ = nullptr;
    engine::Node* barPanel_ = nullptr;
    std::vector<DailyContinusSingleLayer*> chests_;
    RewardsDailyItemLayer* chestLayer_ = nullptr;
    bool closing_ = false;
};
