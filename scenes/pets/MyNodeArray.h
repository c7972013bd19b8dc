#pragma once
// The badges of a bag icon (element, career, level) whose opacity follows the icon's while it
// is dragged. The nodes are not retained: they are children of the icon and live with it.
#include <vector>

#include "engine/Node.h"
#include "engine/Ref.h"

class MyNodeArray : public engine::Ref {
public:
    static MyNodeArray* create() {
        auto* a = new MyNodeArray();
        a->autorelease();
        return a;
    }
    void addNode(engine::Node* node) {
        if (node) nodes_.push_back(node);
    }
    const std::vector<engine::Node*>& nodes() const { return nodes_; }

private:
    std::vector<engine::Node*> nodes_;
};
