#include "scenes/town/NGTouchLayer.h"

#include "engine/Director.h"
#include "scenes/town/NGCoverLayer.h"
#include "scenes/town/NGLayerChild.h"
#include "ui/TouchDispatcherLayerTop.h"

using namespace engine;

namespace {
constexpr float kDragHoleSize = 128;
constexpr float kDragHoleRight = 298;   // right of the window's middle
constexpr float kDragHoleY = 588;

bool sameRect(const Rect& a, const Rect& b) {
    return a.origin.x == b.origin.x && a.origin.y == b.origin.y && a.size.width == b.size.width &&
           a.size.height == b.size.height;
}
}  // namespace

NGTouchLayer* NGTouchLayer::createWithInfo(const NGCONFIG_INFO& info) {
    return createWithRect(holeRect(info, Director::instance().getWinSize().width));
}

NGTouchLayer* NGTouchLayer::createWithRect(const Rect& rect) {
    NGTouchLayer* layer = createWith<NGTouchLayer>();
    if (layer) layer->rect_ = rect;
    return layer;
}

Rect NGTouchLayer::holeRect(const NGCONFIG_INFO& info, float windowWidth) {
    if (NGID{info.nodeID, info.subID} == NGLayerChild::kDragStep)
        return Rect(windowWidth / 2 + kDragHoleRight - kDragHoleSize / 2, kDragHoleY - kDragHoleSize / 2, kDragHoleSize,
                    kDragHoleSize);
    const Vec2 centre = NGCoverLayer::holeCentre(info, windowWidth);
    return Rect(centre.x - info.rect.size.width / 2, centre.y - info.rect.size.height / 2, info.rect.size.width,
                info.rect.size.height);
}

void NGTouchLayer::onEnter() {
    Layer::onEnter();
    Director::instance().touchDispatcher().addTargetedDelegate(this, NGLayer::kPriority, true);
    // The guided control stays usable while a request is pending.
    TouchDispatcherLayerTop::setClickRect(rect_);
    ownsClickRect_ = true;
}

void NGTouchLayer::onExit() {
    Director::instance().touchDispatcher().removeDelegate(static_cast<TargetedTouchDelegate*>(this));
    // The step is over: its hole must not stay open in the blocker of this or a later screen.
    // A rectangle set since by someone else stays theirs.
    if (ownsClickRect_ && sameRect(TouchDispatcherLayerTop::getClickRect(), rect_))
        TouchDispatcherLayerTop::setClickRect(Rect());
    ownsClickRect_ = false;
    Layer::onExit();
}

bool NGTouchLayer::touchBegan(Touch* touch) { return !rect_.containsPoint(touch->getLocation()); }
