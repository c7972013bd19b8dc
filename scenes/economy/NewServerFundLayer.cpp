/*
 * Works out when the fund sale ends from the server's opening time, and builds the window that
 * shows the sale's period and one card per fund. The static queries read the shared user data
 * afresh on each call, so they answer without a window. Once built, the window only listens: a
 * failed purchase arrives as a notification and becomes a toast, and the two buttons close it or
 * open the rules. The observer is added on entering and dropped on leaving.
 */
#include "scenes/economy/NewServerFundLayer.h"

#include <ctime>

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "engine/Director.h"
#include "scenes/economy/FundDataGenerator.h"
#include "scenes/economy/FundItemLayer.h"
#include "scenes/economy/FundRuleShow.h"
#include "scenes/economy/RewardParts.h"
#include "scenes/town/PrimaryCity.h"
#include "ui/KitParts.h"
#include "ui/StretchButton.h"
#include "ui/WindowLayout.h"
#include "util/FormatText.h"
#include "util/ResourcePaths.h"
#include "util/TextureManager2.h"

using namespace engine;

// Starts at 0 and is refreshed by GetActivityEndTime(), so call that rather than reading a value
// that may be stale.
int64_t NewServerFundLayer::ms_llActivityEndTime = 0;
const char* const NewServerFundLayer::NSF_NOTIFICATION_SHOWBUYFAILED = "NSF_NOTIFICATION_SHOWBUYFAILED";

namespace {
using kit::LayoutRow;

constexpr int64_t kSaleSeconds = 604800;       // seven days from noon of the opening day
// One day less than the sale's length, because the opening day itself counts as the first of the
// seven.
constexpr int64_t kLastDaySeconds = 518400;    // six days: noon of the sale's last day
constexpr int kFromText = 10900, kMonthText = 10901, kDayText = 10902;
constexpr int kShortText = 10916, kRefusedText = 10917;
constexpr float kPeriodSize = 30;
constexpr float kToastY = 240;
const Color3B kPeriodColour(90, 50, 20);
constexpr Size kPanel(1108, 888);
constexpr Size kOuter(1015, 796);
constexpr Size kInner(960, 742);
constexpr Size kContent(1025, 806);

// The index of the close button in kPanelRows. init() picks the node out of buildLayout()'s result
// by it, so the two must change together; kRulesRow below is bound to kContentRows in the same
// way.
enum PanelRow { kCloseRow = 0 };
constexpr LayoutRow kPanelRows[] = {
    LayoutRow::button(res::ui2_general_btnClose_png, {-6, -6}, NewServerFundLayer::kClose).from(1, 1).z(5),
};
enum ContentRow { kRulesRow = 2 };
constexpr LayoutRow kContentRows[] = {
    LayoutRow::picture(res::ui2_general_GNamePlate2_png, {0, -4}).from(0.5f, 1).z(1),
    LayoutRow::picture(res::ui2_character_chrNewServerFundTitle_png, {0, 2}).from(0.5f, 1).z(2),
    LayoutRow::button(res::ui2_general_btnGExecute2_png, {0, 95}, NewServerFundLayer::kRules)
        .from(0.5f, 0).caption(res::ui2_character_chrActivityRule_png).z(2),
};
// The gap lies between the two cards and is centred on the content's middle.
constexpr float kCardY = 235, kCardGap = 25;

// False when the time can't be broken down, and then out must not be used.
bool localTime(int64_t t, std::tm& out) {
    const std::time_t tt = static_cast<std::time_t>(t);
    return localtime_r(&tt, &out) != nullptr;
}

// The instant with its local hour set to noon (minutes and seconds kept), or t itself.
int64_t atNoon(int64_t t) {
    std::tm tm{};
    if (!localTime(t, tm)) return t;
    tm.tm_hour = 12;
    // -1 lets mktime work out whether daylight saving applies at the new hour, instead of trusting
    // the flag of the old one.
    tm.tm_isdst = -1;
    const std::time_t noon = mktime(&tm);
    // mktime reports failure as -1, so the unshifted time is used then.
    return noon == static_cast<std::time_t>(-1) ? t : static_cast<int64_t>(noon);
}
}  // namespace

NewServerFundLayer* NewServerFundLayer::create() { return engine::createWith<NewServerFundLayer>(); }

// Goes from noon of the opening day to noon seven days later, then back to that day's midnight. A
// server opened on 1 March at 20:00 gives 8 March 12:00, then 8 March 00:00, so 7 March is the
// last full day of sale. If a time conversion fails, the noon-based value stands.
int64_t NewServerFundLayer::GetActivityEndTime() {
    // Noon keeps the seven days clear of daylight-saving shifts.
    int64_t end = atNoon(userLocalData.serverOpenTime) + kSaleSeconds;
    std::tm tm{};
    if (localTime(end, tm)) {
        tm.tm_hour = tm.tm_min = tm.tm_sec = 0;
        tm.tm_isdst = -1;
        const std::time_t midnight = mktime(&tm);
        if (midnight != static_cast<std::time_t>(-1)) end = static_cast<int64_t>(midnight);
    }
    ms_llActivityEndTime = end;
    return end;
}

// The end second itself already counts as ended.
bool NewServerFundLayer::IsActivityEnded() { return userLocalData.getTimestamp() >= GetActivityEndTime(); }

bool NewServerFundLayer::IsBothFundBought() {
    return userLocalData.fundBought1 != 0 && userLocalData.fundBought2 != 0;
}

// One fund bought still leaves the other on sale; only both together, or the end of the sale, make
// this false.
bool NewServerFundLayer::CanBuy() { return !IsActivityEnded() && !IsBothFundBought(); }

// An opening on 1 March names month 3 day 1 and month 3 day 7. The last day is counted from noon,
// as in GetActivityEndTime(), so the text and the real end agree across a clock change. Empty if
// either date can't be converted.
std::string NewServerFundLayer::salePeriodText(int64_t serverOpenTime) {
    std::tm first{}, last{};
    if (!localTime(serverOpenTime, first) || !localTime(atNoon(serverOpenTime) + kLastDaySeconds, last)) return "";
    const auto text = [](int id) { return dataDispatcher.GetStringData(id); };
    // tm_mon counts from 0, hence the + 1; tm_mday already counts from 1.
    return FormatText("%s%d%s%d%s-%d%s%d%s", text(kFromText), first.tm_mon + 1, text(kMonthText), first.tm_mday,
                      text(kDayText), last.tm_mon + 1, text(kMonthText), last.tm_mday, text(kDayText));
}

bool NewServerFundLayer::init() {
    if (!TouchDispatcherLayer::Init(true, true, 0)) return false;
    FundDataGenerator generator;
    const Size win = Director::instance().getWinSize();
    setContentSize(win);
    kit::addShade(this);
    Node* panel = kit::nineSlice(res::ui2_general_GPopupOuterFrame_png, kPanel);
    panel->setPosition(win.width / 2, win.height / 2);
    addChild(panel);
    Node* outer = kit::nineSlice(res::ui2_general_GOuterFrame_png, kOuter);
    outer->setPosition(kPanel.width / 2, kPanel.height / 2);
    panel->addChild(outer);
    Node* inner = kit::nineSlice(res::ui2_general_GContentBg_png, kInner);
    inner->setPosition(kPanel.width / 2, kPanel.height / 2);
    panel->addChild(inner);
    Layer* content = Layer::create();
    content->setContentSize(kContent);
    // Centres the content by its lower left corner: (1108 - 1025) / 2 = 41.5 across and (888 -
    // 806) / 2 = 41 up.
    content->setPosition(kPanel.width / 2 - kContent.width / 2, kPanel.height / 2 - kContent.height / 2);
    panel->addChild(content, 1);
    // The cast gives null if the row's node is not a StretchButton, so close_ and rules_ can be
    // null.
    close_ = dynamic_cast<StretchButton*>(kit::buildLayout(panel, kPanelRows, this)[kCloseRow]);
    rules_ = dynamic_cast<StretchButton*>(kit::buildLayout(content, kContentRows, this)[kRulesRow]);

    period_ = Label::create(salePeriodText(userLocalData.serverOpenTime), kit::kFont1, kPeriodSize);
    if (period_) {
        period_->setColor(kPeriodColour);
        period_->setPosition(kContent.width / 2, kContent.height - 110);
        content->addChild(period_, 2);
    }
    // With a content width of 1025 and a gap of 25 this is 500 minus a card's width: the first
    // card ends at 500 and the second starts at 525.
    const float left = kContent.width / 2 - FundItemLayer::kWidth - kCardGap / 2;
    int i = 0;
    for (tagFundType type : {FundTypeFirst, FundTypeSecond}) {
        FundItemLayer* card = FundItemLayer::create();
        if (!card || !card->InitWithType(type)) continue;
        // The index moves on only for a card that was really added, so if the first fails, the
        // second takes its place and leaves no hole.
        card->setPosition(left + float(i++) * (FundItemLayer::kWidth + kCardGap), kCardY);
        content->addChild(card, 2);
        cards_.push_back(card);
    }
    setKeypadEnabled(true);
    return true;
}

void NewServerFundLayer::onEnter() {
    TouchDispatcherLayer::onEnter();
    NotificationCenter::instance().addObserver(this, NSF_NOTIFICATION_SHOWBUYFAILED, &NewServerFundLayer::onBuyFailed);
}

void NewServerFundLayer::onExit() {
    TouchDispatcherLayer::onExit();
    NotificationCenter::instance().removeAllObservers(this);
    TextureManager2::SharedTextureManager()->removeUnusedRes();
}

void NewServerFundLayer::onBuyFailed(const Payload& reason) {
    // The fallback of -1 matches neither reason, so a payload without a usable number shows
    // nothing.
    const int64_t r = reason.asInteger(-1);
    if (r != 0 && r != 1) return;
    const Size win = getContentSize();
    TouchDispatcherLayer::SShowWarning(this, dataDispatcher.GetStringData(r == 0 ? kShortText : kRefusedText), 50,
                                       kit::kFont1, 40, Vec2(win.width / 2, kToastY), Color3B(255, 255, 255),
                                       Vec2(0.5f, 0));
}

// Both the button and the back key end here, and closing_ lets only the first call through, so the
// notice is posted and the window removed once. ACTIVITYOVER goes out when both funds are bought,
// not merely because the sale has run out.
void NewServerFundLayer::close() {
    if (closing_) return;
    closing_ = true;
    if (IsBothFundBought()) NotificationCenter::instance().post(PrimaryCity::ACTIVITYOVER);
    RemoveUI(false);
}

void NewServerFundLayer::keyBackClicked() { close(); }

void NewServerFundLayer::StrectButtonTouchEnded(int tag, Node*) {
    switch (tag) {
    case kClose: close(); break;
    case kRules:
        if (FundRuleShow* rules = FundRuleShow::create()) addChild(rules, kRulesZ);
        break;
    default: break;
    }
}
