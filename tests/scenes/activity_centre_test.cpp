// The activity centre: which activities it lists, its badges and day rules, the panels of
// activities 3 to 10 in their states, and the requests its buttons send to the local game
// server with the answers it shows.
#include <algorithm>

#include "activity_support.h"
#include "engine/Armature.h"
#include "scenes/economy/ActivityChongzhi.h"
#include "scenes/economy/ActivityConsume.h"
#include "scenes/economy/ConsumeRankLayer.h"
#include "scenes/economy/ExcellentActivity.h"
#include "scenes/economy/FortuneCatLayer.h"
#include "scenes/economy/TreasureBag.h"
#include "scenes/town/PrimaryCity.h"
#include "ui/BuyDialog.h"
#include "util/FormatText.h"

using namespace engine;
using namespace activitytest;
using rewardtest::gDeviceNow;
using rewardtest::localTime;

namespace {

// Drives the activity centre the way a player would and checks its list, badges, panels, requests
// and closing. Tests set the global player data, the activity table and the device clock first,
// because the window works out its state from them. Rule tests call the static functions directly;
// the others open the window, bring a tab into view, tap it and read the panel. Where requests
// matter, the test connects to the local server before opening the window and waits for the
// answer's notification before checking the result.
std::vector<int> listedIds() {
    std::vector<int> ids;
    for (const auto& r : ExcellentActivity::m_vecActivityData) ids.push_back(r.ID);
    return ids;
}

// Times are text in hours, minutes and seconds; the value is the figure the feeding panel prints
// after them.
tagActivityPetFood window(const char* from, const char* to, int value) {
    tagActivityPetFood w;
    w.startTime = from;
    w.endTime = to;
    w.value = value;
    return w;
}

}  // namespace

// Helpers for working through the visible list. A tab's button is reached by scrolling its cell
// into view first, and a tap counts as a success only when the selected row carries the wanted id.
class ActivityCentre : public ActivityScreens {
protected:
    // Half a second is run before the window is handed out, so that taps and checks meet it after
    // its opening frames.
    ExcellentActivity* openCentre() {
        ExcellentActivity* c = open(ExcellentActivity::create());
        harness_.advance(0.5);
        return c;
    }
    // Scrolls the list until the tab stands in view; its button, or null when not listed.
    StretchButton* tabInView(ExcellentActivity* c, unsigned id) {
        const auto& rows = ExcellentActivity::m_vecActivityData;
        auto it = std::find_if(rows.begin(), rows.end(), [&](const tagActivityData& r) { return r.ID == int(id); });
        if (it == rows.end() || !c->tabList()) return nullptr;
        const unsigned index = static_cast<unsigned>(it - rows.begin());
        TableView* list = c->tabList();
        // The offset that centres the cell in the view. With a view 400 high and a cell 100 high
        // at 600, it is (400 - 100) / 2 - 600 = -450, which places the cell at 150 with 150 free
        // on both sides.
        const float want = (list->getViewSize().height - c->tableCellSizeForIndex(list, index).height) / 2 -
                           list->offsetFromIndex(index).y;
        // Clamped to the range the list can scroll, so cells near either end are in view without
        // being centred.
        list->setContentOffset(Vec2(0, std::max(list->minContainerOffset().y, std::min(0.0f, want))));
        // The frames let the table build the cells for the new position before the button is
        // looked up.
        harness_.stepFrames(2);
        return c->tabButton(id);
    }
    // Taps the tab through the dispatcher; true when it became the chosen one.
    bool chooseTab(ExcellentActivity* c, unsigned id) {
        if (!test::tap(tabInView(c, id))) return false;
        harness_.advance(0.3);
        const auto& rows = ExcellentActivity::m_vecActivityData;
        const int i = c->selectedIndex();
        // The index is -1 when nothing is selected, so it is checked before the cast to an
        // unsigned type. Comparing ids instead of positions keeps this right when switches or
        // levels shorten the list.
        return i >= 0 && static_cast<size_t>(i) < rows.size() && rows[static_cast<size_t>(i)].ID == int(id);
    }
    StretchButton* panelButton(ExcellentActivity* c, int tag) { return ::button(c->panel(), tag); }
};

// Activities 3 and 4 are listed without a switch. The others need theirs, and activities 1 and 2
// also need a level: at 9 both are closed, at 12 activity 1 is in and 2 is not.
TEST_F(ActivityCentre, TheListTakesWhatTheLevelAndTheSwitchesLetIn) {
    struct Case {
        const char* note;
        std::vector<int16_t> switches;
        int level;
        // With row 1 missing, a filter that dropped the first row by position instead of by id
        // would take out the wrong activity.
        bool dropRowOne;   // the configuration has no activity 1
        std::vector<int> ids;
    };
    const Case cases[] = {
        {"everything on", {6, 7, 9, 12, 13, 14, 15, 16}, 18, false, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"no switch at all", {}, 18, false, {3, 4}},
        {"recharge only", {6}, 18, false, {1, 3, 4}},
        {"spending only: activity 1 goes, not the first row", {7}, 18, false, {2, 3, 4}},
        {"spending only without row 1: activity 2 stays", {7}, 18, true, {2, 3, 4}},
        {"both off without row 1", {}, 18, true, {3, 4}},
        {"level 9: the accumulating tiers are closed", {6, 7, 9, 13}, 9, false, {3, 4, 5, 7}},
        {"level 12: recharge open, spending not yet", {6, 7}, 12, false, {1, 3, 4}},
        {"a switch of another kind enters nothing", {1, 4, 8}, 18, false, {3, 4}},
    };
    // A full copy, put back at the start of each case, since a case may erase row 1 and the next
    // one needs it again.
    const auto table = dataDispatcher.activityTable;
    for (const Case& c : cases) {
        dataDispatcher.activityTable = table;
        if (c.dropRowOne) dataDispatcher.activityTable.erase(1);
        userLocalData.vActiveSwitch = c.switches;
        userLocalData.level = c.level;
        const auto tableBefore = dataDispatcher.activityTable.size();
        // Fills the list and the map together, which is why both are compared with the same
        // expected ids.
        ExcellentActivity::MapFilter();
        EXPECT_EQ(listedIds(), c.ids) << c.note;
        EXPECT_EQ(ExcellentActivity::m_mapActivityEfficient.size(), c.ids.size()) << c.note;
        // The switch-driven rows live in the list only.
        EXPECT_EQ(dataDispatcher.activityTable.size(), tableBefore) << c.note;
    }
}

// The number 5 is used twice: as a tier key in the player's records and as an activity id in the
// configuration. Opening and closing the window must not let one overwrite the other.
TEST_F(ActivityCentre, OpeningKeepsTheConfigurationAndTheTierEntries) {
    // Tier 5 of activity 2, taken twice; the configuration's row 5 is of its own.
    userLocalData.mapUserActivity[5] = tagUserActivity{5, 2, 2};
    // A copy and not a reference; a reference would change along with the table and the comparison
    // below could not fail.
    const tagActivityData row5 = dataDispatcher.activityTable.at(5);
    ExcellentActivity* c = openCentre();
    ASSERT_NE(c, nullptr);
    // Ten rows in ascending id order make index 9 activity 10.
    EXPECT_EQ(c->selectedIndex(), 9);   // the highest id, at the top
    EXPECT_NE(dynamic_cast<Layer*>(c->panel()), nullptr);
    ASSERT_TRUE(c->closeButton());
    test::tap(c->closeButton());
    harness_.advance(0.5);
    EXPECT_EQ(dataDispatcher.activityTable.at(5).Name, row5.Name);
    EXPECT_EQ(dataDispatcher.activityTable.at(5).TimeLimit, row5.TimeLimit);
    // Activity 9 enters through a switch, so it belongs in the list and must not turn up in the
    // configuration table.
    EXPECT_EQ(dataDispatcher.activityTable.count(9), 0u);
    ASSERT_EQ(userLocalData.mapUserActivity.count(5), 1u);
    EXPECT_EQ(userLocalData.mapUserActivity[5].count, 2u);
    EXPECT_EQ(userLocalData.mapUserActivity[5].activityId, 2u);
    EXPECT_EQ(userLocalData.mapUserActivity.size(), 1u);
}

TEST_F(ActivityCentre, WithNothingRunningTheWindowIsEmpty) {
    userLocalData.vActiveSwitch.clear();
    // Clearing the switches alone would leave activities 3 and 4, which come from the table.
    dataDispatcher.activityTable.clear();
    ExcellentActivity* c = openCentre();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->tabList()->builtCellCount(), 0u);
    EXPECT_EQ(c->panel(), nullptr);
    EXPECT_EQ(c->selectedIndex(), -1);
}

// The begin time must be later than now minus n days, to the second. For 10 March 15:00:00 and n =
// 3 the limit is 7 March 15:00:00: one second later is in, the limit itself is out. Begin times in
// the future count as in, and with n = 0 nothing else does.
TEST_F(ActivityCentre, FirstNDaysCountsFromTheSameTimeOfDay) {
    const int64_t now = localTime(2027, 3, 10, 15, 0, 0);
    struct Case { unsigned n; int64_t begin; bool in; };
    const Case cases[] = {
        {3, localTime(2027, 3, 7, 15, 0, 1), true},    // a second after three days back
        {3, localTime(2027, 3, 7, 15, 0, 0), false},   // exactly three days back
        {3, localTime(2027, 3, 6, 23, 0, 0), false},
        {3, localTime(2027, 3, 10, 9, 0, 0), true},
        {0, localTime(2027, 3, 10, 15, 0, 1), true},
        {0, localTime(2027, 3, 10, 14, 59, 59), false},
        {3, localTime(2027, 3, 28, 12), true},
        {3, localTime(2027, 1, 1), false},
    };
    for (const Case& c : cases) EXPECT_EQ(ExcellentActivity::IsInFirstNDays(c.n, now, c.begin), c.in) << c.n << " " << c.begin;
    // Across the end of a month and a year.
    EXPECT_TRUE(ExcellentActivity::IsInFirstNDays(3, localTime(2028, 1, 2, 8), localTime(2027, 12, 30, 8, 0, 1)));
    // Three days before 2 January 08:00 is 30 December 08:00, so a begin at 07:00 is an hour too
    // early.
    EXPECT_FALSE(ExcellentActivity::IsInFirstNDays(3, localTime(2028, 1, 2, 8), localTime(2027, 12, 30, 7)));
}

// A window includes its start and excludes its end: 12:00 can feed, 14:00 cannot. An earlier
// feeding closes just the window it fell in, so one at 08:30 does not block the noon window.
TEST_F(ActivityCentre, FeedingOpensInsideTodaysWindowsUntilFedThere) {
    struct Case {
        const char* note;
        std::vector<tagActivityPetFood> windows;
        int hour, minute;
        int64_t fed;   // the last feeding
        bool canFeed;
    };
    // Lies inside the 12 to 14 window, so at 13:00 that window is already used up.
    const int64_t noonFed = localTime(2027, 3, 10, 12, 30);
    const Case cases[] = {
        {"no window", {}, 12, 30, 0, false},
        {"inside the window", {window("12:00:00", "14:00:00", 30)}, 12, 30, 0, true},
        {"at its start", {window("12:00:00", "14:00:00", 30)}, 12, 0, 0, true},
        {"at its end", {window("12:00:00", "14:00:00", 30)}, 14, 0, 0, false},
        {"fed in it", {window("12:00:00", "14:00:00", 30)}, 13, 0, noonFed, false},
        {"fed in the morning window", {window("08:00:00", "09:00:00", 1), window("12:00:00", "14:00:00", 30)}, 13, 0,
         localTime(2027, 3, 10, 8, 30), true},
        {"times of two parts never open", {window("12:00", "14:00", 30)}, 12, 30, 0, false},
        {"the second window", {window("08:00:00", "09:00:00", 1), window("18:00:00", "20:00:00", 30)}, 19, 0, 0, true},
    };
    for (const Case& c : cases) {
        userLocalData.vActivityPetFood = c.windows;
        userLocalData.petFeedTime = c.fed;
        gDeviceNow = localTime(2027, 3, 10, c.hour, c.minute);
        EXPECT_EQ(ExcellentActivity::CanFeed(), c.canFeed) << c.note;
        // Activity 3 is claimable exactly when feeding is possible, while activity 5 has nothing
        // to take in these cases.
        EXPECT_EQ(ExcellentActivity::canWithDrawByActivityID(3), c.canFeed) << c.note;
        EXPECT_EQ(ExcellentActivity::canWithDrawByActivityID(5), false) << c.note;
    }
}

// Activities 1 and 3 are both claimable and new, which shows that the claimable badge wins.
// Activity 4 is merely new, having begun on 9 March with the clock at 10 March.
TEST_F(ActivityCentre, BadgesShowWhatCanBeTakenAndWhatIsNew) {
    gDeviceNow = localTime(2027, 3, 10, 13, 0);
    userLocalData.vActivityPetFood = {window("12:00:00", "14:00:00", 30)};   // feeding possible
    dataDispatcher.activityTable[4].BeginDataTime = localTime(2027, 3, 9);   // new since yesterday
    dataDispatcher.activityTable[4].EndDataTime = localTime(2027, 4, 1);
    dataDispatcher.activityTable[3].BeginDataTime = localTime(2027, 3, 9);
    dataDispatcher.activityTable[3].EndDataTime = localTime(2027, 4, 1);
    // 150 is past the first tier of 100, so activity 1 has something to claim.
    userLocalData.mapActivityAccumulate[1] = tagUserActivityAccumulate{1, 150};   // tier 1 of 100 reached
    dataDispatcher.activityTable[1].BeginDataTime = localTime(2027, 3, 9);
    dataDispatcher.activityTable[1].EndDataTime = localTime(2027, 4, 1);
    ExcellentActivity* c = openCentre();
    ASSERT_NE(c, nullptr);
    // Returns the picture path of the badge, or an empty string when there is none. A tab that is
    // not listed gives a different text, so a missing tab cannot pass for a tab without a badge.
    auto badge = [&](unsigned id) -> std::string {
        StretchButton* b = tabInView(c, id);
        if (!b) return "no tab";
        std::vector<Sprite*> pictures;
        test::findAllByType(b, pictures);
        for (Sprite* s : pictures) {
            // The badge is told from the button's other sprites by its tag.
            if (s->getTag() != 10) continue;
            return s->getTexture() ? s->getTexture()->sourcePath() : "badge";
        }
        return "";
    };
    EXPECT_NE(badge(1).find("lblCanWithdraw"), std::string::npos);   // claimable beats new
    EXPECT_NE(badge(3).find("lblCanWithdraw"), std::string::npos);
    EXPECT_NE(badge(4).find("new.png"), std::string::npos);
    EXPECT_EQ(badge(2), "");        // nothing reached
    EXPECT_EQ(badge(7), "");        // a switch-driven row has no dates
}

TEST_F(ActivityCentre, EachPanelShowsItsState) {
    gDeviceNow = localTime(2027, 3, 10, 13, 0);
    userLocalData.vActivityPetFood = {window("12:00:00", "14:00:00", 30), window("18:00:00", "20:00:00", 40)};
    userLocalData.sssPetId = 5;
    userLocalData.sssPetPrice = 980;
    // Index 0 says whether the reward can be claimed, and index 2 is the figure printed in the
    // panel's text, here 7. From index 5 on, item ids alternate with a figure for each: 20002,
    // 20003, 20004.
    int32_t login[11] = {1, 12, 7, 3000, 50, 20002, 2, 20003, 4, 20004, 6};
    std::copy(std::begin(login), std::end(login), userLocalData.serverLoginData);
    ExcellentActivity* c = openCentre();
    ASSERT_NE(c, nullptr);

    ASSERT_TRUE(chooseTab(c, 3));
    ASSERT_NE(c->feedButton(), nullptr);
    EXPECT_FALSE(c->feedButton()->isGray());
    // At 13:00 the first of the two windows is open, so its times and value are the ones printed.
    EXPECT_TRUE(showsText(c->panel(), FormatText(text(11000), "12:00:00", "14:00:00", 30)));

    ASSERT_TRUE(chooseTab(c, 4));
    EXPECT_NE(c->buyPetButton(), nullptr);
    EXPECT_TRUE(showsText(c->panel(), dataDispatcher.GetPetData(5)->Caption + FormatText(text(18021), 980)));

    ASSERT_TRUE(chooseTab(c, 6));
    ASSERT_NE(c->serverLoginButton(), nullptr);
    EXPECT_TRUE(showsText(c->panel(), FormatText(text(18061), 7)));
    // Gold, diamonds and the first item fill the three places; the other items wait.
    EXPECT_TRUE(showsText(c->panel(), text(18090)));
    EXPECT_TRUE(showsText(c->panel(), dataDispatcher.GetItems(20002)->Name));
    // Gold and diamonds take two of the three places, which leaves room for 20002 and none for
    // 20003.
    EXPECT_FALSE(showsText(c->panel(), dataDispatcher.GetItems(20003)->Name));

    ASSERT_TRUE(chooseTab(c, 8));
    EXPECT_EQ(c->eggs().size(), 3u);
    // The bag hangs on the centre itself and not on the panel.
    ASSERT_NE(c->getChildByTag(TreasureBag::kTag), nullptr);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(panelButton(c, ExcellentActivity::kEggBase + i)->isGray()) << i;

    ASSERT_TRUE(chooseTab(c, 9));
    EXPECT_NE(panelButton(c, ExcellentActivity::kRanking), nullptr);
    ASSERT_TRUE(chooseTab(c, 10));
    EXPECT_NE(panelButton(c, ExcellentActivity::kBuyVitality), nullptr);
    ASSERT_TRUE(chooseTab(c, 5));
    EXPECT_NE(c->luckyCatButton(), nullptr);
}

// With several windows the panel prints the next one that has not ended: at 11:00 the 08 to 09
// window is over, so 18 to 20 is shown. After the last end it prints the empty text. A lone window
// is printed even when it is over.
TEST_F(ActivityCentre, PanelEdgeCases) {
    struct Case {
        const char* note;
        std::vector<tagActivityPetFood> windows;
        int hour;
        int level;
        int32_t claimable;
        std::string feedText;   // empty: the text with no window
        bool drawsGrey;
    };
    // The same text with empty times and 0, which is what the panel prints when it has no window
    // to show.
    const std::string none = FormatText(text(11000), "", "", 0);
    const Case cases[] = {
        {"no feeding window", {}, 13, 18, 1, none, false},
        {"after every window's end", {window("08:00:00", "09:00:00", 1), window("12:00:00", "14:00:00", 30)}, 22, 18,
         1, none, false},
        {"before the second window", {window("08:00:00", "09:00:00", 1), window("18:00:00", "20:00:00", 30)}, 11, 18,
         0, FormatText(text(11000), "18:00:00", "20:00:00", 30), false},
        {"one window is always shown", {window("08:00:00", "09:00:00", 1)}, 22, 9, 0,
         FormatText(text(11000), "08:00:00", "09:00:00", 1), true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.note);
        userLocalData.vActivityPetFood = k.windows;
        userLocalData.level = k.level;
        userLocalData.serverLoginData[0] = k.claimable;
        gDeviceNow = localTime(2027, 3, 10, k.hour, 0);
        ExcellentActivity* c = openCentre();
        ASSERT_NE(c, nullptr);
        ASSERT_TRUE(chooseTab(c, 3));
        EXPECT_TRUE(showsText(c->panel(), k.feedText));
        // Grey in all four cases, because none of the chosen hours falls inside a window.
        EXPECT_TRUE(c->feedButton()->isGray());
        ASSERT_TRUE(chooseTab(c, 6));
        // Without a claimable reward the button is not created at all, unlike the draw buttons,
        // which are there but grey at level 9.
        EXPECT_EQ(c->serverLoginButton() != nullptr, k.claimable != 0);
        ASSERT_TRUE(chooseTab(c, 7));
        for (int i = 0; i < 3; ++i) EXPECT_EQ(panelButton(c, ExcellentActivity::kDrawBase + i)->isGray(), k.drawsGrey);
        // The old window is removed, and two frames are run, before the next case opens its own.
        scene_->removeAllChildren();
        harness_.stepFrames(2);
    }
}

// Goes through the panels one by one on a single window. Request counts add up over the whole
// test, so a later check of 1 also proves that no second request went out in between.
TEST_F(ActivityCentre, ButtonsSendTheirRequestsAndShowTheAnswers) {
    connect();
    gDeviceNow = localTime(2027, 3, 10, 13, 0);
    userLocalData.serverTimeOffset = 0;
    userLocalData.vActivityPetFood = {window("12:00:00", "14:00:00", 30)};
    userLocalData.sssPetId = 5;
    userLocalData.sssPetPrice = 980;
    userLocalData.serverLoginData[0] = 1;
    // An unusual figure, so that finding 77 in the request shows it was taken from this entry.
    userLocalData.serverLoginData[2] = 77;
    test::NotificationRecorder rec;
    ExcellentActivity* c = openCentre();
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return !requestsOf(21200).empty(); }));
    // Records of the timed panels that were missing are asked for.
    ASSERT_TRUE(pumpUntil([&] { return requestsOf(21204).size() >= 3; }));

    ASSERT_TRUE(chooseTab(c, 3));
    test::tap(c->feedButton());
    ASSERT_TRUE(awaitPost(rec, "NOTIFICATIONFEEDPETSRESULT"));
    EXPECT_EQ(requestsOf(20504).size(), 1u);
    // The feeding used up the current window, so the button goes grey. The claimed mark is what
    // closing the window looks at later.
    EXPECT_TRUE(c->feedButton()->isGray());
    EXPECT_TRUE(c->claimed());
    EXPECT_GE(rec.count(ExcellentActivity::EA_NOTIFICATION_REFRESHTABLEVIEW), 1u);

    ASSERT_TRUE(chooseTab(c, 6));
    test::tap(c->serverLoginButton());
    ASSERT_TRUE(awaitPost(rec, "NotificationGetSeverLoginValueResult"));
    ASSERT_EQ(requestsOf(20972).size(), 1u);
    // The figure is read as four little-endian bytes, two bytes into the payload.
    EXPECT_EQ(le32(requestsOf(20972)[0].bytes, kPayload + 2), 77);
    EXPECT_FALSE(c->serverLoginButton()->isVisible());

    ASSERT_TRUE(chooseTab(c, 7));
    test::tap(panelButton(c, ExcellentActivity::kDrawBase + 1));
    ASSERT_TRUE(awaitPost(rec, "NotificationGetMiJingResult"));
    ASSERT_EQ(requestsOf(20990).size(), 1u);
    // The buttons count from 0, so the second draw sends 1.
    EXPECT_EQ(le32(requestsOf(20990)[0].bytes, kPayload + 2), 1);

    ASSERT_TRUE(chooseTab(c, 8));
    // The first egg: a smash plays its animation; a tap while it plays sends nothing.
    test::tap(panelButton(c, ExcellentActivity::kEggBase + 0));
    EXPECT_TRUE(c->eggPlaying(0));
    // The egg is already playing, so this tap is dropped; the request count stays at 1 even after
    // the answer has come.
    test::tap(panelButton(c, ExcellentActivity::kEggBase + 0));
    ASSERT_TRUE(awaitPost(rec, "NotificationGetOpenEggResult"));
    EXPECT_EQ(requestsOf(20980).size(), 1u);
    // The animation has to end first. A tap on a playing egg sends nothing anyway, so the check
    // for too few diamonds would prove nothing.
    ASSERT_TRUE(pumpUntil([&] { return !c->eggPlaying(0); }, 10));
    // Too few diamonds for the dearest egg: refused here.
    userLocalData.diamond = 500;
    test::tap(panelButton(c, ExcellentActivity::kEggBase + 0));
    harness_.stepFrames(2);
    // Still the one request from the first smash: the refusal is made on the client, with a text
    // in place of a request.
    EXPECT_EQ(requestsOf(20980).size(), 1u);
    EXPECT_TRUE(showsText(c, text(211)));

    ASSERT_TRUE(chooseTab(c, 10));
    test::tap(panelButton(c, ExcellentActivity::kBuyVitality));
    harness_.advance(0.5);
    BuyDialog* dialog = test::findByType<BuyDialog>(c);
    ASSERT_NE(dialog, nullptr);
    // The dialog is cancelled so that it does not stay open over the tabs used next.
    test::tap(::button(dialog, BuyDialog::kCancelButton));
    harness_.advance(0.5);

    ASSERT_TRUE(chooseTab(c, 4));
    // 100 is less than the price of 980, so no request goes out; with 5000 the same button sends
    // one.
    userLocalData.diamond = 100;   // short of the price: refused here
    test::tap(c->buyPetButton());
    harness_.stepFrames(2);
    EXPECT_TRUE(requestsOf(20962).empty());
    EXPECT_TRUE(showsText(c, text(18022)));
    userLocalData.diamond = 5000;
    test::tap(c->buyPetButton());
    ASSERT_TRUE(awaitPost(rec, "NotificationBuySSSPetResult"));
    EXPECT_EQ(requestsOf(20962).size(), 1u);
    harness_.advance(0.5);
    EXPECT_EQ(c->getParent(), nullptr);   // bought: the centre closes
}

// The server is told to answer both requests with a status other than 0. After the refused login
// reward the button stays visible for another try, whereas the feed button goes grey although
// nothing was claimed.
TEST_F(ActivityCentre, RefusalsShowTheirTexts) {
    connect(rewardtest::scenarioWith({{"20972", {{{"type", 20973}, {"fields", {{"status", 2}}}}}},
                                      {"20504", {{{"type", 20505}, {"fields", {{"status", 1}}}}}}}));
    gDeviceNow = localTime(2027, 3, 10, 13, 0);
    userLocalData.vActivityPetFood = {window("12:00:00", "14:00:00", 30)};
    userLocalData.serverLoginData[0] = 1;
    test::NotificationRecorder rec;
    ExcellentActivity* c = openCentre();
    ASSERT_TRUE(chooseTab(c, 6));
    test::tap(c->serverLoginButton());
    ASSERT_TRUE(awaitPost(rec, "NotificationGetSeverLoginValueResult"));
    EXPECT_TRUE(c->serverLoginButton()->isVisible());
    EXPECT_TRUE(showsText(c, text(11010)));
    ASSERT_TRUE(chooseTab(c, 3));
    test::tap(c->feedButton());
    ASSERT_TRUE(awaitPost(rec, "NOTIFICATIONFEEDPETSRESULT"));
    EXPECT_TRUE(c->feedButton()->isGray());
    // A refused feeding must not count as a claim, since the claimed mark decides whether closing
    // the window posts the glow notification.
    EXPECT_FALSE(c->claimed());
    EXPECT_TRUE(showsText(c, text(11011)));
}

// The ranking and the cat replace the centre instead of lying over it: the centre leaves the
// scene, and the new window stands there under a fixed tag and depth.
TEST_F(ActivityCentre, ThePanelsOpenTheRankingAndTheLuckyCatInItsPlace) {
    struct Case { unsigned id; int tag; const char* opens; };
    const Case cases[] = {{9, ExcellentActivity::kRanking, "ConsumeRankLayer"},
                          {5, ExcellentActivity::kLuckyCat, "FortuneCatLayer"}};
    for (const Case& k : cases) {
        ExcellentActivity* c = openCentre();
        ASSERT_TRUE(chooseTab(c, k.id));
        test::tap(panelButton(c, k.tag));
        harness_.advance(0.5);
        EXPECT_EQ(c->getParent(), nullptr) << k.opens;
        Node* opened = scene_->getChildByTag(ExcellentActivity::kOpenedWindowTag);
        ASSERT_NE(opened, nullptr) << k.opens;
        EXPECT_STREQ(opened->typeName(), k.opens);
        EXPECT_EQ(opened->getZOrder(), ExcellentActivity::kOpenedWindowZ);
        // Both cases use the same tag, so a window left from the first could be found in place of
        // the second one's.
        scene_->removeAllChildren();
        harness_.stepFrames(2);
    }
}

// The post needs both conditions: something was claimed in this window and nothing is left to
// claim. The third case has nothing left but no claim either, so it posts nothing.
TEST_F(ActivityCentre, ClosingAfterTheLastClaimStopsTheHubsGlow) {
    struct Case { bool claimed; bool stillClaimable; bool posted; };
    const Case cases[] = {{true, false, true}, {true, true, false}, {false, false, false}};
    for (const Case& k : cases) {
        userLocalData.mapActivityAccumulate.clear();
        // 150 reaches the first tier of 100, which leaves a reward to claim.
        if (k.stillClaimable) userLocalData.mapActivityAccumulate[1] = tagUserActivityAccumulate{1, 150};
        test::NotificationRecorder rec;
        ExcellentActivity* c = openCentre();
        // Sets the mark directly, so the closing rule is tested without a server.
        if (k.claimed) c->setClaimed();
        test::tap(c->closeButton());
        harness_.advance(0.5);
        EXPECT_EQ(rec.count(PrimaryCity::CLOSEPRIMARYCITYEFFECT), k.posted ? 1u : 0u) << k.claimed << k.stillClaimable;
        if (k.posted) {
            EXPECT_EQ(rec.last(PrimaryCity::CLOSEPRIMARYCITYEFFECT)->integer, 1);
        }
        EXPECT_EQ(c->getParent(), nullptr);
        // Closing also clears the static instance, so the next case starts without a current
        // window.
        EXPECT_EQ(ExcellentActivity::instance(), nullptr);
    }
}
