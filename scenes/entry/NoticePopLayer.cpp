/*
 * Shows the login notices as a list on the left and the chosen one's page on the right. The page
 * is not a node: the host puts it over the game, so a change of row, the close button and leaving
 * the stage each have to tell the host to take it away. A touched row goes through
 * tableCellTouched to showRow, which swaps the detail and then reloads the table so that the
 * highlight moves.
 */
#include "scenes/entry/NoticePopLayer.h"

#include <algorithm>

#include "data/UserLocalData.h"
#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/Director.h"
#include "engine/HostBridge.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "scenes/entry/NoticeWebLayer.h"
#include "ui/KitParts.h"
#include "ui/StretchButton.h"
#include "util/ResourcePaths.h"

using engine::Size;
using engine::Vec2;

namespace {
constexpr float kRowW = 355, kRowH = 105, kEdgeExtra = 10;
constexpr int kEffectFrames = 20;

// The endless highlight of the selected row.
engine::Node* selectionEffect() {
    engine::SpriteFrameCache::instance().addSpriteFramesWithFile(res::effect_uiEffect_activityEffect0_plist,
                                                                 res::effect_uiEffect_activityEffect0_png);
    std::vector<engine::SpriteFrame*> frames;
    // Frames missing from the sheet are skipped; with all 20, at 16 a second, one round lasts 1.25
    // seconds.
    for (int i = 1; i <= kEffectFrames; ++i)
        if (auto* f = engine::SpriteFrameCache::instance().spriteFrameByName("activiti" + std::to_string(i) + ".png"))
            frames.push_back(f);
    engine::Sprite* s = engine::Sprite::createWithSpriteFrameName("activiti1.png");
    if (!s) s = engine::Sprite::create();
    if (!frames.empty())
        s->runAction(engine::RepeatForever::create(
            engine::Animate::create(engine::Animation::createWithSpriteFrames(frames, 1.0f / 16))));
    return s;
}
}  // namespace

NoticePopLayer* NoticePopLayer::create() { return engine::createWith<NoticePopLayer>(); }

bool NoticePopLayer::init() {
    if (!TouchDispatcherLayer::Init(true, true, 0)) return false;
    // The list must be filled before the table is made, because the table gets its row count and
    // titles from notices_.
    InitData();
    const Size win = engine::Director::instance().getWinSize();
    setContentSize(win);

    noticeframe::Parts frame = noticeframe::build(this, this);
    panel_ = frame.panel;
    const Size outer = frame.outer->getContentSize();

    engine::Node* listBg = kit::nineSlice(res::ui2_general_GContentBg_png, Size(372, 754));
    listBg->setAnchorPoint(Vec2(0, 0.5f));
    listBg->setPosition(32, outer.height / 2);
    frame.outer->addChild(listBg);
    table_ = engine::TableView::create(this, Size(kRowW, 754));
    table_->setDirection(engine::ScrollDirection::Vertical);
    table_->setVerticalFillOrder(engine::TableView::VerticalFill::BottomUp);
    table_->setTableDelegate(this);
    table_->setPosition((372 - kRowW) / 2, 0);
    listBg->addChild(table_);

    detailBg_ = kit::nineSlice(res::ui2_general_GContentBg_png, Size(785, 754));
    detailBg_->setAnchorPoint(Vec2(1, 0.5f));
    detailBg_->setPosition(outer.width - 18, outer.height / 2);
    frame.outer->addChild(detailBg_);

    const unsigned count = unsigned(notices_.size());
    // Set before reloadData, since tableCellAtIndex highlights the row that equals selected_. An
    // empty list gives 4294967295, which matches no row.
    selected_ = count - 1;   // the notice received first (wraps when there is none)
    table_->reloadData();
    if (count > 0) detailBg_->addChild(showSingleNotice(notices_[count - 1]), 0, kShownNoticeTag);
    return true;
}

void NoticePopLayer::onEnter() {
    TouchDispatcherLayer::onEnter();
    ShowUI(true);
}

void NoticePopLayer::onExit() {
    // The hub leaves with the list still open: the host's page must not stay over the next scene.
    if (pageShown_) ToRemoveNoticeUrl();
    TouchDispatcherLayer::onExit();
}

// The table fills from the bottom, so the copy is reversed to put the first notice on top.
// Received as A, B, C it is stored as C, B, A, and row 2, which is A, is the topmost.
void NoticePopLayer::InitData() {
    notices_ = userLocalData.vNoticeReceive;
    std::reverse(notices_.begin(), notices_.end());
}

engine::Node* NoticePopLayer::showSingleNotice(const tagNoticeReceive& notice) {
    engine::Layer* holder = engine::Layer::create();
    holder->setContentSize(Size(785, 754));
    engine::Node* pageFrame = kit::nineSlice(res::ui2_general_frameAttr_png, Size(770, 730));
    pageFrame->setAnchorPoint(Vec2(0.5f, 0));
    pageFrame->setPosition(392.5f, 10);
    holder->addChild(pageFrame);

    // Takes the previous page away before the next is shown. This also clears pageShown_, so the
    // flag has to be set after it.
    ToRemoveNoticeUrl();
    if (engine::HostBridge::instance().hasMethod("FunShowNoticeUrlInfo")) {
        // For a view of 1024 by 768 the rectangle is x 342, y 106, width 516 and height 484.
        noticepage::show(noticepage::rectFor(noticepage::Window::Pop, pageFrame->getPosition(),
                                             pageFrame->getContentSize(),
                                             engine::Director::instance().view().getFrameSize()),
                         noticepage::pageUrl(notice.page));
        pageShown_ = true;
    }
    return holder;
}

void NoticePopLayer::ToRemoveNoticeUrl() {
    pageShown_ = false;
    noticepage::remove();
}

void NoticePopLayer::ReloadTabData() {
    if (table_) table_->reloadData(true);
}

Size NoticePopLayer::tableCellSizeForIndex(engine::TableView*, unsigned idx) {
    // Comparing idx + 1 avoids size() - 1, which would wrap on an empty list. Three rows are 115,
    // 105 and 115 high.
    const bool edge = idx == 0 || idx + 1 == notices_.size();
    return Size(kRowW, kRowH + (edge ? kEdgeExtra : 0));
}

unsigned NoticePopLayer::numberOfCellsInTableView(engine::TableView*) { return unsigned(notices_.size()); }

engine::TableViewCell* NoticePopLayer::tableCellAtIndex(engine::TableView* table, unsigned idx) {
    engine::TableViewCell* cell = table->dequeueCell();
    if (!cell) cell = engine::TableViewCell::create();
    // A reused cell can still carry the button of the row it showed before.
    cell->removeAllChildren(true);
    if (idx >= notices_.size()) return cell;

    StretchButton* button = StretchButton::create();
    button->initWithBackground(res::ui2_general_GActivityBtn_png, res::ui2_general_GActivityBtn_png, int(idx) + 1);
    button->setAnchorPoint(Vec2(0.5f, 0.5f));
    // The middle of a plain row is 52.5. The bottom row's extra 10 goes below its button, which is
    // raised to 62.5; a single row keeps 52.5, and its extra lies above.
    const bool lifted = idx == 0 && idx + 1 != notices_.size();
    button->setPosition(177.5f, 52.5f + (lifted ? kEdgeExtra : 0));
    button->SetDelegate(this);
    cell->addChild(button);

    const Size b = button->getContentSize();
    engine::Label* title = engine::Label::create(notices_[idx].title, "DroidSansFallback1.ttf", 35);
    title->setAnchorPoint(Vec2(0, 0.5f));
    title->setPosition(30, b.height / 2);
    button->AddBackground(title);
    if (idx == selected_) {
        engine::Node* effect = selectionEffect();
        effect->setPosition(b.width / 2, b.height / 2);
        button->AddBackground(effect);
    }
    return cell;
}

void NoticePopLayer::tableCellTouched(engine::TableView*, engine::TableViewCell* cell) {
    // A negative index would become a huge row number in the cast below.
    if (!cell || cell->getIdx() < 0) return;
    showRow(unsigned(cell->getIdx()));
}

void NoticePopLayer::showRow(unsigned index) {
    selected_ = index;
    if (detailBg_) detailBg_->removeChildByTag(kShownNoticeTag, true);
    if (index < notices_.size() && detailBg_) detailBg_->addChild(showSingleNotice(notices_[index]), 0, kShownNoticeTag);
    ReloadTabData();
}

void NoticePopLayer::StrectButtonTouchEnded(int tag, engine::Node*) {
    if (tag != noticeframe::kCloseTag) return;   // the rows' buttons; the table reports the touch
    // These point into the children removed next; showRow and ReloadTabData test them for null
    // before use. The layer itself stays, emptied.
    table_ = nullptr;
    detailBg_ = panel_ = nullptr;
    removeAllChildren(true);
    ToRemoveNoticeUrl();
}
