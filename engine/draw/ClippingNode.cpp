/*
 * Limits the drawing of its children to the shape another node draws. The stencil is not a child,
 * so this class keeps the reference and passes onEnter() and onExit() on itself.
 */
#include "engine/ClippingNode.h"

#include "engine/Renderer.h"

namespace engine {

ClippingNode* ClippingNode::create() { return createWith<ClippingNode>(); }

ClippingNode* ClippingNode::create(Node* stencil) {
    ClippingNode* c = create();
    if (c) c->setStencil(stencil);
    return c;
}

bool ClippingNode::init() { return Node::init(); }

ClippingNode::~ClippingNode() {
    if (stencil_) stencil_->release();
}

void ClippingNode::setStencil(Node* stencil) {
    if (stencil == stencil_) return;
    if (stencil) stencil->retain();
    if (stencil_) {
        // A running stencil is left before its reference is dropped, and the new one enters at
        // once, as this node's own onEnter() has already passed.
        if (isRunning()) stencil_->onExit();
        stencil_->release();
    }
    stencil_ = stencil;
    if (stencil_ && isRunning()) stencil_->onEnter();
}

void ClippingNode::onEnter() {
    Node::onEnter();
    if (stencil_) stencil_->onEnter();
}

void ClippingNode::onExit() {
    if (stencil_) stencil_->onExit();
    Node::onExit();
}

void ClippingNode::visit(Renderer& r) {
    if (!isVisible()) return;
    if (!stencil_) {
        Node::visit(r);
        return;
    }
    r.beginClipMask(inverted_, alphaThreshold_);
    // The stencil has no parent: its world transform is its own; this node's places it.
    r.pushWorldAdjust(nodeToWorldTransform());
    stencil_->visit(r);
    r.popWorldAdjust();
    r.endClipMask();
    // Children are drawn between endClipMask() and popClip(), while the finished mask applies.
    Node::visit(r);
    r.popClip();
}

}  // namespace engine
