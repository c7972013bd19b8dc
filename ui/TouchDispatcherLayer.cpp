/*
 * Runs windows that grow open and shrink shut, and toasts that float over a node. A window needs a
 * parent before ShowUI or a modal RemoveUI, because the mask that holds off touches during the
 * animation is added beside it, in that parent. Each animation ends in a callback that drops the
 * mask, and leaving the stage drops it too. A toast's background, and its holder if it has one,
 * sit in the target node under fixed tags, so a new toast can clear the old one and the last step
 * can find what to remove.
 */
#include "ui/TouchDispatcherLayer.h"

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/NineSliceSprite.h"
#include "ui/KitParts.h"
#include "util/ResourcePaths.h"

using namespace engine;

namespace {
constexpr float kToastFontSize = 40;
// 102 of 255 is 40 per cent opacity, where a toast starts and where its last fade ends.
constexpr uint8_t kToastDim = 102;
// Seconds for each phase in playing order; together about 2.3 from appearing to removal.
constexpr float kToastLead = 0.001f, kToastRise = 0.5f, kToastStand = 1.0f, kToastFade = 0.7f, kToastShut = 0.1f;

TouchDispatcher& touches() { return Director::instance().touchDispatcher(); }
}  // namespace

// ---------------------------------------------------------------- child blocker

TouchDispatcherLayerChild* TouchDispatcherLayerChild::Create(bool swallow, int priority) {
    return engine::createWithInit<TouchDispatcherLayerChild>(
        [&](TouchDispatcherLayerChild* layer) { return layer->Init(swallow, priority); });
}

bool TouchDispatcherLayerChild::Init(bool swallow, int priority) {
    if (!Layer::init()) return false;
    swallow_ = swallow;
    priority_ = priority;
    return true;
}

void TouchDispatcherLayerChild::onEnter() {
    Layer::onEnter();
    // Registered as swallowing whatever swallow_ says; touchBegan returns swallow_, so with false
    // the touch is not claimed and goes on.
    touches().addTargetedDelegate(this, priority_, true);
}

void TouchDispatcherLayerChild::onExit() {
    kit::ExitStep step(exiting_, this);
    // Leaving can be entered again from within itself; the nested call must not run the steps
    // below a second time.
    if (step.nested()) return;
    Layer::onExit();
    touches().removeDelegate(static_cast<TargetedTouchDelegate*>(this));
}

// ---------------------------------------------------------------- window

TouchDispatcherLayer* TouchDispatcherLayer::Create(bool swallow, bool modal, int priority) {
    return engine::createWithInit<TouchDispatcherLayer>(
        [&](TouchDispatcherLayer* layer) { return layer->Init(swallow, modal, priority); });
}

bool TouchDispatcherLayer::Init(bool swallow, bool modal, int priority) {
    if (!Layer::init()) return false;
    swallow_ = swallow;
    modal_ = modal;
    priority_ = priority;
    mask_.reset();
    backdrop_ = nullptr;
    child_ = TouchDispatcherLayerChild::Create(swallow, priority);
    if (!child_) return false;
    addChild(child_, 0);
    return true;
}

void TouchDispatcherLayer::onEnter() {
    // The children (the blocker first, then the widgets) register as they enter; the window
    // registers last, so at its priority it is asked before all of them.
    Layer::onEnter();
    // Registered without swallowing: touchBegan claims the touch, yet it still goes on to the
    // widgets.
    touches().addTargetedDelegate(this, priority_, false);
    registeredSelf_ = true;
}

void TouchDispatcherLayer::onExit() {
    kit::ExitStep step(exiting_, this);
    if (step.nested()) return;
    // A window taken away in the middle of its animation must not leave its mask behind:
    // the mask lives in the parent and would swallow every touch from then on.
    dropMask();
    Layer::onExit();
    if (registeredSelf_) touches().removeDelegate(static_cast<TargetedTouchDelegate*>(this));
    registeredSelf_ = false;
}

void TouchDispatcherLayer::removeChild(Node* child, bool cleanup) {
    // A child that takes itself away while it is already being removed ends up here again; the
    // second request is dropped.
    if (kit::Removal::underWay(child)) return;
    kit::Removal removal(child);
    Layer::removeChild(child, cleanup);
}

TouchDispatcherLayer* TouchDispatcherLayer::parentWindow() const {
    return dynamic_cast<TouchDispatcherLayer*>(getParent());
}

// A lower priority number is asked first, so a window at -10 gets a mask at -11, whose blocker
// takes touches before anything at the window's own priority, although the mask is drawn one z
// step below the window. A mask that is already up is kept, so a close begun during the opening
// goes on using it.
void TouchDispatcherLayer::raiseMask(bool withMaskPicture) {
    if (mask_ || !getParent()) return;
    TouchDispatcherLayer* mask = Create(true, false, priority_ - 1);
    if (!mask) return;
    if (withMaskPicture) {
        Node* dim = kit::nineSlice(res::ui2_general_GLayerBg_png, getContentSize());
        dim->setAnchorPoint(Vec2(0, 0));
        mask->addChild(dim);
    }
    mask_ = mask;
    getParent()->addChild(mask, getZOrder() - 1);
}

void TouchDispatcherLayer::dropMask() {
    if (!mask_) return;
    RefPtr<TouchDispatcherLayer> mask = mask_;
    // Cleared before the removal, so a call arriving meanwhile finds no mask; the local reference
    // keeps the layer alive until it is out of its parent.
    mask_.reset();
    mask->removeFromParentAndCleanup(true);
}

void TouchDispatcherLayer::ShowUI(bool withMaskPicture) {
    if (!modal_) return;
    raiseMask(withMaskPicture);
    // The backdrop is a child and would scale with the window, so it stays hidden until
    // _UnlockUIAfterShow.
    if (backdrop_) {
        backdrop_->setOpacity(0);
        // Only the topmost window dims the screen.
        if (TouchDispatcherLayer* below = parentWindow()) {
            if (below->backdrop_) below->backdrop_->setOpacity(0);
        }
    }
    setScale(0.001f);
    runAction(Sequence::create(ScaleTo::create(kOpenSeconds, 1.0f),
                               CallFunc::create([this] { _UnlockUIAfterShow(); })));
}

void TouchDispatcherLayer::_UnlockUIAfterShow() {
    dropMask();
    if (backdrop_) backdrop_->setOpacity(255);
    NGDriverAfterShowUI();
}

void TouchDispatcherLayer::RemoveUI(bool withMaskPicture) {
    if (!modal_) {
        removeFromParentAndCleanup(true);
        return;
    }
    raiseMask(withMaskPicture);
    if (backdrop_) backdrop_->setOpacity(0);
    // Ends an unfinished opening, whose callback would otherwise drop the mask while the window is
    // closing.
    stopAllActions();
    runAction(Sequence::create(ScaleTo::create(kOpenSeconds, 0.001f), CallFunc::create([this] { _RemoveAndClean(); })));
}

void TouchDispatcherLayer::_RemoveAndClean() {
    dropMask();
    // Gives the dimming back to the window below. This has to come before the removal, as
    // parentWindow needs the parent link.
    if (backdrop_) {
        backdrop_->setOpacity(255);
        if (TouchDispatcherLayer* below = parentWindow()) {
            if (below->backdrop_) below->backdrop_->setOpacity(255);
        }
    }
    removeFromParentAndCleanup(true);
}

// ---------------------------------------------------------------- toasts

void TouchDispatcherLayer::SShowWarning(Node* parent, const std::string& text, float rise, const std::string& fontName,
                                        float fontSize, const Vec2& position, const Color3B& colour,
                                        const Vec2& anchor) {
    if (!parent) return;
    TouchDispatcherLayer* holder = Create(false, false, 0);
    if (!holder) return;
    parent->addChild(holder, 0);
    holder->ShowWarning(parent, text, rise, fontName, fontSize, position, colour, anchor, false);
    // Tagged only now: _ShowWarning removes the layer that carries this tag, and would have taken
    // the new holder away.
    holder->setTag(kToastHolderTag);
}

void TouchDispatcherLayer::ShowWarning_MultiLine(Node* parent, Node* content, float rise, const Vec2& position,
                                                 const Vec2& anchor) {
    if (!parent || !content) return;
    TouchDispatcherLayer* holder = Create(false, false, 0);
    if (!holder) return;
    parent->addChild(holder, 0);
    holder->_ShowWarning(parent, content, rise, position, anchor, true);
    holder->setTag(kToastHolderTag);
}

void TouchDispatcherLayer::ShowWarning(Node* parent, const std::string& text, float rise, const std::string& fontName,
                                       float, const Vec2& position, const Color3B&, const Vec2& anchor, bool) {
    Label* label = Label::create(text, fontName, kToastFontSize);
    if (!label) return;
    _ShowWarning(parent, label, rise, position, anchor, false);
}

void TouchDispatcherLayer::_ShowWarning(Node* parent, Node* content, float rise, const Vec2& position,
                                        const Vec2& anchor, bool fitHeight) {
    if (!parent || !content) return;
    // One toast per node: the previous one goes at once (this holder is not tagged yet).
    if (auto* old = dynamic_cast<TouchDispatcherLayer*>(parent->getChildByTag(kToastHolderTag))) {
        old->removeFromParentAndCleanup(true);
    }
    if (Node* old = parent->getChildByTag(kToastBackgroundTag)) {
        old->stopAllActions();
        old->removeFromParentAndCleanup(true);
    }

    Node* back = kit::nineSlice(res::ui2_general_GDriftUpFloor_png);
    // The background is found through its own parent; holding the parent here as well
    // would make a cycle that keeps both alive when the parent leaves mid-toast.
    parent->addChild(back, kToastBackgroundZ, kToastBackgroundTag);
    back->setAnchorPoint(anchor);
    back->setPosition(position);
    // Only the height changes: a 400 by 60 picture with a text 150 high becomes 400 by 150, and
    // the text is then centred at 200, 75.
    if (fitHeight) back->setContentSize(Size(back->getContentSize().width, content->getContentSize().height));

    const Size bs = back->getContentSize();
    content->ignoreAnchorPointForPosition(false);
    content->setAnchorPoint(Vec2(0.5f, 0.5f));
    content->setPosition(bs.width / 2, bs.height / 2);
    content->setColor(Color3B(255, 255, 255));
    back->addChild(content);

    // Starts below its target: with position.y 300 and rise 50 it begins at 250, stands at 300 for
    // a second, then drifts to 350 while it fades.
    back->setPositionY(position.y - rise);
    back->setOpacity(kToastDim);
    content->setOpacity(kToastDim);

    back->runAction(Sequence::create(
        FadeTo::create(kToastLead, kToastDim),
        Spawn::create(MoveBy::create(kToastRise, Vec2(0, rise)), FadeTo::create(kToastRise, 255)),
        DelayTime::create(kToastStand),
        Spawn::create(FadeTo::create(kToastFade, kToastDim), MoveBy::create(kToastFade, Vec2(0, rise))),
        CallFuncN::create([](Node* n) { callFuncForShutWarning(n); })));
    // The text fades by itself with the same timings as the background; it needs no moves, since
    // it is a child and travels along.
    content->runAction(Sequence::create(FadeTo::create(kToastLead, kToastDim), FadeTo::create(kToastRise, 255),
                                        DelayTime::create(kToastStand), FadeTo::create(kToastFade, kToastDim)));
}

void TouchDispatcherLayer::callFuncForShutWarning(Ref* object) {
    auto* back = dynamic_cast<Node*>(object);
    if (!back || !back->getParent() || back->getTag() != kToastBackgroundTag) return;
    Node* parent = back->getParent();
    back->stopAllActions();
    // Squash about the middle without a jump.
    const Vec2 a = back->getAnchorPoint();
    back->setAnchorPoint(Vec2(a.x, 0.5f));
    // Moving the anchor from 0 to 0.5 on a background 60 high would drop the picture by 30, so y
    // is raised by 0.5 * 60 = 30.
    back->setPositionY(back->getPositionY() + (0.5f - a.y) * back->getContentSize().height);
    RefPtr<Node> keepParent(parent);
    back->runAction(Sequence::create(ScaleTo::create(kToastShut, 1.0f, 0.0f),
                                     CallFuncN::create([](Node* n) {
                                         if (Node* p = n->getParent()) callFuncForRemoveWarning(p);
                                     })));
}

// Looks up both nodes by tag, so a toast without a holder is cleared as well. The reference keeps
// the parent alive while its children are removed.
void TouchDispatcherLayer::callFuncForRemoveWarning(Ref* object) {
    auto* parent = dynamic_cast<Node*>(object);
    if (!parent) return;
    RefPtr<Node> keep(parent);
    if (auto* holder = dynamic_cast<TouchDispatcherLayer*>(parent->getChildByTag(kToastHolderTag))) {
        holder->removeFromParentAndCleanup(true);
    }
    if (Node* back = parent->getChildByTag(kToastBackgroundTag)) back->removeFromParentAndCleanup(true);
}
