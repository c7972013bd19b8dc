#pragma once
// The recharge packages the server offers, with the player's VIP level and bar. It watches the
// server link's refresh flag while it is up and redraws when new packages arrive; its
// privileges button swaps it for the VIP privileges window.
#include <vector>

#include "engine/CharMapLabel.h"
#include "engine/Label.h"
#include "engine/ProgressTimer.h"
#include "scenes/economy/RechargeSingleLayer.h"
#include "ui/Delegates.h"
#include "ui/GridView.h"
#include "ui/TouchDispatcherLayer.h"

class StretchButton;

class RechargeLayer : public TouchDispatcherLayer,
                      public StretchButtonDelgate,
                      public PopupWindowDelegate,
                      public GridViewDelgate {
public:
    enum Tag { kPrivileges = 1000, kClose = 1001 };
    static constexpr float kRefreshSeconds = 1.0f;
    static constexpr size_t kStateCount = 7;   // the package states the player record carries

    static RechargeLayer* create();
    bool init() override;
    const char* typeName() const override { return "RechargeLayer"; }
    void onEnter() override;
    void onExit() override;
    void keyBackClicked() override;

    void InitData();
    // The bar's percentage, and the two figures and the level it shows.
    static float GetVipProgressByExp(unsigned exp, unsigned* shown, unsigned* needed, unsigned* level);
    void UpdateGoldProgressData();
    void checkRefresh(float dt);

    void StrectButtonTouchEnded(int tag, engine::Node* button) override;
    void ActiveAtIndex(void* grid, engine::Layer* cell, int index) override;
    void TouchAtIndex(void* grid, engine::Layer* cell, int index) override;

    // Inspection (tests, the scripted player).
    const std::vector<uRechargeInfo>& packages() const { return packages_; }
    GridView* grid() const { return grid_; }
    engine::ProgressTimer* bar() const { return bar_; }
    engine::CharMapLabel* barLabel() const { return barLabel_; }
    engine::CharMapLabel* vipLabel() const { return vipLabel_; }
    engine::Label* nextLevelLabel() const { return nextLevel_; }
    StretchButton* closeButton() const { return close_; }
    StretchButton* privilegesButton() const { return privileges_; }
    int touchedIndex() const { return touched_; }

private:
    void close();

    int touched_ = -1;
    engine::CharMapLabel* vipLabel_ = nullptr;
    engine::ProgressTimer* bar_ = nullptr;
    engine::CharMapLabel* barLabel_ = nullptr;
    engine::Label* nextLevel_ = nullptr;
    GridView* grid_ = nullptr;
    std::vector<uRechargeInfo> packages_;
    StretchButton* close_ = nullptr;
    StretchButton* privileges_ = nullptr;
    engine::Node* content_ = nullptr;
    bool closing_ = false;
};
