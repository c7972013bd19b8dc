#include "ui/TouchDispatcherLayerTop.h"

#include <random>

#include "engine/Director.h"
#include "ui/KitParts.h"
#include "ui/LoadEffect.h"
#include "ui/MessageLayer.h"

using namespace engine;

namespace {
Rect g_clickRect;                       // the empty rectangle at the origin until set
const void* g_clickRectOwner = nullptr;  // the scene that set it; compared, never used

void clearClickRect() {
    g_clickRect = Rect();
    g_clickRectOwner = nullptr;
}

// Styles 1 to 3 with equal chances.
int randomStyle() {
    static std::mt19937 gen{std::random_device{}()};
    return std::uniform_int_distribution<int>(1, 3)(gen);
}
}  // namespace

TouchDispatcherLayerTop* TouchDispatcherLayerTop::create() { return createWith<TouchDispatcherLayerTop>(); }

void TouchDispatcherLayerTop::setClickRect(const Rect& rect) {
    g_clickRect = rect;
    g_clickRectOwner = Director::instance().getRunningScene();
}

const Rect& TouchDispatcherLayerTop::getClickRect() { return g_clickRect; }

Scene* TouchDispatcherLayerTop::sceneOf(const Node* node) {
    for (const Node* n = node; n; n = n->getParent()) {
        if (!n->getParent()) return dynamic_cast<Scene*>(const_cast<Node*>(n));
    }
    return nullptr;
}

void TouchDispatcherLayerTop::onEnter() {
    blocking_ = false;
    indicator_ = nullptr;
    Layer::onEnter();
    if (g_clickRectOwner && g_clickRectOwner != sceneOf(this)) clearClickRect();

    if (LoadEffect* effect = LoadEffect::Create(kIndicatorStyle)) {
        effect->ignoreAnchorPointForPosition(false);
        effect->setAnchorPoint(Vec2(0.5f, 0.5f));
        effect->setPosition(getContentSize().width / 2, getContentSize().height / 2);
        addChild(effect);
        indicator_ = effect;
    }
    // Ahead of every widget of the scene, behind the message box (-2014) and the guide (-125).
    Director::instance().touchDispatcher().addTargetedDelegate(this, kPriority, true);
}

void TouchDispatcherLayerTop::onExit() {
    kit::ExitStep step(exiting_, this);
    if (step.nested()) return;
    if (g_clickRectOwner && g_clickRectOwner == sceneOf(this)) clearClickRect();
    Layer::onExit();
    Director::instance().touchDispatcher().removeDelegate(static_cast<TargetedTouchDelegate*>(this));
    // A new indicator is made on the next entry; the old one must not show up beside it.
    if (indicator_) {
        indicator_->removeFromParentAndCleanup(true);
        indicator_ = nullptr;
    }
}

bool TouchDispatcherLayerTop::touchBegan(Touch* touch) {
    if (g_clickRect.containsPoint(touch->getLocation())) return false;
    return blocking_;
}

void TouchDispatcherLayerTop::SetAllowTouch(bool block, bool withEffect) {
    blocking_ = block;
    if (!indicator_ || !withEffect) return;
    if (block) {
        indicator_->setType(randomStyle());
        return;
    }
    indicator_->stopAllActions();
    if (!MessageLayer::isShowMessage) indicator_->setVisible(false);
}
