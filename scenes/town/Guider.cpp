/*
 * Builds a figure with a dialog frame, a text label and a click-to-continue picture, and lays them
 * out in either of two mirrored forms. init creates the nodes and arranges them once. After that a
 * change of side goes through SetFlipX, which runs arrange again, while the text and the picture's
 * visibility change without a new layout.
 */
#include "scenes/town/Guider.h"

#include <algorithm>

#include "engine/Label.h"
#include "engine/Sprite.h"
#include "ui/KitParts.h"
#include "ui/WindowLayout.h"
#include "util/ResourcePaths.h"

using namespace engine;

namespace {
using kit::LayoutRow;

constexpr Vec2 kClickAt(416, 192);   // unmirrored; mirrored across the speaker's width

enum Row { kFigureRow = 0, kFrameRow, kClickRow };
constexpr LayoutRow kRows[] = {
    LayoutRow::picture(res::ui2_FuncGuide_huanling_png, {0, 0}).anchor(0, 0),
    LayoutRow::picture(res::ui2_FuncGuide_dialogFrame_png, {0, 0}).anchor(0, 0),
    LayoutRow::picture(res::ui2_FuncGuide_click2continue_png, kClickAt).z(2).hidden(),
};
}  // namespace

Guider* Guider::create() { return createWith<Guider>(); }

bool Guider::init() {
    if (!Layer::init()) return false;
    const std::vector<Node*> nodes = kit::buildLayout(this, kRows);
    figure_ = dynamic_cast<Sprite*>(nodes[kFigureRow]);
    frame_ = nodes[kFrameRow];
    click_ = nodes[kClickRow];
    // Text wraps at the frame's width less the margin; the floor of 1 keeps the width positive
    // when the frame is no wider than 80.
    const float width = std::max(1.0f, frame_->getContentSize().width - kTextMargin);
    label_ = Label::create("", kit::kFont1, kFontSize, Size(width, 0), TextHAlignment::Center,
                           TextVAlignment::Center);
    if (label_) addChild(label_, 1);
    arrange();
    return true;
}

bool Guider::Init(bool flip, const std::string& text) {
    SetFlipX(flip);
    SetString(text);
    return true;
}

void Guider::SetString(const std::string& text) {
    text_ = text;
    if (label_) label_->setString(text);
}

void Guider::SetFlipX(bool flip) {
    // An unchanged side needs no work, since init has already arranged the nodes for the
    // unmirrored default.
    if (flip == flip_) return;
    flip_ = flip;
    arrange();
}

void Guider::SetIfClick2Continue(bool shown) {
    clickShown_ = shown;
    if (click_) click_->setVisible(shown);
}

void Guider::arrange() {
    const Size figure = figure_ ? figure_->getContentSize() : Size();
    const Size frame = frame_->getContentSize();
    const float frameY = figure.height / 2 + kFrameRise;
    const float width = figure.width + kFrameGap + frame.width;
    setContentSize(Size(width, std::max(figure.height, frameY + frame.height)));
    if (auto* s = dynamic_cast<Sprite*>(frame_)) s->setFlipX(flip_);
    if (figure_) figure_->setFlipX(flip_);
    // Unmirrored the figure stands left and the frame right of it; mirrored, the other way.
    const float frameX = flip_ ? 0 : figure.width + kFrameGap;
    frame_->setPosition(frameX, frameY);
    if (figure_) figure_->setPosition(flip_ ? frame.width + kFrameGap : 0, 0);
    if (label_)
        label_->setPosition(frameX + frame.width / 2 + (flip_ ? -kTextShift : kTextShift), frameY + frame.height / 2);
    // Mirroring reflects x about the speaker's whole width: with a figure 200 wide and a frame 500
    // wide, width is 710 and 416 becomes 294.
    if (click_) click_->setPosition(flip_ ? width - kClickAt.x : kClickAt.x, kClickAt.y);
}
