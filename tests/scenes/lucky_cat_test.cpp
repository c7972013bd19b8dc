// The lucky cat and the consumption ranking: the provoke's price and refusals, the labels of
// the cat's level, the friends' rows and their cooldown on the manual clock, and the requests
// both windows send to the local game server.
#include "activity_support.h"
#include "net/ResultObjects.h"
#include "net/messages/ArenaSummonRankNotifications.h"
#include "scenes/economy/ConsumeRankLayer.h"
#include "scenes/economy/FortuneCatLayer.h"
#include "scenes/economy/TableViewLayer.h"
#include "scenes/economy/TreasureBag.h"
#include "util/FormatText.h"

using namespace engine;
using namespace activitytest;
using rewardtest::gDeviceNow;
using rewardtest::localTime;

namespace {

// The extra field is the value that the friends' rows are sorted by and that each row prints after
// text 17003.
tagUserFriend buddy(uint32_t id, const char* name, uint32_t value) {
    tagUserFriend f;
    f.userId = id;
    f.name = name;
    f.extra = value;
    return f;
}

}  // namespace

using LuckyCat = ActivityScreens;

// Each case is checked twice from the same user data: once through provokeRefusal, once through
// the price on a newly created window. A change to the price rule that reaches only one of the two
// fails here.
TEST_F(LuckyCat, OneRuleGivesThePriceShownAndThePriceChecked) {
    // The device clock is fixed at 15:00 on 10 March 2027. A last provoke on the 9th therefore
    // makes the next one free, even with 5 tries counted, VIP 0 and no diamonds.
    gDeviceNow = localTime(2027, 3, 10, 15);
    struct Case {
        const char* note;
        int64_t lastProvoke;
        int16_t count;
        int vip;
        uint32_t diamonds;
        int refusal;   // 0: sent
        std::string price;
    };
    // number_of_times.csv: try 1 costs 10, 2 costs 20, 3 costs 30; VIP 2 may pay twice a day.
    const Case cases[] = {
        {"the day's first is free, whatever else", localTime(2027, 3, 9, 23), 5, 0, 0, 0, "0"},
        {"the 10th of last month counts as today", localTime(2027, 2, 10, 9), 0, 2, 0, 17010, "10"},
        {"first paid try", localTime(2027, 3, 10, 9), 0, 2, 10, 0, "10"},
        {"first paid try, a diamond short", localTime(2027, 3, 10, 9), 0, 2, 9, 17010, "10"},
        {"second paid try at its own price", localTime(2027, 3, 10, 9), 1, 2, 20, 0, "20"},
        {"second paid try checked at its own price", localTime(2027, 3, 10, 9), 1, 2, 19, 17010, "20"},
        {"VIP 2's two tries used", localTime(2027, 3, 10, 9), 2, 2, 5000, 17008, "30"},
        {"VIP 0 has none", localTime(2027, 3, 10, 9), 0, 0, 5000, 17008, "10"},
        {"a VIP level without a row", localTime(2027, 3, 10, 9), 0, 99, 5000, 17008, "10"},
    };
    // Worked through for VIP 2 with one try used: the second try costs 20, so 20 diamonds pass and
    // 19 give refusal 17010. With two tries used the label already shows the third price, 30, but
    // the daily limit refuses with 17008 although 5000 diamonds are there.
    for (const Case& c : cases) {
        // The user data has to be set before create(), because the label is read straight
        // afterwards without a frame in between.
        userLocalData.catTime = c.lastProvoke;
        userLocalData.catCount = c.count;
        userLocalData.vip = c.vip;
        userLocalData.diamond = c.diamonds;
        EXPECT_EQ(FortuneCatLayer::provokeRefusal(), c.refusal) << c.note;
        FortuneCatLayer* w = FortuneCatLayer::create();
        ASSERT_NE(w, nullptr);
        // The window is not added to a scene, so this reference is what keeps it alive while its
        // label is read. It is given up at the end of each pass.
        RefPtr<FortuneCatLayer> hold(w);
        const std::string shown = w->priceLabel()->getString();
        // The label carries on after the price with the cat's gain, so only its beginning is
        // compared.
        EXPECT_EQ(shown.substr(0, text(17005).size() + c.price.size()), text(17005) + c.price) << c.note;
    }
    // A try without a priced row is refused, not given away.
    userLocalData.catTime = localTime(2027, 3, 10, 9);
    // These values match the first paid try above, which costs 10, and the 5000 diamonds of the
    // last case are still there. Only the emptied table can cause the refusal.
    userLocalData.catCount = 0;
    userLocalData.vip = 2;
    dataDispatcher.numberOfTimesTable.clear();
    EXPECT_EQ(FortuneCatLayer::provokeRefusal(), 17008);
}

// Experience is stored as a running total, but label and bar count within the current level. The
// gain is 50 * level * level + 500 * level + 10000, so level 1 gives 50 + 500 + 10000 = 10550 and
// level 2 gives 200 + 1000 + 10000 = 11200.
TEST_F(LuckyCat, LevelLabelsAndGain) {
    struct Case { int level; int exp; std::string shown; float percent; int64_t gain; };
    // level_experience.csv: cat totals 0 (level 0), 0 (1), 100 (2), then per the table.
    const int64_t total2 = dataDispatcher.GetLevelExperience(2)->CatRequiredExperienceTotal;
    const int64_t total3 = dataDispatcher.GetLevelExperience(3)->CatRequiredExperienceTotal;
    // With a total of 100 for level 2, level 1 and 50 experience show "50/100" and a bar at 50 *
    // 100 / 100 = 50. Level 0 shows its 40 experience in the label but keeps the bar at 0. The
    // level 2 case sits halfway between the totals of levels 2 and 3.
    const Case cases[] = {
        {0, 40, FormatText("%u/%u", 40u, unsigned(total2)), 0, 10000},
        {1, 50, FormatText("%u/%u", 50u, unsigned(total2)), float(50 * 100 / total2), 10550},
        {2, int(total2 + (total3 - total2) / 2), FormatText("%u/%u", unsigned((total3 - total2) / 2), unsigned(total3 - total2)),
         50, 2 * 2 * 50 + 2 * 500 + 10000},
    };
    for (const Case& c : cases) {
        userLocalData.catLevel = c.level;
        userLocalData.catExperience = c.exp;
        RefPtr<FortuneCatLayer> w(FortuneCatLayer::create());
        EXPECT_EQ(w->levelLabel()->getString(), text(17001) + std::to_string(c.level) + text(17002));
        EXPECT_EQ(w->experienceLabel()->getString(), c.shown) << c.level;
        EXPECT_FLOAT_EQ(w->bar()->getPercentage(), c.percent) << c.level;
        EXPECT_EQ(FortuneCatLayer::gainAtLevel(c.level), c.gain);
        // The same gain must also appear in the price label, which ties the printed text to
        // gainAtLevel.
        EXPECT_NE(w->priceLabel()->getString().find(std::to_string(c.gain)), std::string::npos) << c.level;
    }
}

TEST_F(LuckyCat, RowsCoolDownOnTheClockAndComeBack) {
    gDeviceNow = localTime(2027, 3, 10, 15);
    struct Case { int64_t ago; int remaining; };
    const Case cases[] = {{0, 18}, {10, 8}, {17, 1}, {18, 0}, {-10, 0}, {-1, 0}};
    // The cooldown lasts 18 s: 10 s after the pacify 18 - 10 = 8 remain, and at 18 s it is over. A
    // stamp ahead of the clock, as with -10 and -1, gives 0 and not a wait longer than 18 s.
    for (const Case& c : cases)
        EXPECT_EQ(TableViewLayer::RemainingSeconds(gDeviceNow - c.ago, gDeviceNow), c.remaining) << c.ago;

    userLocalData.mapUserFriend = {{501, buddy(501, "Bramble", 300)}, {502, buddy(502, "Juniper", 900)},
                                   {503, buddy(503, "Oak", 600)}};
    // Only Bramble is cooling down. Sorted by value the rows are Juniper 900, Oak 600 and Bramble
    // 300, so the row to watch is at index 2.
    userLocalData.mapUserLuckyCat[501] = tagUserLuckyCat{501, gDeviceNow - 10};   // pacified 10 s ago
    FortuneCatLayer* w = open(FortuneCatLayer::create());
    ASSERT_EQ(w->rows().size(), 3u);
    EXPECT_EQ(w->rows()[0].name, "Juniper");   // the highest value first
    EXPECT_EQ(w->rows()[2].name, "Bramble");
    TableViewCell* cell = w->table()->cellAtIndex(2);
    ASSERT_NE(cell, nullptr);
    auto* row = dynamic_cast<TableViewLayer*>(cell->getChildByTag(FortuneCatLayer::kRowTag));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->countdown()->getString(), "0:08");
    EXPECT_TRUE(row->careButton()->isGray());
    EXPECT_FALSE(row->carePicture()->isVisible());
    EXPECT_TRUE(showsText(row, text(17003) + "300"));
    // The device clock moves 5 s while the animation clock moves only 1 s. The row must show 8 - 5
    // = 3, so the countdown is worked out from the stamp and the device clock, and the advance
    // merely lets the row refresh.
    gDeviceNow += 5;
    harness_.advance(1.0);
    EXPECT_EQ(row->countdown()->getString(), "0:03");
    gDeviceNow += 3;
    harness_.advance(1.0);
    EXPECT_FALSE(row->careButton()->isGray());
    EXPECT_TRUE(row->carePicture()->isVisible());
    EXPECT_FALSE(row->countdown()->isVisible());
    // At zero the row also stops its ticking, besides bringing back the button and the picture.
    EXPECT_FALSE(row->ticking());

    // A changed cat rebuilds its row, which starts counting; one without a row is ignored.
    userLocalData.mapUserLuckyCat[503] = tagUserLuckyCat{503, gDeviceNow};
    // autorelease gives up the reference that came with new, and the RefPtr keeps its own, so the
    // payload outlives both posts below.
    RefPtr<PacifyData> changed(new PacifyData());
    changed->autorelease();
    changed->catId = 503;
    NotificationCenter::instance().post(ArenaSummonRankNotification::kChangeUserLuckyCat, changed.get());
    // The same object is posted again with an id that has no row, this time through the add
    // notification.
    changed->catId = 999;
    NotificationCenter::instance().post(ArenaSummonRankNotification::kAddUserLuckyCat, changed.get());
    harness_.stepFrames(1);
    // The row is looked up again because the change rebuilt it. Oak is second by value, and its
    // stamp equals the current clock, so the full 18 s show.
    auto* oak = dynamic_cast<TableViewLayer*>(w->table()->cellAtIndex(1)->getChildByTag(FortuneCatLayer::kRowTag));
    ASSERT_NE(oak, nullptr);
    EXPECT_EQ(oak->friendId(), 503);
    EXPECT_EQ(oak->countdown()->getString(), "0:18");
}

TEST_F(LuckyCat, ProvokeAndPacifyAgainstTheServer) {
    connect();
    gDeviceNow = localTime(2027, 3, 10, 15);
    userLocalData.catTime = localTime(2027, 3, 9, 12);   // yesterday: today's is free
    userLocalData.diamond = 0;
    // The recorder is created before the window so that it is already listening when the answers
    // are posted.
    test::NotificationRecorder rec;
    FortuneCatLayer* w = open(FortuneCatLayer::create());
    // No friends: refused here.
    test::tap(w->pacifyButton());
    harness_.stepFrames(2);
    EXPECT_TRUE(requestsOf(20546).empty());
    EXPECT_TRUE(showsText(w, text(18024)));
    test::tap(w->provokeButton());
    ASSERT_TRUE(awaitPost(rec, "NOTIFICATIONPROVOLELUCKYCATRESULT"));
    EXPECT_EQ(requestsOf(20548).size(), 1u);

    // The second window is opened only after the friend is in the map, so that it is built with a
    // row to pacify.
    scene_->removeAllChildren();
    harness_.stepFrames(2);
    userLocalData.mapUserFriend = {{501, buddy(501, "Bramble", 300)}};
    w = open(FortuneCatLayer::create());
    test::tap(w->pacifyButton());
    ASSERT_TRUE(awaitPost(rec, "NOTIFICATIONPACIFYLUCKYCATRESULT"));
    // This counts every pacify request of the session, so a total of 1 also confirms that the
    // earlier tap without friends sent none.
    EXPECT_EQ(requestsOf(20546).size(), 1u);
    EXPECT_TRUE(showsText(w, text(17004)));
}

TEST_F(LuckyCat, TheServersRefusalsShowTheirTexts) {
    // Each key is a request type and its value the answer to give: 20548 gets a 20549 with status
    // 2, and 20546 gets a 20547 with a reason of 1.
    connect(rewardtest::scenarioWith({{"20548", {{{"type", 20549}, {"fields", {{"status", 2}}}}}},
                                      {"20546", {{{"type", 20547}, {"fields", {{"result", 1}, {"reason", 1}}}}}}}));
    gDeviceNow = localTime(2027, 3, 10, 15);
    // The free try of a new day and the one friend get both taps past the window's own checks, so
    // the texts that appear come from the server's answers.
    userLocalData.catTime = localTime(2027, 3, 9, 12);
    userLocalData.mapUserFriend = {{501, buddy(501, "Bramble", 300)}};
    test::NotificationRecorder rec;
    FortuneCatLayer* w = open(FortuneCatLayer::create());
    test::tap(w->provokeButton());
    ASSERT_TRUE(awaitPost(rec, "NOTIFICATIONPROVOLELUCKYCATRESULT"));
    EXPECT_TRUE(showsText(w, text(18025)));
    test::tap(w->pacifyButton());
    ASSERT_TRUE(awaitPost(rec, "NOTIFICATIONPACIFYLUCKYCATRESULT"));
    EXPECT_TRUE(showsText(w, text(18091)));
}

using ConsumeRank = ActivityScreens;

TEST_F(ConsumeRank, NamesOwnPlaceAndDraws) {
    struct Case { const char* note; std::vector<std::string> names; int32_t rank; size_t rows; };
    const Case cases[] = {
        {"three names", {"Mira", "Oak", "Fen"}, 0, 3},
        {"empty places are skipped", {"Mira", "0", "Oak", "0"}, 2, 2},
        {"ten names", {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}, 12, 10},
    };
    for (const Case& c : cases) {
        // "0" marks an empty place. All places are reset first, or names from the previous case
        // would still fill rows.
        for (auto& n : userLocalData.consumeRankName) n = "0";
        for (size_t i = 0; i < c.names.size(); ++i) userLocalData.consumeRankName[i] = c.names[i];
        // The player's own rank is kept among the rank values. Rank 0 means not ranked and shows
        // text 18080, any other rank shows the nickname, even 12, which lies beyond the ten names.
        userLocalData.consumeRankValue[ConsumeRankLayer::kOwnRank] = c.rank;
        userLocalData.nickname = "Wanderer";
        RefPtr<ConsumeRankLayer> w(ConsumeRankLayer::create());
        EXPECT_EQ(w->names().size(), c.rows) << c.note;
        EXPECT_EQ(w->numberOfCellsInTableView(nullptr), c.rows) << c.note;
        EXPECT_EQ(showsText(w->ownRank(), text(18080)), c.rank == 0) << c.note;
        EXPECT_EQ(showsText(w->ownRank(), "Wanderer"), c.rank != 0) << c.note;
    }
}

TEST_F(ConsumeRank, TheFirstDrawOfTheDayIsFreeTheNextCost) {
    // The key also matches the start of the request's payload: its four bytes are 1 read low byte
    // first, the value the second draw sends. Only that draw is answered with status 1, and the
    // first one gets the server's usual answer.
    connect(rewardtest::scenarioWith({{"21202:01000000", {{{"type", 21203}, {"fields", {{"status", 1}}}}}}}));
    userLocalData.consumeRankValue[ConsumeRankLayer::kDrawsToday] = 0;
    userLocalData.diamond = 0;
    test::NotificationRecorder rec;
    ConsumeRankLayer* w = open(ConsumeRankLayer::create());
    ASSERT_NE(w->getChildByTag(TreasureBag::kTag), nullptr);
    EXPECT_TRUE(showsText(w, text(18092)));
    test::tap(::button(w, ConsumeRankLayer::kDrawFirst));
    ASSERT_TRUE(awaitPost(rec, "NotificationGetRankingActiveValue"));
    ASSERT_EQ(requestsOf(21202).size(), 1u);
    EXPECT_EQ(le32(requestsOf(21202)[0].bytes, kPayload + 2), 0);
    EXPECT_EQ(userLocalData.consumeRankValue[ConsumeRankLayer::kDrawsToday], 1);
    EXPECT_TRUE(showsText(w, "X100"));
    // Now it costs 100, and the player has none.
    test::tap(::button(w, ConsumeRankLayer::kDrawFirst));
    test::tap(::button(w, ConsumeRankLayer::kDrawSecond));
    harness_.stepFrames(2);
    // Neither tap without diamonds may reach the server, so the count stays at the one free draw.
    EXPECT_EQ(requestsOf(21202).size(), 1u);
    EXPECT_TRUE(showsText(w, text(211)));
    userLocalData.diamond = 1000;
    test::tap(::button(w, ConsumeRankLayer::kDrawSecond));
    // The recorder still holds the post of the first draw, so the wait is for the second one of
    // that name.
    ASSERT_TRUE(awaitPost(rec, "NotificationGetRankingActiveValue", 2));
    EXPECT_EQ(le32(requestsOf(21202)[1].bytes, kPayload + 2), 1);
    EXPECT_TRUE(showsText(w, text(11010)));   // refused: nothing counted
    EXPECT_EQ(userLocalData.consumeRankValue[ConsumeRankLayer::kDrawsToday], 1);
    test::tap(w->closeButton());
    harness_.advance(0.5);
    EXPECT_EQ(w->getParent(), nullptr);
}
