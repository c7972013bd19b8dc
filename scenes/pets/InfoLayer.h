#pragma once
// The summoning screen's rules: a panel of eight lines that grows out of the rules button's
// corner; a touch that begins outside the panel shrinks it away.
#include "ui/TouchDispatcherLayer.h"

class InfoLayer : public TouchDispatcherLayer {
public:
    static constexpr int kFirstLine = 16014, kLineCount = 8;
    static InfoLayer* create();
    bool init() override;
    const char* typeName() const override { return "InfoLayer"; }
    bool touchBegan(engine::Touch* touch) override;
    void touchEnded(engine::Touch* touch) override;
    engine::Node* panel() const { return panel_; }

private:
    engine::Node* panel_ = nullptr;
    bool closing_ = false;
};
