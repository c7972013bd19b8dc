// The recharge packages and the VIP privileges: which packages show with which texts, the VIP
// bar, the refresh when new packages arrive from the local game server, the privilege pages,
// and the two windows taking each other's place.
#include "rewards_support.h"
#include "scenes/economy/PrivilegeLayer.h"
#include "scenes/economy/RechargeLayer.h"
#include "scenes/economy/RechargeSingleLayer.h"
#include "util/FormatText.h"
#include "util/GlobalEntity.h"

using namespace engine;
using namespace rewardtest;

namespace {

// Tests the recharge and privilege windows mostly from player data written straight into
// userLocalData; one test fetches its packages from the server instead. The windows read that data
// when they are built, so a test sets records, state flags and VIP experience first and creates
// the window afterwards. The cases then follow the data into package entries, cards, grid cells,
// the VIP bar and the privilege pages. Data and flags are shared between the cases of a loop, so
// each case sets again what it depends on.
std::string text(int id) { return dataDispatcher.GetStringData(id); }

// Puts the price in value1, the first-purchase bonus in value3, the repeat bonus in value4 and the
// extra in value5. A bonus left at 0 means that it is not offered.
tagUserRechargeInfo record(int id, int price, int firstBonus = 0, int bonus = 0, int extra = 0) {
    tagUserRechargeInfo r;
    r.tierId = id;
    r.name = "Pack " + std::to_string(id);
    r.value1 = price;
    r.value3 = firstBonus;
    r.value4 = bonus;
    r.value5 = extra;
    return r;
}

}  // namespace

using Recharge = RewardWindows;

// The record at index 1 never becomes a package, but it keeps its state flag. A package therefore
// takes the flag of its record's index, not of its own: package 1 comes from record 2 and reads
// flag 2.
TEST_F(Recharge, PackagesSkipTheSecondRecordAndTakeTheirStatesInOrder) {
    struct Case { size_t records; std::vector<int> ids; };
    const Case cases[] = {
        {0, {}}, {1, {1}}, {2, {1}}, {3, {1, 3}},
        {12, {1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},   // more packages than states
    };
    // Each flag gets a value of its own, so a package's state tells which flag it was read from.
    for (int16_t i = 0; i < 8; ++i) userLocalData.spareFlags[i] = int16_t(100 + i);
    for (const auto& c : cases) {
        userLocalData.vUserRechargeInfo.clear();
        for (size_t i = 0; i < c.records; ++i) userLocalData.vUserRechargeInfo.push_back(record(int(i + 1), 6));
        RechargeLayer* w = RechargeLayer::create();
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(w->packages().size(), c.ids.size()) << c.records;
        const int states[] = {100, 102, 103, 104, 105, 106, 107};
        // Eight flags less the skipped one leave seven states. With 12 records there are 11
        // packages, and those from index 7 on, tier 9 and up, fall back to state 0.
        for (size_t i = 0; i < c.ids.size(); ++i) {
            EXPECT_EQ(w->packages()[i].info.tierId, c.ids[i]) << c.records;
            EXPECT_EQ(w->packages()[i].state, i < 7 ? states[i] : 0) << c.records << ", package " << i;
        }
    }
}

// State 0 means never bought and offers the first-purchase bonus, if there is one. The first
// package has a text of its own when it has no bonus, and in state 1 it is active without a
// description. Other packages in a state above 0 list the repeat bonus and then the extra, each
// only when it is positive.
TEST_F(Recharge, ThePackageTextsFollowItsStateAndBonuses) {
    struct Case {
        const char* note;
        size_t index;   // of the package shown
        int16_t state;
        tagUserRechargeInfo r;
        std::string description;
        bool active;
    };
    const Case cases[] = {
        {"first package, never bought", 0, 0, record(1, 25), text(18019), false},
        {"first package with a first-purchase bonus", 0, 0, record(1, 25, 300), FormatText(text(18014), 300), false},
        {"first package running", 0, 1, record(1, 25, 300, 40), "", true},
        {"another, never bought", 1, 0, record(3, 60, 60), FormatText(text(18014), 60), false},
        {"another, never bought, no bonus", 1, 0, record(3, 60), "", false},
        {"another, bought, with both bonuses", 1, 1, record(3, 60, 60, 30, 5),
         FormatText(text(18015), 30) + FormatText(text(18016), 5), false},
        {"another, bought, no extra", 1, 1, record(3, 60, 60, 30, 0), FormatText(text(18015), 30), false},
        {"another, bought, a negative extra is not offered", 1, 2, record(3, 60, 0, 30, -4), FormatText(text(18015), 30),
         false},
    };
    for (const auto& c : cases) {
        userLocalData.vUserRechargeInfo = {record(1, 25), record(2, 1), record(3, 60)};
        // Package 1 is built from record 2, because record 1 is skipped. Its state goes into flag
        // 2 for the same reason.
        userLocalData.vUserRechargeInfo[c.index == 0 ? 0 : 2] = c.r;
        std::fill(std::begin(userLocalData.spareFlags), std::end(userLocalData.spareFlags), int16_t(0));
        userLocalData.spareFlags[c.index == 0 ? 0 : 2] = c.state;
        RechargeLayer* w = open(RechargeLayer::create());
        const uRechargeInfo& p = w->packages()[c.index];
        EXPECT_EQ(p.priceText, FormatText(text(18012), unsigned(c.r.value1))) << c.note;
        EXPECT_EQ(p.description, c.description) << c.note;
        EXPECT_EQ(p.active, c.active) << c.note;
        // A card built apart from the window from the same package entry, so that its labels can
        // be checked directly. The description label and the active mark exist only when there is
        // something to show.
        RechargeSingleLayer* card = RechargeSingleLayer::create();
        card->InitWithData(p);
        EXPECT_EQ(card->nameLabel()->getString(), c.r.name);
        EXPECT_EQ(card->descriptionLabel() != nullptr, !c.description.empty()) << c.note;
        EXPECT_EQ(card->activeMark() != nullptr, c.active) << c.note;
        EXPECT_EQ(card->picture(), nullptr) << "no such picture";
        // The grid has two columns, so the package index modulo 2 is the column and both packages
        // lie in row 0.
        Layer* cell = w->grid()->GetCellLayer(Vec2(float(c.index % 2), 0));
        ASSERT_NE(cell, nullptr) << "the grid is filled when the window is built";
        EXPECT_NE(test::findByType<RechargeSingleLayer>(cell), nullptr);
        // The old window goes and a frame passes before the next case builds its own from new
        // data.
        w->removeFromParent();
        harness_.stepFrames(1);
    }
}

// Experience is turned into a level and the progress inside it, and the two amounts are shown in
// tenths. At 300, level 0 has used up 100, which leaves 200 of level 1's 500: 20 of 50 and 40
// percent. At 600 both levels are used up exactly, so level 2 starts at 0.
TEST_F(Recharge, TheVipBarFromTheExperience) {
    struct Case { unsigned exp; unsigned level, shown, needed; float percent; };
    const Case cases[] = {
        {0, 0, 0, 10, 0},
        {50, 0, 5, 10, 50},
        {300, 1, 20, 50, 40},     // 200 of level 1's 500
        {600, 2, 0, 100, 0},      // just into level 2
        {5000000, 12, 311140, 0, 100},   // past every row: a full bar on the last level
    };
    for (const auto& c : cases) {
        // Starts at 99, which no case expects, so an output that is not written fails the
        // comparison.
        unsigned shown = 99, needed = 99, level = 99;
        const float percent = RechargeLayer::GetVipProgressByExp(c.exp, &shown, &needed, &level);
        EXPECT_EQ(level, c.level) << c.exp;
        EXPECT_EQ(shown, c.shown) << c.exp;
        EXPECT_EQ(needed, c.needed) << c.exp;
        EXPECT_FLOAT_EQ(percent, c.percent) << c.exp;
        // The privilege window's own version must agree, and it accepts null for outputs the
        // caller does not want.
        EXPECT_FLOAT_EQ(PrivilegeLayer::GetVipProgressByExp(c.exp, nullptr, nullptr, nullptr), c.percent);
    }
    userLocalData.vipExperience = 300;
    RechargeLayer* w = open(RechargeLayer::create());
    EXPECT_EQ(w->barLabel()->getString(), "20/50");
    EXPECT_FLOAT_EQ(w->bar()->getPercentage(), 40);
    EXPECT_EQ(w->vipLabel()->getString(), "1");
    // The text names what is still missing, 50 - 20 = 30, and the level it leads to, 2.
    EXPECT_EQ(w->nextLevelLabel()->getString(), FormatText(text(18033), 30, 2));
}

// The reply fills userLocalData and posts a notification, but the open window takes the new list
// over only at its timed check. rechargeRefresh is the mark between the two: it is back at 0 when
// the window comes up and again after the check.
TEST_F(Recharge, NewPackagesFromTheServerRedrawTheWindowAtItsNextCheck) {
    connect();
    userLocalData.vUserRechargeInfo = {record(1, 25)};
    RechargeLayer* w = open(RechargeLayer::create());
    ASSERT_EQ(w->packages().size(), 1u);
    EXPECT_EQ(netDispatcher.rechargeRefresh, 0) << "cleared on coming up";
    ASSERT_EQ(netDispatcher.getRechargeInfoList(), 1);
    test::NotificationRecorder rec;
    ASSERT_TRUE(awaitPost(rec, "NotificationRechargeBaseInfoResult"));
    // The default scenario offers two tiers; the second is the one the window skips.
    ASSERT_EQ(userLocalData.vUserRechargeInfo.size(), 2u);
    EXPECT_EQ(w->packages().size(), 1u) << "not before the check";
    // Just past one refresh interval, so that the check has run.
    harness_.advance(RechargeLayer::kRefreshSeconds + 0.05);
    EXPECT_EQ(netDispatcher.rechargeRefresh, 0);
    ASSERT_EQ(w->packages().size(), 1u);
    // Two records give one package, as the single record did before, so the name is what proves
    // that the list now comes from the server.
    EXPECT_EQ(w->packages()[0].info.name, "60 diamonds");
    EXPECT_NE(w->grid()->GetCellLayer(Vec2(0, 0)), nullptr);
}

TEST_F(Recharge, PrivilegePagesAndTheirArrows) {
    const int count = static_cast<int>(dataDispatcher.vipPrivilegeTable.size());
    // The arrow steps below reach page index 2 and still expect a page to the right, which takes
    // at least four pages.
    ASSERT_GE(count, 4);
    struct Case { unsigned exp; int page; };
    // VIP 0 and 1 open on the first page, VIP n on page n - 1; past the table, the last page.
    for (const Case& c : {Case{0, 0}, Case{100, 0}, Case{700, 1}, Case{5000000, std::min(11, count - 1)}}) {
        userLocalData.vipExperience = int32_t(c.exp);
        PrivilegeLayer* w = open(PrivilegeLayer::create());
        EXPECT_EQ(w->pageCount(), count);
        EXPECT_EQ(w->pageIndex(), c.page) << c.exp;
        // Rows of the privilege table are numbered from 1, pages from 0.
        const tagVipPrivilegeData* row = dataDispatcher.getVipPrivilegeData(c.page + 1);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(w->pageText()->getString(), getLineString(row->Content));
        w->removeFromParent();
        harness_.stepFrames(1);
    }
    userLocalData.vipExperience = 0;
    PrivilegeLayer* w = open(PrivilegeLayer::create());
    struct Arrows { int page; const char* left; bool leftShown; std::string right; bool rightShown; };
    const Arrows steps[] = {
        {0, "1", false, "2", true},
        {1, "1", true, "3", true},
        {2, "2", true, "4", true},
    };
    // Each number is the page its arrow leads to, counted from 1: page index 1 shows 1 and 3. On
    // the first page the left number stays at 1 and its arrow is hidden. The tap at the end of
    // each round moves to the page that the next row expects.
    for (const Arrows& a : steps) {
        EXPECT_EQ(w->pageIndex(), a.page);
        EXPECT_EQ(w->leftNumber()->getString(), a.left) << a.page;
        EXPECT_EQ(w->leftArrow()->isVisible(), a.leftShown) << a.page;
        EXPECT_EQ(w->rightNumber()->getString(), a.right) << a.page;
        EXPECT_EQ(w->rightArrow()->isVisible(), a.rightShown) << a.page;
        ASSERT_TRUE(test::tap(w->rightArrow()));
    }
    // Calls the handler directly because the arrow is hidden on the last page and could not be
    // tapped there. More presses than pages show that the index stops at the end.
    for (int i = 0; i < count + 2; ++i) w->StrectButtonTouchEnded(PrivilegeLayer::kNext, nullptr);
    EXPECT_EQ(w->pageIndex(), count - 1) << "stops at the last page";
    EXPECT_FALSE(w->rightArrow()->isVisible());
    EXPECT_EQ(w->rightNumber()->getString(), std::to_string(count));
    ASSERT_TRUE(test::tap(w->leftArrow()));
    EXPECT_EQ(w->pageIndex(), count - 2);
}

// Each window opens the other with its own z order and tag and then goes. The tag is set by hand
// here, as the hub would do it, so that 19 can be followed through both changes.
TEST_F(Recharge, TheTwoWindowsTakeEachOthersPlace) {
    userLocalData.vUserRechargeInfo = {record(1, 25)};
    // As the hub opens it: at its window z (10000) under the button's tag.
    RechargeLayer* recharge = open(RechargeLayer::create());
    recharge->setTag(19);
    ASSERT_TRUE(test::tap(recharge->privilegesButton()));
    harness_.advance(0.4);
    PrivilegeLayer* privileges = test::findByType<PrivilegeLayer>(scene_);
    ASSERT_NE(privileges, nullptr);
    EXPECT_EQ(privileges->getZOrder(), 10000) << "in the recharge's place, over the hub's parts";
    EXPECT_EQ(privileges->getTag(), 19);
    EXPECT_EQ(test::findByType<RechargeLayer>(scene_), nullptr) << "gone at once";
    ASSERT_TRUE(test::tap(privileges->rechargeButton()));
    harness_.advance(0.4);
    // Holds a reference, so the window object is still there after it has left the scene and its
    // schedule can be asked about at the end.
    RefPtr<RechargeLayer> again(test::findByType<RechargeLayer>(scene_));
    ASSERT_TRUE(again.get() != nullptr);
    EXPECT_EQ(again->getZOrder(), 10000);
    EXPECT_EQ(again->getTag(), 19);
    EXPECT_EQ(test::findByType<PrivilegeLayer>(scene_), nullptr);
    ASSERT_TRUE(test::tap(again->closeButton()));
    harness_.advance(0.6);
    EXPECT_EQ(test::findByType<RechargeLayer>(scene_), nullptr);
    EXPECT_FALSE(again->isScheduled(&RechargeLayer::checkRefresh)) << "the check ends with the window";
}
