#pragma once
// A window that holds the place of a screen still to be built: a framed panel naming it, over a
// dim shade. It opens with the kit's animation and closes on its close button, on a tap outside
// its panel and on the back key, leaving nothing behind that takes touches.
#include <string>

#include "engine/Label.h"
#include "ui/Delegates.h"
#include "ui/TouchDispatcherLayer.h"

class StretchButton;

class StandInWindow : public TouchDispatcherLayer, public StretchButtonDelgate {
public:
    static constexpr int kCloseTag = 1;

    using TouchDispatcherLayer::init;
    // `name` is shown on the panel.
    bool initStandIn(const std::string& name);
    const char* typeName() const override { return "StandInWindow"; }

    void onEnter() override;
    void onExit() override;
    void touchEnded(engine::Touch* touch) override;
    void keyBackClicked() override;
    void StrectButtonTouchEnded(int tag, engine::Node* button) override;

    // Runs the closing animation once; the window then takes itself away.
    void close();

    engine::Node* panel() const { return panel_; }
    StretchButton* closeButton() const { return close_; }
    engine::Label* nameLabel() const { return name_; }
    bool isClosing() const { return closing_; }

private:
    engine::Node* panel_ = nullptr;
    StretchButton* close_ = nullptr;
    engine::Label* name_ = nullptr;
    bool closing_ = false;
};
