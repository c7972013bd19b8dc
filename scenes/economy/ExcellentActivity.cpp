/*
 * Runs a window with a list of tabs beside one activity panel, and answers through statics whether
 * something can be fed or claimed. MapFilter fills a shared vector and map from configuration rows
 * and server switches; the table, the tab buttons and the selection address that vector by index,
 * so it has to run before them. A touched tab reaches selectTab, which swaps the panel and reloads
 * the list. The other buttons mostly send a request through netDispatcher, whose reply returns as
 * a notification observed between onEnter and onExit. Successful feeding sets claimed_, which
 * close reads when deciding whether to notify the hub.
 */
#include "scenes/economy/ExcellentActivity.h"

#include <cstdlib>
#include <ctime>

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "engine/Armature.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/SpriteFrameCache.h"
#include "net/NetDispatcher.h"
#include "net/messages/ActivityNotifications.h"
#include "scenes/economy/ActivityContent.h"
#include "scenes/economy/ConsumeRankLayer.h"
#include "scenes/economy/FortuneCatLayer.h"
#include "scenes/economy/RewardParts.h"
#include "scenes/economy/TreasureBag.h"
#include "scenes/town/PrimaryCity.h"
#include "ui/BuyDialog.h"
#include "ui/KitParts.h"
#include "ui/StretchButton.h"
#include "ui/WindowLayout.h"
#include "util/FormatText.h"
#include "util/GlobalEntity.h"
#include "util/ResourcePaths.h"
#include "util/SoundManager.h"

using namespace engine;

const char* const ExcellentActivity::EA_NOTIFICATION_REFRESHTABLEVIEW = "EA_NOTIFICATION_REFRESHTABLEVIEW";
// Prices by button index, dearest first. The panels print these same arrays, so the price shown
// and the price checked before a request stay equal.
const unsigned ExcellentActivity::EggDiamond[3] = {1000, 100, 10};
const unsigned ExcellentActivity::MiJingDiamond[3] = {1000, 100, 10};
// Shared by the window and the static queries: CanWithdraw refills both, whether or not a window
// is open.
std::vector<tagActivityData> ExcellentActivity::m_vecActivityData;
std::map<unsigned, tagActivityData> ExcellentActivity::m_mapActivityEfficient;
ExcellentActivity* ExcellentActivity::ms_instance = nullptr;

namespace {
using kit::LayoutRow;

constexpr int kNoMoneyText = 18022, kNoDiamondText = 211, kRefusedText = 11010, kFeedRefusedText = 11011,
              kBoughtText = 10710;
constexpr unsigned kSwitchRecharge = 6, kSwitchSpend = 7;
constexpr int kEffectFrames = 20;
constexpr float kEffectDelay = 1.0f / 16;
constexpr float kBadgeScale = 0.6f;
constexpr unsigned kNewDays = 3;
constexpr int kBadgeTag = 10, kEffectTag = 11, kTabButtonTag = 1;
constexpr Size kFrame(1280, 960);
constexpr Size kColumn(372, 754);
constexpr Size kList(355, 754);
constexpr Size kCell(355, 105);
constexpr float kCellExtra = 10;

// The switch that lists each activity from 5 on, in the order they are entered.
struct Placeholder { unsigned id; unsigned activitySwitch; };
constexpr Placeholder kPlaceholders[] = {{5, 9}, {6, 12}, {7, 13}, {8, 14}, {9, 15}, {10, 16}};

struct Title { unsigned id; const res::Path* picture; };
// init copies these paths into titles_; an id without a row here gets an empty title path from
// titlePicture.
const Title kTitles[] = {
    {1, &res::ui2_character_chrTopupCumulateAct_png}, {2, &res::ui2_character_chrConsumeCumulateAct_png},
    {3, &res::ui2_character_chrPetFoodAct_png},       {4, &res::ui2_general_chr_sss_pet_png},
    {5, &res::ui2_character_chrhuodong_cat_png},      {6, &res::ui2_character_huodong_lianxudenglu_png},
    {7, &res::ui2_character_huodong_baowu_png},       {8, &res::ui2_character_huodong_zadan_png},
    {9, &res::ui2_character_huodong_xianshis_png},    {10, &res::ui2_character_huodong_tili_png},
};

// Positions in kFrameRows, which init uses to pick nodes out of the built layout. Inserting or
// moving a row there means changing these numbers too.
enum FrameRow { kCloseRow = 4, kColumnRow = 5, kContentRow = 6 };
constexpr LayoutRow kFrameRows[] = {
    LayoutRow::nineSlice(res::ui2_general_GOuterFrame_png, {0, -40}, {1224, 806}).from(0.5f, 0.5f),
    LayoutRow::nineSlice(res::ui2_general_GContentBg_png, {0, -40}, {1214, 796}).from(0.5f, 0.5f),
    LayoutRow::picture(res::ui2_general_GNamePlate2_png, {0, -6}).from(0.5f, 1).anchor(0.5f, 1).z(1),
    LayoutRow::picture(res::ui2_character_chrExcellentActivity_png, {0, -48}).from(0.5f, 1).z(2),
    LayoutRow::button(res::ui2_general_btnClose_png, {-40, -40}, ExcellentActivity::kClose).from(1, 1).z(5),
    LayoutRow::nineSlice(res::ui2_general_frameAttr_png, {32, -40}, {372, 754}).from(0, 0.5f).anchor(0, 0.5f).z(1),
    LayoutRow::nineSlice(res::ui2_general_colorPopupFrame_png, {-32, -40}, {765, 754}).from(1, 0.5f).anchor(1, 0.5f).z(1),
};

// "h:m:s" as that time of the day that holds now; 0 when the text has fewer than three parts.
int64_t timeOfToday(const std::string& text, int64_t now) {
    const std::vector<std::string> parts = split(text, ":");
    if (parts.size() < 3) return 0;
    auto number = [](const std::string& s) { return static_cast<int64_t>(std::strtol(s.c_str(), nullptr, 10)); };
    // "12:30:00" gives GetWeeHours(now) + 43200 + 1800, so 45000 seconds into the day. A part that
    // is no number counts as 0.
    return GlobalEntity::GetWeeHours(now) + number(parts[0]) * 3600 + number(parts[1]) * 60 + number(parts[2]);
}

// A row without a time limit passes at once when OPENLEVEL_21 is open. Otherwise value type 1
// needs OPENLEVEL_22, type 2 needs OPENLEVEL_23, and other types pass at every level.
bool takenByLevel(const tagActivityData& row, int level) {
    if (row.TimeLimit == 0 && dataDispatcher.isOpen(OPENLEVEL_21, level)) return true;
    return (row.ActivityValueType != 1 || dataDispatcher.isOpen(OPENLEVEL_22, level)) &&
           (row.ActivityValueType != 2 || dataDispatcher.isOpen(OPENLEVEL_23, level));
}

// The reply handlers that use this take 0 as success and any other value as a refusal.
int statusOf(const Payload& p) { return rewardparts::replyStatus(p, -1); }
}  // namespace

ExcellentActivity* ExcellentActivity::create() { return engine::createWith<ExcellentActivity>(); }

// ---------------------------------------------------------------- statics

void ExcellentActivity::MapFilter() {
    // Emptying both first lets an activity that has closed since the last call drop out of the
    // list.
    m_vecActivityData.clear();
    m_mapActivityEfficient.clear();
    const int level = userLocalData.level;
    // Keyed by the row's own ID, so of two rows with the same ID the later one stays.
    auto take = [](const tagActivityData& row) {
        m_mapActivityEfficient[static_cast<unsigned>(row.ID)] = row;
    };
    // Only the activities the centre has a panel for; 5 to 10 come from their switches, so a
    // configuration row of such an id never shows a panel whose data the server did not send.
    for (const auto& [id, row] : dataDispatcher.activityTable) {
        if (id < 1 || id >= kFirstPlaceholder) continue;
        if (takenByLevel(row, level)) take(row);
    }
    for (const Placeholder& p : kPlaceholders) {
        if (!netDispatcher.getActivitySwitchByAId(p.activitySwitch)) continue;
        // Only the ID is filled in; the level test, and later the dates read for the tab's badge,
        // work on the record's defaults.
        tagActivityData row;
        row.ID = static_cast<int>(p.id);
        if (takenByLevel(row, level)) take(row);
    }
    // The accumulating activities run only while their switches are on.
    if (!netDispatcher.getActivitySwitchByAId(kSwitchRecharge)) m_mapActivityEfficient.erase(1);
    // Erasing an id that the level test already kept out changes nothing, so the switches can be
    // applied last.
    if (!netDispatcher.getActivitySwitchByAId(kSwitchSpend)) m_mapActivityEfficient.erase(2);
    // The map iterates in ascending id, which gives the vector its order and makes its last
    // element the highest id, the one init selects.
    for (const auto& [id, row] : m_mapActivityEfficient) m_vecActivityData.push_back(row);
}

// True while now lies in a window's [start, end) and the last feeding lies outside that same
// window. With 12:00 to 14:00 and now 13:00, a feeding at 12:10 today blocks, one at 12:10
// yesterday does not. Both bounds are put on today's date, so a window has to begin and end within
// one day.
bool ExcellentActivity::CanFeed() {
    const int64_t now = userLocalData.getTimestamp();
    const int64_t fed = userLocalData.petFeedTime;
    for (const auto& window : userLocalData.vActivityPetFood) {
        const int64_t start = timeOfToday(window.startTime.str(), now);
        // An end text with fewer than three parts becomes 0, and such a window never counts as
        // open.
        const int64_t end = timeOfToday(window.endTime.str(), now);
        if (start <= now && now < end && (fed < start || fed >= end)) return true;
    }
    return false;
}

bool ExcellentActivity::CanWithdraw() {
    if (CanFeed()) return true;
    // The list is refreshed here because level and switches may have changed since it was last
    // built; activities 1 and 2 are asked only if they are still in it.
    MapFilter();
    for (unsigned id : {1u, 2u}) {
        if (!m_mapActivityEfficient.count(id)) continue;
        // A content object is built just to be asked; RefPtr holds it for the length of this pass.
        RefPtr<ActivityContent> content(ActivityContent::create());
        if (content && content->InitWithID(id) && content->CanWithdraw()) return true;
    }
    return false;
}

// Answers for one id without consulting the filtered list, so the caller must already know that
// the activity is running. Ids other than 1, 2 and 3 have nothing to claim here.
bool ExcellentActivity::canWithDrawByActivityID(unsigned id) {
    if (id == 1 || id == 2) {
        RefPtr<ActivityContent> content(ActivityContent::create());
        return content && content->InitWithID(id) && content->CanWithdraw();
    }
    return id == 3 && CanFeed();
}

// Steps back n calendar days at the same clock time and tests whether begin is later. With n = 3
// and now 10 May 15:00 the moment is 7 May 15:00: a begin of 8 May 00:00 gives true, 7 May 12:00
// gives false. A begin in the future also gives true, so the caller checks that the run has
// started.
bool ExcellentActivity::IsInFirstNDays(unsigned n, int64_t now, int64_t begin) {
    const std::time_t t = static_cast<std::time_t>(now);
    std::tm at{};
    if (!localtime_r(&t, &at)) return false;
    // Saved before the fields are overwritten with noon; they are put back on the earlier day
    // below.
    const int hour = at.tm_hour, minute = at.tm_min, second = at.tm_sec;
    // Noon keeps the step of whole days clear of daylight-saving shifts.
    at.tm_hour = 12;
    at.tm_min = at.tm_sec = 0;
    // -1 lets mktime work out whether daylight saving applies on that day instead of keeping the
    // flag of now.
    at.tm_isdst = -1;
    const std::time_t noon = std::mktime(&at);
    if (noon == static_cast<std::time_t>(-1)) return false;
    // Even if a clock change lies between, going back 24-hour steps from noon lands at about 11:00
    // or 13:00, still on the intended date.
    const std::time_t back = noon - static_cast<std::time_t>(n) * 86400;
    std::tm day{};
    if (!localtime_r(&back, &day)) return false;
    day.tm_hour = hour;
    day.tm_min = minute;
    day.tm_sec = second;
    day.tm_isdst = -1;
    const std::time_t moment = std::mktime(&day);
    return moment != static_cast<std::time_t>(-1) && static_cast<int64_t>(moment) < begin;
}

Animation* ExcellentActivity::createAnimation(const std::string& prefix, unsigned first, unsigned count, float delay) {
    // The sheet has to be in the cache before its frames are looked up by name.
    SpriteFrameCache::instance().addSpriteFramesWithFile(res::effect_uiEffect_prompt0_plist,
                                                         res::effect_uiEffect_prompt0_png);
    return rewardparts::frameAnimation(prefix, static_cast<int>(first), static_cast<int>(count), delay);
}

// ---------------------------------------------------------------- the window

bool ExcellentActivity::init() {
    if (!TouchDispatcherLayer::Init(true, true, 0)) return false;
    // Set only after the base class has initialised, so instance() does not point at a window that
    // failed there.
    ms_instance = this;
    claimed_ = false;
    // Must come before the selection, the table and the first panel, which all read the vector.
    MapFilter();
    for (const Title& t : kTitles) titles_[t.id] = t.picture->str();

    const Size win = Director::instance().getWinSize();
    setContentSize(win);
    kit::addShade(this);
    Node* frame = Node::create();
    frame->setContentSize(kFrame);
    frame->setAnchorPoint(Vec2(0.5f, 0.5f));
    frame->setPosition(win.width / 2, win.height / 2);
    addChild(frame, 1);
    const std::vector<Node*> nodes = kit::buildLayout(frame, kFrameRows, this);
    close_ = dynamic_cast<StretchButton*>(nodes[kCloseRow]);
    Node* column = nodes[kColumnRow];
    content_ = nodes[kContentRow];

    // An empty list gives -1, which matches no tab, so none glows and no panel is added below.
    selected_ = static_cast<int>(m_vecActivityData.size()) - 1;
    tabs_ = TableView::create(this, kList);
    if (tabs_) {
        tabs_->setDirection(ScrollDirection::Vertical);
        // Index 0 lies at the bottom, so the highest id stands on top, and that is the tab
        // selected at opening.
        tabs_->setVerticalFillOrder(TableView::VerticalFill::BottomUp);
        tabs_->setTableDelegate(this);
        // Centres the list in its column: (372 - 355) / 2 = 8.5 across and 0 up.
        tabs_->setPosition((kColumn.width - kList.width) / 2, (kColumn.height - kList.height) / 2);
        column->addChild(tabs_, 1);
        tabs_->reloadData();
    }
    if (!m_vecActivityData.empty())
        content_->addChild(showActivity(static_cast<unsigned>(m_vecActivityData.back().ID)), 1, kPanelTag);

    netDispatcher.getActiveRankingInfo();
    // The timed panels print the dates of their switch records; ask for those not yet here.
    for (unsigned record : {13u, 14u, 15u, 16u}) {
        if (!netDispatcher.getActivitySwitchByAId(record)) continue;
        // A record that has not arrived is recognised by an activityId other than the number asked
        // for, the same test recordTimes makes before printing dates.
        if (userLocalData.getactiveSWData(static_cast<int>(record)).activityId() != static_cast<int32_t>(record))
            netDispatcher.getActiveSWData(record);
    }
    setKeypadEnabled(true);
    return true;
}

void ExcellentActivity::onEnter() {
    TouchDispatcherLayer::onEnter();
    auto& nc = NotificationCenter::instance();
    nc.addObserver(this, ActivityNotification::kFeedPetsResult, &ExcellentActivity::onFeedResult);
    // Reloading goes through a notification, so code outside the window can ask for it as well;
    // onFeedResult posts it too.
    nc.addObserver(this, EA_NOTIFICATION_REFRESHTABLEVIEW, &ExcellentActivity::onRefreshTabs);
    nc.addObserver(this, ActivityNotification::kBuySssPetResult, &ExcellentActivity::onBuyPetResult);
    nc.addObserver(this, ActivityNotification::kGetServerLoginValueResult, &ExcellentActivity::onServerLoginResult);
    nc.addObserver(this, ActivityNotification::kGetOpenEggResult, &ExcellentActivity::onDrawResult);
    nc.addObserver(this, ActivityNotification::kGetMiJingResult, &ExcellentActivity::onDrawResult);
    ShowUI(true);
}

void ExcellentActivity::onExit() {
    // A newer window may already have put itself here, and its pointer must survive this one's
    // exit.
    if (ms_instance == this) ms_instance = nullptr;
    NotificationCenter::instance().removeAllObservers(this);
    TouchDispatcherLayer::onExit();
    // Drops the glow's sheet, which tableCellAtIndex loads again whenever it builds the selected
    // tab.
    SpriteFrameCache::instance().removeSpriteFramesFromFile(res::effect_uiEffect_activityEffect0_plist);
}

Node* ExcellentActivity::panel() const { return content_ ? content_->getChildByTag(kPanelTag) : nullptr; }

const std::string& ExcellentActivity::titlePicture(unsigned id) const {
    // The function returns a reference, so an unknown id needs an empty string that outlives the
    // call.
    static const std::string none;
    auto it = titles_.find(id);
    return it == titles_.end() ? none : it->second;
}

// ---------------------------------------------------------------- the list

Size ExcellentActivity::tableCellSizeForIndex(TableView*, unsigned idx) {
    const unsigned n = static_cast<unsigned>(m_vecActivityData.size());
    // The end cells are 10 taller: four tabs measure 115, 105, 105 and 115. Writing idx + 1 == n
    // avoids n - 1, which would wrap around for an empty list.
    const bool edge = idx == 0 || idx + 1 == n;
    return Size(kCell.width, kCell.height + (edge ? kCellExtra : 0));
}

unsigned ExcellentActivity::numberOfCellsInTableView(TableView*) {
    return static_cast<unsigned>(m_vecActivityData.size());
}

TableViewCell* ExcellentActivity::tableCellAtIndex(TableView* table, unsigned idx) {
    TableViewCell* cell = table->dequeueCell();
    if (!cell) cell = TableViewCell::create();
    // A reused cell still carries the button of another row, so each cell is emptied and built
    // anew.
    cell->removeAllChildren();
    if (idx >= m_vecActivityData.size()) return cell;
    const tagActivityData& row = m_vecActivityData[idx];
    const unsigned id = static_cast<unsigned>(row.ID);
    const bool last = idx + 1 == m_vecActivityData.size();

    StretchButton* button = StretchButton::create();
    button->initWithBackground(res::ui2_general_GActivityBtn_png, res::ui2_general_GActivityBtn_png, tabTag(id));
    button->SetDelegate(this);
    // The tag carries the activity id, so the row index travels in the user data;
    // StrectButtonTouchEnded casts it back for selectTab.
    button->setUserData(reinterpret_cast<void*>(static_cast<intptr_t>(idx)));
    // The bottom cell's button is raised by 10 so that the extra height lies below it; in the top
    // cell, or a lone one, it stays above.
    button->setPosition(kCell.width / 2, kCell.height / 2 + (idx == 0 && !last ? kCellExtra : 0));
    cell->addChild(button, 0, kTabButtonTag);
    const Size b = button->getContentSize();

    Sprite* title = kit::picture(titlePicture(id));
    title->setAnchorPoint(Vec2(0, 0.5f));
    title->setPosition(30, b.height / 2);
    button->AddBackground(title);

    const int64_t now = userLocalData.getTimestamp();
    // One badge at most. A possible claim comes first; otherwise the "new" picture shows during
    // the run if it began within three days, but not for the feeding activity.
    Sprite* badge = nullptr;
    // row still refers into m_vecActivityData here. CanWithdraw would rebuild that vector and
    // leave the reference dangling, which this query does not do.
    if (canWithDrawByActivityID(id)) {
        badge = kit::picture(res::ui2_excellentactivity_lblCanWithdraw_png);
        badge->setScale(kBadgeScale);
    } else if (id != 3 && now >= row.BeginDataTime && now <= row.EndDataTime &&
               IsInFirstNDays(kNewDays, now, row.BeginDataTime)) {
        badge = kit::picture(res::ui2_BindingEmail_new_png);
    }
    if (badge) {
        badge->setAnchorPoint(Vec2(1, 0.5f));
        badge->setPosition(b.width, b.height / 2);
        button->AddBackground(badge);
        badge->setTag(kBadgeTag);
    }
    // The glow is part of the built cell, so it moves to another tab only when the table is
    // reloaded.
    if (static_cast<int>(idx) == selected_) {
        SpriteFrameCache::instance().addSpriteFramesWithFile(res::effect_uiEffect_activityEffect0_plist,
                                                             res::effect_uiEffect_activityEffect0_png);
        Sprite* glow = rewardparts::loopingSprite(rewardparts::frameAnimation("activiti", 1, kEffectFrames, kEffectDelay));
        glow->setPosition(b.width / 2, b.height / 2);
        button->AddBackground(glow);
        glow->setTag(kEffectTag);
    }
    return cell;
}

StretchButton* ExcellentActivity::tabButton(unsigned id) const {
    if (!tabs_) return nullptr;
    for (unsigned i = 0; i < m_vecActivityData.size(); ++i) {
        if (static_cast<unsigned>(m_vecActivityData[i].ID) != id) continue;
        // A row that is scrolled out of sight may have no cell, and then there is no button to
        // return.
        TableViewCell* cell = tabs_->cellAtIndex(i);
        return cell ? dynamic_cast<StretchButton*>(cell->getChildByTag(kTabButtonTag)) : nullptr;
    }
    return nullptr;
}

void ExcellentActivity::reloadTabs() {
    if (!tabs_) return;
    // Kept and restored so that a refresh leaves the list where the player scrolled it.
    const Vec2 offset = tabs_->getContentOffset();
    tabs_->reloadData();
    tabs_->setContentOffset(offset);
}

void ExcellentActivity::selectTab(int index) {
    // Also catches the -1 that a touch without a button passes on.
    if (index < 0 || static_cast<size_t>(index) >= m_vecActivityData.size() || !content_) return;
    selected_ = index;
    if (Node* old = content_->getChildByTag(kPanelTag)) content_->removeChild(old);
    // These point at children of the panel just removed. They are cleared before showActivity,
    // which sets those the new panel has, and late replies test them for null.
    feedButton_ = buyPetButton_ = serverLoginButton_ = luckyCatButton_ = nullptr;
    eggs_.clear();
    eggPlaying_.clear();
    content_->addChild(showActivity(static_cast<unsigned>(m_vecActivityData[static_cast<size_t>(index)].ID)), 1,
                       kPanelTag);
    reloadTabs();
}

// ---------------------------------------------------------------- buttons

void ExcellentActivity::toast(int textId) {
    const Size s = getContentSize();
    SShowWarning(this, dataDispatcher.GetStringData(textId), 50, kit::kFont, 45, Vec2(s.width / 2, s.height / 2),
                 Color3B(255, 0, 0), Vec2(0.5f, 0.5f));
}

void ExcellentActivity::close() {
    if (closing_) return;
    closing_ = true;
    // The hub is told only if something was claimed and nothing more is waiting. CanWithdraw comes
    // second, so its rebuild is skipped when nothing was claimed.
    if (claimed_ && !CanWithdraw()) NotificationCenter::instance().post(PrimaryCity::CLOSEPRIMARYCITYEFFECT, Payload::integer(kHubEffect));
    if (Node* bag = getChildByTag(TreasureBag::kTag)) removeChild(bag);
    RemoveUI(true);
}

void ExcellentActivity::openInstead(Node* window) {
    // Read before RemoveUI, after which this window may have no parent. If the new window could
    // not be made, the centre stays open.
    Node* parent = getParent();
    if (closing_ || !parent || !window) return;
    if (Node* bag = getChildByTag(TreasureBag::kTag)) removeChild(bag);
    closing_ = true;
    RemoveUI(true);
    parent->addChild(window, kOpenedWindowZ, kOpenedWindowTag);
}

void ExcellentActivity::keyBackClicked() { close(); }

void ExcellentActivity::StrectButtonTouchEnded(int tag, Node* button) {
    if (closing_) return;
    const unsigned diamonds = userLocalData.diamond;
    if (tag == kClose) return close();
    // Tabs have the tags 3, 4 and 1101 to 1110; 1100 itself is excluded.
    if (tag == 3 || tag == 4 || (tag > kTabBase && tag <= kTabBase + static_cast<int>(kLastActivity))) {
        const intptr_t index = button ? reinterpret_cast<intptr_t>(button->getUserData()) : -1;
        return selectTab(static_cast<int>(index));
    }
    if (tag >= kEggBase && tag < kEggBase + 3) {
        const size_t i = static_cast<size_t>(tag - kEggBase);
        if (diamonds < EggDiamond[i]) return toast(kNoDiamondText);
        // An egg still in its opening movement takes no second hit, and an egg whose armature
        // could not be made takes none at all.
        if (eggPlaying(i) || i >= eggs_.size() || !eggs_[i]) return;
        netDispatcher.getActiveOppenAEggValue(static_cast<unsigned>(i));
        eggs_[i]->stop();
        // The flag holds whether the movement started. If it did not, no completion would arrive
        // to clear it, and the egg stays free to hit.
        eggPlaying_[i] = eggs_[i]->playByIndex(static_cast<int>(i), -1, 0);
        return;
    }
    if (tag >= kDrawBase && tag < kDrawBase + 3) {
        const size_t i = static_cast<size_t>(tag - kDrawBase);
        if (diamonds < MiJingDiamond[i]) return toast(kNoDiamondText);
        netDispatcher.getActiveMiJingValue(static_cast<unsigned>(i));
        return;
    }
    switch (tag) {
    case kFeed:
        // Asked again because the feeding window can end while the panel stands open.
        if (CanFeed()) netDispatcher.FeedPet();
        break;
    case kBuyPet:
        // A negative price is refused before the cast, which would turn it into a huge unsigned
        // number.
        if (userLocalData.sssPetPrice >= 0 && static_cast<unsigned>(userLocalData.sssPetPrice) <= diamonds)
            netDispatcher.reqBuySSSPetInfo();
        else
            toast(kNoMoneyText);
        break;
    case kLuckyCat: openInstead(FortuneCatLayer::create()); break;
    case kServerLogin:
        netDispatcher.getValueForActiveSeverLogin(static_cast<unsigned>(userLocalData.serverLoginData[2]));
        break;
    case kRanking: openInstead(ConsumeRankLayer::create()); break;
    case kBuyVitality:
        // Nothing is bought yet: the dialog answers through RightClick, which sends the request,
        // while LeftClick does nothing.
        if (BuyDialog* dialog = BuyDialog::Create(50, 50, 3)) {
            dialog->setDelegate(this);
            addChild(dialog, 20);
        }
        break;
    default: break;
    }
}

void ExcellentActivity::RightClick() { netDispatcher.BuyVitality(); }

// ---------------------------------------------------------------- replies

void ExcellentActivity::onFeedResult(const Payload& p) {
    const int status = p.asStatus(0);
    // Null when the player has changed tabs before the reply came; the sound, claimed_ and the
    // refresh below still follow.
    if (feedButton_) {
        feedButton_->SetGray(true);
        if (status == 1 && feedButton_->getParent()) {
            // A point 5 above the button's upper edge, whatever its anchor: at y 40 with anchor 0
            // and a height of 80 this is 40 + 80 + 5 = 125.
            const Vec2 top(feedButton_->getPositionX(),
                           feedButton_->getPositionY() + feedButton_->getContentSize().height *
                                                             (1 - feedButton_->getAnchorPoint().y) + 5);
            ShowWarning(feedButton_->getParent(), dataDispatcher.GetStringData(kFeedRefusedText), 30, kit::kFont1, 45,
                        top, Color3B(255, 0, 0), Vec2(0.5f, 0));
        }
    }
    if (status != 1) {
        SoundManager::PlayEffect(res::music_sound_18_mp3.str());
        claimed_ = true;
    }
    NotificationCenter::instance().post(EA_NOTIFICATION_REFRESHTABLEVIEW);
}

void ExcellentActivity::onRefreshTabs(const Payload&) { reloadTabs(); }

void ExcellentActivity::onDrawResult(const Payload& p) {
    if (!p.data()) return;
    if (statusOf(p) == 0) SoundManager::PlayEffect(res::music_sound_15_mp3.str());
    else toast(kRefusedText);
}

void ExcellentActivity::onServerLoginResult(const Payload& p) {
    if (!p.data()) return;
    if (statusOf(p) != 0) return toast(kRefusedText);
    if (serverLoginButton_) {
        serverLoginButton_->SetEnabled(false);
        serverLoginButton_->setVisible(false);
    }
}

void ExcellentActivity::onBuyPetResult(const Payload& p) {
    if (!p.data() || statusOf(p) != 0) return;
    const tagPetData* pet = dataDispatcher.GetPetData(userLocalData.sssPetId);
    const std::string text = FormatText(dataDispatcher.GetStringData(kBoughtText), pet ? pet->Name : std::string());
    // The window closes at once: the toast goes on the screen under it.
    Node* parent = getParent() ? getParent() : this;
    const Size win = Director::instance().getWinSize();
    // The screen's centre is converted because the toast's position counts in the parent's own
    // coordinates.
    SShowWarning(parent, text, 50, kit::kFont, 45, parent->convertToNodeSpace(Vec2(win.width / 2, win.height / 2)),
                 Color3B(255, 0, 0), Vec2(0.5f, 0.5f));
    // The vector is rebuilt before the table reloads, since the table takes its row count and
    // contents from it.
    MapFilter();
    reloadTabs();
    close();
}

void ExcellentActivity::OpenEggAnimCallBack(Armature* egg, int movementEvent) {
    if (!egg || movementEvent != static_cast<int>(Armature::MovementEventType::Complete)) return;
    const int tag = egg->getTag();
    // eggPanel tags its eggs 1 to 3, one above their index.
    if (tag < 1 || tag > 3) return;
    const size_t i = static_cast<size_t>(tag - 1);
    egg->stop();
    // Returns the egg to its idle loop: tag 1 plays movement 3, the one eggPanel started it with,
    // or movement 0 if that cannot play.
    if (!egg->playByIndex(tag + 2, -1, 1)) egg->playByIndex(0, -1, 1);
    // Makes the egg hittable again; the size test covers a tab change that has emptied the vector.
    if (i < eggPlaying_.size()) eggPlaying_[i] = false;
}
