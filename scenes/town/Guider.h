#pragma once
// The functional guide's speaker: a figure with a dialog frame beside it holding the step's
// text, and under the text the click-to-continue picture on steps that go on with any tap.
// Mirrored, the frame stands left of the figure.
#include <string>

#include "engine/Layer.h"

namespace engine {
class Label;
class Sprite;
}

class Guider : public engine::Layer {
public:
    static constexpr float kFrameGap = 10;      // between the figure and the frame
    static constexpr float kFrameRise = 20;     // the frame's foot above the figure's middle
    static constexpr float kTextMargin = 80;    // the text's width: the frame's less this
    static constexpr float kTextShift = 25;     // the text towards the frame's far side
    static constexpr float kFontSize = 30;

    static Guider* create();
    bool init() override;
    bool Init(bool flip, const std::string& text);
    const char* typeName() const override { return "Guider"; }

    void SetString(const std::string& text);
    void SetFlipX(bool flip);
    void SetIfClick2Continue(bool shown);

    bool flipped() const { return flip_; }
    engine::Sprite* figure() const { return figure_; }
    engine::Node* frame() const { return frame_; }
    engine::Label* text() const { return label_; }
    engine::Node* click2Continue() const { return click_; }

private:
    void arrange();

    bool flip_ = false;
    bool clickShown_ = false;
    std::string text_;
    engine::Sprite* figure_ = nullptr;
    engine::Node* frame_ = nullptr;
    engine::Label* label_ = nullptr;
    engine::Node* click_ = nullptr;
};
