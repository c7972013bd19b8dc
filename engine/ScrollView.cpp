/*
 * Moves a container node under a fixed view rectangle by finger drag, by coasting after release
 * and by timed animation. The touch handlers turn the finger's motion into an offset and a
 * velocity; after release a scheduled tick takes over, and it unschedules itself once nothing
 * moves. The tick serves an animation before any velocity. All three kinds of motion pass through
 * moveContainerTo, which reports to didScroll.
 */
#include "engine/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/Director.h"

namespace engine {

namespace {
const char* const kTickKey = "ScrollView.tick";
constexpr float kDeceleration = 0.92f;   // per 1/60 s while coasting
constexpr float kStopSpeed = 0.5f;       // units per 1/60 s
}  // namespace

ScrollView* ScrollView::create(const Size& viewSize, Node* container) {
    return createWithInit<ScrollView>([&](ScrollView* v) { return v->initWithViewSize(viewSize, container); });
}

ScrollView::~ScrollView() {
    if (container_) container_->release();
}

bool ScrollView::initWithViewSize(const Size& viewSize, Node* container) {
    if (!Layer::init()) return false;
    ignoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0, 0));
    setTouchMode(TouchMode::OneByOne);
    // Not swallowing by default: buttons inside the view and the layer that owns it
    // (asked after it at one priority) still see the touch.
    setSwallowsTouches(false);
    setViewSize(viewSize);
    if (!container) {
        container = Node::create();
        if (!container) return false;
        container->setContentSize(viewSize);
    }
    setContainer(container);
    setTouchEnabled(true);
    return true;
}

void ScrollView::setViewSize(const Size& s) {
    viewSize_ = s;
    // The override would resize the container instead, so the view's own size goes straight to
    // Node.
    Node::setContentSize(s);
}

void ScrollView::setContainer(Node* container) {
    if (!container || container == container_) return;
    if (container_) {
        container_->removeFromParentAndCleanup(true);
        container_->release();
    }
    container_ = container;
    // Retained before it leaves an old parent, whose reference may be the only one keeping it
    // alive.
    container_->retain();
    container_->ignoreAnchorPointForPosition(false);
    container_->setAnchorPoint(Vec2(0, 0));
    container_->setPosition(0, 0);
    if (container_->getParent()) container_->removeFromParentAndCleanup(false);
    addChild(container_);
}

void ScrollView::setContentSize(const Size& s) {
    if (container_) container_->setContentSize(s);
    else Node::setContentSize(s);
}

const Size& ScrollView::getContentSize() const {
    return container_ ? container_->getContentSize() : Node::getContentSize();
}

Vec2 ScrollView::getContentOffset() const { return container_ ? container_->getPosition() : Vec2(); }

// With a view 200 high and a container 500 high the lower bound is -300; at scale 0.5 it is -50.
// Content smaller than the view gives a positive value.
Vec2 ScrollView::minContainerOffset() const {
    const Size& c = getContentSize();
    float sx = container_ ? container_->getScaleX() : 1, sy = container_ ? container_->getScaleY() : 1;
    return Vec2(viewSize_.width - c.width * sx, viewSize_.height - c.height * sy);
}

Vec2 ScrollView::maxContainerOffset() const { return Vec2(0, 0); }

float ScrollView::getMaxOverscroll() const {
    if (maxOverscroll_ >= 0) return maxOverscroll_;
    return std::max(viewSize_.width, viewSize_.height) / 2;
}

Vec2 ScrollView::clampOffset(const Vec2& o, float slack) const {
    // View 200, content 500, slack 50 gives -350 to 50; content 120 without slack gives 0 to 80,
    // with the two bounds swapped.
    Vec2 mn = minContainerOffset(), mx = maxContainerOffset();
    // Content smaller than the view may sit anywhere inside it.
    float loX = std::min(mn.x, mx.x) - slack, hiX = std::max(mn.x, mx.x) + slack;
    float loY = std::min(mn.y, mx.y) - slack, hiY = std::max(mn.y, mx.y) + slack;
    return Vec2(std::clamp(o.x, loX, hiX), std::clamp(o.y, loY, hiY));
}

void ScrollView::moveContainerTo(const Vec2& offset) {
    if (!container_) return;
    container_->setPosition(offset);
    didScroll();
}

void ScrollView::didScroll() {
    if (delegate_) delegate_->scrollViewDidScroll(this);
}

void ScrollView::setContentOffset(const Vec2& offset, bool animated) {
    if (animated) {
        setContentOffsetInDuration(offset, kAnimatedScrollTime);
        return;
    }
    // Cleared before the move, so an animation that the scroll callback starts is not cancelled
    // here.
    animating_ = false;
    velocity_ = Vec2();
    moveContainerTo(bounceable_ ? offset : clampOffset(offset, 0));
}

void ScrollView::setContentOffsetInDuration(const Vec2& offset, float seconds) {
    // Written as a negation so that NaN lands here too; tick divides by the duration, which must
    // be above zero.
    if (!(seconds > 0)) {
        animating_ = false;
        moveContainerTo(offset);
        return;
    }
    animating_ = true;
    velocity_ = Vec2();
    animFrom_ = getContentOffset();
    animTo_ = offset;
    animTime_ = 0;
    animDuration_ = seconds;
    ensureTicking();
}

void ScrollView::ensureTicking() {
    if (!isScheduled(kTickKey)) schedule(kTickKey, [this](float dt) { tick(dt); });
}

void ScrollView::startSpringBack() {
    Vec2 now = getContentOffset();
    Vec2 target = clampOffset(now, 0);
    if (target != now) setContentOffsetInDuration(target, kAnimatedScrollTime);
}

void ScrollView::tick(float dt) {
    if (animating_) {
        animTime_ += dt;
        float t = std::min(1.f, animTime_ / animDuration_);
        // Fast at first, slow at the end: half the time covers 0.75 of the way.
        float e = 1 - (1 - t) * (1 - t);   // ease out
        Vec2 p = animFrom_ + (animTo_ - animFrom_) * e;
        if (t >= 1) {
            p = animTo_;
            animating_ = false;
        }
        moveContainerTo(p);
    } else if (velocity_.x != 0 || velocity_.y != 0) {
        // Velocity is per 1/60 s: at 10 units and a dt of 1/30 s the content moves 20 and the
        // speed falls to 10 * 0.92^2, about 8.5.
        float frames = dt * 60;
        Vec2 next = getContentOffset() + velocity_ * frames;
        Vec2 hard = clampOffset(next, 0);
        // Coasting may pass an edge by a quarter of the drag's overscroll: 25 units for a 200 by
        // 200 view at the default.
        Vec2 soft = clampOffset(next, bounceable_ ? getMaxOverscroll() / 4 : 0);
        velocity_ = velocity_ * std::pow(kDeceleration, frames);
        // Hitting the limit zeroes the speed, so the test below starts the spring back in the same
        // tick.
        if (soft != next || (!bounceable_ && hard != next)) velocity_ = Vec2();
        moveContainerTo(soft);
        if (std::fabs(velocity_.x) < kStopSpeed && std::fabs(velocity_.y) < kStopSpeed) {
            velocity_ = Vec2();
            startSpringBack();
        }
    }
    // Tested last, because the spring back above may just have set animating_ and needs the tick
    // to go on.
    if (!animating_ && velocity_.x == 0 && velocity_.y == 0) {
        unschedule(kTickKey);
    }
}

Rect ScrollView::viewRectInWorld() const {
    return nodeToWorldTransform().apply(Rect(0, 0, viewSize_.width, viewSize_.height));
}

bool ScrollView::isNodeVisible(Node* node) const {
    if (!node) return false;
    // boundingBox is in the parent's space, so the parent's transform takes it to world
    // coordinates.
    Rect r = node->getParent() ? node->getParent()->nodeToWorldTransform().apply(node->boundingBox())
                               : node->boundingBox();
    return viewRectInWorld().intersects(r);
}

namespace {
bool shownOnScreen(const Node* n) {
    for (; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}
}  // namespace

bool ScrollView::touchBegan(Touch* touch) {
    // One touch at a time: a second finger is refused while the first is held.
    if (touch_ || !shownOnScreen(this) || !container_) return false;
    if (!viewRectInWorld().containsPoint(touch->getLocation())) return false;
    touch_ = touch;
    touch_->retain();
    touchPoint_ = touch->getLocation();
    dragging_ = false;
    touchMoved_ = false;
    animating_ = false;
    velocity_ = Vec2();
    return true;
}

void ScrollView::touchMoved(Touch* touch) {
    if (touch != touch_) return;
    Vec2 loc = touch->getLocation();
    if (!touchMoved_) {
        // With a threshold of 7, a finger going from 100 to 108 starts the drag without moving the
        // content; going on to 110 moves it by 2.
        if (loc.distance(touch->getStartLocation()) < kMoveThreshold) return;
        touchMoved_ = true;
        dragging_ = true;
        touchPoint_ = loc;   // no jump by the threshold
        return;
    }
    Vec2 d = loc - touchPoint_;
    touchPoint_ = loc;
    if (direction_ == ScrollDirection::Horizontal) d.y = 0;
    if (direction_ == ScrollDirection::Vertical) d.x = 0;
    if (direction_ == ScrollDirection::None) d = Vec2();
    velocity_ = d;
    Vec2 next = getContentOffset() + d;
    moveContainerTo(clampOffset(next, bounceable_ ? getMaxOverscroll() : 0));
}

void ScrollView::touchEnded(Touch* touch) {
    if (touch != touch_) return;
    touch_->release();
    touch_ = nullptr;
    bool wasDragging = dragging_;
    dragging_ = false;
    // Coasting ends in a spring back of its own; a release without speed needs one now.
    if (wasDragging && (velocity_.x != 0 || velocity_.y != 0)) {
        ensureTicking();
    } else {
        velocity_ = Vec2();
        startSpringBack();
    }
}

void ScrollView::touchCancelled(Touch* touch) {
    if (touch != touch_) return;
    touch_->release();
    touch_ = nullptr;
    dragging_ = false;
    velocity_ = Vec2();
    startSpringBack();
}

void ScrollView::onEnter() { Layer::onEnter(); }

void ScrollView::onExit() {
    unschedule(kTickKey);
    animating_ = false;
    velocity_ = Vec2();
    // Drops the reference taken in touchBegan; left set, touch_ would make the view refuse new
    // touches after it is entered again.
    if (touch_) {
        touch_->release();
        touch_ = nullptr;
    }
    dragging_ = false;
    Layer::onExit();
}

void ScrollView::visit(Renderer& r) {
    if (!clipping_ || !isVisible()) {
        Layer::visit(r);
        return;
    }
    // Push and pop must stay paired around the children, or the clip would spill onto nodes drawn
    // later.
    r.pushScissor(viewRectInWorld());
    Layer::visit(r);
    r.popScissor();
}

}  // namespace engine
