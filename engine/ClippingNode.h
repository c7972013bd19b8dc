#pragma once
// Shows its children only where the stencil node draws (or only where it does not, inverted).
// With an alpha threshold below 1 only the stencil's pixels above the threshold count.
// The null backend draws nothing, so clipping shows only in the GL backend.
#include "engine/Node.h"

namespace engine {

class ClippingNode : public Node {
public:
    static ClippingNode* create();
    static ClippingNode* create(Node* stencil);
    bool init() override;
    ~ClippingNode() override;
    const char* typeName() const override { return "ClippingNode"; }

    void setStencil(Node* stencil);  // retained; drawn in this node's space
    Node* getStencil() const { return stencil_; }
    void setInverted(bool i) { inverted_ = i; }
    bool isInverted() const { return inverted_; }
    void setAlphaThreshold(float t) { alphaThreshold_ = t; }
    float getAlphaThreshold() const { return alphaThreshold_; }

    void onEnter() override;
    void onExit() override;
    void visit(Renderer& r) override;
    bool visitsPlainly() const override { return false; }

private:
    Node* stencil_ = nullptr;
    bool inverted_ = false;
    float alphaThreshold_ = 1;
};

}  // namespace engine
