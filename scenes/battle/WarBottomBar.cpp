/*
 * Builds the bar from two copies of one picture, anchored at opposite bottom corners so that they
 * meet at the bar's origin.
 */
#include "scenes/battle/WarBottomBar.h"

#include "ui/WindowLayout.h"

using kit::LayoutRow;

namespace {
constexpr LayoutRow kRows[] = {
    LayoutRow::picture(res::ui2_WarResult_warDown_png, {0, 0}).anchor(1, 0),
    LayoutRow::picture(res::ui2_WarResult_warDown_png, {0, 0}).anchor(0, 0),   // the mirrored half
};
enum Row { kLeftRow, kRightRow };
}  // namespace

WarBottomBar* WarBottomBar::create() { return engine::createWith<WarBottomBar>(); }

bool WarBottomBar::init() {
    if (!Sprite::init()) return false;
    std::vector<engine::Node*> nodes = kit::buildLayout(this, kRows);
    // Flipping makes this copy mirror the left; Row must follow the order of kRows.
    if (auto* right = dynamic_cast<engine::Sprite*>(nodes[kRightRow])) right->setFlipX(true);
    return true;
}
