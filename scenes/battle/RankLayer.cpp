/*
 * Shows three rank lists, for level, atlas and star, in one table under three tabs. tab_ names the
 * open list, and the row helpers read that list from userLocalData. Opening a tab reloads the
 * table with what is already held and asks the server again if the tab's time limit has passed;
 * the result handler then reloads, sets the next limit and scrolls to the top. Limits and scroll
 * offsets are static, so the limits outlast the window, while onExit puts the offsets back to the
 * top. The result observers live from onEnter to onExit.
 */
#include "scenes/battle/RankLayer.h"

#include <algorithm>

#include "data/UserLocalData.h"
#include "engine/CharMapLabel.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/TextureCache.h"
#include "net/NetDispatcher.h"
#include "net/messages/ArenaSummonRankNotifications.h"
#include "ui/KitParts.h"
#include "ui/PopUpButton.h"
#include "ui/StretchButton.h"
#include "ui/WindowLayout.h"
#include "util/FormatText.h"
#include "util/TextureManager2.h"

using namespace engine;

// The local time from which a list may be asked for again; 0 lets the next opening ask at once.
int64_t RankLayer::ms_tRankLevelCD = 0;
int64_t RankLayer::ms_tRankIllustratorCD = 0;
int64_t RankLayer::ms_tRankStarCD = 0;
// The scroll offset of each tab's list. A zero vector stands for one not stored yet, which
// SelectCardChange tests for.
Vec2 RankLayer::ms_rank0Offset;
Vec2 RankLayer::ms_rank1Offset;
Vec2 RankLayer::ms_rank2Offset;

namespace {
using kit::LayoutRow;
namespace note = ArenaSummonRankNotification;

constexpr Size kFrame(1280, 960);
constexpr Size kTabContent(1222, 815);
constexpr Size kPanel(1170, 762);
constexpr Size kHeader(900, 79);
constexpr Size kTable(1170, 648);
constexpr float kBounceBack = 0.5f;

const LayoutRow kFrameRows[] = {
    LayoutRow::button(res::ui2_general_btnClose_png, {-6, -6}, RankLayer::kClose).from(1, 1).anchor(1, 1).z(200),
};
// On the content panel: the header bar over the table.
enum PanelRow { kHeaderRow = 0 };
const LayoutRow kPanelRows[] = {
    LayoutRow::nineSlice(res::ui2_general_frameAttr_png, {0, -12}, kHeader).from(0.5f, 1).anchor(0.5f, 1),
};
// Index of the third picture in kHeaderRows, the one showValueTitle exchanges; keep it in step
// with that table.
enum HeaderRow { kValueTitleRow = 2 };
const LayoutRow kHeaderRows[] = {
    LayoutRow::picture(res::ui2_Rank_chrRank_png, {100, 0}).from(0, 0.5f),
    LayoutRow::picture(res::ui2_Rank_chrPName_png, {400, 0}).from(0, 0.5f),
    LayoutRow::picture(res::ui2_Rank_chrPLevel_png, {750, 0}).from(0, 0.5f),
};
// In tab order, as are kValueTitles below: init fills by index, and showValueTitle reads titles_
// by tab number.
const res::Path* const kTabCaptions[] = {&res::ui2_Rank_chrPLevelqie_png, &res::ui2_Rank_chrHandBook_png,
                                         &res::ui2_Rank_chrStarnum_png};
const res::Path* const kValueTitles[] = {&res::ui2_Rank_chrPLevel_png, &res::ui2_Rank_chrHandBookqie_png,
                                         &res::ui2_Rank_chrStarnumqie_png};
const res::Path* const kPlaceMarks[] = {&res::ui2_Rank_rank1_png, &res::ui2_Rank_rank2_png, &res::ui2_Rank_rank3_png};

// Guards the reads of titles_ by tab, and keeps an unknown card from falling into the default case
// of limitOf and offsetOf, which is the level tab's value.
bool validTab(int tab) { return tab >= RankLayer::kLevelTab && tab <= RankLayer::kStarTab; }
}  // namespace

void RankLayer::resetRequestLimits() { ms_tRankLevelCD = ms_tRankIllustratorCD = ms_tRankStarCD = 0; }

// Returns a reference so that callers can store through it, as callFuncForRankResult does.
int64_t& RankLayer::limitOf(int tab) {
    switch (tab) {
    case kAtlasTab: return ms_tRankIllustratorCD;
    case kStarTab: return ms_tRankStarCD;
    default: return ms_tRankLevelCD;
    }
}

Vec2& RankLayer::offsetOf(int tab) {
    switch (tab) {
    case kAtlasTab: return ms_rank1Offset;
    case kStarTab: return ms_rank2Offset;
    default: return ms_rank0Offset;
    }
}

int64_t RankLayer::localNow() { return UserLocalData::localTime(); }

size_t RankLayer::rowCount(int tab) {
    switch (tab) {
    case kLevelTab: return userLocalData.vLevelRank.size();
    case kAtlasTab: return userLocalData.vIllustratorRank.size();
    case kStarTab: return userLocalData.vStarRank.size();
    default: return 0;
    }
}

// The pointer leads into the list itself, so use it at once: refilling the list can leave it
// dangling. A place past the end gives null, and so does an unknown tab, whose count is 0.
const tagRankRow* RankLayer::row(int tab, size_t place) {
    if (place >= rowCount(tab)) return nullptr;
    switch (tab) {
    case kLevelTab: return &userLocalData.vLevelRank[place];
    case kAtlasTab: return &userLocalData.vIllustratorRank[place];
    case kStarTab: return &userLocalData.vStarRank[place];
    default: return nullptr;
    }
}

RankLayer* RankLayer::create() { return createWith<RankLayer>(); }

RankLayer::~RankLayer() {
    // onExit has usually released the titles and set them to null already. This covers a window
    // that was built but never entered, and the nulls prevent a second release.
    for (Texture2D*& t : titles_) {
        if (t) t->release();
        t = nullptr;
    }
}

bool RankLayer::init() {
    if (!TouchDispatcherLayer::Init(true, true, 0)) return false;
    const Size win = Director::instance().getWinSize();
    setContentSize(win);
    kit::addShade(this);
    Node* frame = kit::nineSlice(res::ui2_general_GBg_png, kFrame);
    frame->setPosition(win.width / 2, win.height / 2);
    addChild(frame);
    close_ = dynamic_cast<StretchButton*>(kit::buildLayout(frame, kFrameRows, this)[0]);

    tabs_ = TableControl::create();
    const TabPictures card{res::ui2_general_tabUnselected_png, res::ui2_general_tabSelected_png};
    if (tabs_ && tabs_->initWithBackground(15, 9, -30, kTabContent, res::ui2_general_GOuterFrame_png, {card, card, card})) {
        tabs_->setAnchorPoint(Vec2(0, 0));
        tabs_->setPosition((kFrame.width - kTabContent.width) / 2 - 15, 20);
        for (size_t i = 0; i < 3 && i < tabs_->cards().size(); ++i) {
            Node* cardNode = tabs_->cards()[i].card;
            Sprite* caption = kit::picture(*kTabCaptions[i]);
            caption->setPosition(cardNode->getContentSize().width / 2, cardNode->getContentSize().height / 2);
            cardNode->addChild(caption, 1);
            // The tabs get empty layers, because the single table lies on a panel of the frame and
            // stays there when the tab changes.
            tabs_->SetContent(static_cast<int>(i), Layer::create());
        }
        frame->addChild(tabs_, 1);
    }

    Node* panel = kit::nineSlice(res::ui2_general_GContentBg_png, kPanel);
    panel->setAnchorPoint(Vec2(0.5f, 0));
    // The bottom edge comes to 20 + 9 + (815 - 762) / 2 = 55.5. The 20 is the height the tabs are
    // placed at and the 9 repeats their second argument above, so change them together.
    panel->setPosition(kFrame.width / 2, 20 + 9 + (kTabContent.height - kPanel.height) / 2);
    // Above the tabs at 1 and below the close button at 200.
    frame->addChild(panel, 150);
    const std::vector<Node*> parts = kit::buildLayout(panel, kPanelRows);
    const std::vector<Node*> header = kit::buildLayout(parts[kHeaderRow], kHeaderRows);
    valueTitle_ = dynamic_cast<Sprite*>(header[kValueTitleRow]);
    for (int i = 0; i < 3; ++i) {
        titles_[i] = TextureCache::instance().addImage(*kValueTitles[i]);
        // The header sprite uses one title at a time; the extra reference keeps the others loaded
        // for the next tab change, until onExit.
        if (titles_[i]) titles_[i]->retain();
    }

    table_ = TableView::create(this, kTable);
    if (table_) {
        table_->setDirection(ScrollDirection::Vertical);
        table_->setVerticalFillOrder(TableView::VerticalFill::TopDown);
        table_->setTableDelegate(this);
        // Shares out the space left under the header: (762 - 79 - 12 - 648) / 2 = 11.5 below the
        // table, where 12 is the header's gap from the panel's top.
        table_->setPosition(0, (kPanel.height - kHeader.height - 12 - kTable.height) / 2);
        panel->addChild(table_, 1);
        table_->reloadData();
        table_->setContentOffset(topOffset(), false);
    }
    tab_ = kLevelTab;
    if (tabs_) {
        // Selected before the delegate is set, so this first choice does not come back as a
        // SelectCardChange. onEnter makes the request for this tab instead.
        tabs_->SetSelected(kLevelTab);
        tabs_->SetDelegate(this);
    }
    setKeypadEnabled(true);
    return true;
}

// The list fills from the top down, so its first row shows at the smallest offset, and scrolling
// on towards later rows raises y.
Vec2 RankLayer::topOffset() const { return table_ ? table_->minContainerOffset() : Vec2(); }

// ---------------------------------------------------------------- stage

void RankLayer::onEnter() {
    TouchDispatcherLayer::onEnter();
    ShowUI(true);
    auto& center = NotificationCenter::instance();
    // The callbacks hold this, so onExit has to remove them before the window goes away.
    for (const char* name : {note::kUserLevelRankResult, note::kIllustratorRankResult, note::kUserStarRankResult})
        center.addObserver(this, name, [this](const Payload& p) { callFuncForRankResult(p); });
    // The window opens on the level tab, so its limit alone is looked at here. Before the limit
    // has passed, the table keeps showing the list already held.
    if (localNow() >= ms_tRankLevelCD) {
        request(kLevelTab);
        if (table_) {
            table_->setContentOffset(topOffset(), false);
            ms_rank0Offset = topOffset();
        }
    }
}

void RankLayer::onExit() {
    const Vec2 top = topOffset();
    // The offsets are static and would carry over into the next window; this makes its lists start
    // at the first row.
    ms_rank0Offset = ms_rank1Offset = ms_rank2Offset = top;
    // Released before removeUnusedRes below, so that the titles no longer count as used through
    // this window.
    for (Texture2D*& t : titles_) {
        if (t) t->release();
        t = nullptr;
    }
    auto& center = NotificationCenter::instance();
    for (const char* name : {note::kUserLevelRankResult, note::kIllustratorRankResult, note::kUserStarRankResult})
        center.removeObserver(this, name);
    unschedule(&RankLayer::callFuncForSchedule);
    TouchDispatcherLayer::onExit();
    TextureManager2::SharedTextureManager()->removeUnusedRes();
}

void RankLayer::keyBackClicked() { StrectButtonTouchEnded(kClose, close_); }

void RankLayer::StrectButtonTouchEnded(int tag, Node*) {
    if (tag == kClose) RemoveUI(true);
}

void RankLayer::request(int tab) {
    switch (tab) {
    case kLevelTab: netDispatcher.getUserLevelRank(); break;
    case kAtlasTab: netDispatcher.getUserIllustratorRank(); break;
    case kStarTab: netDispatcher.getUserStarRank(); break;
    default: break;
    }
}

// ---------------------------------------------------------------- tabs

void RankLayer::showValueTitle(int tab) {
    if (!valueTitle_ || !validTab(tab) || !titles_[tab]) return;
    valueTitle_->setTexture(titles_[tab]);
    const Size s = titles_[tab]->getContentSize();
    // The titles can differ in size, so the rectangle has to follow the new texture.
    valueTitle_->setTextureRect(Rect(0, 0, s.width, s.height));
}

void RankLayer::SelectCardChange(int card, Node*) {
    if (card == tab_ || !validTab(card)) return;
    // Set before reloadData, because the cells built by the reload read their rows through tab_.
    tab_ = card;
    showValueTitle(card);
    if (!table_) return;
    table_->reloadData();
    if (localNow() >= limitOf(card)) {
        request(card);
        if (offsetOf(card) == Vec2()) offsetOf(card) = topOffset();
    }
    // Comes after the reload and returns the list to where UnselectCardChange left it. The rows
    // are those held so far; if a request went out, its result scrolls to the top later.
    table_->setContentOffset(offsetOf(card), false);
}

void RankLayer::UnselectCardChange(int card, Node*) {
    if (!table_ || !validTab(card)) return;
    // The table still has the position of the tab being left, so it is saved under that tab's
    // number.
    offsetOf(card) = table_->getContentOffset();
    table_->setBounceable(false);
    // Bouncing stays off for half a second, until callFuncForSchedule turns it on again.
    scheduleOnce(&RankLayer::callFuncForSchedule, kBounceBack);
}

void RankLayer::callFuncForSchedule(float) {
    if (table_) table_->setBounceable(true);
}

void RankLayer::callFuncForRankResult(const Payload&) {
    if (!table_) return;
    table_->reloadData();
    // The wait counts from the result, not from the request, so without a result the limit stays
    // as it was and the next opening of the tab asks again.
    limitOf(tab_) = localNow() + kRequestSeconds;
    table_->setContentOffset(topOffset(), false);
    offsetOf(tab_) = topOffset();
}

// ---------------------------------------------------------------- rows

TableViewCell* RankLayer::tableCellAtIndex(TableView* table, unsigned idx) {
    TableViewCell* cell = table->dequeueCell();
    if (!cell) cell = TableViewCell::create();
    // A reused cell still holds the pictures and labels of the row it showed before.
    cell->removeAllChildren(true);
    const float midY = kRowHeight / 2;
    Sprite* floor = kit::picture(idx % 2 == 0 ? res::ui2_Rank_rankFloor1_png : res::ui2_Rank_rankFloor2_png);
    floor->setPosition(585, 40);
    cell->addChild(floor);
    // The first three places have pictures; from index 3 on the place is written in digits,
    // starting with 4.
    if (idx < 3) {
        Sprite* mark = kit::picture(*kPlaceMarks[idx]);
        mark->setPosition(252, 40);
        cell->addChild(mark, 1);
    } else if (CharMapLabel* place = CharMapLabel::create(FormatText("%u", idx + 1), res::ui2_Rank_rankDigits_png, 44, 47, '0')) {
        place->setAnchorPoint(Vec2(0.5f, 0.5f));
        place->setPosition(252, 40);
        cell->addChild(place, 1);
    }
    // A place beyond the end of the list gets its floor and place mark but no name or value.
    if (const tagRankRow* r = row(tab_, idx)) {
        for (const auto& [s, x] : {std::pair<std::string, float>{r->name.str(), 552.0f}, {FormatText("%u", r->value), 902.0f}}) {
            if (Label* l = Label::create(s, kit::kFont1, 30)) {
                l->setPosition(x, midY - 0.5f);
                cell->addChild(l, 1);
            }
        }
    }
    return cell;
}

// The player may not scroll into the empty places below the last row of the list.
void RankLayer::scrollViewDidScroll(ScrollView* view) {
    // setContentOffset below can report a scroll of its own; clamping_ keeps that from running
    // this method inside itself.
    if (view != table_ || clamping_) return;
    const float top = topOffset().y;
    const float bottom = table_->maxContainerOffset().y;
    const int n = static_cast<int>(rowCount(tab_));
    // The full scroll range divided by kPlaces - kRowsOnShow is the step of one row. A list two
    // rows longer than the view may scroll two steps from the top, one that fits stays at the top,
    // and one of kPlaces rows reaches the bottom. kPlaces must stay larger than kRowsOnShow.
    const float highest = top + (bottom - top) / (kPlaces - kRowsOnShow) * static_cast<float>(std::max(0, n - kRowsOnShow));
    const Vec2 at = table_->getContentOffset();
    float y = at.y;
    if (y < top) y = top;
    else if (y > highest) y = highest;
    // Within the limits nothing is set, so ordinary scrolling goes on undisturbed.
    if (y == at.y) return;
    clamping_ = true;
    table_->setContentOffset(Vec2(at.x, y), false);
    clamping_ = false;
}
