/*
 * Works out how often each reward tier of an activity can be claimed and shows the tiers as a
 * table. InitData copies the tiers, the accumulated amount and the claims made so far out of
 * dataDispatcher and userLocalData; the counting methods and the table rows work from these
 * copies. A tap on a claim button sends the tier's ID to the server, and the reply comes back as a
 * notification to callFuncForGetResult, which reloads the copies and redraws the table. InitWithID
 * has to come before buildTable, and buildTable before onEnter for the reply to be heard.
 */
#include "scenes/economy/ActivityContent.h"

#include <algorithm>

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "engine/CharMapLabel.h"
#include "engine/Sprite.h"
#include "net/NetDispatcher.h"
#include "net/messages/ActivityNotifications.h"
#include "scenes/economy/ActivityItem.h"
#include "scenes/economy/ExcellentActivity.h"
#include "scenes/economy/RewardParts.h"
#include "ui/KitParts.h"
#include "ui/StretchButton.h"
#include "ui/TouchDispatcherLayer.h"
#include "util/FormatText.h"
#include "util/ResourcePaths.h"
#include "util/SoundManager.h"

using namespace engine;

namespace {
constexpr int kRefusedText = 11010, kTakenText = 11008;
constexpr float kPromptScale = 0.8f;
constexpr int kButtonTag = 1, kHintTag = 2;
constexpr Size kHeader(732, 174);
constexpr Size kTableFrame(727, 468), kTableOuter(737, 478), kTableView(705, 452);

// The strip starts at '/', which comes right before '0' in ASCII, so a text such as 2/5 can use
// the same picture.
CharMapLabel* digits(const std::string& s) {
    return CharMapLabel::create(s, res::ui2_character_digits1_png, 20, 30, '/');
}
}  // namespace

ActivityContent* ActivityContent::create() { return engine::createWith<ActivityContent>(); }

bool ActivityContent::InitWithID(unsigned id) {
    if (!Layer::init()) return false;
    setContentSize(Size(kWidth, kHeight));
    InitData(id);
    return true;
}

void ActivityContent::InitData(unsigned id) {
    auto row = dataDispatcher.activityTable.find(id);
    if (row != dataDispatcher.activityTable.end()) activity_ = row->second;
    tiers_.clear();
    unsigned index = 0;
    // Matching tiers are numbered from 0 without gaps, as the table asks for rows by index. The
    // sign check comes before the cast, or an ActivityID of -1 would turn into 4294967295.
    for (const auto& [key, tier] : dataDispatcher.activityParamTable)
        if (tier.ActivityID >= 0 && static_cast<unsigned>(tier.ActivityID) == id) tiers_[index++] = tier;
    auto acc = userLocalData.mapActivityAccumulate.find(id);
    if (acc != userLocalData.mapActivityAccumulate.end()) {
        accumulatedId_ = acc->second.activityId;
        amount_ = acc->second.amount;
    } else {
        // No record for this activity: nothing has been added up, so no tier is reached.
        accumulatedId_ = static_cast<unsigned>(activity_.ID);
        amount_ = 0;
    }
    taken_.clear();
    // Keyed by the entry's own id, which TakenCount matches against the tier's ID, not its row
    // index.
    for (const auto& [key, entry] : userLocalData.mapUserActivity)
        if (entry.activityId != 0) taken_[entry.id] = entry;
}

unsigned ActivityContent::CanGetCount(unsigned amount, unsigned index) const {
    auto it = tiers_.find(index);
    if (it == tiers_.end() || it->second.RequirementValue <= 0) return 0;
    // An amount of 250 with a requirement of 100 and a limit of 5 gives 2; an amount of 900 gives
    // min(9, 5) = 5. A negative limit counts as 0.
    const unsigned reached = amount / static_cast<unsigned>(it->second.RequirementValue);
    return std::min(reached, static_cast<unsigned>(std::max(0, it->second.UpperLimit)));
}

unsigned ActivityContent::TakenCount(unsigned index) const {
    auto it = tiers_.find(index);
    if (it == tiers_.end()) return 0;
    auto t = taken_.find(static_cast<unsigned>(it->second.ID));
    return t == taken_.end() ? 0 : t->second.count;
}

bool ActivityContent::CanWithdraw() const {
    for (const auto& [index, tier] : tiers_)
        if (TakenCount(index) < CanGetCount(amount_, index)) return true;
    return false;
}

void ActivityContent::onEnter() {
    Layer::onEnter();
    // Without a table there is nothing to redraw, so an object used just for counting does not
    // listen.
    if (table_) {
        observing_ = true;
        // A pointer to a virtual method calls the override, so a derived panel's
        // callFuncForGetResult gets the reply.
        NotificationCenter::instance().addObserver(this, ActivityNotification::kGetUserActivityAwardResult,
                                                   &ActivityContent::callFuncForGetResult);
    }
}

void ActivityContent::onExit() {
    // Takes off what derived classes added for this object as well.
    NotificationCenter::instance().removeAllObservers(this);
    observing_ = false;
    Layer::onExit();
}

void ActivityContent::buildTable(const std::string& titlePicture) {
    const float headerBottom = kHeight - 22 - kHeader.height;
    Sprite* title = kit::picture(res::ui2_general_GFrameTitle2_png);
    title->setPosition(kWidth / 2, headerBottom - 34);
    addChild(title, 1);
    const Size ts = title->getContentSize();
    Sprite* name = kit::picture(titlePicture);
    name->setPosition(ts.width / 2 - 60, ts.height / 2);
    title->addChild(name);
    // The unsigned amount is capped at the largest int, since it is printed with %d.
    if (CharMapLabel* sum = digits(FormatText("%d", static_cast<int>(std::min<unsigned>(amount_, 2147483647u))))) {
        sum->setAnchorPoint(Vec2(1, 0.5f));
        sum->setPosition(ts.width - 30, ts.height / 2);
        title->addChild(sum, 1);
    }
    // Centres the list below the title: the header ends at 558, so the middle is (558 - 68) / 2 =
    // 245.
    const float middle = (headerBottom - 68) / 2;
    Node* outer = kit::nineSlice(res::ui2_general_GOuterFrame_png, kTableOuter);
    outer->setPosition(kWidth / 2, middle);
    addChild(outer);
    Node* frame = kit::nineSlice(res::ui2_general_GContentBg_png, kTableFrame);
    frame->setPosition(kWidth / 2, middle);
    addChild(frame);
    table_ = TableView::create(this, kTableView);
    if (!table_) return;
    table_->setDirection(ScrollDirection::Vertical);
    table_->setVerticalFillOrder(TableView::VerticalFill::TopDown);
    table_->setTableDelegate(this);
    table_->setPosition((kTableFrame.width - kTableView.width) / 2, (kTableFrame.height - kTableView.height) / 2);
    frame->addChild(table_, 1);
    // Asks this object for its rows, so tiers_ must be loaded by now.
    table_->reloadData();
}

Size ActivityContent::tableCellSizeForIndex(TableView*, unsigned idx) {
    const size_t n = tiers_.size();
    // Three tiers give heights of 170, 160 and 170; two give 170 and 160.
    const bool taller = idx == 0 || (n >= 3 && idx + 1 == n);
    return Size(kRowWidth, kRowHeight + (taller ? kRowExtra : 0));
}

unsigned ActivityContent::numberOfCellsInTableView(TableView*) { return static_cast<unsigned>(tiers_.size()); }

TableViewCell* ActivityContent::tableCellAtIndex(TableView* table, unsigned idx) {
    TableViewCell* cell = table->dequeueCell();
    if (!cell) cell = TableViewCell::create();
    // A reused cell still holds the nodes of the row it showed before.
    cell->removeAllChildren();
    auto it = tiers_.find(idx);
    if (it == tiers_.end()) return cell;
    const tagActivityParamData& tier = it->second;
    const Size size = tableCellSizeForIndex(table, idx);
    const bool last = idx + 1 == tiers_.size();
    const float mid = size.height / 2;

    Node* back = kit::nineSlice(res::ui2_general_colorPopupFrame_png, Size(680, 153));
    // y runs upwards, so the last of three or more rows is raised by its extra 10 to leave the
    // space below it, while the first row keeps its extra space above.
    back->setPosition(352.5f, 80 + (last && tiers_.size() >= 3 ? kRowExtra : 0));
    cell->addChild(back);
    const float rowMid = back->getPositionY();

    if (ActivityItem* item = ActivityItem::create()) {
        item->InitWithID(static_cast<unsigned>(std::max(0, tier.ItemID)));
        item->setNum(tier.Amount);
        item->setAnchorPoint(Vec2(0, 0.5f));
        item->setPosition(11 + 12, rowMid);
        cell->addChild(item, 1);
    }
    StretchButton* claim = StretchButton::create();
    claim->initWithBackground(res::ui2_general_btnGExecute2_png, res::ui2_general_btnGExecute2_png,
                              static_cast<int>(idx));
    claim->AddBackgroundCenter(kit::picture(res::ui2_character_chrWithdrawBtn2_png));
    claim->SetDelegate(this);
    claim->setPosition(kRowWidth - 98, rowMid);
    cell->addChild(claim, 1, kButtonTag);
    Sprite* hint = rewardparts::loopingSprite(ExcellentActivity::createAnimation("prompt", 1, 10, 1.0f / 16));
    hint->setScale(kPromptScale);
    hint->setPosition(claim->getPosition());
    cell->addChild(hint, 0, kHintTag);

    const unsigned taken = TakenCount(idx);
    // Claims used up or none reached yet: 2 taken of 2 reached is grey, 2 of 3 is not.
    if (taken >= CanGetCount(amount_, idx)) {
        claim->SetGray(true);
        hint->setVisible(false);
    }
    const float textX = 160;
    if (Label* need = Label::create(dataDispatcher.GetStringData(requirementTextId()), kit::kFont1, 32)) {
        need->setColor(Color3B(90, 50, 20));
        need->setAnchorPoint(Vec2(0, 0.5f));
        need->setPosition(textX, rowMid + 30);
        cell->addChild(need, 1);
        if (CharMapLabel* n = digits(FormatText("%u", static_cast<unsigned>(std::max(0, tier.RequirementValue))))) {
            n->setAnchorPoint(Vec2(0, 0.5f));
            n->setPosition(textX + need->getContentSize().width + 6, rowMid + 30);
            cell->addChild(n, 1);
        }
    }
    if (Label* got = Label::create(dataDispatcher.GetStringData(kTakenText), kit::kFont1, 32)) {
        got->setColor(Color3B(90, 50, 20));
        got->setAnchorPoint(Vec2(0, 0.5f));
        got->setPosition(textX, rowMid - 30);
        cell->addChild(got, 1);
        if (CharMapLabel* n = digits(FormatText("%u/%u", taken, static_cast<unsigned>(std::max(0, tier.UpperLimit))))) {
            n->setAnchorPoint(Vec2(0, 0.5f));
            n->setPosition(textX + got->getContentSize().width + 6, rowMid - 30);
            cell->addChild(n, 1);
        }
    }
    (void)mid;
    return cell;
}

void ActivityContent::StrectButtonTouchEnded(int tag, Node*) {
    if (tag < 0) return;
    // The tag is the row index; the server is sent the tier's ID instead. Nothing changes here
    // until the reply arrives.
    auto it = tiers_.find(static_cast<unsigned>(tag));
    if (it == tiers_.end()) return;
    netDispatcher.GetUserActivityAward(it->second.ID);
}

void ActivityContent::callFuncForGetResult(const Payload& status) {
    if (status.asStatus(-1) != 0) {
        TouchDispatcherLayer::SShowWarning(this, dataDispatcher.GetStringData(kRefusedText), 30, kit::kFont1, 45,
                                           Vec2(kWidth / 2, kHeight / 2), Color3B(255, 0, 0), Vec2(0.5f, 0.5f));
        return;
    }
    // The counts are copies, so they have to be read again before the rows are redrawn.
    InitData(static_cast<unsigned>(activity_.ID));
    if (table_) {
        // Saved and put back so the list stays where the player had scrolled it.
        const Vec2 offset = table_->getContentOffset();
        table_->reloadData();
        table_->setContentOffset(offset);
    }
    SoundManager::PlayEffect(res::music_sound_18_mp3.str());
    if (ExcellentActivity* centre = ExcellentActivity::instance()) centre->setClaimed();
    // Posted only once no tier is left to claim.
    if (!CanWithdraw()) NotificationCenter::instance().post(ExcellentActivity::EA_NOTIFICATION_REFRESHTABLEVIEW);
}
