/*
 * Sets up a swallowing one-by-one touch layer that claims exactly the touches passes() refuses.
 */
#include "scenes/town/FuncGuideTouch.h"

using namespace engine;

FuncGuideTouch* FuncGuideTouch::create() { return createWith<FuncGuideTouch>(); }

bool FuncGuideTouch::init() {
    if (!Layer::init()) return false;
    setTouchMode(TouchMode::OneByOne);
    setTouchPriority(kTouchPriority);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    return true;
}

bool FuncGuideTouch::passes(const Vec2& point) const {
    // A rect without width or height counts as no hole, so every touch is blocked.
    if (swallow_ || rect_.size.width <= 0 || rect_.size.height <= 0) return false;
    return rect_.containsPoint(point);
}
