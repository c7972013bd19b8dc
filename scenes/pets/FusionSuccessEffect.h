#pragma once
// The fusion's success effect: a star rises from each shown material slot and flies onto the
// main pet, explodes there, the level-up burst plays when the level rose, the bars flash and
// run to their new values; then the layer removes itself.
#include <functional>

#include "ui/TouchDispatcherLayer.h"

class PFSpecialEffectLayer : public TouchDispatcherLayer {
public:
    static PFSpecialEffectLayer* create(std::function<void()> beforeFlash);
    bool initWithCallback(std::function<void()> beforeFlash);
    const char* typeName() const override { return "PFSpecialEffectLayer"; }
    int stars() const { return stars_; }

private:
    void starArrived();
    void flash();
    std::function<void()> beforeFlash_;
    int stars_ = 0;
    int exploded_ = 0;
    int flashes_ = 0;
};
