#pragma once
// A two-state tab card, the building block of the tab strip. It reports every press inside to
// its delegate (always with false) and leaves the selection to the strip.
#include <string>

#include "engine/Layer.h"
#include "engine/Sprite.h"
#include "ui/Delegates.h"

class PopUpButton : public engine::Layer, public PopUpButtonDelgate {
public:
    static PopUpButton* create();
    bool init() override;
    const char* typeName() const override { return "PopUpButton"; }

    // False when a picture is missing.
    bool initWithBackground(const std::string& normalFile, const std::string& selectedFile, int tag);
    void SetSelected(bool selected);
    void SetDelegate(PopUpButtonDelgate* delegate) { delegate_ = delegate; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    bool isSelected() const { return selected_; }
    int getButtonTag() const { return tag_; }
    engine::Sprite* getNormalPicture() const { return normal_; }
    engine::Sprite* getSelectedPicture() const { return selectedPicture_; }

    void registerWithTouchDispatcher() override;
    bool touchBegan(engine::Touch* touch) override;
    void touchMoved(engine::Touch* touch) override {}
    void touchEnded(engine::Touch* touch) override {}

private:
    bool enabled_ = true;
    PopUpButtonDelgate* delegate_ = nullptr;
    bool selected_ = false;
    int tag_ = 0;
    engine::Sprite* normal_ = nullptr;
    engine::Sprite* selectedPicture_ = nullptr;
};
