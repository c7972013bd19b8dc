#pragma once
// The "about" window of the player-info panel: a few fixed texts and a button that closes it.
#include "ui/Delegates.h"
#include "ui/TouchDispatcherLayer.h"

class About : public TouchDispatcherLayer, public StretchButtonDelgate {
public:
    static constexpr int kCloseTag = 1;
    static constexpr int kTexts[] = {919, 920, 921, 922};

    static About* create();
    static engine::Scene* scene();
    bool init() override;
    const char* typeName() const override { return "About"; }
    void onEnter() override;
    void StrectButtonTouchEnded(int tag, engine::Node* button) override;

private:
    bool closing_ = false;
};
