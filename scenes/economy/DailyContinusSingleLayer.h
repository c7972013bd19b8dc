#pragma once
// One chest of the continuous-login bar: its picture, a glow while it can be claimed, the
// number it carries, the claimed stamp and its title.
#include "data/UserRecords.h"
#include "engine/Label.h"
#include "engine/Layer.h"

class DailyContinusSingleLayer : public engine::Layer {
public:
    static constexpr float kWidth = 180;
    static constexpr float kHeight = 135;
    static constexpr size_t kCounted = 5;   // only the first five chests have claimed flags

    static DailyContinusSingleLayer* create();
    bool init() override;
    const char* typeName() const override { return "DailyContinusSingleLayer"; }

    void InitWithData(const tagDailyContinuousRewardData& data);

    // Whether the player state marks the chest of that threshold claimed: the flag of the first
    // of the first five chests with that threshold.
    static bool isClaimed(uint8_t threshold);
    // Signed days reach the threshold and the chest is not claimed.
    static bool isClaimable(const tagDailyContinuousRewardData& data);

    const tagDailyContinuousRewardData& data() const { return data_; }
    engine::Node* chest() const { return chest_; }
    engine::Node* glow() const { return glow_; }         // null unless claimable
    engine::Node* stamp() const { return stamp_; }       // null unless claimed
    engine::Node* numberMark() const { return number_; } // null without a number
    engine::Label* title() const { return title_; }

private:
    tagDailyContinuousRewardData data_;
    engine::Node* chest_ = nullptr;
    engine::Node* glow_ = nullptr;
    engine::Node* stamp_ = nullptr;
    engine::Node* number_ = nullptr;
    engine::Label* title_ = nullptr;
};
