// The cumulative recharge and spending tiers: what can be claimed, the rows as shown, the claim
// against the local game server and a refused one, and the last gift bag's names.
#include "activity_support.h"
#include "engine/CharMapLabel.h"
#include "scenes/economy/ActivityChongzhi.h"
#include "scenes/economy/ActivityConsume.h"
#include "scenes/economy/ActivityItem.h"
#include "scenes/economy/ExcellentActivity.h"
#include "ui/BaseTips.h"
#include "util/FormatText.h"

using namespace engine;
using namespace activitytest;

namespace {

// The reward is the same two of item 20002 for each tier, as the counting tests vary just the
// requirement and the limit.
tagActivityParamData tier(int id, int activity, int requirement, int limit) {
    tagActivityParamData t;
    t.ID = id;
    t.ActivityID = activity;
    t.RequirementValue = requirement;
    t.ItemID = 20002;
    t.Amount = 2;
    t.UpperLimit = limit;
    return t;
}

// The whole string has to match, so "1/1" is not found in "11/1". Unlike showsText, this also
// accepts a hidden label.
bool showsDigits(Node* root, const std::string& s) {
    std::vector<CharMapLabel*> labels;
    test::findAllByType(root, labels);
    for (CharMapLabel* l : labels)
        if (l->getString() == s) return true;
    return false;
}

}  // namespace

using ActivityTiers = ActivityScreens;

TEST_F(ActivityTiers, ClaimableCountsFollowTheAmountTheRequirementAndTheLimit) {
    // The loaded table is replaced for this test and TearDown brings it back. Tier 3 belongs to
    // activity 2, so indexes 0, 1 and 2 of activity 1 are tiers 1, 2 and 4, which shows up any mix
    // of index and id.
    dataDispatcher.activityParamTable = {{1, tier(1, 1, 100, 2)}, {2, tier(2, 1, 0, 5)}, {3, tier(3, 2, 100, 9)},
                                         {4, tier(4, 1, 1000, 1)}};
    struct Case { unsigned amount; unsigned index; unsigned count; };
    // The expected count is the whole quotient of amount and requirement, cut at the limit: 99/100
    // gives 0, 100/100 gives 1, 350/100 gives 3 and is cut to 2, and 100000/1000 gives 100 and is
    // cut to 1.
    const Case cases[] = {
        {0, 0, 0}, {99, 0, 0}, {100, 0, 1}, {350, 0, 2},   // 3.5 times the requirement, limit 2
        {5000, 1, 0},                                       // a requirement of 0 pays nothing
        {999, 2, 0},                                        // index 2 of activity 1 is tier 4
        {1000, 2, 1}, {100000, 2, 1},
        {500, 3, 0},                                        // no such index
    };
    RefPtr<ActivityContent> content(ActivityContent::create());
    ASSERT_TRUE(content->InitWithID(1));
    ASSERT_EQ(content->tiers().size(), 3u);   // activity 2's tier is not among them
    EXPECT_EQ(content->tiers().at(2).ID, 4);
    for (const Case& c : cases) EXPECT_EQ(content->CanGetCount(c.amount, c.index), c.count) << c.amount << " " << c.index;
}

TEST_F(ActivityTiers, CanWithdrawWhileATierIsTakenLessThanReached) {
    struct Case { const char* note; unsigned amount; std::vector<tagUserActivity> taken; bool can; };
    // These cases use the loaded table, where 150 reaches one tier of activity 1, 600 two and 1200
    // three. A taken entry is the tier's id, its activity and the count, so {1, 0, 1} has the
    // right id but activity 0 and leaves the tier open.
    const Case cases[] = {
        {"nothing reached", 0, {}, false},
        {"first tier reached", 150, {}, true},
        {"first tier taken", 150, {{1, 1, 1}}, false},
        {"an event entry of the tier's number does not count", 150, {{1, 0, 1}}, true},
        {"two tiers reached, one taken", 600, {{1, 1, 1}}, true},
        {"all taken", 1200, {{1, 1, 1}, {2, 1, 1}, {3, 1, 1}}, false},
    };
    for (const Case& c : cases) {
        userLocalData.mapActivityAccumulate.clear();
        userLocalData.mapUserActivity.clear();
        // An amount of 0 adds no entry at all, so the first case also covers an activity missing
        // from the map.
        if (c.amount) userLocalData.mapActivityAccumulate[1] = tagUserActivityAccumulate{1, c.amount};
        for (const tagUserActivity& t : c.taken) userLocalData.mapUserActivity[t.id] = t;
        RefPtr<ActivityContent> content(ActivityContent::create());
        ASSERT_TRUE(content->InitWithID(1));
        EXPECT_EQ(content->amount(), c.amount) << c.note;
        EXPECT_EQ(content->CanWithdraw(), c.can) << c.note;
        EXPECT_EQ(ExcellentActivity::canWithDrawByActivityID(1), c.can) << c.note;
        // Activity 1 is the only one with an amount here, so the answer for the whole centre has
        // to equal the answer for this activity.
        EXPECT_EQ(ExcellentActivity::CanWithdraw(), c.can) << c.note;
    }
}

TEST_F(ActivityTiers, RowsShowTheirRequirementTheirCountsAndTheirButtons) {
    userLocalData.mapActivityAccumulate[2] = tagUserActivityAccumulate{2, 600};
    // Tier 4 is the first row of activity 2, and its single claim is used up by this entry.
    userLocalData.mapUserActivity[4] = tagUserActivity{4, 2, 1};
    ActivityConsume* panel = open(ActivityConsume::create());
    ASSERT_TRUE(panel->InitWithID(2));
    TableView* table = panel->tierTable();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->builtCellCount(), 3u);
    // Three rows: the first and the last are taller.
    EXPECT_EQ(panel->tableCellSizeForIndex(table, 0).height, 170);
    EXPECT_EQ(panel->tableCellSizeForIndex(table, 1).height, 160);
    EXPECT_EQ(panel->tableCellSizeForIndex(table, 2).height, 170);
    struct Row { unsigned index; const char* taken; bool grey; };
    // Row 0 is grey because its limit is used up, 1/1. Row 1 needs 500, which 600 covers, so it
    // can be claimed. Row 2 is grey at 0/1 because 600 does not reach it.
    const Row rows[] = {{0, "1/1", true}, {1, "0/1", false}, {2, "0/1", true}};
    for (const Row& r : rows) {
        TableViewCell* cell = table->cellAtIndex(r.index);
        ASSERT_NE(cell, nullptr);
        EXPECT_TRUE(showsDigits(cell, r.taken)) << r.index;
        // The claim button is looked up under its row's number, so the tag differs from row to
        // row.
        StretchButton* claim = ::button(cell, static_cast<int>(r.index));
        ASSERT_NE(claim, nullptr);
        EXPECT_EQ(claim->isGray(), r.grey) << r.index;
        EXPECT_EQ(cell->getChildByTag(2)->isVisible(), !r.grey) << r.index;   // the hint
    }
    EXPECT_TRUE(showsDigits(table->cellAtIndex(1), "500"));
    EXPECT_TRUE(showsText(table->cellAtIndex(1), text(11007)));
    EXPECT_TRUE(showsDigits(panel, "600"));
}

TEST_F(ActivityTiers, TwoRowsHaveNoExtraHeightOnTheLast) {
    dataDispatcher.activityParamTable = {{1, tier(1, 1, 100, 2)}, {2, tier(2, 1, 200, 5)}};
    RefPtr<ActivityContent> content(ActivityContent::create());
    ASSERT_TRUE(content->InitWithID(1));
    EXPECT_EQ(content->tableCellSizeForIndex(nullptr, 0).height, 170);
    // With two rows the last one keeps the plain 160, while in the test above the last of three
    // gets 170. The null table shows that the height comes from the content's own rows.
    EXPECT_EQ(content->tableCellSizeForIndex(nullptr, 1).height, 160);
}

// The scripted server has two answers to a 20508. A body of 02000000, tier 2 in little-endian
// order, gets the new count in a 20503 and then status 0. The other claim in this test gets status
// 3.
TEST_F(ActivityTiers, AClaimSendsTheTierAndRefreshesTheCentre) {
    // The server counts tier 2 as taken once it pays it.
    connect(rewardtest::scenarioWith(
        {{"20508:02000000", {{{"type", 20503}, {"fields", {{"id", 2}, {"count", 1}}}},
                             {{"type", 20509}, {"fields", {{"status", 0}}}}}},
         {"20508", {{{"type", 20509}, {"fields", {{"status", 3}}}}}}}));
    userLocalData.vActiveSwitch = {6, 7};
    // 600 reaches tiers 1 and 2, and tier 1 is already taken, so tier 2 is the one claim left.
    // Once it is paid the centre has nothing to offer, which the refresh check below relies on.
    userLocalData.mapActivityAccumulate[1] = tagUserActivityAccumulate{1, 600};
    userLocalData.mapUserActivity[1] = tagUserActivity{1, 1, 1};
    userLocalData.mapUserActivity[2] = tagUserActivity{2, 1, 0};
    // The recorder has to exist before the centre opens, or it would miss what is posted while the
    // panel loads.
    test::NotificationRecorder rec;
    ExcellentActivity* centre = open(ExcellentActivity::create());
    harness_.advance(0.5);
    StretchButton* tab = centre->tabButton(1);
    ASSERT_NE(tab, nullptr);
    test::tap(tab);
    harness_.advance(0.5);
    auto* panel = dynamic_cast<ActivityChongzhi*>(centre->panel());
    ASSERT_NE(panel, nullptr);
    // The opening request is waited for here so that a second 20506 further down can be put down
    // to the claim.
    ASSERT_TRUE(pumpUntil([&] { return !requestsOf(20506).empty() && rec.count("NOTIFICATIONLASTGIFTBAG") > 0; }));

    // A refused claim (tier 3 is not reached; its button is grey, so ask through the panel).
    panel->StrectButtonTouchEnded(2, nullptr);
    ASSERT_TRUE(awaitPost(rec, "NOTIFICATIONGETUSERACTIVITYAWARDRESULT"));
    EXPECT_TRUE(showsText(panel, text(11010)));
    EXPECT_FALSE(centre->claimed());

    StretchButton* claim = ::button(panel->tierTable()->cellAtIndex(1), 1);
    ASSERT_NE(claim, nullptr);
    test::tap(claim);
    // The recorder still holds the result of the refused claim, so the paid one is the second
    // post.
    ASSERT_TRUE(awaitPost(rec, "NOTIFICATIONGETUSERACTIVITYAWARDRESULT", 2));
    const auto asked = requestsOf(20508);
    // Entry 0 is the refused claim for tier 3 and entry 1 the paid one. Row 1 holds tier 2, so
    // sending the row instead of the id would show in the bytes.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(le32(asked[1].bytes, kPayload + 2), 2);   // the tier's id, not its row
    EXPECT_TRUE(centre->claimed());
    EXPECT_EQ(rec.count(ExcellentActivity::EA_NOTIFICATION_REFRESHTABLEVIEW), 1u);   // nothing left to claim
    ASSERT_TRUE(pumpUntil([&] { return requestsOf(20506).size() >= 2; }));
    // The button is looked up again because a refresh may have put other cells in the table since
    // the tap.
    EXPECT_TRUE(::button(panel->tierTable()->cellAtIndex(1), 1)->isGray());
    // The gift box names the last bag's items in their quality's colour.
    const tagItemData* item = dataDispatcher.GetItems(30001);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(showsText(panel->giftBox(), item->Name));
}

TEST_F(ActivityTiers, AnItemTapOpensItsTipButADragDoesNot) {
    userLocalData.mapActivityAccumulate[2] = tagUserActivityAccumulate{2, 600};
    userLocalData.vActiveSwitch = {7};
    ExcellentActivity* centre = open(ExcellentActivity::create());
    harness_.advance(0.5);
    test::tap(centre->tabButton(2));
    harness_.advance(0.5);
    auto* panel = dynamic_cast<ActivityConsume*>(centre->panel());
    ASSERT_NE(panel, nullptr);
    ActivityItem* item = test::findByType<ActivityItem>(panel->tierTable()->cellAtIndex(0));
    ASSERT_NE(item, nullptr);
    // The point is worked out once, before the drag, so the later tap also relies on an item being
    // under it after the table has moved.
    const Vec2 at = item->convertToWorldSpace(Vec2(item->getContentSize().width / 2, item->getContentSize().height / 2));
    // The drag starts where the tap will land and travels 200 units in 6 steps, so the movement is
    // what sets the two touches apart.
    test::dragBetween(at, at + Vec2(0, 200), 6);
    harness_.advance(0.3);
    // This is checked before the tap, so a tip found below can have come from the tap alone.
    EXPECT_EQ(test::findByType<BaseTips>(centre), nullptr);
    test::tapAt(at);
    harness_.advance(0.3);
    EXPECT_NE(test::findByType<BaseTips>(centre), nullptr);
}
