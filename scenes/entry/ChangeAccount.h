#pragma once
// The account switch: another account and password, then the server choice; it can also
// open the registration layer.
#include "engine/EditBox.h"
#include "engine/Touch.h"
#include "ui/Delegates.h"
#include "ui/TouchDispatcherLayer.h"

class ChangeAccount : public TouchDispatcherLayer, public StretchButtonDelgate {
public:
    enum Tag { kConfirm = 0, kClose = 1, kRegister = 2 };
    static constexpr int kMaxCharacters = 16;

    // True while a ChangeAccount is on stage.
    static bool isShow;

    static ChangeAccount* create();
    bool init() override;
    const char* typeName() const override { return "ChangeAccount"; }
    void onEnter() override;
    void onExit() override;

    void touchEnded(engine::Touch* touch) override;
    void StrectButtonTouchEnded(int tag, engine::Node* button) override;

    engine::EditBox* getAccountBox() const { return accountBox_; }
    engine::EditBox* getPasswordBox() const { return passwordBox_; }
    engine::Node* getAccountFrame() const { return accountFrame_; }

private:
    engine::EditBox* accountBox_ = nullptr;
    engine::EditBox* passwordBox_ = nullptr;
    engine::Node* accountFrame_ = nullptr;
    engine::Node* passwordFrame_ = nullptr;
};
