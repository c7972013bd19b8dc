/*
 * Builds window-sized nodes and ties a layer's input to its time on stage. While a layer is not
 * running, its setters only store values; onEnter turns them into dispatcher registrations and
 * onExit takes these back. registered_ records whether a touch registration is in place, so a
 * change of mode, priority or swallowing knows whether to register again. LayerColor adds a solid
 * fill and reports the area it covers and whether it hides what lies behind.
 */
#include "engine/Layer.h"

#include "engine/Director.h"
#include "engine/Renderer.h"

namespace engine {
namespace {
// Scale and rotation pivot about the centre, yet with the anchor ignored for position a node at
// (0, 0) still has its local origin on its parent's origin.
void fillWindow(Node* n) {
    n->ignoreAnchorPointForPosition(true);
    n->setAnchorPoint(Vec2(0.5f, 0.5f));
    n->setContentSize(Director::instance().getWinSize());
}
}  // namespace

Scene* Scene::create() { return createWith<Scene>(); }

bool Scene::init() {
    fillWindow(this);
    return true;
}

Layer* Layer::create() { return createWith<Layer>(); }

bool Layer::init() {
    fillWindow(this);
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    return true;
}

void Layer::setTouchEnabled(bool enabled) {
    if (touchEnabled_ == enabled) return;
    touchEnabled_ = enabled;
    if (!running_) return;
    if (enabled) {
        registerWithTouchDispatcher();
        registered_ = true;
    } else {
        unregisterTouch();
    }
}

void Layer::setTouchMode(TouchMode m) {
    if (touchMode_ == m) return;
    touchMode_ = m;
    // The dispatcher is given the mode only at registration, so a change means removing and adding
    // again. unregisterTouch clears registered_, hence it is set back here.
    if (registered_) {
        unregisterTouch();
        registerWithTouchDispatcher();
        registered_ = true;
    }
}

void Layer::setTouchPriority(int priority) {
    if (touchPriority_ == priority) return;
    touchPriority_ = priority;
    if (registered_) {
        unregisterTouch();
        registerWithTouchDispatcher();
        registered_ = true;
    }
}

void Layer::setSwallowsTouches(bool s) {
    if (swallows_ == s) return;
    swallows_ = s;
    if (registered_) {
        unregisterTouch();
        registerWithTouchDispatcher();
        registered_ = true;
    }
}

void Layer::setKeypadEnabled(bool enabled) {
    if (keypadEnabled_ == enabled) return;
    keypadEnabled_ = enabled;
    if (!running_) return;
    auto& k = Director::instance().keypadDispatcher();
    if (enabled) {
        k.addDelegate(this);
    } else {
        k.removeDelegate(this);
    }
}

void Layer::registerWithTouchDispatcher() {
    auto& t = Director::instance().touchDispatcher();
    if (touchMode_ == TouchMode::OneByOne) {
        t.addTargetedDelegate(this, touchPriority_, swallows_);
    } else {
        t.addStandardDelegate(this, touchPriority_);
    }
}

// Removes the layer under both delegate types, because touchMode_ may already hold the new mode
// and no longer tells how the layer was added. The casts pick which base is meant.
void Layer::unregisterTouch() {
    auto& t = Director::instance().touchDispatcher();
    t.removeDelegate(static_cast<TargetedTouchDelegate*>(this));
    t.removeDelegate(static_cast<StandardTouchDelegate*>(this));
    registered_ = false;
}

void Layer::onEnter() {
    // Registered before the children enter, so at one priority the children are asked first.
    if (touchEnabled_) {
        registerWithTouchDispatcher();
        registered_ = true;
    }
    if (keypadEnabled_) Director::instance().keypadDispatcher().addDelegate(this);
    Node::onEnter();
}

void Layer::onExit() {
    // Input is taken off before Node::onExit, which runs the children's exit callbacks.
    if (registered_) unregisterTouch();
    if (keypadEnabled_) Director::instance().keypadDispatcher().removeDelegate(this);
    Node::onExit();
}

LayerColor* LayerColor::create(const Color4B& color) {
    return createWithInit<LayerColor>([&](LayerColor* l) { return l->initWithColor(color); });
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    return createWithInit<LayerColor>([&](LayerColor* l) { return l->initWithColor(color, width, height); });
}

bool LayerColor::initWithColor(const Color4B& color) {
    Size win = Director::instance().getWinSize();
    return initWithColor(color, win.width, win.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    if (!Layer::init()) return false;
    // Its opacity is its own fill; children keep theirs.
    setCascadeOpacityEnabled(false);
    setCascadeColorEnabled(false);
    // The alpha becomes the node's opacity: Color4B(255, 0, 0, 128) gives a red fill at opacity
    // 128, which setOpacity can fade later.
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
    setContentSize(Size(width, height));
    return true;
}

void LayerColor::draw(Renderer& r) {
    // The displayed values include what cascading parents contribute, so the fill fades along with
    // them.
    const Color3B& c = getDisplayedColor();
    r.drawSolidRect(nodeToWorldTransform(), getContentSize(), Color4B(c.r, c.g, c.b, getDisplayedOpacity()));
}

bool LayerColor::drawnArea(Rect& world) const {
    const Size& size = getContentSize();
    if (size.width <= 0 || size.height <= 0) return false;
    world = nodeToWorldTransform().apply(Rect(0, 0, size.width, size.height));
    return true;
}

// Below 255 the background shows through, and a rotated rectangle leaves the corners of its
// drawnArea box uncovered, so neither may count as hiding other nodes.
bool LayerColor::paintsOpaque() const { return getDisplayedOpacity() == 255 && isAxisAligned(nodeToWorldTransform()); }

}  // namespace engine
