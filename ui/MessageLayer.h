#pragma once
// The one-button message box: a grey veil over the whole screen that blocks every touch below
// it (the busy blocker's too), a framed text and an OK button reported to a
// MessageLayerDelgate. A box tagged 10000 is simply removed by its OK.
#include <functional>
#include <string>

#include "engine/Label.h"
#include "engine/Sprite.h"
#include "ui/Delegates.h"

class StretchButton;

class MessageLayer : public engine::Sprite, public PopupWindowDelegate, public StretchButtonDelgate {
public:
    static constexpr int kOkTag = 1000;
    static constexpr int kCloseOnlyTag = 10000;
    static constexpr int kPriority = -2014;

    // True from the moment a box enters the stage until any box leaves it.
    static bool isShowMessage;

    static MessageLayer* create();
    bool init() override;
    const char* typeName() const override { return "MessageLayer"; }
    void onEnter() override;
    void onExit() override;

    void SetString(const std::string& text);
    void SetDelegate(MessageLayerDelgate* delegate) { delegate_ = delegate; }
    void ConfirmClick(engine::Ref* object = nullptr);

    void OnPopupOKClicked(PopupWindow* window) override { ConfirmClick(); }
    void OnTouchOutOfWindow(PopupWindow* window) override {}
    void StrectButtonTouchEnded(int tag, engine::Node* button) override;

    // The notice web page empties itself when a box comes up; it registers how here.
    static void setNoticePageCloser(std::function<void()> closer);

    engine::Label* getLabel() const { return label_; }
    StretchButton* getOkButton() const { return ok_; }
    engine::Node* getFrame() const { return frame_; }

private:
    MessageLayerDelgate* delegate_ = nullptr;
    engine::Node* frame_ = nullptr;
    engine::Label* label_ = nullptr;
    engine::Node* panel_ = nullptr;
    StretchButton* ok_ = nullptr;
    bool exiting_ = false;
};
