/*
 * Builds reward cards from an arena rank row and from a login day's record, then checks their
 * reward lines, item icons and closing touches. Reward amounts are told from the other texts by
 * label colour, red against orange. The layout cases only create a card, while the closing cases
 * put it in the scene with show and hold a reference, so its parent can still be read after it has
 * closed.
 */
#include "engine/Label.h"
#include "kit_fixture.h"
#include "ui/ArenaRewardTips.h"
#include "ui/DailyContinusRewardTips.h"
#include "ui/ItemLayer.h"

using namespace engine;

namespace {
// Gathers the texts whose label colour matches exactly, in the order the tree search finds them,
// so the expected lists depend on that order too.
std::vector<std::string> texts(Node* root, const Color3B& colour) {
    std::vector<Label*> all;
    test::findAllByType<Label>(root, all);
    std::vector<std::string> out;
    for (Label* l : all)
        if (l->getColor() == colour) out.push_back(l->getString());
    return out;
}
const Color3B kRed(255, 0, 0), kOrange(255, 127, 0);
}  // namespace

using RewardCards = KitTest;

TEST_F(RewardCards, ArenaRankWithoutItemOrTier) {
    tagArenaRankRewardData row;
    row.ID = 7777;
    row.RankRewardHonor = 200;
    row.RankRewardDiamond = 50;
    dataDispatcher.arenaRankRewardTable[7777] = row;
    ArenaRewardTips* card = ArenaRewardTips::Create(7777);
    ASSERT_NE(card, nullptr);
    ASSERT_NE(card->frame(), nullptr);
    EXPECT_EQ(card->frame()->getContentSize(), Size(640, 500));
    EXPECT_EQ(texts(card, kRed), (std::vector<std::string>{"+ 200", "+ 50"}));
    EXPECT_EQ(texts(card, kOrange), (std::vector<std::string>{dataDispatcher.GetStringData(10684)}));
    // Takes the made-up row out again, because the table is shared and outlives this test.
    dataDispatcher.arenaRankRewardTable.erase(7777);
}

TEST_F(RewardCards, UnknownArenaRankGivesAnEmptyCardThatAnyTouchCloses) {
    ArenaRewardTips* card = ArenaRewardTips::Create(424242);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->frame(), nullptr);
    RefPtr<ArenaRewardTips> keep(show(card));
    test::tapAt(Vec2(100, 100));
    EXPECT_EQ(card->getParent(), nullptr);
}

TEST_F(RewardCards, LoginDayLinesAndItemGrid) {
    tagDailyContinuousRewardData goldOnly;
    goldOnly.values[0] = 1000;
    DailyContinusRewardTips* a = DailyContinusRewardTips::Create(goldOnly);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(texts(a, kRed), (std::vector<std::string>{"+ 1000"}));
    Label* gold = test::findByType<Label>(a->frame()->getChildren()[1]);
    ASSERT_NE(gold, nullptr);
    // The heading stands 20 below the top of a 500 high frame, at 480, so the first line is at
    // 440.
    EXPECT_FLOAT_EQ(gold->getParent()->getPositionY(), 500 - 20 - 40) << "40 below the heading";

    tagDailyContinuousRewardData items;
    // From index 2 on, the values are pairs of item ID and count.
    items.values[2] = 10101, items.values[3] = 2;
    items.values[4] = 10102, items.values[5] = 1;
    items.values[6] = 999999, items.values[7] = 5;   // no such item: left out
    items.values[8] = 10103, items.values[9] = 3;
    DailyContinusRewardTips* b = DailyContinusRewardTips::Create(items);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->icons().size(), 3u);
    EXPECT_FLOAT_EQ(b->icons()[0]->getPositionX(), 140);
    EXPECT_FLOAT_EQ(b->icons()[1]->getPositionX(), 340);
    // The grid has two columns 200 apart. The fourth pair, index 3, falls in column 1 of row 1: x
    // is 140 + 200 = 340, and y is one row of 155 lower. The skipped third pair leaves its cell
    // empty.
    EXPECT_FLOAT_EQ(b->icons()[2]->getPositionX(), 340) << "the fourth pair keeps its place in the grid";
    EXPECT_FLOAT_EQ(b->icons()[0]->getPositionY() - b->icons()[2]->getPositionY(), 155);
    EXPECT_EQ(b->icons()[0]->countLabel()->getString(), "2");
}

TEST_F(RewardCards, ClosingByATouchOutsideTheFrame) {
    tagDailyContinuousRewardData day;
    day.values[1] = 20;
    RefPtr<DailyContinusRewardTips> card(show(DailyContinusRewardTips::Create(day)));
    card->setPosition(Vec2(0, 0));
    test::tapAt(Vec2(320, 250));
    EXPECT_NE(card->getParent(), nullptr) << "a touch on the frame leaves it open";
    test::tapAt(Vec2(900, 620));
    EXPECT_EQ(card->getParent(), nullptr);
}
