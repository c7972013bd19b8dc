/*
 * Builds a separator of a given height from three pictures, keeping the two end pieces at their
 * own size and scaling just the middle one to fill what is left.
 */
#include "scenes/pets/PartitionLayer.h"

#include <algorithm>

#include "ui/KitParts.h"
#include "util/ResourcePaths.h"

using namespace engine;

PartitionLayer* PartitionLayer::Create(float height) {
    return engine::createWithInit<PartitionLayer>([&](PartitionLayer* p) { return p->init(height); });
}

bool PartitionLayer::init(float height) {
    if (!Layer::init()) return false;
    Sprite* top = kit::picture(res::ui2_PetInfo_partitionTop_png);
    Sprite* bottom = kit::picture(res::ui2_PetInfo_partitionBottom_png);
    Sprite* middle = kit::picture(res::ui2_PetInfo_partitionMiddle_png);
    const float w = top->getContentSize().width;
    setContentSize(Size(w, height));
    top->setAnchorPoint(Vec2(0.5f, 1));
    top->setPosition(w / 2, height);
    bottom->setAnchorPoint(Vec2(0.5f, 0));
    bottom->setPosition(w / 2, 0);
    // With end pieces 40 high, a height of 500 leaves a gap of 420, and a middle picture 10 high
    // is then scaled by 42. A height too small for both ends gives 0, not a negative scale.
    const float gap = std::max(0.0f, height - top->getContentSize().height - bottom->getContentSize().height);
    middle->setAnchorPoint(Vec2(0.5f, 0));
    middle->setPosition(w / 2, bottom->getContentSize().height);
    const float mh = middle->getContentSize().height;
    middle->setScaleY(mh > 0 ? gap / mh : 0);
    addChild(middle, 0);
    addChild(top, 1);
    addChild(bottom, 1);
    return true;
}
