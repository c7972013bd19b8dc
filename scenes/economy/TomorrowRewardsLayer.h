#pragma once
// The login series: one gift a day for 30 days (tomorrow_award.csv). The window shows the next
// gift with up to three reward icons and claims it when it is due; otherwise it asks the player
// to come back tomorrow.
#include <cstdint>
#include <vector>

#include "data/ConfigRecords.h"
#include "engine/Animation.h"
#include "engine/Label.h"
#include "engine/NotificationCenter.h"
#include "ui/Delegates.h"
#include "ui/TouchDispatcherLayer.h"

class ItemLayer;
class RewardsItemLayer;
class StretchButton;

class TomorrowRewardsLayer : public TouchDispatcherLayer, public StretchButtonDelgate {
public:
    enum Tag { kClose = 0, kGrey = 1, kClaim = 2 };
    static constexpr int kLastDay = 30;
    static constexpr int kDueText = 10801, kTomorrowText = 10800;

    // Builds the window (the hub runs this construction and building step itself).
    static TomorrowRewardsLayer* create();
    bool init() override;
    const char* typeName() const override { return "TomorrowRewardsLayer"; }
    void onEnter() override;
    void onExit() override;
    void keyBackClicked() override;

    // The gift is due when the next-day award time's local midnight is not after the server
    // time's local midnight (64-bit times, local days).
    static bool isDue(int64_t awardTime, int64_t serverTime);

    void showRewardsItem(const tagTomorrowAwardData* row);
    static engine::Animation* createTRAnimation(const char* prefix, int first, int count, float delay);
    void onRewardResult(const engine::Payload& status);
    void StrectButtonTouchEnded(int tag, engine::Node* button) override;

    // Inspection (tests, the scripted player).
    const std::vector<ItemLayer*>& icons() const { return icons_; }
    RewardsItemLayer* iconLayer() const { return iconLayer_; }
    StretchButton* greyButton() const { return grey_; }
    StretchButton* claimButton() const { return claim_; }
    StretchButton* closeButton() const { return close_; }
    engine::Node* hint() const { return hint_; }
    engine::Label* stateLabel() const { return label_; }
    bool due() const { return due_; }

private:
    void makeEmptyIcons();
    void showDue(bool due);
    void close();

    StretchButton* grey_ = nullptr;
    StretchButton* claim_ = nullptr;
    StretchButton* close_ = nullptr;
    engine::Node* hint_ = nullptr;
    std::vector<ItemLayer*> icons_;
    RewardsItemLayer* iconLayer_ = nullptr;
    engine::Label* label_ = nullptr;
    bool due_ = false;
    bool closing_ = false;
};
