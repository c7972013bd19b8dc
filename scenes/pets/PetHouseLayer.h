#pragma once
// The pet house: a modal window with two tabs, pet fusion and pet star-up. While it is up the
// armatures of the pets on the battle seats stay loaded, and it shows the message popups and
// the fusion material list its tabs ask for.
#include "engine/NotificationCenter.h"
#include "engine/Types.h"
#include "ui/Delegates.h"
#include "ui/TableControl.h"
#include "ui/TouchDispatcherLayer.h"

class PetHouseLayer : public TouchDispatcherLayer,
                      public TableControlDelgate,
                      public StretchButtonDelgate,
                      public PopupWindowDelegate {
public:
    static const engine::Vec2 POSITION_ORIGIN;        // the shown tab's content
    static const engine::Vec2 POSITION_OUT_OF_VIEW;   // the hidden one, parked off the screen
    static constexpr int TAG_BTN_CLOSE = 1000;
    enum Tab { kFusionTab = 0, kStarupTab = 1 };

    static PetHouseLayer* create();
    // Opens on the given tab (0 fusion, 1 star-up).
    static PetHouseLayer* createWithIdx(int tab);
    bool init() override;
    const char* typeName() const override { return "PetHouseLayer"; }
    void onEnter() override;
    void onExit() override;

    TableControl* GetTableCtrl() const { return tabs_; }
    int getTab() const { return tabs_ ? tabs_->selectedIndex() : kFusionTab; }
    engine::Node* mainBackground() const { return mainBg_; }
    engine::Node* closeButton() const { return close_; }

    void SelectCardChange(int card, engine::Node* content) override;
    void UnselectCardChange(int card, engine::Node* content) override;
    void TouchDisabledCard(int card) override;
    void StrectButtonTouchEnded(int tag, engine::Node* button) override;
    // The back key closes the window as its close button does.
    void keyBackClicked() override;
    void OnTouchOutOfWindow(PopupWindow*) override {}

    void callFuncForPopupWindow(const engine::Payload& which);
    void callFuncForPopupList(const engine::Payload&);

private:
    void loadSeatArmatures(bool load);
    engine::Node* mainBg_ = nullptr;
    TableControl* tabs_ = nullptr;
    engine::Node* close_ = nullptr;
    bool closing_ = false;
};
