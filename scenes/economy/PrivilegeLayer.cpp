/*
 * Builds a popup that shows one page of the privilege table at a time. init lays out the widgets,
 * works out level and bar from the player's experience and opens the page of that level. Both
 * arrows and init go through showPage, which copies the table row, refits the scroll view to the
 * text and ends in updateArrows, so the arrows follow page_ and count_. The window leaves either
 * through close or by putting a RechargeLayer in its own place, and closing_ lets just one of the
 * two happen.
 */
#include "scenes/economy/PrivilegeLayer.h"

#include <algorithm>

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "engine/Director.h"
#include "scenes/economy/RechargeLayer.h"
#include "scenes/economy/RewardParts.h"
#include "ui/KitParts.h"
#include "ui/StretchButton.h"
#include "ui/WindowLayout.h"
#include "util/FormatText.h"
#include "util/GlobalEntity.h"
#include "util/ResourcePaths.h"

using namespace engine;

namespace {
using kit::LayoutRow;

constexpr Size kPanel(1260, 900);
constexpr Size kFrame(1210, 840);
constexpr Size kPageView(1000, 520);
constexpr Vec2 kPageAt(105, 40);
constexpr float kNumberSize = 30;
const Color3B kTextColour(90, 50, 20);
const Color3B kNumberColour(48, 28, 12);   // dark on the light arrows

// An index into the nodes buildLayout returns for kPanelRows, so it has to follow the order of
// that table.
enum PanelRow { kCloseRow = 0 };
constexpr LayoutRow kPanelRows[] = {
    LayoutRow::button(res::ui2_general_btnClose_png, {-40, -40}, PrivilegeLayer::kClose).from(1, 1).z(5),
};
// Indexes into the nodes built from kFrameRows, counted from 0: the two title pictures take 0 and
// 1, so the VIP plate is 2 and the right arrow 6. A row inserted in the table shifts the rows
// after it, and these values must shift with them.
enum FrameRow { kVipRow = 2, kRechargeRow = 3, kBarBackRow = 4, kLeftRow = 5, kRightRow = 6 };
constexpr LayoutRow kFrameRows[] = {
    LayoutRow::picture(res::ui2_general_GNamePlate2_png, {0, -4}).from(0.5f, 1).z(1),
    LayoutRow::picture(res::ui2_character_chrVipPrivilege_png, {0, 2}).from(0.5f, 1).z(2),
    LayoutRow::picture(res::ui2_tmall_tmallVip_png, {100, -150}).from(0, 1).z(2),
    LayoutRow::button(res::ui2_general_btnGExecute_png, {-140, -150}, PrivilegeLayer::kRecharge)
        .from(1, 1).caption(res::ui2_character_chrRecharge_png).z(2),
    LayoutRow::picture(res::ui2_tmall_tmallProgressFloor_png, {0, -150}).from(0.5f, 1).z(2),
    LayoutRow::button(res::ui2_general_btnPointRight_png, {52, 300}, PrivilegeLayer::kPrevious).z(3),
    LayoutRow::button(res::ui2_general_btnPointRight_png, {-52, 300}, PrivilegeLayer::kNext).from(1, 0).z(3),
};
}  // namespace

PrivilegeLayer* PrivilegeLayer::create() { return engine::createWith<PrivilegeLayer>(); }

// Forwards to the recharge window's calculation, so both windows show the same level and bar for
// the same experience.
float PrivilegeLayer::GetVipProgressByExp(unsigned exp, unsigned* shown, unsigned* needed, unsigned* level) {
    return RechargeLayer::GetVipProgressByExp(exp, shown, needed, level);
}

// init calls this before it creates any widget, because the page label is made from fontName_ and
// fontSize_.
void PrivilegeLayer::InitData() {
    page_ = 0;
    count_ = 0;
    fontName_ = kit::kFont1;
    fontSize_ = 30;
}

bool PrivilegeLayer::init() {
    if (!TouchDispatcherLayer::Init(true, true, 0)) return false;
    InitData();
    const Size win = Director::instance().getWinSize();
    setContentSize(win);
    kit::addShade(this);
    const rewardparts::Popup popup = rewardparts::addPopup(this, kPanel, kFrame);
    Node* panel = popup.panel;
    Node* frame = popup.frame;
    close_ = dynamic_cast<StretchButton*>(kit::buildLayout(panel, kPanelRows, this)[kCloseRow]);
    const std::vector<Node*> nodes = kit::buildLayout(frame, kFrameRows, this);
    // The casts give null when a row's node is no StretchButton, which is why the arrows are
    // tested before each use.
    recharge_ = dynamic_cast<StretchButton*>(nodes[kRechargeRow]);
    left_ = dynamic_cast<StretchButton*>(nodes[kLeftRow]);
    right_ = dynamic_cast<StretchButton*>(nodes[kRightRow]);
    if (left_) left_->setScaleX(-1);   // the one arrow picture, turned to the left

    unsigned shown = 0, needed = 0, level = 0;
    // Experience is stored signed. Without the clamp a value of -1 would turn into 4294967295 in
    // the cast and show the highest progress instead of none.
    const float percent = GetVipProgressByExp(static_cast<unsigned>(std::max(0, userLocalData.vipExperience)), &shown,
                                              &needed, &level);
    Node* vipPlate = nodes[kVipRow];
    if (CharMapLabel* vip = CharMapLabel::create(FormatText("%u", level), res::ui2_character_digits3_png, 114, 107, '/')) {
        vip->setAnchorPoint(Vec2(0.5f, 0.5f));
        vip->setScale(0.5f);
        vip->setPosition(vipPlate->getContentSize().width + 40, vipPlate->getContentSize().height / 2);
        vipPlate->addChild(vip);
    }
    Node* barBack = nodes[kBarBackRow];
    if (ProgressTimer* bar = ProgressTimer::create(kit::picture(res::ui2_tmall_tmallProgress_png))) {
        bar->setType(ProgressTimer::Type::Bar);
        // With the midpoint at the left edge and a change rate of 1 in x and 0 in y, the bar grows
        // from left to right at full height.
        bar->setMidpoint(Vec2(0, 0.5f));
        bar->setBarChangeRate(Vec2(1, 0));
        bar->setPercentage(percent);
        bar->setPosition(barBack->getContentSize().width / 2, barBack->getContentSize().height / 2);
        barBack->addChild(bar, 1);
    }
    // '/' stands directly before '0' in ASCII, so one run of characters starting there covers the
    // digits and the separator of a text such as 30/100.
    if (CharMapLabel* figures = CharMapLabel::create(FormatText("%u/%u", shown, needed), res::ui2_character_digits1_png, 20, 30, '/')) {
        figures->setAnchorPoint(Vec2(0.5f, 0.5f));
        figures->setPosition(barBack->getContentSize().width / 2, barBack->getContentSize().height / 2);
        barBack->addChild(figures, 2);
    }

    // The width is fixed and the height of 0 leaves it to the wrapped text; showPage reads the
    // resulting height. The anchor at the top left makes the text hang down from the position set
    // there.
    text_ = Label::create("", fontName_, fontSize_, Size(kPageView.width, 0), TextHAlignment::Left);
    text_->setColor(kTextColour);
    text_->setAnchorPoint(Vec2(0, 1));
    view_ = ScrollView::create(kPageView);
    view_->getContainer()->addChild(text_);
    view_->setDirection(ScrollDirection::Vertical);
    view_->setDelegate(this);
    view_->setPosition(kPageAt);
    frame->addChild(view_, 2);
    for (StretchButton* arrow : {left_, right_}) {
        if (!arrow) continue;
        Label* number = Label::create("", kit::kFont1, kNumberSize);
        number->setColor(kNumberColour);
        number->setScaleX(arrow->getScaleX());   // reads the right way round on the turned arrow
        number->setPosition(arrow->getContentSize().width / 2, arrow->getContentSize().height / 2);
        arrow->addChild(number, 2);
        (arrow == left_ ? leftNumber_ : rightNumber_) = number;
    }

    // Has to be set before showPage runs, which turns down every index while count_ is 0.
    count_ = static_cast<int>(dataDispatcher.vipPrivilegeTable.size());
    const int vip = static_cast<int>(level);
    // Levels count from 1 and pages from 0, so level 5 opens page 4, and levels 0 and 1 both open
    // page 0. With 10 rows, level 12 gives 11 here and is cut to 9 below. An empty table ends at
    // page 0.
    page_ = vip > 1 ? vip - 1 : 0;
    // A level past the last page opens on the last page.
    page_ = std::min(page_, std::max(0, count_ - 1));
    showPage(page_);
    setKeypadEnabled(true);
    return true;
}

void PrivilegeLayer::onEnter() {
    TouchDispatcherLayer::onEnter();
    ShowUI(true);
}

void PrivilegeLayer::showPage(int index) {
    // The arrows are refreshed even for a refused index. With an empty table init comes through
    // here, and this is what hides both of them.
    if (index < 0 || index >= count_) {
        updateArrows();
        return;
    }
    page_ = index;
    // The lookup goes by VIP level, so page 0 asks for level 1. When there is no such row a
    // default record takes its place, so the text of the page before does not stay on screen.
    const tagVipPrivilegeData* row = dataDispatcher.getVipPrivilegeData(index + 1);
    data_ = row ? *row : tagVipPrivilegeData();
    if (text_) text_->setString(getLineString(data_.Content));
    if (view_ && text_) {
        // The content is never shorter than the view: a text 300 high still gets 520 and sits at
        // the upper edge, while one of 800 gets 800 and can be scrolled. The size is set before
        // the offset, so that the minimum offset is worked out for this page and not for the last
        // one.
        const float height = std::max(kPageView.height, text_->getContentSize().height);
        view_->setContentSize(Size(kPageView.width, height));
        text_->setPosition(0, height);
        view_->setContentOffset(view_->minContainerOffset(), false);   // the page's top
    }
    updateArrows();
}

// The figures are the levels of the neighbouring pages. On page 3 of 10, which is level 4, the
// left arrow reads 3 and the right one 5; on page 8 the right one reads count_, 10. At either end
// the arrow that leads nowhere is hidden, so its figure is not seen.
void PrivilegeLayer::updateArrows() {
    if (leftNumber_) leftNumber_->setString(page_ < 2 ? std::string("1") : FormatText("%u", unsigned(page_)));
    if (rightNumber_)
        rightNumber_->setString(FormatText("%u", unsigned(page_ < count_ - 2 ? page_ + 2 : count_)));
    if (left_) left_->setVisible(page_ > 0);
    if (right_) right_->setVisible(page_ < count_ - 1);
}

// The close button and the back key both end here. The flag drops a second request, and also one
// that comes after the swap to the recharge window has begun.
void PrivilegeLayer::close() {
    if (closing_) return;
    closing_ = true;
    RemoveUI(true);
}

void PrivilegeLayer::keyBackClicked() { close(); }

void PrivilegeLayer::StrectButtonTouchEnded(int tag, Node*) {
    switch (tag) {
    case kClose: close(); break;
    case kRecharge: {
        // The parent is fetched while this window still hangs in the tree, and closing_ is set
        // only once there is a parent, so a refused swap leaves the window usable.
        Node* parent = getParent();
        if (closing_ || !parent) break;
        closing_ = true;
        // In this window's place: over the hub that is z 10000, above its own z-7 parts (the
        // rolling notice among them), and under the tag the hub closes windows by.
        if (RechargeLayer* recharge = RechargeLayer::create()) parent->addChild(recharge, getZOrder(), getTag());
        // Comes last because removal can destroy this object; z order and tag have been read by
        // then, and no member may be used after it.
        removeFromParentAndCleanup(true);
        break;
    }
    case kPrevious:
        if (page_ >= 1) showPage(page_ - 1);
        break;
    case kNext:
        if (page_ < count_ - 1) showPage(page_ + 1);
        break;
    default: break;
    }
}
