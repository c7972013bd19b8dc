/*
 * Declares a touch layer that accepts each touch when it begins and decides only at its end
 * whether to close.
 */
#pragma once
// The card listing one day of the continuous-login reward: diamonds, gold and up to four items.
#include <vector>

#include "data/UserRecords.h"
#include "engine/NineSliceSprite.h"
#include "ui/TouchDispatcherLayer.h"

class ItemLayer;

class DailyContinusRewardTips : public TouchDispatcherLayer {
public:
    static DailyContinusRewardTips* Create(const tagDailyContinuousRewardData& day);
    using TouchDispatcherLayer::init;
    virtual bool init(const tagDailyContinuousRewardData& day);
    const char* typeName() const override { return "DailyContinusRewardTips"; }
    bool touchBegan(engine::Touch*) override { return true; }
    void touchMoved(engine::Touch*) override {}
    void touchEnded(engine::Touch* touch) override;

    engine::NineSliceSprite* frame() const { return frame_; }
    const std::vector<ItemLayer*>& icons() const { return icons_; }

private:
    engine::NineSliceSprite* frame_ = nullptr;
    // Non-owning pointers to children of frame_, in slot order. Skipped slots are not stored, so
    // an index here can differ from the slot number.
    std::vector<ItemLayer*> icons_;
};
