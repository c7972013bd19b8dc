#pragma once
// The funds' rules: a panel of their texts; its close button, or a touch that begins and ends
// outside the panel, closes it.
#include <vector>

#include "engine/Label.h"
#include "ui/Delegates.h"
#include "ui/TouchDispatcherLayer.h"

class StretchButton;

class FundRuleShow : public TouchDispatcherLayer, public StretchButtonDelgate {
public:
    static constexpr int kClose = 3000;
    static constexpr int kFirstText = 10909, kLastText = 10915;

    static FundRuleShow* create();
    bool init() override;
    const char* typeName() const override { return "FundRuleShow"; }
    void onEnter() override;
    void keyBackClicked() override;

    bool touchBegan(engine::Touch* touch) override;
    void touchEnded(engine::Touch* touch) override;
    void StrectButtonTouchEnded(int tag, engine::Node* button) override;

    engine::Node* panel() const { return panel_; }
    StretchButton* closeButton() const { return close_; }
    const std::vector<engine::Label*>& texts() const { return texts_; }

private:
    bool outside(engine::Touch* touch) const;
    void close();

    engine::Node* panel_ = nullptr;
    StretchButton* close_ = nullptr;
    std::vector<engine::Label*> texts_;
    bool beganOutside_ = false;
    bool closing_ = false;
};
