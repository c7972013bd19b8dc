/*
 * Builds the black cover and its touch blocker in Init, once per layer, not on creation.
 */
#include "scenes/town/FullCoverLayer.h"

#include "ui/TouchDispatcherLayer.h"

using namespace engine;

FullCoverLayer* FullCoverLayer::create() { return createWith<FullCoverLayer>(); }

void FullCoverLayer::Init(uint8_t alpha, int priority) {
    // A second call changes nothing, so the first alpha and priority stay.
    if (built_) return;
    built_ = true;
    alpha_ = alpha;
    priority_ = priority;
    addChild(LayerColor::create(Color4B(0, 0, 0, alpha)), 0);
    if (TouchDispatcherLayer* blocker = TouchDispatcherLayer::Create(true, false, priority)) addChild(blocker, 1);
}

void FullCoverLayer::onExit() {
    stopAllActions();
    Layer::onExit();
}
