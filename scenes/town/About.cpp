/*
 * Builds a fixed window from a layout table and closes it on its one button. init lays the shade
 * and panel, centres a frame on the panel that stands out 4 beyond it on each side, and fills the
 * frame from kRows with this object as the button's delegate. onEnter then shows the window, and
 * the button's tag leads to RemoveUI.
 */
#include "scenes/town/About.h"

#include "engine/Director.h"
#include "scenes/town/AccountDialog.h"
#include "ui/KitParts.h"
#include "ui/WindowLayout.h"
#include "util/ResourcePaths.h"

using engine::Size;
using engine::Vec2;

namespace {
using kit::LayoutRow;

constexpr Size kPanel(712, 439), kFrame(720, 447), kInner(668, 260);
constexpr LayoutRow kRows[] = {
    LayoutRow::nineSlice(res::ui2_general_frameChrPopup_png, {0, 20}, kInner).from(0.5f, 0.5f),
    LayoutRow::label(919, {0, -48}, 40).from(0.5f, 1).font(kit::kFont1),
    LayoutRow::label(920, {0, 80}, 30).from(0.5f, 0.5f).font(kit::kFont1),
    LayoutRow::label(921, {0, 20}, 30).from(0.5f, 0.5f).font(kit::kFont1),
    LayoutRow::label(922, {0, -40}, 30).from(0.5f, 0.5f).font(kit::kFont1),
    LayoutRow::button(res::ui2_general_btnGExecute_png, {0, 30}, About::kCloseTag)
        .from(0.5f, 0).anchor(0.5f, 0).caption(res::ui2_character_chrOK_png).z(2),
};
}  // namespace

// Before C++17 a static constexpr array needs this definition outside the class once it is used by
// reference, as a range-for does.
constexpr int About::kTexts[];

About* About::create() { return engine::createWith<About>(); }

engine::Scene* About::scene() {
    engine::Scene* s = engine::Scene::create();
    if (About* layer = create()) s->addChild(layer);
    return s;
}

bool About::init() {
    if (!TouchDispatcherLayer::Init(true, true, 0)) return false;
    engine::Node* panel = accountdialog::addShadeAndPanel(this, kPanel);
    engine::Node* frame = kit::nineSlice(res::ui2_general_GOuterFrame_png, kFrame);
    frame->setPosition(kPanel.width / 2, kPanel.height / 2);
    panel->addChild(frame);
    kit::buildLayout(frame, kRows, this);
    return true;
}

void About::onEnter() {
    TouchDispatcherLayer::onEnter();
    ShowUI(true);
}

void About::StrectButtonTouchEnded(int tag, engine::Node*) {
    if (tag != kCloseTag || closing_) return;
    // Set before RemoveUI, so a second press while the window closes does not start the removal
    // again.
    closing_ = true;
    RemoveUI(true);
}
