// Activity messages: tiers, pet-food windows, switches, the pet sale, the server-login
// activity, the consumption ranking, the activity data records, and what the replies write
// into the activity table.
#include "msg_frames.h"

using msgtest::Msg;

namespace {

// Msg takes the message type and the frame size, and values are placed by byte offset, starting at
// 2. Here an i16 at 2 ends exactly at the size of 4.
Msg switchCount(int n) { return Msg(20921, 4).i16(2, n); }
// One frame for each active switch; the list is complete when as many have come as switchCount
// announced.
Msg switchOn(int id) { return Msg(20922, 4).i16(2, id); }
Msg petFoodCount(int n) { return Msg(20513, 12).i16(10, n); }
// Two text fields of 10 bytes at 2 and 12 and an i32 at 22 make up the 26 bytes.
Msg petFoodWindow(const char* from, const char* to, int value) {
    return Msg(20514, 26).text(2, from).text(12, to).i32(22, value);
}
Msg sale(int petId, int price, int count) { return Msg(20961, 12).i32(2, petId).i32(6, price).i16(10, count); }
// The tests read the marker back as beginTime(), to tell one answer for an activity from a later
// one.
Msg activityRecord(int activityId, int marker) { return Msg(21205, 76).i32(2, activityId).i32(60, marker); }

// Built from iterators, so zero bytes inside the payload stay in the text that is compared with
// the recorded bytes.
std::string bytesOf(const Msg& m) { return std::string(m.payload().begin(), m.payload().end()); }

// The replies add and erase rows in the global activity table, so each test works between a saved
// copy and its return.
class ActivityMessages : public msgtest::MessageTest {
public:
    void SetUp() override {
        MessageTest::SetUp();
        savedTable = dataDispatcher.activityTable;
        userLocalData.vActiveSWRecord.clear();
    }
    void TearDown() override {
        dataDispatcher.activityTable = savedTable;
        userLocalData.vActiveSWRecord.clear();
        MessageTest::TearDown();
    }
    // Goes through the real messages instead of writing vActiveSwitch. As a new count replaces the
    // list, only the ids given here stay on. The record is cleared at the end, so counts checked
    // afterwards leave out what came before.
    void switchesOn(std::vector<int> ids) {
        std::vector<Msg> m = {switchCount(static_cast<int>(ids.size()))};
        for (int id : ids) m.push_back(switchOn(id));
        feed(m);
        rec.clear();
    }
    std::map<unsigned, tagActivityData> savedTable;
};

}  // namespace

TEST_F(ActivityMessages, SwitchListPostsOnceWithTheLastPayloadAndStartsAfreshEachTime) {
    feed({switchCount(2), switchOn(4), switchOn(12)});
    EXPECT_EQ(postedNames(), std::vector<std::string>{"NotificationLoadSwitchInfoResult"});
    ASSERT_NE(rec.last("NotificationLoadSwitchInfoResult"), nullptr);
    // Two were announced, so the notification goes out with the second frame and carries the bytes
    // of that one.
    EXPECT_EQ(rec.last("NotificationLoadSwitchInfoResult")->bytes, bytesOf(switchOn(12)));
    EXPECT_EQ(userLocalData.vActiveSwitch, (std::vector<int16_t>{4, 12}));
    EXPECT_TRUE(net->getActivitySwitchByAId(12));

    // Asked again in the same session: the list is replaced, never appended to.
    for (int round = 0; round < 50; ++round) feed({switchCount(2), switchOn(4), switchOn(12)});
    EXPECT_EQ(userLocalData.vActiveSwitch.size(), 2u);
    // A repeated id does not add a second entry, yet counts towards the announced number.
    rec.clear();
    // If completion waited for three different ids, this answer would never be announced.
    feed({switchCount(3), switchOn(8), switchOn(8), switchOn(13)});
    EXPECT_EQ(userLocalData.vActiveSwitch, (std::vector<int16_t>{8, 13}));
    EXPECT_EQ(rec.count("NotificationLoadSwitchInfoResult"), 1u);

    rec.clear();
    // No switchOn frame follows a count of 0, so the count itself has to post, and it passes no
    // payload.
    feed(switchCount(0));
    EXPECT_TRUE(userLocalData.vActiveSwitch.empty());
    EXPECT_EQ(rec.count("NotificationLoadSwitchInfoResult"), 1u);
    EXPECT_EQ(rec.last("NotificationLoadSwitchInfoResult")->kind, engine::Payload::Kind::None);
}

TEST_F(ActivityMessages, PetFoodWindowsRegisterEntryThreeOnlyWhenFeedingIsSwitchedOn) {
    userLocalData.petFeedTime = 0x100000005LL;   // only the low word is the entry's count
    feed({petFoodCount(2), petFoodWindow("12:00", "14:00", 10), petFoodWindow("18:00", "20:00", 20)});
    EXPECT_EQ(rec.count("NotificationResponsePetFoodResult"), 1u);
    ASSERT_EQ(userLocalData.vActivityPetFood.size(), 2u);
    EXPECT_EQ(userLocalData.vActivityPetFood[1].startTime, "18:00");
    EXPECT_EQ(userLocalData.vActivityPetFood[1].value, 20);
    // Switch 4 is off, so the windows are stored and announced but no event entry is made.
    EXPECT_EQ(userLocalData.mapEventActivity.count(3), 0u);

    switchesOn({4});
    // Erased so that the row found below is one the reply has made.
    dataDispatcher.activityTable.erase(3);
    // A new count replaces the windows of the last answer.
    feed({petFoodCount(1), petFoodWindow("09:00", "10:00", 1)});
    EXPECT_EQ(userLocalData.vActivityPetFood.size(), 1u);
    EXPECT_EQ(rec.count("NotificationResponsePetFoodResult"), 1u);
    ASSERT_EQ(userLocalData.mapEventActivity.count(3), 1u);
    // 0x100000005 cut to its low 32 bits is 5.
    EXPECT_EQ(userLocalData.mapEventActivity[3].count, 5u);
    EXPECT_EQ(userLocalData.mapEventActivity[3].activityId, 3u);
    // A row missing from the table is added with its ID and an empty name.
    ASSERT_EQ(dataDispatcher.activityTable.count(3), 1u);
    EXPECT_EQ(dataDispatcher.activityTable[3].ID, 3);
    EXPECT_TRUE(dataDispatcher.activityTable[3].Name.empty());

    rec.clear();
    // As with the switches, a count of 0 is the whole answer and posts by itself.
    feed(petFoodCount(0));
    EXPECT_EQ(rec.count("NotificationResponsePetFoodResult"), 1u);
    EXPECT_TRUE(userLocalData.vActivityPetFood.empty());
}

TEST_F(ActivityMessages, SaleOfNoneLeavesNothingOnSaleAndBuyingRemovesOnlyItsBlankRow) {
    feed(sale(501, 980, 0));
    EXPECT_EQ(userLocalData.sssPetId, 0);
    EXPECT_EQ(userLocalData.sssPetPrice, 0);
    // -1 stands for nothing on sale and differs from the 0 that a purchase leaves further down.
    // The id and price that came with the empty sale are dropped.
    EXPECT_EQ(userLocalData.sssPetCount, -1);
    EXPECT_EQ(userLocalData.mapEventActivity.count(4), 0u);
    ASSERT_NE(rec.last("NotificationLoadSaleSSSPetResult"), nullptr);
    EXPECT_EQ(rec.last("NotificationLoadSaleSSSPetResult")->bytes, bytesOf(sale(501, 980, 0)));

    switchesOn({8});
    dataDispatcher.activityTable.erase(4);
    // With switch 8 on, the same message enters event 4 with its count and adds a blank row for
    // it.
    feed(sale(501, 980, 3));
    EXPECT_EQ(userLocalData.sssPetId, 501);
    EXPECT_EQ(userLocalData.sssPetPrice, 980);
    EXPECT_EQ(userLocalData.sssPetCount, 3);
    EXPECT_EQ(userLocalData.mapEventActivity[4].count, 3u);
    ASSERT_EQ(dataDispatcher.activityTable.count(4), 1u);

    feed(Msg(20963, 4).i16(2, 1));   // refused: nothing changes
    EXPECT_EQ(userLocalData.sssPetCount, 3);
    EXPECT_EQ(dataDispatcher.activityTable.count(4), 1u);
    // Result 0 is the accepted purchase: the count falls from 3 to 0 in one step, and the event
    // entry and its blank row go too.
    feed(Msg(20963, 4).i16(2, 0));
    EXPECT_EQ(userLocalData.sssPetCount, 0);
    EXPECT_EQ(userLocalData.mapEventActivity.count(4), 0u);
    EXPECT_EQ(dataDispatcher.activityTable.count(4), 0u);
    // The refused and the accepted answer are both announced.
    EXPECT_EQ(rec.count("NotificationBuySSSPetResult"), 2u);
}

// Rows from the configuration carry texts, rows made by the replies are blank, and the replies may
// add or erase only the second kind.
TEST_F(ActivityMessages, RowsOfTheConfigurationAreNeverBlankedNorErased) {
    tagActivityData loaded;
    loaded.ID = 4;
    loaded.Name = "Pet sale";
    loaded.Caption = "One rare pet a day";
    loaded.BeginDataTime = 1767225600;
    loaded.TimeLimit = 3;
    dataDispatcher.activityTable[4] = loaded;
    loaded.ID = 7;
    // loaded is used again, so row 7 shares the caption and times of row 4 and differs in ID and
    // name.
    loaded.Name = "Big spender";
    dataDispatcher.activityTable[7] = loaded;
    switchesOn({8, 13});

    feed(sale(501, 980, 2));
    // Offset 514 is the fourth value after 502, 506 and 510, and it becomes the count of event 7.
    feed(Msg(21201, 518).text(2, "First").i32(502, 1).i32(514, 44));
    EXPECT_EQ(dataDispatcher.activityTable[4].Name, "Pet sale");
    EXPECT_EQ(dataDispatcher.activityTable[4].Caption, "One rare pet a day");
    EXPECT_EQ(dataDispatcher.activityTable[4].BeginDataTime, 1767225600);
    EXPECT_EQ(dataDispatcher.activityTable[7].Name, "Big spender");
    EXPECT_EQ(userLocalData.mapEventActivity[7].count, 44u);

    // The purchase that erased a blank row in the test before removes only the event entry here.
    feed(Msg(20963, 4).i16(2, 0));
    EXPECT_EQ(userLocalData.mapEventActivity.count(4), 0u);
    ASSERT_EQ(dataDispatcher.activityTable.count(4), 1u);
    EXPECT_EQ(dataDispatcher.activityTable[4].TimeLimit, 3);
}

TEST_F(ActivityMessages, ServerLoginValuesAreTakenOnlyWhileSwitchedOn) {
    // Eleven i32 values from offset 2 take 44 bytes, hence the size of 46.
    Msg values(20971, 46);
    for (int i = 0; i < 11; ++i) values.i32(2 + 4 * i, 100 + i);
    // 9 is neither in the frame nor one of the values written while switched off, so a slot left
    // alone can be recognised.
    for (int i = 0; i < 11; ++i) userLocalData.serverLoginData[i] = 9;
    feed(values);
    // Off: the first value stays, the third is 1 and the rest 0.
    EXPECT_EQ(userLocalData.serverLoginData[0], 9);
    EXPECT_EQ(userLocalData.serverLoginData[2], 1);
    EXPECT_EQ(userLocalData.serverLoginData[10], 0);
    EXPECT_EQ(userLocalData.mapEventActivity.count(6), 0u);
    EXPECT_EQ(rec.count("NotificationGetSeverLoginDataResult"), 1u);

    switchesOn({12});
    feed(values);
    for (int i = 0; i < 11; ++i) EXPECT_EQ(userLocalData.serverLoginData[i], 100 + i) << i;
    // The first of the eleven values doubles as the count of event 6.
    EXPECT_EQ(userLocalData.mapEventActivity[6].count, 100u);

    // A result other than 0 leaves the first value alone; 0 resets it. Both are announced.
    feed(Msg(20973, 4).i16(2, 3));
    EXPECT_EQ(userLocalData.serverLoginData[0], 100);
    feed(Msg(20973, 4).i16(2, 0));
    EXPECT_EQ(userLocalData.serverLoginData[0], 0);
    EXPECT_EQ(rec.count("NotificationGetSeverLoginValueResult"), 2u);
}

TEST_F(ActivityMessages, ConsumptionRankingNamesAreReadWithinTheirFields) {
    Msg ranking(21201, 518);
    ranking.text(2, std::string(50, 'A'));   // no terminator: cut inside its field
    ranking.text(52, "Second");
    // Writes 10, 20, 30 and 40 at 502 to 514; the last one is what event 7 takes as its count.
    for (int k = 0; k < 4; ++k) ranking.i32(502 + 4 * k, 10 * (k + 1));
    userLocalData.consumeRankValue[0] = 77;
    feed(ranking);
    EXPECT_EQ(userLocalData.consumeRankValue[0], 0);   // switched off: only reset
    EXPECT_TRUE(userLocalData.consumeRankName[1].empty());

    switchesOn({13});
    feed(ranking);
    // The 50 letters fill the field, of which 49 are kept, and the read does not run on into
    // "Second" at offset 52.
    EXPECT_EQ(userLocalData.consumeRankName[0], std::string(49, 'A'));
    EXPECT_EQ(userLocalData.consumeRankName[1], "Second");
    EXPECT_EQ(userLocalData.consumeRankValue[3], 40);
    EXPECT_EQ(userLocalData.mapEventActivity[7].count, 40u);
    EXPECT_EQ(rec.count("NotificationGetRankingInfoResult"), 1u);   // since switchesOn cleared the record
}

// 20502 and 20510 enter a record and ignore a number already held. 20503 and 20511 update a record
// and ignore a number not held.
TEST_F(ActivityMessages, TiersAndAccumulationsKeepTheFirstEntryAndUpdateInPlace) {
    feed({Msg(20502, 14).i32(2, 1001).i32(6, 2).i32(10, 1), Msg(20502, 14).i32(2, 1001).i32(6, 9).i32(10, 9),
          Msg(20510, 10).i32(2, 2).i32(6, 300), Msg(20510, 10).i32(2, 2).i32(6, 999), Msg(20501, 4).i16(2, 0)});
    // The second frame for 1001 brought 9 and 9, yet the first one's 2 and 1 stay.
    EXPECT_EQ(userLocalData.mapUserActivity[1001].activityId, 2u);
    EXPECT_EQ(userLocalData.mapUserActivity[1001].count, 1u);
    EXPECT_EQ(userLocalData.mapActivityAccumulate[2].amount, 300u);
    EXPECT_EQ(rec.count("NOTIFICATIONGETUSERACTIVITYRESULT"), 1u);

    feed({Msg(20503, 14).i32(2, 1001).i32(6, 55).i32(10, 4), Msg(20503, 14).i32(2, 1002).i32(10, 4),
          Msg(20511, 10).i32(2, 2).i32(6, 500), Msg(20511, 10).i32(2, 3).i32(6, 500), Msg(20509, 8).i16(6, -2)});
    EXPECT_EQ(userLocalData.mapUserActivity[1001].count, 4u);
    // The update carried 55 in this place; only the count is taken from it.
    EXPECT_EQ(userLocalData.mapUserActivity[1001].activityId, 2u);
    EXPECT_EQ(userLocalData.mapUserActivity.count(1002), 0u);
    EXPECT_EQ(userLocalData.mapActivityAccumulate[2].amount, 500u);
    EXPECT_EQ(userLocalData.mapActivityAccumulate.count(3), 0u);
    EXPECT_EQ(posted().back(), (std::pair<std::string, int64_t>{"NOTIFICATIONGETUSERACTIVITYAWARDRESULT", -2}));
}

// Each bag takes 54 bytes, a name of 50 and an i32 id, so the ids lie at 52, 106 and 160.
TEST_F(ActivityMessages, LastGiftBagAndStatuses) {
    feed({Msg(20507, 164).text(2, "Gold chest").i32(52, 30001).text(56, std::string(50, 'x')).i32(106, 30002)
              .i32(160, 30003),
          Msg(20505, 4).i16(2, 1)});
    EXPECT_EQ(userLocalData.lastGiftBag[0].name, "Gold chest");
    EXPECT_EQ(userLocalData.lastGiftBag[1].name, std::string(49, 'x'));
    EXPECT_EQ(userLocalData.lastGiftBag[2].itemId, 30003);
    EXPECT_EQ(posted(), (std::vector<std::pair<std::string, int64_t>>{{"NOTIFICATIONLASTGIFTBAG", 0},
                                                                      {"NOTIFICATIONFEEDPETSRESULT", 1}}));
}

TEST_F(ActivityMessages, CollectedAnswersClearTheFlagAndPassTheirPayload) {
    const std::pair<int, const char*> answers[] = {{20981, "NotificationGetOpenEggResult"},
                                                   {20991, "NotificationGetMiJingResult"},
                                                   {21203, "NotificationGetRankingActiveValue"}};
    for (const auto& [type, name] : answers) {
        // Set again in each round, so that each of the three answers has to clear the flag itself.
        net->collectGains = 1;
        Msg m = Msg(type, 4).i16(2, 7);
        feed(m);
        EXPECT_EQ(net->collectGains, 0) << type;
        ASSERT_NE(rec.last(name), nullptr) << type;
        EXPECT_EQ(rec.last(name)->bytes, bytesOf(m)) << type;
    }
}

TEST_F(ActivityMessages, ActivityRecordsStayOnePerActivity) {
    feed({activityRecord(5, 111), activityRecord(5, 222), activityRecord(9, 333)});
    // Three records for two activities: the second one for activity 5 replaces the first.
    // curActiveSW follows the latest record, whichever activity it belongs to.
    ASSERT_EQ(userLocalData.vActiveSWRecord.size(), 2u);
    EXPECT_EQ(userLocalData.getactiveSWData(5).beginTime(), 222);   // the latest answer counts
    EXPECT_EQ(userLocalData.curActiveSW.activityId(), 9);
    EXPECT_EQ(userLocalData.curActiveSW.beginTime(), 333);
    EXPECT_TRUE(posted().empty());

    // A long session asking again and again keeps the list bounded.
    for (int round = 0; round < 3; ++round) {
        std::vector<Msg> many;
        // The round number is the marker, so 2 in the last check shows that the final round won.
        for (int id = 1; id <= 300; ++id) many.push_back(activityRecord(id, round));
        feed(many);
    }
    EXPECT_LE(userLocalData.vActiveSWRecord.size(), 300u);   // not 900
    EXPECT_EQ(userLocalData.getactiveSWData(300).beginTime(), 2);
}

TEST_F(ActivityMessages, ShortFramesAreDroppedWithoutChange) {
    // These frames end too early: 2 bytes of 4, then 6 of 12 and 40 of 76. Not even the fields
    // that did arrive may be stored.
    feedRaw(20922, {0x92, 0x51});
    feedRaw(20961, {0x41, 0x51, 1, 0, 0, 0});
    feedRaw(21205, std::vector<uint8_t>(40, 0));
    EXPECT_TRUE(userLocalData.vActiveSwitch.empty());
    EXPECT_EQ(userLocalData.sssPetCount, -1);
    EXPECT_TRUE(userLocalData.vActiveSWRecord.empty());
    EXPECT_TRUE(posted().empty());
}

// Tiers live in mapUserActivity and events in mapEventActivity because their numbers overlap: 3 is
// a reward tier here and also the pet-food event.
TEST_F(ActivityMessages, EventEntriesNeverOverwriteTheRewardTierOfTheSameNumber) {
    // Tier 3 of the recharge activity, taken once; then every event that enters itself arrives.
    feed(Msg(20502, 14).i32(2, 3).i32(6, 1).i32(10, 1));
    // Switches 4, 8, 12 and 13 let events 3, 4, 6 and 7 enter themselves, in that order.
    switchesOn({4, 8, 12, 13});
    feed({petFoodCount(1), petFoodWindow("09:00", "10:00", 1), sale(5, 980, 2)});
    Msg values(20971, 46);
    values.i32(2, 1);
    feed({values, Msg(21201, 518).i32(514, 44)});
    ASSERT_EQ(userLocalData.mapUserActivity.count(3), 1u);
    EXPECT_EQ(userLocalData.mapUserActivity[3].activityId, 1u);
    EXPECT_EQ(userLocalData.mapUserActivity[3].count, 1u);
    for (unsigned id : {3u, 4u, 6u, 7u}) {
        EXPECT_EQ(userLocalData.mapEventActivity.count(id), 1u) << id;
        // Only tier 3 was fed in, so an event written into the wrong map would show up as a count
        // of 1 for 4, 6 or 7.
        EXPECT_EQ(userLocalData.mapUserActivity.count(id), id == 3 ? 1u : 0u) << id;
    }
}
