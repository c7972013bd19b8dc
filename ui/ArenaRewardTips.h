#pragma once
// The card listing the reward of an arena rank: honour, diamonds, an item, and the rank tier.
#include "engine/NineSliceSprite.h"
#include "ui/TouchDispatcherLayer.h"

class ArenaRewardTips : public TouchDispatcherLayer {
public:
    static ArenaRewardTips* Create(int rank);
    using TouchDispatcherLayer::init;
    virtual bool init(int rank);
    const char* typeName() const override { return "ArenaRewardTips"; }
    bool touchBegan(engine::Touch*) override { return true; }
    void touchMoved(engine::Touch*) override {}
    // Closes on a touch that ends outside the frame; a card without a frame closes on any.
    void touchEnded(engine::Touch* touch) override;

    engine::NineSliceSprite* frame() const { return frame_; }

private:
    engine::NineSliceSprite* frame_ = nullptr;
};
