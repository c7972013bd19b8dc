/*
 * Assembles a fixed-size message box from a row table, adds a title picture and three text lines,
 * and removes itself when its button is pressed. The table is built first, because the lines hang
 * on its inner frame and the OK button is picked out by its row. The box sends no answer to
 * whoever opened it.
 */
#include "scenes/town/PopBoxLayer.h"

#include "ui/KitParts.h"
#include "ui/StretchButton.h"
#include "ui/WindowLayout.h"
#include "util/ResourcePaths.h"

using engine::Size;
using engine::Vec2;

namespace {
using kit::LayoutRow;

constexpr Size kInner(526, 135);
constexpr float kLineX = 15, kLineY[3] = {110, 70, 30};
// The inner frame's width less the left margin on both sides, 496. It repeats the numbers of
// kInner and kLineX, so change them together.
constexpr float kLineWidth = 526 - 2 * 15;
constexpr float kFontSize = 30;

enum Row { kInnerRow = 3, kButtonRow = 4 };
// kInnerRow and kButtonRow are positions in this table; keep them in step when rows are added or
// moved.
constexpr LayoutRow kRows[] = {
    LayoutRow::nineSlice(res::ui2_general_GColorPopupFrame_png, {0, 0}, {575, 258}).from(0.5f, 0.5f),
    LayoutRow::nineSlice(res::ui2_general_GOuterFrame_png, {0, 0}, {PopBoxLayer::kWidth, PopBoxLayer::kHeight})
        .from(0.5f, 0.5f).z(1000),
    LayoutRow::picture(res::ui2_BindingEmail_titleDecorate_png, {0, 4}).from(0.5f, 0).anchor(0.5f, 0.5f).z(1001),
    LayoutRow::nineSlice(res::ui2_general_frameChrPopup_png, {0, 40}, kInner).from(0.5f, 0.5f).z(1001),
    LayoutRow::button(res::ui2_general_btnGExecute_png, {0, 15}, PopBoxLayer::kOkTag)
        .from(0.5f, 0).anchor(0.5f, 0).caption(res::ui2_character_chrOK_png).z(1002),
};
}  // namespace

PopBoxLayer* PopBoxLayer::createWithPopBoxLayer(const std::string& title, const std::string& line1,
                                                const std::string& line2, const std::string& line3) {
    return engine::createWith<PopBoxLayer>(title, line1, line2, line3);
}

bool PopBoxLayer::init(const std::string& title, const std::string& line1, const std::string& line2,
                       const std::string& line3) {
    if (!TouchDispatcherLayer::Init(true, true, 0)) return false;
    setContentSize(Size(kWidth, kHeight));
    ignoreAnchorPointForPosition(false);
    setAnchorPoint(Vec2(0.5f, 0.5f));

    const std::vector<engine::Node*> nodes = kit::buildLayout(this, kRows, this);
    ok_ = static_cast<StretchButton*>(nodes[kButtonRow]);
    engine::Sprite* heading = kit::picture(title);
    heading->setAnchorPoint(Vec2(0.5f, 0));
    // The title's lower edge stands 8 units above the box, outside its content size.
    heading->setPosition(kWidth / 2, kHeight + 8);
    addChild(heading, 1002);

    engine::Node* inner = nodes[kInnerRow];
    const std::string texts[3] = {line1, line2, line3};
    for (int i = 0; i < 3; ++i) {
        engine::Label* l = engine::Label::create(texts[i], kit::kFont1, kFontSize);
        // A label that fails leaves its entry null, which line() then returns.
        if (!l) continue;
        l->setAnchorPoint(Vec2(0, 0.5f));
        l->setPosition(kLineX, kLineY[i]);
        // An account or address longer than the frame is drawn smaller, not past its edge.
        const float w = l->getContentSize().width;
        if (w > kLineWidth) l->setScale(kLineWidth / w);
        inner->addChild(l);
        lines_[i] = l;
    }
    return true;
}

// The table has a single button, so the tag is not looked at. The removal may destroy the box, so
// nothing that uses it may follow.
void PopBoxLayer::StrectButtonTouchEnded(int, engine::Node*) { removeFromParentAndCleanup(true); }
