/*
 * Declares a touch layer that is its own delegate for both the buttons and the reward grid, so
 * presses and cell callbacks arrive in one object. Server replies enter separately, through the
 * two handlers taking a Payload, and the private flags carry their outcome over to later presses
 * and to closing.
 */
#pragma once
// The first-recharge reward: six fixed rewards; before the first payment its button opens the
// recharge window, after it the button claims the reward.
#include <string>
#include <vector>

#include "engine/NotificationCenter.h"
#include "engine/Sprite.h"
#include "ui/Delegates.h"
#include "ui/GridView.h"
#include "ui/TouchDispatcherLayer.h"

class StretchButton;

struct FIRSTREWARDDATA {
    std::string icon;
    int count = 0;
    int itemId = 0;
    std::string name;
};

class FirstRewardLayer : public TouchDispatcherLayer, public StretchButtonDelgate, public GridViewDelgate {
public:
    // Tags tie the layout rows in the source file to the switch in StrectButtonTouchEnded, so a
    // new button needs both a tag and a case.
    enum Tag { kMain = 0, kClose = 10 };
    static constexpr int kRechargeZ = 1000;

    static FirstRewardLayer* create();
    bool init() override;
    const char* typeName() const override { return "FirstRewardLayer"; }
    void onEnter() override;
    void onExit() override;
    void keyBackClicked() override;

    // The six rewards, in the order the window shows them.
    static std::vector<FIRSTREWARDDATA> getData();

    void StrectButtonTouchEnded(int tag, engine::Node* button) override;
    void ActiveAtIndex(void* grid, engine::Layer* cell, int index) override;
    void TouchAtIndex(void* grid, engine::Layer* cell, int index) override;
    // Part of the grid's delegate interface; init turns dragging off, so there is nothing to do.
    void DragAtIndex(void*, engine::Layer*, int) override {}
    void payResult(const engine::Payload& status);
    void getRewardResult(const engine::Payload& status);

    // Inspection (tests, the scripted player).
    const std::vector<FIRSTREWARDDATA>& rewards() const { return rewards_; }
    GridView* grid() const { return grid_; }
    StretchButton* mainButton() const { return main_; }
    StretchButton* closeButton() const { return close_; }
    engine::Sprite* buttonLabel() const { return label_; }
    engine::Node* hint() const { return hint_; }
    bool claimed() const { return claimed_; }

private:
    void showButtonLabel();
    void close();

    std::vector<FIRSTREWARDDATA> rewards_;
    GridView* grid_ = nullptr;
    // Null whenever the pay state has no picture, so callers of buttonLabel must allow for that.
    engine::Sprite* label_ = nullptr;
    StretchButton* main_ = nullptr;
    StretchButton* close_ = nullptr;
    engine::Node* hint_ = nullptr;
    // Set only by a successful reply to the claim, not by the press that sends the request.
    bool claimed_ = false;
    bool closing_ = false;
};
