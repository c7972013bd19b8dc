#pragma once
// A small modal layer over a window that holds one frame (an action menu, a chooser, a
// detail card): touches inside the frame go to its buttons, a touch that ends outside it
// takes the whole layer away.
#include <functional>

#include "ui/TouchDispatcherLayer.h"

class PopUpLayer : public TouchDispatcherLayer {
public:
    // onGone runs once when the layer leaves by a touch outside (not when its owner removes it).
    static PopUpLayer* create(std::function<void()> onGone = nullptr);
    bool init(std::function<void()> onGone);
    const char* typeName() const override { return "PopUpLayer"; }

    // The frame the layer holds; a touch outside it closes the layer.
    void setFrame(engine::Node* frame) { frame_ = frame; }
    engine::Node* frame() const { return frame_; }

    bool touchBegan(engine::Touch* touch) override;
    void touchEnded(engine::Touch* touch) override;
    void keyBackClicked() override { close(); }
    // Takes the layer away, telling its owner.
    void close();

private:
    engine::Node* frame_ = nullptr;
    std::function<void()> onGone_;
    bool outside_ = false;
    bool closing_ = false;
};
