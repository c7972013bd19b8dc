/*
 * Shows a scrolling list of friends on the left and the player's own cat on the right, with its
 * level, experience bar, next price and gain. nextTry numbers the coming attempt, and both the
 * price label and provokeRefusal work from that number, so what is shown and what is checked share
 * one source. Button presses either raise a warning text or send a request, and results come back
 * as notifications registered in onEnter. rows_ holds the sorted friends and rowOf_ maps a
 * friend's id to its row; neatenData builds them together so that onCat can redraw a single cell.
 */
#include "scenes/economy/FortuneCatLayer.h"

#include <algorithm>
#include <ctime>

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/TextureCache.h"
#include "net/NetDispatcher.h"
#include "net/ResultObjects.h"
#include "net/messages/ArenaSummonRankNotifications.h"
#include "scenes/economy/RewardParts.h"
#include "scenes/economy/TableViewLayer.h"
#include "ui/KitParts.h"
#include "ui/StretchButton.h"
#include "ui/WindowLayout.h"
#include "util/FormatText.h"
#include "util/ResourcePaths.h"
#include "util/SoundManager.h"
#include "util/TextureManager2.h"

using namespace engine;

namespace {
using kit::LayoutRow;

// Several ids are text pieces placed around a number, such as kLevelText before the level and
// kLevelEnd after it. None is 0, which lets provokeRefusal return 0 for "no refusal".
constexpr int kLevelText = 17001, kLevelEnd = 17002, kPacifiedText = 17004, kPriceText = 17005, kGainText = 17006,
              kGainEnd = 17007, kLimitText = 17008, kShortText = 17010, kNoFriendText = 18024, kRefusedText = 18025,
              kPacifyRefusedText = 18091;
constexpr Size kTable(528, 653);
constexpr Size kRow(TableViewLayer::kWidth, TableViewLayer::kHeight);
const Color3B kBrown(90, 50, 20);

// Positions in kFrameRows, used to pick nodes from the result of buildLayout. LeftRow and RightRow
// do the same for their own tables, so each enum must follow any reordering of its table.
enum FrameRow { kCloseRow = 4, kLeftRow = 5, kRightRow = 6 };
constexpr LayoutRow kFrameRows[] = {
    LayoutRow::nineSlice(res::ui2_general_GOuterFrame_png, {0, -40}, {1222, 820}).from(0.5f, 0.5f),
    LayoutRow::nineSlice(res::ui2_general_GContentBg_png, {0, -40}, {1212, 810}).from(0.5f, 0.5f),
    LayoutRow::picture(res::ui2_general_GNamePlate2_png, {0, -6}).from(0.5f, 1).anchor(0.5f, 1).z(1),
    LayoutRow::picture(res::ui2_FortuneCat_titleFortuneCat_png, {0, -48}).from(0.5f, 1).z(2),
    LayoutRow::button(res::ui2_general_btnClose_png, {-40, -40}, FortuneCatLayer::kClose).from(1, 1).z(5),
    LayoutRow::nineSlice(res::ui2_general_frameAttr_png, {30, -40}, {588, 768}).from(0, 0.5f).anchor(0, 0.5f).z(1),
    LayoutRow::nineSlice(res::ui2_general_frameAttr_png, {-30, -40}, {568, 683}).from(1, 0.5f).anchor(1, 0.5f).z(1),
};
enum LeftRow { kPacifyRow = 0 };
constexpr LayoutRow kLeftRows[] = {
    LayoutRow::button(res::ui2_general_btnGExecute_png, {0, 50}, FortuneCatLayer::kPacifyAll)
        .from(0.5f, 0).caption(res::ui2_FortuneCat_careAll_png).z(2),
};
enum RightRow { kBoxRow = 2, kProvokeRow = 3 };
constexpr LayoutRow kRightRows[] = {
    LayoutRow::picture(res::ui2_FortuneCat_cat_jpg, {0, -20}).from(0.5f, 1).anchor(0.5f, 1).scale(0.78f).z(1),
    LayoutRow::picture(res::ui2_FortuneCat_ps_png, {-90, -60}).from(1, 1).z(2),
    LayoutRow::nineSlice(res::ui2_general_colorPopupFrame_png, {0, 20}, {479, 269}).from(0.5f, 0).anchor(0.5f, 0).z(2),
    LayoutRow::button(res::ui2_general_btnGExecute_png, {0, 90}, FortuneCatLayer::kProvoke)
        .from(0.5f, 0).caption(res::ui2_FortuneCat_moneyDrawing_png).z(3),
};

std::string text(int id) { return dataDispatcher.GetStringData(id); }

// Gives 1 to 31 in the device's local time zone, or 0 when the time cannot be converted.
int dayOfMonth(int64_t t) {
    const std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    return localtime_r(&tt, &tm) ? tm.tm_mday : 0;
}

// Looks up the total experience stored for a level. The range test comes before the cast to int,
// so a level beyond 32 bits gives 0 instead of a wrapped row number; a level with no row also
// gives 0.
int64_t catTotal(int64_t level) {
    if (level < 0 || level > INT32_MAX) return 0;
    const tagLevelExperienceData* row = dataDispatcher.GetLevelExperience(static_cast<int>(level));
    return row ? row->CatRequiredExperienceTotal : 0;
}

Label* label(Node* parent, const Vec2& at, float size) {
    Label* l = Label::create("", kit::kFont1, size);
    if (!l) return nullptr;
    l->setColor(kBrown);
    l->setPosition(at);
    parent->addChild(l, 3);
    return l;
}
}  // namespace

FortuneCatLayer* FortuneCatLayer::create() { return engine::createWith<FortuneCatLayer>(); }

// ---------------------------------------------------------------- rules

int FortuneCatLayer::nextTry() {
    // Attempt 0 stands for the free one and is returned when the two day numbers differ. Otherwise
    // the result is one more than the count so far: a catCount of 2 gives attempt 3, and a
    // negative count is treated as 0.
    if (dayOfMonth(userLocalData.getTimestamp()) != dayOfMonth(userLocalData.catTime)) return 0;
    return std::max(0, static_cast<int>(userLocalData.catCount)) + 1;
}

// Returns 0 for the free attempt and -1 when no row exists for the number. Callers must keep -1
// apart from a real price of 0; a negative price in the data is raised to 0 so it cannot be
// mistaken for the missing row.
int FortuneCatLayer::priceOfTry(int tryNumber) {
    if (tryNumber == 0) return 0;
    const tagNumberOfTimesData* row = dataDispatcher.getNumberOfTimes(tryNumber);
    return row ? std::max(0, row->LuckyCatSpend) : -1;
}

// At level 10 this is 5000 + 5000 + 10000 = 20000. The result is 64 bits wide, and refreshLabels
// caps it before printing it as an int.
int64_t FortuneCatLayer::gainAtLevel(int64_t level) { return level * level * 50 + level * 500 + 10000; }

// Returns the id of the text explaining why the attempt is refused, or 0 if it may go ahead. The
// checks run in order: free attempt, VIP limit, price, then diamonds.
int FortuneCatLayer::provokeRefusal() {
    const int attempt = nextTry();
    if (attempt == 0) return 0;   // the day's free provoke
    const tagVipData* vip = dataDispatcher.getVipData(userLocalData.vip);
    // attempt - 1 is the number already counted today. With a CatAmount of 3, attempts 1 to 3 pass
    // and attempt 4 is refused because 3 >= 3; missing VIP data is refused as well.
    if (!vip || attempt - 1 >= vip->CatAmount) return kLimitText;
    const int price = priceOfTry(attempt);
    if (price < 0) return kLimitText;   // a try no row prices is not sold
    // Negative prices were returned above, so the cast cannot turn -1 into a huge number. Having
    // exactly the price is enough.
    return static_cast<unsigned>(price) <= userLocalData.diamond ? 0 : kShortText;
}

// ---------------------------------------------------------------- the window

bool FortuneCatLayer::init() {
    if (!TouchDispatcherLayer::Init(true, true, 0)) return false;
    const Size win = Director::instance().getWinSize();
    setContentSize(win);
    kit::addShade(this);
    Node* frame = Node::create();
    frame->setContentSize(Size(1280, 960));
    frame->setAnchorPoint(Vec2(0.5f, 0.5f));
    frame->setPosition(win.width / 2, win.height / 2);
    addChild(frame, 1);
    const std::vector<Node*> nodes = kit::buildLayout(frame, kFrameRows, this);
    close_ = dynamic_cast<StretchButton*>(nodes[kCloseRow]);
    Node* left = nodes[kLeftRow];
    Node* right = nodes[kRightRow];
    // The side panels are parents for their own layout tables, so the offsets in kLeftRows and
    // kRightRows are relative to the panel and move with it.
    pacify_ = dynamic_cast<StretchButton*>(kit::buildLayout(left, kLeftRows, this)[kPacifyRow]);
    const std::vector<Node*> r = kit::buildLayout(right, kRightRows, this);
    provoke_ = dynamic_cast<StretchButton*>(r[kProvokeRow]);
    Node* box = r[kBoxRow];
    const Size bs = box->getContentSize();
    level_ = label(box, Vec2(bs.width / 2, bs.height - 35), 35);
    Sprite* barBack = kit::picture(res::ui2_PK_ProgressBG_png);
    barBack->setPosition(bs.width / 2, bs.height - 85);
    box->addChild(barBack, 3);
    bar_ = ProgressTimer::create(kit::picture(res::ui2_PK_Progress_png));
    if (bar_) {
        bar_->setType(ProgressTimer::Type::Bar);
        // The midpoint on the left edge and a change rate in x only make the bar grow from left to
        // right at full height.
        bar_->setMidpoint(Vec2(0, 0.5f));
        bar_->setBarChangeRate(Vec2(1, 0));
        bar_->setPosition(barBack->getContentSize().width / 2, barBack->getContentSize().height / 2);
        barBack->addChild(bar_, 1);
    }
    // The arena's bar picture: its size, and a figure that fits in it.
    experience_ = label(barBack, Vec2(barBack->getContentSize().width / 2, barBack->getContentSize().height / 2), 24);
    if (experience_) experience_->setColor(Color3B(255, 255, 255));
    price_ = label(box, Vec2(bs.width / 2, bs.height - 135), 26);
    // A fixed width with a height of 0 lets the long price sentence wrap within the box and take
    // as many lines as it needs.
    if (price_) price_->setDimensions(Size(bs.width - 30, 0));

    // Must run before the table is created and loaded, since the table takes its cell count and
    // contents from rows_.
    neatenData();
    table_ = TableView::create(this, kTable);
    if (table_) {
        table_->setDirection(ScrollDirection::Vertical);
        table_->setVerticalFillOrder(TableView::VerticalFill::TopDown);
        table_->setTableDelegate(this);
        // In the 768 high panel the table's lower edge lies at 768 - 15 - 653 = 100, which leaves
        // the strip below for the button centred at 50.
        table_->setPosition(30, left->getContentSize().height - 15 - kTable.height);
        left->addChild(table_, 1);
        table_->reloadData();
    }
    refreshLabels();
    setKeypadEnabled(true);
    return true;
}

void FortuneCatLayer::onEnter() {
    TouchDispatcherLayer::onEnter();
    auto& nc = NotificationCenter::instance();
    // The first two carry replies to the player's own requests; the last two report a single cat
    // whose row may need redrawing.
    nc.addObserver(this, ArenaSummonRankNotification::kProvokeLuckyCatResult, &FortuneCatLayer::fortuneResult);
    nc.addObserver(this, ArenaSummonRankNotification::kPacifyLuckyCatResult, &FortuneCatLayer::careCatResult);
    nc.addObserver(this, ArenaSummonRankNotification::kChangeUserLuckyCat, &FortuneCatLayer::changeCatData);
    nc.addObserver(this, ArenaSummonRankNotification::kAddUserLuckyCat, &FortuneCatLayer::addCatData);
    ShowUI(true);
}

void FortuneCatLayer::onExit() {
    // Ends what onEnter registered, so a late reply does not call into a layer that has left the
    // scene.
    NotificationCenter::instance().removeAllObservers(this);
    TouchDispatcherLayer::onExit();
    TextureManager2::SharedTextureManager()->removeUnusedRes();
    engine::log("lucky cat: %zu textures cached", TextureCache::instance().keys().size());
}

// Rebuilds both containers from the friend map, copying id, name and value. The rows are a
// snapshot: later changes to the map show up here only after another call.
void FortuneCatLayer::neatenData() {
    rows_.clear();
    rowOf_.clear();
    for (const auto& [id, f] : userLocalData.mapUserFriend)
        rows_.push_back(friendData{static_cast<int>(f.extra), f.name, id});
    // A stable sort keeps friends that compare1 ranks as equal in the map's order, so equal rows
    // do not swap places between rebuilds.
    std::stable_sort(rows_.begin(), rows_.end(), compare1);
    // Filled after the sort, because only then are the row positions final.
    for (size_t i = 0; i < rows_.size(); ++i) rowOf_[rows_[i].id] = static_cast<unsigned>(i);
}

// Takes every figure from userLocalData, so it can be called again after any change there. Each
// label is tested because creating one may have failed.
void FortuneCatLayer::refreshLabels() {
    const int64_t level = std::max(0, userLocalData.catLevel);
    const int64_t exp = std::max(0, userLocalData.catExperience);
    if (level_) level_->setString(text(kLevelText) + FormatText("%u", static_cast<unsigned>(level)) + text(kLevelEnd));
    float percent = 0;
    std::string shown;
    if (level == 0) {
        shown = FormatText("%u/%u", static_cast<unsigned>(exp), static_cast<unsigned>(std::max<int64_t>(0, catTotal(2))));
    } else {
        // Stored totals are cumulative, so the bar shows progress within the current level. With
        // totals of 100 and 300 and 150 experience, have is 50 and span is 200, giving "50/200"
        // and 25 percent.
        const int64_t base = catTotal(level), next = catTotal(level + 1);
        const int64_t have = std::max<int64_t>(0, exp - base), span = std::max<int64_t>(0, next - base);
        shown = FormatText("%u/%u", static_cast<unsigned>(have), static_cast<unsigned>(span));
        // If the next level has no row, its total is 0 and span is clamped to 0; the test then
        // avoids a division by zero and the bar stays empty. Experience beyond the next total is
        // held at 100 percent.
        if (span > 0) percent = static_cast<float>(std::min<int64_t>(100, have * 100 / span));
    }
    if (experience_) experience_->setString(shown);
    if (bar_) bar_->setPercentage(percent);
    const int price = priceOfTry(nextTry());
    if (price_)
        price_->setString(text(kPriceText) + FormatText("%u", static_cast<unsigned>(std::max(0, price))) + text(kGainText) +
                          FormatText("%d", static_cast<int>(std::min<int64_t>(gainAtLevel(level), INT32_MAX))) +
                          text(kGainEnd));
}

Size FortuneCatLayer::cellSizeForTable(TableView*) { return kRow; }

unsigned FortuneCatLayer::numberOfCellsInTableView(TableView*) { return static_cast<unsigned>(rows_.size()); }

// Cells are reused, so the previous friend's row is removed before a new one is added. An index
// past the end still returns a cell, just an empty one.
TableViewCell* FortuneCatLayer::tableCellAtIndex(TableView* table, unsigned idx) {
    TableViewCell* cell = table->dequeueCell();
    if (!cell) cell = TableViewCell::create();
    cell->removeAllChildren();
    if (idx >= rows_.size()) return cell;
    const friendData& f = rows_[idx];
    // Records the position of the friend being drawn, the same entry onCat later uses to find the
    // cell.
    rowOf_[f.id] = idx;
    if (TableViewLayer* row = TableViewLayer::create(static_cast<int>(f.id), f.name, f.value)) cell->addChild(row, 0, kRowTag);
    return cell;
}

// Raises a red text above the given node, or at the centre of the window without one. The point is
// taken through world coordinates because the node sits deeper in the tree than this layer, to
// which the text is added.
void FortuneCatLayer::rise(int textId, Node* from) {
    const Vec2 at = from ? from->convertToWorldSpace(Vec2(50, 100)) : Vec2(getContentSize().width / 2, getContentSize().height / 2);
    ShowWarning(this, text(textId), 50, kit::kFont1, 45, convertToNodeSpace(at), Color3B(255, 0, 0), Vec2(0.5f, 0.5f));
}

void FortuneCatLayer::close() {
    // The back key and the close button can both arrive; only the first call removes the window.
    if (closing_) return;
    closing_ = true;
    RemoveUI(true);
}

void FortuneCatLayer::keyBackClicked() { close(); }

void FortuneCatLayer::StrectButtonTouchEnded(int tag, Node*) {
    // Once closing has begun, no further press may send a request or raise a text.
    if (closing_) return;
    switch (tag) {
    case kClose: close(); break;
    case kPacifyAll:
        // With no friends the warning is shown locally and no request goes out.
        if (userLocalData.mapUserFriend.empty()) rise(kNoFriendText);
        else netDispatcher.pacifyAllLuckyCat();
        break;
    case kProvoke:
        // A local check spares a request that would break the limits known here. The reply can
        // still report a refusal, which fortuneResult handles.
        if (const int refusal = provokeRefusal()) rise(refusal);
        else netDispatcher.provokeLuckyCat();
        break;
    default: break;
    }
}

// ---------------------------------------------------------------- replies

void FortuneCatLayer::fortuneResult(const Payload& p) {
    // Any status but 0 shows the refusal text and leaves the figures alone. On success the labels
    // are read again from userLocalData, which therefore has to be up to date before this
    // notification is posted.
    if (p.asStatus(-1) != 0) return rise(kRefusedText);
    SoundManager::PlayEffect(res::music_sound_18_mp3.str());
    refreshLabels();
}

// Both texts rise from the pacify button. A failure with a reason other than 1 shows nothing, and
// a payload of another type is ignored.
void FortuneCatLayer::careCatResult(const Payload& p) {
    const PacifyResult* r = p.as<PacifyResult>();
    if (!r) return;
    if (r->result == 0) rise(kPacifiedText, pacify_);
    else if (r->reason == 1) rise(kPacifyRefusedText, pacify_);
}

void FortuneCatLayer::onCat(const Payload& p) {
    const PacifyData* d = p.as<PacifyData>();
    // A negative id is dropped before the cast, which would otherwise turn it into a large
    // unsigned key.
    if (!d || d->catId < 0 || !table_) return;
    auto it = rowOf_.find(static_cast<unsigned>(d->catId));
    if (it == rowOf_.end() || it->second >= rows_.size()) return;   // no row: nothing to redraw
    // Redraws just this row, leaving the rest of the list as it is.
    table_->updateCellAtIndex(it->second);
}

// A changed cat and an added one are treated alike. Neither path calls neatenData, so the order
// and number of rows stay as they were.
void FortuneCatLayer::changeCatData(const Payload& p) { onCat(p); }
void FortuneCatLayer::addCatData(const Payload& p) { onCat(p); }
