#pragma once
// The touch filter of a functional-guide step: at priority -125 it claims, and so blocks, every
// touch outside its hole; inside the hole it lets the touch go on to the control below, unless
// the step is click-to-continue (then it blocks there too). It is registered only while it is
// on stage, so the guide's end or its scene's leaving takes it away.
#include "engine/Layer.h"

class FuncGuideTouch : public engine::Layer {
public:
    static constexpr int kTouchPriority = -125;

    static FuncGuideTouch* create();
    bool init() override;
    const char* typeName() const override { return "FuncGuideTouch"; }

    void SetRect(const engine::Rect& rect) { rect_ = rect; }
    const engine::Rect& GetRect() const { return rect_; }
    void SetSwallow(bool swallow) { swallow_ = swallow; }
    bool GetSwallow() const { return swallow_; }
    // Whether a touch there reaches the control below.
    bool passes(const engine::Vec2& point) const;

    bool touchBegan(engine::Touch* touch) override { return !passes(touch->getLocation()); }

private:
    engine::Rect rect_;
    bool swallow_ = false;
};
