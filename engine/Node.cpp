/*
 * Runs the scene tree: ownership of children, life on and off stage, inherited colour and opacity,
 * transforms and drawing order. A parent retains its children and keeps them sorted by z; adding
 * to or removing from a running parent also drives the enter and exit callbacks. running_ ties a
 * node to time: actions and schedules started while it is false are added paused, onEnter resumes
 * them and onExit pauses them again. visit walks the same sorted list to draw.
 */
#include "engine/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/Action.h"
#include "engine/ActionManager.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Renderer.h"

namespace engine {
namespace {
// Shared by all nodes and only counted up, so among siblings of one z the higher number is the
// later arrival.
unsigned g_orderOfArrival = 1;
constexpr float kPi = 3.14159265358979323846f;
}  // namespace

Node::Node() = default;

Node* Node::create() {
    auto* n = new Node();
    n->init();
    n->autorelease();
    return n;
}

Node::~Node() {
    // The callback made in scheduleUpdate captures a plain this, so schedules have to go before
    // the node does.
    Director& d = Director::instance();
    d.actionManager().removeAllActionsFromTarget(this);
    d.scheduler().unscheduleAllForTarget(this);
    for (Node* child : children_) {
        // A child retained elsewhere outlives this node and must not keep a pointer to it.
        child->parent_ = nullptr;
        child->release();
    }
    children_.clear();
    if (userObject_) userObject_->release();
}

// The short forms keep the child's present z and tag. A null child is passed through to the last
// overload, which ignores it.
void Node::addChild(Node* child) { addChild(child, child ? child->z_ : 0, child ? child->tag_ : kInvalidTag); }

void Node::addChild(Node* child, int zOrder) { addChild(child, zOrder, child ? child->tag_ : kInvalidTag); }

void Node::addChild(Node* child, int zOrder, int tag) {
    if (!child || child == this) return;
    // A node sits in one parent's list at a time. To move it, remove it first; otherwise two lists
    // would hold it while parent_ names one.
    if (child->parent_) {
        log("Node: a %s already has a parent; not added again", child->typeName());
        return;
    }
    child->retain();
    child->tag_ = tag;
    insertChild(child, zOrder);
    child->parent_ = this;
    // Inherited values are pushed down before onEnter, so the child's callbacks already see them.
    if (cascadeOpacity_) child->updateDisplayedOpacity(displayedOpacity_);
    if (cascadeColor_) child->updateDisplayedColor(displayedColor_);
    if (running_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void Node::insertChild(Node* child, int z) {
    child->z_ = z;
    child->orderOfArrival_ = g_orderOfArrival++;
    // Kept sorted by z, then arrival: a new child goes after every sibling of its z.
    auto pos = std::upper_bound(children_.begin(), children_.end(), z,
                                [](int zz, const Node* n) { return zz < n->z_; });
    children_.insert(pos, child);
}

void Node::removeChild(Node* child, bool cleanupChild) {
    if (!child) return;
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    // The exit callbacks run while the child is still in the list and has its parent, so they can
    // reach both.
    if (running_ && child->running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanupChild) child->cleanup();
    // Look again: exit callbacks may have changed the list.
    it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    children_.erase(it);
    child->parent_ = nullptr;
    // Last, because it may delete the child.
    child->release();
}

void Node::removeChildByTag(int tag, bool cleanupChild) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanupChild);
}

void Node::removeAllChildren(bool cleanupChildren) {
    // Removing changes children_, and an exit callback may remove further siblings, so a retained
    // copy is walked. For a child that is already gone, removeChild finds nothing and returns.
    std::vector<Node*> old = children_;
    for (Node* c : old) c->retain();
    for (Node* c : old) removeChild(c, cleanupChildren);
    for (Node* c : old) c->release();
}

void Node::removeFromParentAndCleanup(bool cleanupSelf) {
    if (parent_) parent_->removeChild(this, cleanupSelf);
}

void Node::reorderChild(Node* child, int zOrder) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    // Done even if z stays the same: the child gets a new arrival number and moves behind its
    // equals in the list. With A and B both at 0, reordering A to 0 gives B, A, so A is drawn on
    // top.
    children_.erase(it);
    insertChild(child, zOrder);
}

Node* Node::getChildByTag(int tag) const {
    for (Node* c : children_) {
        if (c->tag_ == tag) return c;
    }
    return nullptr;
}

void Node::sortAllChildren() {
    if (!reorderDirty_) return;
    std::stable_sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
        return a->z_ < b->z_ || (a->z_ == b->z_ && a->orderOfArrival_ < b->orderOfArrival_);
    });
    reorderDirty_ = false;
}

void Node::setZOrder(int z) {
    if (parent_) {
        parent_->reorderChild(this, z);
    } else {
        z_ = z;
    }
}

void Node::setUserObject(Ref* o) {
    // Retained before the old one is released, so setting the object already held can't drop its
    // last reference.
    if (o) o->retain();
    if (userObject_) userObject_->release();
    userObject_ = o;
}

namespace {
// Children may add or remove siblings from their callbacks: walk a retained copy.
template <class F>
void forEachChild(Node* self, const std::vector<Node*>& children, F fn) {
    std::vector<RefPtr<Node>> copy(children.begin(), children.end());
    for (auto& c : copy) {
        // A child removed by an earlier callback is still in the copy but has lost this parent, so
        // it is passed over.
        if (c->getParent() == self) fn(c.get());
    }
}
}  // namespace

void Node::onEnter() {
    // Set before the children are walked: a sibling added by one of their callbacks is not in the
    // copied list and gets its onEnter from addChild, which checks this flag.
    running_ = true;
    resumeSchedulerAndActions();
    forEachChild(this, children_, [](Node* c) { if (!c->isRunning()) c->onEnter(); });
}

void Node::onEnterTransitionDidFinish() {
    forEachChild(this, children_, [](Node* c) { c->onEnterTransitionDidFinish(); });
}

void Node::onExitTransitionDidStart() {
    forEachChild(this, children_, [](Node* c) { c->onExitTransitionDidStart(); });
}

void Node::onExit() {
    pauseSchedulerAndActions();
    // Cleared before the children are told, so a removeChild from one of their onExit callbacks
    // does not send the exit callbacks a second time.
    running_ = false;
    forEachChild(this, children_, [](Node* c) { if (c->isRunning()) c->onExit(); });
}

// Drops actions and schedules for the whole subtree, where onExit only pauses them.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllSelectors();
    forEachChild(this, children_, [](Node* c) { c->cleanup(); });
}

void Node::setPosition(const Vec2& p) { position_ = p; }
void Node::setAnchorPoint(const Vec2& a) { anchor_ = a; }
void Node::ignoreAnchorPointForPosition(bool ignore) { ignoreAnchor_ = ignore; }
void Node::setContentSize(const Size& s) { size_ = s; }

void Node::setOpacity(uint8_t o) {
    opacity_ = o;
    // A missing parent or one that does not cascade counts as 255, which leaves the node's own
    // opacity unchanged.
    uint8_t parentOpacity = (parent_ && parent_->cascadeOpacity_) ? parent_->displayedOpacity_ : 255;
    updateDisplayedOpacity(parentOpacity);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    // Multiplied as int, so nothing overflows, then rounded down: 128 under a parent at 128 gives
    // 16384 / 255 = 64.
    displayedOpacity_ = static_cast<uint8_t>(opacity_ * parentOpacity / 255);
    if (cascadeOpacity_) {
        for (Node* c : children_) c->updateDisplayedOpacity(displayedOpacity_);
    }
}

void Node::setColor(const Color3B& c) {
    color_ = c;
    Color3B parentColor = (parent_ && parent_->cascadeColor_) ? parent_->displayedColor_ : Color3B(255, 255, 255);
    updateDisplayedColor(parentColor);
}

void Node::updateDisplayedColor(const Color3B& p) {
    // Each channel is scaled like opacity, so a white parent changes nothing and a black one turns
    // the node black.
    displayedColor_ = Color3B(static_cast<uint8_t>(color_.r * p.r / 255), static_cast<uint8_t>(color_.g * p.g / 255),
                              static_cast<uint8_t>(color_.b * p.b / 255));
    if (cascadeColor_) {
        for (Node* c : children_) c->updateDisplayedColor(displayedColor_);
    }
}

Affine Node::nodeToParentTransform() const {
    float x = position_.x, y = position_.y;
    Vec2 ap = getAnchorPointInPoints();
    // This cancels the anchor offset taken off at the end, so an unscaled, unrotated node has its
    // origin on position_. Scale and rotation still pivot about the anchor.
    if (ignoreAnchor_) {
        x += ap.x;
        y += ap.y;
    }
    // Positive rotation turns clockwise.
    float rad = -rotation_ * kPi / 180.f;
    float cs = 1, sn = 0;
    if (rotation_ != 0) {
        cs = std::cos(rad);
        sn = std::sin(rad);
    }
    Affine t;
    t.a = cs * scaleX_;
    t.b = sn * scaleX_;
    t.c = -sn * scaleY_;
    t.d = cs * scaleY_;
    if (skewX_ != 0 || skewY_ != 0) {
        Affine skew;
        skew.b = std::tan(skewY_ * kPi / 180.f);
        skew.c = std::tan(skewX_ * kPi / 180.f);
        Affine lin = t;
        lin.tx = lin.ty = 0;
        t = lin.concat(skew);  // scale and rotate, then skew
    }
    // The translation is chosen so that the anchor point lands on (x, y). A 100 by 40 node with
    // centre anchor and scale 2 at (200, 100) gets tx = 200 - 2 * 50 = 100 and ty = 100 - 2 * 20 =
    // 60.
    t.tx = x - (t.a * ap.x + t.c * ap.y);
    t.ty = y - (t.b * ap.x + t.d * ap.y);
    return t;
}

Affine Node::nodeToWorldTransform() const {
    Affine t = nodeToParentTransform();
    // Works outwards, applying each ancestor's transform after those gathered so far. Nothing is
    // cached: a moved ancestor shows at once, and the cost grows with depth.
    for (const Node* p = parent_; p; p = p->parent_) t = t.concat(p->nodeToParentTransform());
    return t;
}

Vec2 Node::convertToNodeSpace(const Vec2& world) const { return worldToNodeTransform().apply(world); }
Vec2 Node::convertToWorldSpace(const Vec2& local) const { return nodeToWorldTransform().apply(local); }
// The AR pair measures from the anchor point instead of the local origin: at the centre anchor of
// a 100 by 40 node it gives (0, 0), not (50, 20).
Vec2 Node::convertToNodeSpaceAR(const Vec2& world) const { return convertToNodeSpace(world) - getAnchorPointInPoints(); }
Vec2 Node::convertToWorldSpaceAR(const Vec2& local) const { return convertToWorldSpace(local + getAnchorPointInPoints()); }

Rect Node::boundingBox() const { return nodeToParentTransform().apply(Rect(0, 0, size_.width, size_.height)); }

bool Node::containsWorldPoint(const Vec2& world) const {
    Vec2 p = convertToNodeSpace(world);
    return Rect(0, 0, size_.width, size_.height).containsPoint(p);
}

void Node::scheduleUpdate(int priority) {
    Director::instance().scheduler().scheduleUpdate(this, priority, [this](float dt) { update(dt); }, !running_);
}

void Node::unscheduleUpdate() { Director::instance().scheduler().unscheduleUpdate(this); }

void Node::schedule(const std::string& key, SchedulerFunc fn, float interval, unsigned repeat, float delay) {
    Director::instance().scheduler().schedule(this, key, std::move(fn), interval, repeat, delay, !running_);
}

void Node::scheduleOnce(const std::string& key, SchedulerFunc fn, float delay) {
    Director::instance().scheduler().schedule(this, key, std::move(fn), 0, 0, delay, !running_);
}

void Node::unschedule(const std::string& key) { Director::instance().scheduler().unschedule(this, key); }

bool Node::isScheduled(const std::string& key) const { return Director::instance().scheduler().isScheduled(this, key); }

void Node::unscheduleAllSelectors() { Director::instance().scheduler().unscheduleAllForTarget(this); }

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    Director::instance().actionManager().addAction(action, this, !running_);
    return action;
}

void Node::stopAction(Action* action) { Director::instance().actionManager().removeAction(action); }
void Node::stopActionByTag(int tag) { Director::instance().actionManager().removeActionByTag(tag, this); }
void Node::stopAllActions() { Director::instance().actionManager().removeAllActionsFromTarget(this); }
Action* Node::getActionByTag(int tag) const { return Director::instance().actionManager().getActionByTag(tag, this); }
unsigned Node::numberOfRunningActions() const {
    return Director::instance().actionManager().numberOfRunningActionsInTarget(this);
}

void Node::pauseSchedulerAndActions() {
    Director& d = Director::instance();
    d.scheduler().pauseTarget(this);
    d.actionManager().pauseTarget(this);
}

void Node::resumeSchedulerAndActions() {
    Director& d = Director::instance();
    d.scheduler().resumeTarget(this);
    d.actionManager().resumeTarget(this);
}

// Shared by all nodes; at 0 nothing is skipped. A node is skipped only if its own mark equals this
// number, so marks from another pass have no effect.
unsigned Node::occlusionPass_ = 0;

// Children with negative z are drawn before the node, the others after it: z values -1, 0 and 2
// give -1, the node, 0, 2. An invisible node leaves out its whole subtree.
void Node::visit(Renderer& r) {
    if (!visible_) return;
    sortAllChildren();
    size_t i = 0;
    for (; i < children_.size() && children_[i]->z_ < 0; ++i) children_[i]->visit(r);
    // A node hidden by an opaque one drawn later is skipped, on screen only: a render target
    // drawing it in between sees no later node.
    const bool occluded = occlusionPass_ != 0 && occludedInPass_ == occlusionPass_ && !r.hasRenderTarget();
    // Only the node's own drawing is left out; its children are still visited and each goes by its
    // own mark.
    if (!occluded) draw(r);
    for (; i < children_.size(); ++i) children_[i]->visit(r);
}

}  // namespace engine
