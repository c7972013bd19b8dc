#pragma once
// Stand-in until the knapsack screen is built: the window the hint dialog opens, naming itself
// and remembering its first tab; it closes on its close button, a tap outside and the back key.
#include "ui/StandInWindow.h"

class KnapsackLayer : public StandInWindow {
public:
    static KnapsackLayer* Create(int tab);
    bool init(int tab) {
        tab_ = tab;
        return initStandIn("KnapsackLayer");
    }
    using StandInWindow::init;
    const char* typeName() const override { return "KnapsackLayer"; }
    int getTab() const { return tab_; }

private:
    int tab_ = 0;
};
