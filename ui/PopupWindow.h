#pragma once
// The standard question or notice window: a framed text with Yes and No or a single OK.
// A modal window that swallows every touch outside its buttons; it reports the answer, or a
// touch that ends outside its frame, to a PopupWindowDelegate.
#include <string>

#include "engine/Label.h"
#include "ui/Delegates.h"
#include "ui/TouchDispatcherLayer.h"

class StretchButton;

class PopupWindow : public TouchDispatcherLayer, public StretchButtonDelgate {
public:
    enum ButtonTag { kYes = 100, kNo = 101, kOK = 102 };
    static constexpr float kDefaultGap = 12;
    static constexpr float kKeepHeight = 0.000001f;

    static PopupWindow* create();  // 645 x 323 with the general frame, back and panel
    static PopupWindow* create(const engine::Size& size, const std::string& frameFile, const std::string& backFile,
                               const std::string& panelFile);
    bool initWithFile(const engine::Size& size, const std::string& frameFile, const std::string& backFile,
                      const std::string& panelFile);
    const char* typeName() const override { return "PopupWindow"; }

    // Only the first of these two calls on a window adds buttons.
    void InitWithYesNo(const std::string& buttonFile, const std::string& yesCaptionFile,
                       const std::string& noCaptionFile);
    void InitWithOK(const std::string& buttonFile, const std::string& okCaptionFile);
    void SetString(const std::string& text);
    void SetDelegate(PopupWindowDelegate* delegate) { delegate_ = delegate; }
    // Gap between the two buttons about the frame's centre line; y = kKeepHeight keeps their height.
    void SetBtnPosition(float gap, float y);

    void touchEnded(engine::Touch* touch) override;
    void StrectButtonTouchEnded(int tag, engine::Node* button) override;

    engine::Node* getFrame() const { return frame_; }
    engine::Node* getPanel() const { return panel_; }
    engine::Label* getLabel() const { return label_; }
    StretchButton* getFirstButton() const;   // Yes or OK
    StretchButton* getSecondButton() const;  // No, or null

private:
    StretchButton* makeButton(const std::string& buttonFile, const std::string& captionFile, int tag,
                              const engine::Vec2& anchor, float lift);

    engine::Node* frame_ = nullptr;
    PopupWindowDelegate* delegate_ = nullptr;
    engine::Label* label_ = nullptr;
    engine::Node* panel_ = nullptr;
    bool buttonsMade_ = false;
};
