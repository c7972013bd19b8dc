#pragma once
// Stand-in until the knapsack screen is built: an empty window that remembers its first tab.
#include "ui/TouchDispatcherLayer.h"

class KnapsackLayer : public TouchDispatcherLayer {
public:
    static KnapsackLayer* Create(int tab);
    bool init(int tab) {
        tab_ = tab;
        return TouchDispatcherLayer::Init(true, true, 0);
    }
    using TouchDispatcherLayer::init;
    const char* typeName() const override { return "KnapsackLayer"; }
    int getTab() const { return tab_; }

private:
    int tab_ = 0;
};
