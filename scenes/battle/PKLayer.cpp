/*
 * Builds the arena window from layout tables and stored player data, then keeps it in step with
 * server replies. init lays out both columns from userLocalData, so the window already shows
 * stored values before onEnter subscribes to the replies and asks for a fresh opponent list.
 * Button taps funnel through StrectButtonTouchEnded, which opens child windows or sends a request;
 * the matching reply handler then refreshes the labels, shows a toast or starts the fight. A
 * one-second timer drives the cooldown panel. leaving_ is the shared lock: once an accepted fight
 * begins the scene change, taps and the back key are ignored.
 */
#include "scenes/battle/PKLayer.h"

#include <algorithm>
#include <climits>
#include <ctime>

#include "data/DataDispatcher.h"
#include "data/SceneResourceLists.h"
#include "data/UserLocalData.h"
#include "engine/Director.h"
#include "engine/ProgressTimer.h"
#include "engine/SpriteFrameCache.h"
#include "net/NetDispatcher.h"
#include "net/messages/ArenaSummonRankNotifications.h"
#include "net/messages/TaskShopNotifications.h"
#include "scenes/battle/PKnotes.h"
#include "scenes/battle/RankLayer.h"
#include "scenes/battle/WarScene.h"
#include "scenes/economy/TMallLayer.h"
#include "scenes/pets/FormationLayer.h"
#include "scenes/town/PrimaryCity.h"
#include "ui/ArenaRewardTips.h"
#include "ui/GraySprite.h"
#include "ui/ItemLayer.h"
#include "ui/KitParts.h"
#include "ui/PopupWindow.h"
#include "ui/StretchButton.h"
#include "ui/WindowLayout.h"
#include "util/FormatText.h"
#include "util/LoadList.h"
#include "util/SoundManager.h"
#include "util/TextureManager2.h"

using namespace engine;

namespace {
using kit::LayoutRow;
namespace note = ArenaSummonRankNotification;

// Several of these ids start a run, and code adds an offset to them: the titles from
// kFirstTitleText, and the refusals from kFightRefusedText, kRewardRefusedText and
// kBuyRefusedText. Renumbering one therefore moves its whole run. The runs may share entries with
// named ids: the second purchase refusal, 15036 + 1, is also kNoPurchasesText.
constexpr int kStandingText = 15001, kHonourText = 15002, kReputeText = 15003, kChallengesText = 15004,
              kCooldownText = 15005, kRewardText = 15006, kRewardHintText = 15007, kRowRankText = 15008,
              kOwnRankText = 15009, kBuyQuestionText = 15010, kFirstTitleText = 15011, kCoolingText = 15021,
              kNoChallengesText = 15022, kFightRefusedText = 15027, kRewardRefusedText = 15031,
              kOffRankText = 15034, kBoughtText = 15035, kBuyRefusedText = 15036, kNoPurchasesText = 15037,
              kPurchasesLeftText = 10670, kVipNeededText = 18020;
// Ranks 1 to 1000 print as numbers; 0, negative ranks and 1001 upward print the off-list text.
constexpr int kListedRanks = 1000;   // ranks past this are shown as "off the list"
constexpr float kRise = 50;
constexpr float kFadeSeconds = 0.3f;
constexpr Size kFrame(1280, 960);
constexpr Size kLeft(530, 810), kRight(660, 810);
constexpr Size kTable(600, 725);
const Color3B kYellow(255, 238, 34);

// Indexes into the node list that buildLayout returns for kFrameRows, so they must follow the
// table's order; the close button takes index 0. The row enums further down are tied to their own
// tables in the same way.
enum FrameRow { kTitleRow = 1, kLeftRow, kRightRow };
// The two columns fit the 1280-wide frame with equal margins: the left one spans 32 to 562, the
// right one 588 to 1248, which leaves 32 on the far side as well.
const LayoutRow kFrameRows[] = {
    LayoutRow::button(res::ui2_general_btnClose_png, {-6, -6}, PKLayer::kClose).from(1, 1).anchor(1, 1).z(5),
    LayoutRow::picture(res::ui2_general_GNamePlate2_png, {0, -48}).from(0.5f, 1).z(4),
    LayoutRow::nineSlice(res::ui2_general_GOuterFrame_png, {32, 36}, kLeft).anchor(0, 0),
    LayoutRow::nineSlice(res::ui2_general_GOuterFrame_png, {588, 36}, kRight).anchor(0, 0),
};

// The left column, from the bottom up: the four buttons, the reward, the standing.
enum LeftRow { kRewardRow = 5, kStandingRow };
// Rows 5 and 6 are the panels that buildLeft fills, so a row inserted before them shifts
// kRewardRow and kStandingRow. Vertically the reward panel ends at 205 + 140 = 345 and the
// standing panel starts at 355, a gap of 10.
const LayoutRow kLeftRows[] = {
    LayoutRow::nineSlice(res::ui2_general_GColorBg_png, {0, 0}, Size(510, 790)).from(0.5f, 0.5f).anchor(0.5f, 0.5f),
    LayoutRow::button(res::ui2_general_bt_chongzhi_png, {140, 62}, PKLayer::kFormation).caption(res::ui2_character_chr_change_team_png),
    LayoutRow::button(res::ui2_general_bt_chongzhi_png, {390, 62}, PKLayer::kHistory).caption(res::ui2_character_chr_vs_notes_png),
    LayoutRow::button(res::ui2_general_bt_chongzhi_png, {140, 152}, PKLayer::kRankings).caption(res::ui2_character_chr_ranking_list_png),
    LayoutRow::button(res::ui2_general_bt_chongzhi_png, {390, 152}, PKLayer::kShop).caption(res::ui2_character_chr_honour_shop_png),
    LayoutRow::nineSlice(res::ui2_general_frameChrPopup_png, {0, 205}, Size(490, 140)).from(0.5f, 0).anchor(0.5f, 0),
    LayoutRow::nineSlice(res::ui2_general_frameChrPopup_png, {0, 355}, Size(490, 440)).from(0.5f, 0).anchor(0.5f, 0),
};
// On the reward panel (490 x 140).
enum RewardLine { kRewardHintRow = 1 };
// The second line must stay at index 1, because buildLeft colours it yellow through
// kRewardHintRow.
const LayoutRow kRewardRows[] = {
    LayoutRow::label(kRewardText, {24, 98}, 30).anchor(0, 0.5f),
    LayoutRow::label(kRewardHintText, {24, 44}, 26).anchor(0, 0.5f),
};
// On the standing panel (490 x 440).
enum StandingRow { kReputeCaptionRow = 0, kChallengesCaptionRow };
// Both captions are anchored at their left edge, so position plus width gives the right edge;
// buildStanding relies on that to place the bar and the count beside them whatever the length of
// the text.
const LayoutRow kStandingRows[] = {
    LayoutRow::label(kReputeText, {24, 200}, 30).anchor(0, 0.5f),
    LayoutRow::label(kChallengesText, {24, 130}, 30).anchor(0, 0.5f),
};
// The cooldown's caption, on a panel of its own that shows only while the cooldown runs.
const LayoutRow kCooldownRows[] = {
    LayoutRow::label(kCooldownText, {24, 60}, 30).anchor(0, 0.5f),
};

std::string text(int id) { return dataDispatcher.GetStringData(id); }

// Adds the new label to the parent and hands it back only for later changes. It returns null when
// the label can't be created, which is why code that updates a stored label checks it first.
Label* label(Node* parent, const std::string& s, float size, Vec2 at, Vec2 anchor, int z = 1) {
    Label* l = Label::create(s, kit::kFont1, size);
    if (!l) return nullptr;
    l->setAnchorPoint(anchor);
    l->setPosition(at);
    parent->addChild(l, z);
    return l;
}

// The repute title's picture: titles count from 1, a title of 0 shows the first.
std::string titlePicture(int title) { return FormatText(res::format_reputeTitle_png.str(), std::max(0, title - 1)); }

// A portrait from the people icon sheet, or a picture of its own.
Sprite* portrait(int photo) {
    // The same formatted name serves both lookups: first as a frame in the loaded sheets, then as
    // a picture file when no such frame is registered.
    const std::string name = FormatText(res::format_iconHead_png.str(), photo);
    if (SpriteFrameCache::instance().spriteFrameByName(name)) return Sprite::createWithSpriteFrameName(name);
    return kit::picture(name);
}

// Returns null when creation or the background setup fails, so callers place and add the button
// only inside an if. The button isn't attached to a parent here.
StretchButton* makeButton(const std::string& background, int tag, StretchButtonDelgate* delegate) {
    StretchButton* b = StretchButton::create();
    if (!b || !b->initWithBackground(background, background, tag)) return nullptr;
    b->SetDelegate(delegate);
    return b;
}
}  // namespace

PKLayer* PKLayer::create() { return createWith<PKLayer>(); }

bool PKLayer::init() {
    if (!TouchDispatcherLayer::Init(true, true, 0)) return false;
    const Size win = Director::instance().getWinSize();
    setContentSize(win);
    // isPVP is read here but cleared in onEnter. A window created on the way back from an arena
    // battle thus skips its opening animation once, and a later onEnter animates again.
    showAnimated_ = !PrimaryCity::isPVP;

    kit::addShade(this);
    frame_ = kit::nineSlice(res::ui2_general_GBg_png, kFrame);
    frame_->setPosition(win.width / 2, win.height / 2);
    addChild(frame_);
    // Passing this as the last argument makes the window the delegate of the buttons in the table,
    // so their taps arrive in StrectButtonTouchEnded with the tags given there.
    const std::vector<Node*> nodes = kit::buildLayout(frame_, kFrameRows, this);
    Node* plate = nodes[kTitleRow];
    Sprite* title = kit::picture(res::ui2_PK_PKTitle_png);
    title->setPosition(plate->getContentSize().width / 2, plate->getContentSize().height / 2);
    plate->addChild(title);
    buildLeft(nodes[kLeftRow]);

    Node* right = nodes[kRightRow];
    Node* back = kit::nineSlice(res::ui2_general_GColorBg_png, Size(kRight.width - 20, kRight.height - 20));
    back->setPosition(kRight.width / 2, kRight.height / 2);
    right->addChild(back);
    const int rank = userLocalData.rank;
    // The rank is checked at both ends before the cast to unsigned, so a negative value can't
    // print as a huge number. Rank 37 prints as a number, while 0 or 1500 prints the off-list
    // text.
    const std::string own = rank >= 1 && rank <= kListedRanks ? FormatText("%s %u", text(kOwnRankText), unsigned(rank))
                                                              : FormatText("%s %s", text(kOwnRankText), text(kOffRankText));
    rankLabel_ = label(right, own, 34, Vec2(kRight.width / 2, kRight.height - 42), Vec2(0.5f, 0.5f));
    table_ = TableView::create(this, kTable);
    if (table_) {
        table_->setDirection(ScrollDirection::Vertical);
        table_->setVerticalFillOrder(TableView::VerticalFill::TopDown);
        table_->setTableDelegate(this);
        // The table is centred across the column, (660 - 600) / 2 = 30, and its top edge lies at
        // 14 + 725 = 739, below the rank line centred at 810 - 42 = 768.
        table_->setPosition((kRight.width - kTable.width) / 2, 14);
        right->addChild(table_, 1);
        // Fills the rows from the list already stored. inList_ is still false at this point, so no
        // row is marked as the player's own until dataLoadOver has run checkRank and reloaded the
        // table.
        table_->reloadData();
    }
    setKeypadEnabled(true);
    return true;
}

void PKLayer::buildLeft(Node* column) {
    const std::vector<Node*> nodes = kit::buildLayout(column, kLeftRows, this);
    rewardPanel_ = nodes[kRewardRow];
    const std::vector<Node*> reward = kit::buildLayout(rewardPanel_, kRewardRows);
    if (auto* hint = dynamic_cast<Label*>(reward[kRewardHintRow])) hint->setColor(kYellow);
    // With no record for the item, rewardIcon_ stays null and touchEnded ignores touches, so the
    // reward panel keeps its text but has no icon to tap.
    if (const tagItemData* item = dataDispatcher.GetItems(kRewardItem)) {
        rewardIcon_ = ItemLayer::Create(item->Icon, ItemBackgroundNormal, ItemBorder1);
        if (rewardIcon_) {
            rewardIcon_->setAnchorPoint(Vec2(0.5f, 0.5f));
            // Makes the centre anchor count for positioning; if the anchor were ignored,
            // setPosition would place the icon's lower left corner and it would sit off centre.
            rewardIcon_->ignoreAnchorPointForPosition(false);
            rewardIcon_->setPosition(rewardPanel_->getContentSize().width - 80, rewardPanel_->getContentSize().height / 2);
            rewardPanel_->addChild(rewardIcon_, 1);
        }
    }
    buildStanding(nodes[kStandingRow]);
}

void PKLayer::buildStanding(Node* panel) {
    const std::vector<Node*> nodes = kit::buildLayout(panel, kStandingRows, this);
    const Size s = panel->getContentSize();
    // A title of 0 is treated as title 1, both for the text and for the next title's requirement.
    // Title 3 reads text 15011 + 3 - 1 = 15013 and takes its requirement from the row of title 4.
    const int title = std::max(1, userLocalData.reputeTitle);
    titleLabel_ = label(panel, text(kStandingText) + text(kFirstTitleText + title - 1), 32, Vec2(s.width / 2, s.height - 32),
                        Vec2(0.5f, 0.5f));
    Sprite* badge = kit::picture(titlePicture(userLocalData.reputeTitle));
    badge->setPosition(s.width / 2 - 110, 318);
    panel->addChild(badge, 1);
    honourLabel_ = label(panel, FormatText("%s  %u", text(kHonourText), userLocalData.honor), 30, Vec2(s.width / 2 + 10, 318),
                         Vec2(0, 0.5f));

    // The repute bar runs to the next title's requirement.
    const tagLevelExperienceData* next = dataDispatcher.GetLevelExperience(title + 1);
    // No row for the next title gives a need of 0, which the percentage below tests before
    // dividing; the bar then stays empty.
    const int64_t need = next ? next->ReputeRequiredExperience : 0;
    const int64_t repute = std::max<int64_t>(0, userLocalData.repute);
    Node* captionRow = nodes[kReputeCaptionRow];
    Sprite* barBack = kit::picture(res::ui2_PK_ProgressBG_png);
    barBack->setAnchorPoint(Vec2(0, 0.5f));
    barBack->setPosition(captionRow->getPositionX() + captionRow->getContentSize().width + 16, captionRow->getPositionY());
    panel->addChild(barBack, 1);
    Sprite* fill = Sprite::create(res::ui2_PK_Progress_png);
    // The timer is given an empty sprite when the fill picture fails to load, so the bar object
    // still exists for the calls that follow.
    reputeBar_ = ProgressTimer::create(fill ? fill : Sprite::create());
    reputeBar_->setType(ProgressTimer::Type::Bar);
    // A midpoint on the left edge and a change rate along x only make the bar grow from left to
    // right at full height.
    reputeBar_->setMidpoint(Vec2(0, 0.5f));
    reputeBar_->setBarChangeRate(Vec2(1, 0));
    // The product is taken in 64 bits and the division drops the fraction: 250 of 1000 gives 25,
    // and 999 of 1000 gives 99. Repute past the requirement is held at 100.
    reputeBar_->setPercentage(need > 0 ? static_cast<float>(std::min<int64_t>(100, repute * 100 / need)) : 0);
    reputeBar_->setPosition(barBack->getContentSize().width / 2, barBack->getContentSize().height / 2);
    barBack->addChild(reputeBar_);
    reputeLabel_ = label(barBack, FormatText("%u/%u", static_cast<unsigned>(repute), static_cast<unsigned>(std::max<int64_t>(0, need))),
                         24, Vec2(barBack->getContentSize().width / 2, barBack->getContentSize().height / 2), Vec2(0.5f, 0.5f), 2);

    Node* challenges = nodes[kChallengesCaptionRow];
    const float x = challenges->getPositionX() + challenges->getContentSize().width + 16;
    // Created empty and filled by showChallenges below, so the label has to exist before that
    // call.
    countLabel_ = label(panel, "", 32, Vec2(x, challenges->getPositionY()), Vec2(0, 0.5f));
    if (StretchButton* add = makeButton(res::ui2_PK_addBtn_png, kBuy, this)) {
        add->setPosition(s.width - 60, challenges->getPositionY());
        panel->addChild(add, 1);
    }
    showChallenges();

    // The cooldown's caption and time show only while it runs.
    cdPanel_ = Node::create();
    // The panel has the size of its parent and sits at its origin, so the coordinates in
    // kCooldownRows read as if they were on the standing panel itself. Hiding this one node hides
    // the caption and the time together.
    cdPanel_->setContentSize(s);
    panel->addChild(cdPanel_, 1);
    Node* cooldown = kit::buildLayout(cdPanel_, kCooldownRows)[0];
    cdLabel_ = label(cdPanel_, "", 32, Vec2(cooldown->getPositionX() + cooldown->getContentSize().width + 16, cooldown->getPositionY()),
                     Vec2(0, 0.5f));
    // Hidden first, because showCooldown only reveals the panel and does nothing when no cooldown
    // is running.
    cdPanel_->setVisible(false);
    if (cdLabel_) cdLabel_->setVisible(false);
    showCooldown();
}

// Walks the window's node tree with an explicit stack and returns the first button carrying the
// tag, or null when there is none. Child windows are added to the layer and not to frame_, so
// their buttons aren't searched.
StretchButton* PKLayer::button(int tag) const {
    if (!frame_) return nullptr;
    std::vector<Node*> stack{frame_};
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        if (n == table_) continue;   // the rows' buttons are reached by challengeButton
        if (auto* b = dynamic_cast<StretchButton*>(n))
            if (b->getButtonTag() == tag) return b;
        for (Node* c : n->getChildren()) stack.push_back(c);
    }
    return nullptr;
}

// Depends on the cell being built at the moment; a row without a cell gives null. A row holds a
// single button, so the first one found is the right one.
StretchButton* PKLayer::challengeButton(unsigned row) const {
    TableViewCell* cell = table_ ? table_->cellAtIndex(row) : nullptr;
    if (!cell) return nullptr;
    std::vector<Node*> stack{cell};
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        if (auto* b = dynamic_cast<StretchButton*>(n)) return b;
        for (Node* c : n->getChildren()) stack.push_back(c);
    }
    return nullptr;
}

// ---------------------------------------------------------------- standing

bool PKLayer::judgeTime(int64_t serverTime) {
    // Both times go through the local time zone before they are compared, so what counts is the
    // calendar day and not the distance: 23:59 and 00:01 are two minutes apart but on different
    // days. The year is compared too, since the day number repeats every year. A failed conversion
    // counts as another day.
    const std::time_t then = static_cast<std::time_t>(serverTime);
    const std::time_t now = static_cast<std::time_t>(userLocalData.getTimestamp());
    std::tm a{}, b{};
    if (!localtime_r(&then, &a) || !localtime_r(&now, &b)) return false;
    return a.tm_year == b.tm_year && a.tm_yday == b.tm_yday;
}

int PKLayer::shownChallenges() {
    const int stored = userLocalData.arenaCount;
    // On a new day a stored 2 is shown as 5, while a stored 7 stays 7. On the same day the stored
    // number is shown as it is, even 0. Only the return value changes; the stored count isn't
    // written.
    if (!judgeTime(userLocalData.arenaCountTime) && stored < kFreshDayChallenges + 1) return kFreshDayChallenges;
    return stored;
}

std::string PKLayer::cooldownText(int64_t secondsLeft) {
    // 125 seconds gives "2:5" and 600 gives "10:0".
    return FormatText("%d:%d", static_cast<int>(secondsLeft / 60), static_cast<int>(secondsLeft % 60));
}

int PKLayer::buyVipLevel() {
    // Returns the first row with a nonzero amount in the table's own iteration order. askToBuy
    // treats the -1 fallback as a refusal.
    for (const auto& [key, row] : dataDispatcher.vipTable)
        if (row.ArenaAmount != 0) return row.VIP;
    return -1;
}

void PKLayer::showChallenges() {
    // count_ is also what the challenge buttons test before a fight, so the number on screen and
    // the number checked stay the same. Call this after the stored count changes.
    count_ = shownChallenges();
    if (countLabel_) countLabel_->setString(FormatText("%d", count_));
}

void PKLayer::showCooldown() {
    const int64_t left = userLocalData.arenaCooldownEnd - userLocalData.getTimestamp();
    // Shows the panel only with 1 to 600 seconds left; a finished cooldown or an end time further
    // away leaves it hidden and starts no timer.
    if (left >= 1 && left <= kCooldownSeconds) {
        if (cdLabel_) {
            cdLabel_->setString(cooldownText(left));
            cdLabel_->setVisible(true);
        }
        if (cdPanel_) cdPanel_->setVisible(true);
        // The text is set at once, so the first second isn't blank, and the check keeps a second
        // call from scheduling the update twice.
        if (!isScheduled(&PKLayer::CDUpdate)) schedule(&PKLayer::CDUpdate, 1.0f);
    }
}

void PKLayer::CDUpdate(float) {
    const int64_t left = userLocalData.arenaCooldownEnd - userLocalData.getTimestamp();
    // At 0 seconds the panel is hidden and the timer removes itself, so nothing ticks while there
    // is no cooldown.
    if (left < 1) {
        if (cdLabel_) cdLabel_->setVisible(false);
        if (cdPanel_) cdPanel_->setVisible(false);
        unschedule(&PKLayer::CDUpdate);
        return;
    }
    if (left > kCooldownSeconds) return;   // a clock set back: the label waits for the range
    if (cdLabel_) {
        cdLabel_->setString(cooldownText(left));
        cdLabel_->setVisible(true);
    }
    if (cdPanel_) cdPanel_->setVisible(true);
}

void PKLayer::checkRank() {
    // Reset on each call, because a reloaded list may no longer contain the player's rank. The
    // comparison is by rank and not by user id, as it is in tableCellAtIndex.
    inList_ = false;
    for (const tagArenaUser& u : userLocalData.vArenaUser)
        if (u.arenaRank == userLocalData.rank) inList_ = true;
}

// ---------------------------------------------------------------- stage

void PKLayer::onEnter() {
    TouchDispatcherLayer::onEnter();
    auto& center = NotificationCenter::instance();
    // The observers are registered before the list is requested below, so a reply can't arrive
    // with nobody listening. The callbacks hold this, which makes their removal in onExit
    // necessary.
    center.addObserver(this, note::kUserArenaListResult, [this](const Payload& p) { dataLoadOver(p); });
    center.addObserver(this, note::kUserArenaBattleResult, [this](const Payload& p) { arenaBattleResult(p); });
    center.addObserver(this, note::kUserArenaBattleHistoryResult, [this](const Payload& p) { arenaHistoryResult(p); });
    center.addObserver(this, note::kArenaRankRewardResult, [this](const Payload& p) { getAwardResult(p); });
    center.addObserver(this, TaskShopNotification::kBuyArenaResult, [this](const Payload& p) { buyResult(p); });
    netDispatcher.GetUserArenaList();
    if (showAnimated_) {
        ShowUI(true);
    } else {
        // Back from an arena battle: the window is simply there again.
        PrimaryCity::isPVP = false;
        showAnimated_ = true;
    }
}

void PKLayer::onExit() {
    auto& center = NotificationCenter::instance();
    // Must name the same notifications as onEnter. One left out would keep a callback to a window
    // that may already be destroyed.
    for (const char* name : {note::kUserArenaListResult, note::kUserArenaBattleResult, note::kUserArenaBattleHistoryResult,
                             note::kArenaRankRewardResult, TaskShopNotification::kBuyArenaResult})
        center.removeObserver(this, name);
    unschedule(&PKLayer::CDUpdate);
    TouchDispatcherLayer::onExit();
}

void PKLayer::keyBackClicked() {
    // The back key takes the same path as the close button.
    if (!leaving_) StrectButtonTouchEnded(kClose, nullptr);
}

void PKLayer::touchEnded(Touch* touch) {
    if (!rewardIcon_ || !touch) return;
    // The touch is converted into the icon's own space, so the test against 0 and its size holds
    // wherever the panel stands. The edges count as inside. A rank without a reward record opens
    // no tip.
    const Vec2 local = rewardIcon_->convertToNodeSpace(touch->getLocation());
    const Size s = rewardIcon_->getContentSize();
    if (local.x < 0 || local.y < 0 || local.x > s.width || local.y > s.height) return;
    if (!dataDispatcher.getArenaRankReward(userLocalData.rank)) return;
    if (ArenaRewardTips* tip = ArenaRewardTips::Create(userLocalData.rank)) addChild(tip, kChildZ);
}

void PKLayer::toastCentre(const std::string& s) {
    const Size win = getContentSize();
    ShowWarning(this, s, kRise, kit::kFont1, 40, Vec2(win.width / 2, win.height / 2), Color3B(255, 255, 255), Vec2(0.5f, 0.5f));
}

// ---------------------------------------------------------------- rows

unsigned PKLayer::numberOfCellsInTableView(TableView*) {
    return static_cast<unsigned>(userLocalData.vArenaUser.size());
}

TableViewCell* PKLayer::tableCellAtIndex(TableView* table, unsigned idx) {
    TableViewCell* cell = table->dequeueCell();
    if (!cell) cell = TableViewCell::create();
    // A dequeued cell still carries the content of the row it showed before, so it is emptied
    // before being filled for this index.
    cell->removeAllChildren(true);
    const auto& list = userLocalData.vArenaUser;
    if (idx >= list.size()) return cell;
    const tagArenaUser& u = list[idx];
    // Needs an up-to-date inList_, so checkRank has to run before the table reloads. The player's
    // own row gets the other frame and a gray button.
    const bool own = inList_ && u.arenaRank == userLocalData.rank;
    const float midY = kRowHeight / 2;

    Node* frame = kit::nineSlice(own ? res::ui2_PK_selectFrame1_png : res::ui2_PK_selectFrame2_png, Size(kRowWidth - 4, kRowHeight - 8));
    frame->setPosition(kRowWidth / 2, midY);
    cell->addChild(frame);
    Sprite* headFrame = kit::picture(res::ui2_general_GFigureHead_png);
    headFrame->setPosition(84, midY);
    cell->addChild(headFrame, 1);
    Sprite* head = portrait(u.photo);
    head->setPosition(headFrame->getContentSize().width / 2, headFrame->getContentSize().height / 2);
    headFrame->addChild(head);
    label(cell, u.nickname.str(), 32, Vec2(166, midY + 44), Vec2(0, 0.5f));
    label(cell, FormatText("%s%u", text(kRowRankText), static_cast<unsigned>(u.arenaRank)), 28, Vec2(166, midY), Vec2(0, 0.5f));
    label(cell, FormatText("LV%u", static_cast<unsigned>(u.level)), 28, Vec2(166, midY - 44), Vec2(0, 0.5f));
    Sprite* badge = kit::picture(titlePicture(u.title));
    badge->setPosition(310, midY - 44);   // on the level's line, which is short
    cell->addChild(badge, 1);
    // The row index travels in the tag: row 2 gets tag 12, and the tap handler subtracts 10 again.
    if (StretchButton* b = makeButton(res::ui2_general_btnGExecute2_png, kFirstChallenge + static_cast<int>(idx), this)) {
        b->AddBackgroundCenter(kit::picture(res::ui2_PK_challenge_png));
        b->setPosition(kRowWidth - 110, midY);
        if (own) b->SetGray(true);
        cell->addChild(b, 2);
    }
    return cell;
}

// ---------------------------------------------------------------- buttons

void PKLayer::StrectButtonTouchEnded(int tag, Node* button) {
    if (leaving_) return;
    switch (tag) {
    case kClose: RemoveUI(true); return;
    case kBuy: askToBuy(); return;
    case kFormation:
        if (Node* w = FormationLayer::create()) addChild(w, kChildZ);
        return;
    case kHistory:
        if (Node* w = PKnotes::create()) addChild(w, kChildZ);
        return;
    case kRankings:
        if (Node* w = RankLayer::create()) addChild(w, kChildZ);
        return;
    case kShop:
        if (Node* w = TMallLayer::create()) addChild(w, kChildZ);
        return;
    default: break;
    }
    // Tags 10 to 22 cover rows 0 to 12; anything else is dropped. The row is then checked against
    // the current list, which a reply may have replaced since the button was built.
    if (tag < kFirstChallenge || tag > kLastChallenge) return;
    const size_t row = static_cast<size_t>(tag - kFirstChallenge);
    if (row >= userLocalData.vArenaUser.size()) return;
    // The toasts stand on the row, to the left of its button.
    Node* cell = button ? button->getParent() : nullptr;
    // Without a button or a parent cell the toast falls back to the window itself.
    Node* on = cell ? cell : this;
    if (userLocalData.arenaCooldownEnd > userLocalData.getTimestamp()) {
        ShowWarning(on, text(kCoolingText), kRise, kit::kFont1, 40, Vec2(150, 50), Color3B(255, 255, 255), Vec2(1, 0));
        return;
    }
    if (count_ <= 0) {
        ShowWarning(on, text(kNoChallengesText), kRise, kit::kFont1, 40, Vec2(100, 50), Color3B(255, 255, 255), Vec2(1, 0));
        return;
    }
    // The previous fight's drops are cleared before the new request goes out. The scene doesn't
    // change here: that waits for arenaBattleResult.
    userLocalData.dropResult = tagDropResult();
    netDispatcher.ArenaBattle(userLocalData.vArenaUser[row].userId);
}

void PKLayer::askToBuy() {
    const int vipNeeded = buyVipLevel();
    if (vipNeeded < 0 || userLocalData.vip < vipNeeded) {
        // When no VIP level allows buying, the message is filled with 0 in place of the -1 marker.
        toastCentre(FormatText(text(kVipNeededText), vipNeeded < 0 ? 0 : vipNeeded));
        return;
    }
    // One question at a time. Both popup handlers set the pointer back to null, without which the
    // question couldn't be opened again.
    if (buyQuestion_) return;
    const tagVipData* row = dataDispatcher.getVipData(userLocalData.vip);
    // An allowance of 5 with 3 already bought leaves 2. The figure is held at 0 for the text, and
    // the question opens even then; OnPopupNoClicked turns the purchase down.
    const int left = row ? std::max(0, row->ArenaAmount - userLocalData.arenaBuyCount) : 0;
    PopupWindow* w = PopupWindow::create();
    if (!w) return;
    // The left button only closes; the one captioned OK buys.
    w->InitWithYesNo(res::ui2_general_btnGExecute_png, res::ui2_character_chrCancel_png, res::ui2_character_chrOK_png);
    w->SetString(text(kBuyQuestionText) + FormatText(text(kPurchasesLeftText), left));
    w->SetDelegate(this);
    addChild(w, kChildZ);
    buyQuestion_ = w;
}

void PKLayer::OnPopupYesClicked(PopupWindow* window) {
    // Yes is the button captioned cancel, so this handler only closes. A touch outside the window
    // ends up here as well.
    buyQuestion_ = nullptr;
    if (window) window->removeFromParentAndCleanup(true);
}

void PKLayer::OnPopupNoClicked(PopupWindow* window) {
    buyQuestion_ = nullptr;
    if (window) window->removeFromParentAndCleanup(true);
    // The buying branch, since the OK caption sits on the popup's No button. The remainder is
    // worked out again from current data, and a missing VIP row counts as 0, so no request is
    // sent.
    const tagVipData* row = dataDispatcher.getVipData(userLocalData.vip);
    const int left = row ? row->ArenaAmount - userLocalData.arenaBuyCount : 0;
    if (left > 0) netDispatcher.buyArena();
    else toastCentre(text(kNoPurchasesText));
}

// ---------------------------------------------------------------- replies

void PKLayer::dataLoadOver(const Payload&) {
    // Has to precede reloadData, because the cells read inList_ while they are being built.
    checkRank();
    if (!table_) return;
    table_->reloadData();
    // Four rows take 4 * 173 = 692 and fit the table's height of 725; a fifth makes 865 and needs
    // scrolling, so only then is the offset moved, without animation.
    if (userLocalData.vArenaUser.size() > 4) table_->setContentOffset(table_->maxContainerOffset(), false);
}

void PKLayer::arenaBattleResult(const Payload& p) {
    const int status = p.asStatus(-1);
    // Both 0 and 1 start the fight. Statuses 2 to 4 map to texts 15027 to 15029, and other values,
    // including the -1 default, pass without a message.
    if (status == 0 || status == 1) {
        arenaFight();
        return;
    }
    if (status >= 2 && status <= 4) toastCentre(text(kFightRefusedText + status - 2));
}

void PKLayer::arenaFight() {
    if (leaving_) return;
    // Set before any loading, so a second reply can't start the change of scene twice.
    leaving_ = true;
    userLocalData.isArenaFight = true;
    TextureManager2* loader = TextureManager2::SharedTextureManager();
    // The scene name is stored first because the next line reads it back as the key of the
    // interface resources to remove.
    loader->setFromScene("PrimaryCity");
    loader->removeUiByKey(loader->getFromScene());

    const std::vector<int> ours = userLocalData.GetSeatPet();
    const std::vector<int> theirs = userLocalData.GetArenaPet();
    std::vector<std::string> bones = userLocalData.GetPetAnimtion(ours);
    const std::vector<std::string> rivals = userLocalData.GetPetAnimtion(theirs);
    // Both teams go into one list, since the battle needs the animations of either side. The
    // effects share one map for the same reason, and its unique keys keep an effect used by both
    // teams from being listed twice.
    bones.insert(bones.end(), rivals.begin(), rivals.end());
    std::map<std::string, std::string> effects;
    userLocalData.GetPetEffect(effects, ours, false);
    userLocalData.GetPetEffect(effects, theirs, false);
    LoadList list;
    userLocalData.addPetEffect(effects, list);
    userLocalData.addPetBone(bones, list);
    loader->removeUnusedRes();
    userLocalData.getWarSceneRes(list);
    if (Scene* battle = WarScene::scene()) Director::instance().replaceSceneWithFade(battle, kFadeSeconds);
    else leaving_ = false;
}

void PKLayer::buyResult(const Payload& p) {
    const int status = p.asStatus(-1);
    if (status == 0) {
        // Recomputes the count from stored data, so the label and the check before a fight both
        // take up the purchase.
        showChallenges();
        toastCentre(text(kBoughtText));
    } else if (status >= 1 && status <= 3) {
        toastCentre(text(kBuyRefusedText + status - 1));
    }
}

void PKLayer::getAwardResult(const Payload& p) {
    const int status = p.asStatus(-1);
    // Success is only heard, as a sound effect. Statuses 1 to 3 map to texts 15031 to 15033, and
    // other values are ignored.
    if (status == 0) SoundManager::PlayEffect(res::music_sound_18_mp3.str());
    else if (status >= 1 && status <= 3) toastCentre(text(kRewardRefusedText + status - 1));
}
