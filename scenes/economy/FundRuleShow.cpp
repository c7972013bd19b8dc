/*
 * Shows the rule texts in a centred panel over a shade. init builds the panel, its close button
 * and one label for each text id, stacked downwards. The close button, the back key and a touch
 * outside the panel all end in close.
 */
#include "scenes/economy/FundRuleShow.h"

#include "data/DataDispatcher.h"
#include "engine/Director.h"
#include "scenes/economy/RewardParts.h"
#include "ui/KitParts.h"
#include "ui/StretchButton.h"
#include "ui/WindowLayout.h"
#include "util/GlobalEntity.h"
#include "util/ResourcePaths.h"

using namespace engine;

namespace {
using kit::LayoutRow;

constexpr Size kPanel(860, 700);
// The text column is 760 wide from x 50, so on the 860-wide panel it leaves 50 free on the right
// too.
constexpr float kTextSize = 30, kTextWidth = 760, kTextX = 50, kTextTop = 590, kTextGap = 12;
const Color3B kTextColour(90, 50, 20);

enum Row { kCloseRow = 2 };
constexpr LayoutRow kRows[] = {
    LayoutRow::picture(res::ui2_general_GNamePlate2_png, {0, -4}).from(0.5f, 1).z(1),
    LayoutRow::picture(res::ui2_character_chrActivityRule_png, {0, 2}).from(0.5f, 1).z(2),
    LayoutRow::button(res::ui2_general_btnClose_png, {-6, -6}, FundRuleShow::kClose).from(1, 1).z(3),
};
}  // namespace

FundRuleShow* FundRuleShow::create() { return engine::createWith<FundRuleShow>(); }

bool FundRuleShow::init() {
    if (!TouchDispatcherLayer::Init(true, true, 0)) return false;
    const Size win = Director::instance().getWinSize();
    setContentSize(win);
    kit::addShade(this);
    panel_ = kit::nineSlice(res::ui2_general_GContentBg_png, kPanel);
    panel_->setPosition(win.width / 2, win.height / 2);
    addChild(panel_);
    close_ = dynamic_cast<StretchButton*>(kit::buildLayout(panel_, kRows, this)[kCloseRow]);

    float top = kTextTop;
    for (int id = kFirstText; id <= kLastText; ++id) {
        Label* l = Label::create(getLineString(dataDispatcher.GetStringData(id)), kit::kFont1, kTextSize,
                                 Size(kTextWidth, 0), TextHAlignment::Left);
        if (!l) continue;
        l->setColor(kTextColour);
        l->setAnchorPoint(Vec2(0, 1));
        l->setPosition(kTextX, top);
        panel_->addChild(l, 1);
        texts_.push_back(l);
        // Each label hangs from its top edge, so the next starts below its real wrapped height:
        // after one 70 high, 590 - 70 - 12 = 508.
        top -= l->getContentSize().height + kTextGap;
    }
    setKeypadEnabled(true);
    return true;
}

void FundRuleShow::onEnter() {
    TouchDispatcherLayer::onEnter();
    ShowUI(true);
}

bool FundRuleShow::outside(Touch* touch) const {
    // Without a panel on the stage every touch counts as outside.
    if (!panel_ || !panel_->getParent()) return true;
    // The box is in the parent's coordinates, so the touch is converted to those first.
    return !panel_->boundingBox().containsPoint(panel_->getParent()->convertToNodeSpace(touch->getLocation()));
}

bool FundRuleShow::touchBegan(Touch* touch) {
    beganOutside_ = outside(touch);
    return true;
}

void FundRuleShow::touchEnded(Touch* touch) {
    if (beganOutside_ && outside(touch)) close();
    beganOutside_ = false;
}

void FundRuleShow::close() {
    // Later calls are ignored, so RemoveUI runs once even if the back key follows the button.
    if (closing_) return;
    closing_ = true;
    RemoveUI(true);
}

void FundRuleShow::keyBackClicked() { close(); }

void FundRuleShow::StrectButtonTouchEnded(int tag, Node*) {
    if (tag == kClose) close();
}
