#pragma once
// A speaker panel of the newbie guide: the guide figure beside a framed picture, and one
// button (help, take the pet, start the adventure) whose release moves the guide on.
#include "engine/Layer.h"
#include "scenes/town/NGLayer.h"
#include "ui/Delegates.h"

class StretchButton;

class NGXiaoming : public engine::LayerColor, public StretchButtonDelgate {
public:
    static constexpr int TAG_BTN_HELP = 4000;
    static constexpr int TAG_BTN_WITHDRAW = 4001;
    static constexpr int TAG_BTN_START = 4002;

    static NGXiaoming* create();
    bool init() override;
    const char* typeName() const override { return "NGXiaoming"; }

    // Builds the content of type 1, 2 or 3; only the first call on a panel counts.
    void InitWithType(NGTYPE type);

    void StrectButtonTouchBegin(int, engine::Node*) override {}
    void StrectButtonTouchEnded(int tag, engine::Node* button) override;
    void StrectButtonDoubleTouch(int, engine::Node*) override {}

    bool hasType() const { return typed_; }
    StretchButton* getButton() const { return button_; }

private:
    bool typed_ = false;
    engine::Node* outer_ = nullptr;
    engine::Node* inner_ = nullptr;
    StretchButton* button_ = nullptr;
};
