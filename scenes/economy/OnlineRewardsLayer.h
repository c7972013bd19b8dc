#pragma once
// The newcomers' online reward: one stage at a time from tyro_player.csv, claimable a stage's
// interval after the reference time the server keeps; the window shows the stage's reward and a
// countdown, or a claim button once the time is up.
#include <cstdint>
#include <string>

#include "engine/Label.h"
#include "engine/NotificationCenter.h"
#include "ui/Delegates.h"
#include "ui/TouchDispatcherLayer.h"

class ItemLayer;
class StretchButton;

class OnlineRewardsLayer : public TouchDispatcherLayer, public StretchButtonDelgate {
public:
    enum Tag { kClaim = 0, kClose = 10 };
    static constexpr float kTickSeconds = 0.3f;

    static OnlineRewardsLayer* create();
    bool init() override;
    const char* typeName() const override { return "OnlineRewardsLayer"; }
    void onEnter() override;
    void onExit() override;
    void keyBackClicked() override;

    // The next stage: -1 when none is left (the offer is over), else 0.
    int getData();
    // The stage's seconds still to wait, from the server time and the reference time.
    void getTimeDate();
    void setReward();
    void second(float dt);
    void onRewardResult(const engine::Payload& status);
    void StrectButtonTouchEnded(int tag, engine::Node* button) override;

    // Inspection (tests, the scripted player).
    int remaining() const { return remaining_; }
    int stage() const { return stageId_; }
    bool allDone() const { return allDone_; }
    int rewardItemId() const { return itemId_; }
    const std::string& rewardIcon() const { return icon_; }
    int rewardAmount() const { return amount_; }
    ItemLayer* rewardIconLayer() const { return rewardLayer_; }
    engine::Node* finishedPicture() const { return finished_; }
    StretchButton* claimButton() const { return claim_; }
    StretchButton* closeButton() const { return close_; }
    engine::Node* claimCaption() const { return caption_; }
    engine::Label* countdownLabel() const { return countdown_; }
    engine::Node* hint() const { return hint_; }

private:
    void showCountdown();    // the stage still counts down
    void showClaimable();    // the time is up: the button is live
    void showFinished();     // no stage left
    void close();

    int remaining_ = 0;
    int stageId_ = 0;
    int64_t interval_ = 0;
    std::string icon_;
    int amount_ = 0;
    int itemId_ = 0;     // 0 for a currency
    ItemLayer* rewardLayer_ = nullptr;
    engine::Node* rewardFrame_ = nullptr;
    engine::Node* finished_ = nullptr;
    StretchButton* claim_ = nullptr;
    StretchButton* close_ = nullptr;
    engine::Node* caption_ = nullptr;
    engine::Label* countdown_ = nullptr;
    engine::Node* hint_ = nullptr;
    bool allDone_ = false;
    bool closing_ = false;
};
