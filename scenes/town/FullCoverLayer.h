#pragma once
// The guide's full-screen blocker: a black layer of the given opacity over a blocker that
// takes every touch at the given priority.
#include "engine/Layer.h"

class TouchDispatcherLayer;

class FullCoverLayer : public engine::Layer {
public:
    static FullCoverLayer* create();
    const char* typeName() const override { return "FullCoverLayer"; }
    void Init(uint8_t alpha, int priority);
    void onExit() override;

    uint8_t getAlpha() const { return alpha_; }
    int getPriority() const { return priority_; }

private:
    uint8_t alpha_ = 0;
    int priority_ = 0;
    bool built_ = false;
};
