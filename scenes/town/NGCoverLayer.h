#pragma once
// The dim cover of a guide step: the screen darkened everywhere but the pulsing hole, a ring
// over the hole, a tapping finger and a blinking arrow. It takes no touch.
#include "engine/Layer.h"
#include "engine/Sprite.h"
#include "scenes/town/NGLayer.h"

class NGCoverLayer : public engine::Layer {
public:
    static constexpr uint8_t kDimAlpha = 50;
    static constexpr int kFingerFrames = 15;
    static constexpr unsigned kFirstFingerFrame = 50001;
    static constexpr float kFingerFrameSeconds = 0.0625f;
    static constexpr float kArrowTurnAbove = 250;   // a hole above this height gets its arrow below

    static NGCoverLayer* createWithInfo(const NGCONFIG_INFO& info);
    bool initWithInfo(const NGCONFIG_INFO& info);
    const char* typeName() const override { return "NGCoverLayer"; }
    void onExit() override;

    // The hole's centre for a row: whence_x halves of the window width plus the offset, at y.
    static engine::Vec2 holeCentre(const NGCONFIG_INFO& info, float windowWidth);

    engine::Sprite* getRing() const { return ring_; }
    engine::Sprite* getFinger() const { return finger_; }
    engine::Sprite* getArrow() const { return arrow_; }

private:
    engine::Sprite* ring_ = nullptr;
    engine::Sprite* finger_ = nullptr;
    engine::Sprite* arrow_ = nullptr;
};
