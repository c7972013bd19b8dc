// Recharge, notice, gift-code, rolling-notice and sign-in messages from hand-built frames,
// and the request frames of every builder of the event families as the local server sees
// them, the gift code of nine characters among them.
#include <cstring>

#include "msg_frames.h"
#include "NetTestSupport.h"
#include "support/GameServerProcess.h"

using msgtest::Msg;
using testing_support::GameServerProcess;

namespace {

// Feeds hand-built recharge, notice, gift-code and sign-in payloads to the handlers, then checks
// requests and replies against a local server process. The small builders place fields at fixed
// offsets, and RechargeMessages compares the stored lists, the posts and, where a post passes the
// payload on, its raw bytes. EventRequests connects a NetDispatcher to the server, calls the
// request methods, and compares the frames the server recorded with those from frameOf. Replies
// are handled while pumpUntil runs, so a test has to wait for them before it looks at
// userLocalData.
Msg tier(int id, const std::string& name) {
    return Msg(20802, 184).i32(2, id).text(6, name).text(56, "caption").i32(156, 2).i32(160, 7).i32(164, 1)
        .i32(168, 6).i32(172, 3).i32(176, 4).i32(180, 5);
}
// The title field runs from 6 to 55 and the page field from 58 to 157, around the 16-bit value at
// 56. A title of 50 characters thus fills its field with no room for a terminator.
Msg notice(const std::string& title, int value) { return Msg(20902, 158).i32(2, -1).text(6, title).i16(56, value).text(58, "page.html"); }
// The text field is 255 bytes, from 4 to 258, so the seconds sit at the odd offset 259.
Msg rolling(int id, const std::string& text, int seconds) { return Msg(20932, 263).i16(2, id).text(4, text).i16(259, seconds); }
// Ten 32-bit values follow the day, from 4 to 43, and the flag is the byte at 44. Value i of a day
// is 100 * day + i, so a mixed-up day or index shows: day 2, index 9 gives 209.
Msg rewardDay(int day, int flag = 0) {
    Msg m(20952, 46);
    m.i16(2, day);
    for (int i = 0; i < 10; ++i) m.i32(4 + 4 * i, 100 * day + i);
    return m.i8(44, flag);
}
// Bytes 2 to 32 are flags for the days 1 to 31, followed by today at 33, a value at 34, five taken
// flags from 35, the count at 40 and a second value at 41. taken must have at least five entries,
// since the loop reads that many.
Msg signInState(int today, int count, std::vector<int> taken = {0, 0, 0, 0, 0}) {
    Msg m(20941, 42);
    // Marks the days before today as signed in. The bound of 31 keeps a today of 32 or 255 from
    // running into the fields behind the flags.
    for (int d = 0; d < today - 1 && d < 31; ++d) m.i8(2 + d, 1);
    m.i8(33, today).i8(34, 9).i8(40, count).i8(41, 8);
    for (size_t i = 0; i < 5; ++i) m.i8(35 + i, taken[i]);
    return m;
}
// Takes in the two type bytes as well, because the posts compared with it carry the whole payload.
std::string bytesOf(const Msg& m) { return std::string(m.payload().begin(), m.payload().end()); }

class RechargeMessages : public msgtest::MessageTest {
public:
    void SetUp() override {
        MessageTest::SetUp();
        setText(18037, "Day %d chest");
        // count() comes first because operator[] would insert an empty entry for a missing key.
        // hadEnglish then tells a missing entry from an empty one, so TearDown can erase or
        // restore it.
        savedEnglish = dataDispatcher.englishStringTable.count(18038) ? dataDispatcher.englishStringTable[18038] : "";
        hadEnglish = dataDispatcher.englishStringTable.count(18038) > 0;
        dataDispatcher.englishStringTable[18038] = "chest_";
    }
    void TearDown() override {
        if (hadEnglish) dataDispatcher.englishStringTable[18038] = savedEnglish;
        else dataDispatcher.englishStringTable.erase(18038);
        MessageTest::TearDown();
    }
    std::string savedEnglish;
    bool hadEnglish = false;
};

}  // namespace

TEST_F(RechargeMessages, TierListPostsOnceWhenComplete) {
    // A count of 0 completes the list at once, so the post comes without a tier message.
    feed(Msg(20801, 4).i16(2, 0));
    EXPECT_EQ(rec.count("NotificationRechargeBaseInfoResult"), 1u);

    feed(Msg(20801, 4).i16(2, 1));
    // Still the post of the empty list: with one tier announced, the handler waits for it.
    EXPECT_EQ(rec.count("NotificationRechargeBaseInfoResult"), 1u);
    feed(tier(3, "300 diamonds"));
    EXPECT_EQ(rec.count("NotificationRechargeBaseInfoResult"), 2u);
    ASSERT_EQ(userLocalData.vUserRechargeInfo.size(), 1u);
    const auto& t = userLocalData.vUserRechargeInfo[0];
    EXPECT_EQ(t.tierId, 3);
    EXPECT_EQ(t.name, "300 diamonds");
    EXPECT_EQ(t.caption, "caption");
    // The message order differs from the member order. value1 is read at 164, value2 at 156,
    // value3 to value5 at 172 to 180, value6 at 168 and value7 at 160, which is why tier() writes
    // 2, 7, 1, 6, 3, 4, 5.
    EXPECT_EQ((std::vector<int>{t.value1, t.value2, t.value3, t.value4, t.value5, t.value6, t.value7}),
              (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(net->rechargeRefresh, 1);
}

TEST_F(RechargeMessages, NoticeListPostsWithTheLastNoticesValue) {
    feed({Msg(20901, 4).i16(2, 3), notice("One", 11), notice("Two", 12), notice(std::string(50, 'T'), -5)});
    // Three notices give one post, with the value of the last; the -5 shows that the 16-bit field
    // is read as signed.
    EXPECT_EQ(posted(), (std::vector<std::pair<std::string, int64_t>>{{"NotificationResponseNoticeResult", -5}}));
    ASSERT_EQ(userLocalData.vNoticeReceive.size(), 3u);
    EXPECT_EQ(userLocalData.vNoticeReceive[0].title, "One");
    // The 50-byte field keeps 49 characters, the last place being left for the terminator.
    EXPECT_EQ(userLocalData.vNoticeReceive[2].title, std::string(49, 'T'));
    EXPECT_EQ(userLocalData.vNoticeReceive[1].page, "page.html");
    EXPECT_EQ(userLocalData.vNoticeReceive[1].index, -1);
    rec.clear();
    feed(Msg(20901, 4).i16(2, 0));
    // An empty list is announced too, so a waiting screen gets its answer.
    EXPECT_EQ(rec.count("NotificationResponseNoticeResult"), 1u);
}

TEST_F(RechargeMessages, RollingNoticesAreIndexedOnlyOnceComplete) {
    feed({Msg(20931, 4).i16(2, 3), rolling(7, "first", 10), rolling(8, std::string(255, 'r'), 20)});
    ASSERT_EQ(userLocalData.vRollingNoticeRcvList.size(), 2u);
    // Two of three have arrived, so the positions are not set yet and -1 marks them as pending.
    for (const auto& n : userLocalData.vRollingNoticeRcvList) EXPECT_EQ(n.index, -1);
    EXPECT_EQ(userLocalData.vRollingNoticeRcvList[1].context, std::string(254, 'r'));
    EXPECT_TRUE(posted().empty());

    feed(rolling(9, "third", 30));
    // The value posted is the id of the last notice, 9, not its position 2.
    EXPECT_EQ(posted(), (std::vector<std::pair<std::string, int64_t>>{{"NotificationResponseRollingNoticeResult", 9}}));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(userLocalData.vRollingNoticeRcvList[i].index, i);
    EXPECT_EQ(userLocalData.vRollingNoticeRcvList[2]._mMaxScrollTime, 30);

    // A new count empties the list.
    rec.clear();
    feed(Msg(20931, 4).i16(2, 0));
    EXPECT_TRUE(userLocalData.vRollingNoticeRcvList.empty());
    EXPECT_EQ(rec.count("NotificationResponseRollingNoticeResult"), 1u);
}

TEST_F(RechargeMessages, GiftCodeAnswerPassesItsPayload) {
    Msg answer = Msg(20911, 44).i16(2, 5).i32(4, 77);
    feed(answer);
    ASSERT_NE(rec.last("NotificationResponseCDKResult"), nullptr);
    EXPECT_EQ(rec.last("NotificationResponseCDKResult")->bytes, bytesOf(answer));
}

TEST_F(RechargeMessages, SignInStateAndTodaysSignIn) {
    // A leftover value, so that the 0 checked below shows that the state message resets the day.
    userLocalData.continuousDay = 4;
    Msg state = signInState(5, 4, {1, 0, 0, 0, 0});
    feed(state);
    EXPECT_EQ(rec.last("NotificationResponseDailySigninResult")->bytes, bytesOf(state));
    EXPECT_EQ(userLocalData.signInToday, 5);
    EXPECT_EQ(userLocalData.signInValue, 9);
    EXPECT_EQ(userLocalData.signInValue2, 8);
    EXPECT_EQ(userLocalData.signInCount, 4);
    EXPECT_EQ(userLocalData.continuousTaken[0], 1);
    EXPECT_EQ(userLocalData.continuousDay, 0);
    // Day d is kept at index d - 1: day 4 is marked at index 3, while today, day 5, is still open
    // at index 4.
    EXPECT_EQ(userLocalData.signInState[3], 1);
    EXPECT_EQ(userLocalData.signInState[4], 0);

    // The code at offset 2 is 0 for success. With 1 the day and the count stay as they were, but
    // the result is posted nonetheless.
    feed(Msg(20943, 44).i16(2, 1));   // refused
    EXPECT_EQ(userLocalData.signInState[4], 0);
    EXPECT_EQ(userLocalData.signInCount, 4);
    feed(Msg(20943, 44).i16(2, 0));
    EXPECT_EQ(userLocalData.signInState[4], 1);
    // Counted up locally from 4; no new state message has to arrive for it.
    EXPECT_EQ(userLocalData.signInCount, 5);
    EXPECT_EQ(rec.count("NotificationResponseTodaySigninResult"), 2u);

    // A day outside 1..31 marks nothing; the count never wraps to zero.
    for (int today : {0, 32, 255}) {
        // Day 0 would mark index -1 and day 32 index 31, both outside the array of 31. The count
        // of 255 is the most its byte can hold, so one more would wrap it to 0.
        feed(signInState(today, 255));
        uint8_t before[31];
        // A copy of the flags is needed because the state fed just now differs with today: none is
        // set for 0, all 31 for 32 and 255.
        std::memcpy(before, userLocalData.signInState, 31);
        feed(Msg(20943, 44).i16(2, 0));
        EXPECT_EQ(std::memcmp(before, userLocalData.signInState, 31), 0) << today;
        EXPECT_EQ(userLocalData.signInCount, 255) << today;
    }
}

TEST_F(RechargeMessages, ContinuousRewardsTitleLabelAndFirstClaimableDay) {
    // The state comes first because it brings the taken flags, all 0 here, from which the first
    // claimable day is worked out.
    feed(signInState(3, 2));
    feed({Msg(20951, 4).i16(2, 3), rewardDay(1)});
    EXPECT_EQ(userLocalData.continuousDay, 1);   // set after the first record
    // One of three records is in, so the day is already known while the post still waits for the
    // rest.
    EXPECT_EQ(rec.count("NotificationResponseDailyContinusResult"), 0u);
    feed({rewardDay(2), rewardDay(3, 1)});
    ASSERT_EQ(userLocalData.vDailyContinuousReward.size(), 3u);
    const auto& days = userLocalData.vDailyContinuousReward;
    // The title counts from 1 and comes from text 18037; the label is the English prefix 18038
    // with a number that starts at 0.
    EXPECT_EQ(days[0].title, "Day 1 chest");
    EXPECT_EQ(days[2].label, "chest_2");
    EXPECT_EQ(days[0].label, "chest_0");
    EXPECT_EQ(days[1].values[9], 209);
    EXPECT_EQ(days[2].flag, 1);
    EXPECT_EQ(rec.count("NotificationResponseDailyContinusResult"), 1u);
    // The post passes on the payload of the record that completed the list, not of the whole list.
    EXPECT_EQ(rec.last("NotificationResponseDailyContinusResult")->bytes, bytesOf(rewardDay(3, 1)));

    // Taking day 1 moves the first claimable day on at the next record; only the first five count.
    feed(Msg(20954, 46).i16(2, 0).i16(44, 1));
    EXPECT_EQ(userLocalData.continuousTaken[0], 1);
    // Any change to day 2 would be wrong here, as code 2 is a refusal; the result is still posted,
    // hence the two posts below.
    feed(Msg(20954, 46).i16(2, 2).i16(44, 2));
    EXPECT_EQ(userLocalData.continuousTaken[1], 0);
    EXPECT_EQ(rec.count("NotificationResponseDailyContinusRewardResult"), 2u);

    feed({Msg(20951, 4).i16(2, 7)});
    // A new count drops the old records at once, before the first new one arrives.
    EXPECT_TRUE(userLocalData.vDailyContinuousReward.empty());
    std::vector<Msg> week;
    for (int d = 1; d <= 7; ++d) week.push_back(rewardDay(d));
    feed(week);
    // Day 1 was taken above, so the first one still open is day 2.
    EXPECT_EQ(userLocalData.continuousDay, 2);
    // Day 7 would be index 6, past the end of the five flags, so an accepted claim for it must
    // change nothing.
    feed(Msg(20954, 46).i16(2, 0).i16(44, 7));   // the sixth and seventh are not among the flags
    EXPECT_EQ(std::vector<int>(userLocalData.continuousTaken, userLocalData.continuousTaken + 5),
              (std::vector<int>{1, 0, 0, 0, 0}));

    rec.clear();
    feed(Msg(20951, 4).i16(2, 0));
    EXPECT_EQ(rec.count("NotificationResponseDailyContinusResult"), 1u);
}

TEST_F(RechargeMessages, ContinuousTitleIsFormattedCheckedAndCut) {
    setText(18037, "Day %d %s %n");   // a text argument it does not have, and %n
    feed({Msg(20951, 4).i16(2, 2), rewardDay(4)});
    // The single %d takes the day and the rest stays as plain text. Handed to printf with one
    // argument, %s would read a pointer that is not there and %n would write through one.
    EXPECT_EQ(userLocalData.vDailyContinuousReward[0].title, "Day 4 %s %n");
    setText(18037, (std::string(120, 'w') + "%d").c_str());
    feed(rewardDay(5));
    // 120 letters and the day are cut to 99 characters, so the number no longer fits in.
    EXPECT_EQ(userLocalData.vDailyContinuousReward[1].title, std::string(99, 'w'));
}

// The payloads have 4 of 263, 20 of 42 and 4 of 46 bytes. Such a record is dropped whole: nothing
// is stored in part and nothing is posted.
TEST_F(RechargeMessages, ShortFramesAreDroppedWithoutChange) {
    feedRaw(20932, {0x74, 0x51, 1, 0});
    feedRaw(20941, std::vector<uint8_t>(20, 1));
    feedRaw(20952, {0x88, 0x51, 3, 0});
    EXPECT_TRUE(userLocalData.vRollingNoticeRcvList.empty());
    EXPECT_EQ(userLocalData.signInToday, 0);
    EXPECT_TRUE(userLocalData.vDailyContinuousReward.empty());
    EXPECT_TRUE(posted().empty());
}

// ---- the request frames, through the local game server and its default answers

namespace {

// Runs a real connection over the loopback address to a server in its own process. net has to be
// pumped for replies to be handled, and rec counts the posts from before the connection to the end
// of the test.
class EventRequests : public ::testing::Test {
protected:
    void SetUp() override {
        server = std::make_unique<GameServerProcess>();
        ASSERT_TRUE(server->started());
        // The table is global and outlives the test, so a copy is kept for TearDown to put back.
        savedTable = dataDispatcher.activityTable;
        net = std::make_unique<NetDispatcher>();
        net->initData();
        net->ConnectTo("127.0.0.1", server->portText());
        // Requests need the connection, so SetUp pumps until it is announced and fails the test if
        // that does not happen.
        ASSERT_TRUE(nettest::pumpUntil(*net, [&] { return rec.count("NOTIFICATIONCONNECTED") > 0; }));
    }
    void TearDown() override {
        // The dispatcher goes first, so that no late reply is written into the state cleared
        // below.
        net.reset();
        userLocalData.initData();
        userLocalData.vActiveSWRecord.clear();
        dataDispatcher.activityTable = savedTable;
    }
    // Waits for the end of every reply asked so far.
    bool answered(size_t requests) {
        // rec is not cleared in between, so requests is the total sent since connecting, not the
        // number sent since the last call.
        return nettest::pumpUntil(*net, [&] { return rec.count("NOTIFICATIONCANTOUCH") >= requests; });
    }
    std::unique_ptr<GameServerProcess> server;
    std::unique_ptr<NetDispatcher> net;
    nettest::Recorder rec;
    std::map<unsigned, tagActivityData> savedTable;
};

// Builds the expected frame: 'a', 'n', the type, the length and then the payload, which repeats
// the type before the fields. Numbers are little-endian, and the length covers the payload alone.
// For 20910 with nine field bytes that is AE 51, then 0B 00 for 2 + 9 = 11, and 17 bytes in all.
std::vector<uint8_t> frameOf(int type, std::vector<uint8_t> fields) {
    size_t length = 2 + fields.size();
    std::vector<uint8_t> f = {'a', 'n', static_cast<uint8_t>(type), static_cast<uint8_t>(type >> 8),
                              static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8),
                              static_cast<uint8_t>(type), static_cast<uint8_t>(type >> 8)};
    f.insert(f.end(), fields.begin(), fields.end());
    return f;
}

}  // namespace

TEST_F(EventRequests, GiftCodesFillTheirNineBytesAndNoMore) {
    // Nine characters with no terminator behind them in memory: exactly those nine go out.
    char nine[9];
    std::memcpy(nine, "ABCDEFGHJ", 9);
    // Memory goes on after the ninth character with X, Y, Z, so a read that ran on would copy
    // letters that the comparison below can catch.
    char guarded[12] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'J', 'X', 'Y', 'Z'};   // no zero at all
    ASSERT_EQ(net->getCDKGiftInfo(nine), 1);
    ASSERT_EQ(net->getCDKGiftInfo("CODE8XYZ"), 1);
    ASSERT_EQ(net->getCDKGiftInfo(guarded), 1);
    ASSERT_EQ(net->getCDKGiftInfo(""), 1);
    ASSERT_EQ(net->getCDKGiftInfo(nullptr), 1);
    // The server is another process, so its record is complete only after this wait.
    ASSERT_TRUE(server->waitForRequests(5));
    auto requests = server->requests();
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_EQ(requests[0].bytes, frameOf(20910, {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'J'}));
    // Eight characters leave one byte, which goes out as 0; the empty and the null code below send
    // nine zeros.
    EXPECT_EQ(requests[1].bytes, frameOf(20910, {'C', 'O', 'D', 'E', '8', 'X', 'Y', 'Z', 0}));
    EXPECT_EQ(requests[2].bytes, requests[0].bytes);
    EXPECT_EQ(requests[3].bytes, frameOf(20910, std::vector<uint8_t>(9, 0)));
    EXPECT_EQ(requests[4].bytes, requests[3].bytes);
    for (const auto& r : requests) EXPECT_TRUE(r.sizeOk);
    // No reply has been handled so far, so the gift-code results can be counted only after this
    // pumping.
    EXPECT_TRUE(answered(5));
    EXPECT_EQ(rec.count("NotificationResponseCDKResult"), 5u);
}

TEST_F(EventRequests, EveryBuilderSendsItsFrameAndTheDefaultAnswersFillTheState) {
    // fields holds what follows the type in the payload, since frameOf adds the rest.
    struct Case { const char* name; std::function<int()> send; std::vector<uint8_t> fields; };
    NetDispatcher& n = *net;
    // Arguments go out little-endian: 1001 is 0x03E9 and becomes E9 03 00 00, 5002 is 0x138A and
    // becomes 8A 13 00 00. The day of the continuous reward takes two bytes instead of four. Order
    // matters, because the replies build on one state: the sale is loaded before it is bought, and
    // the sign-in state before the sign-in.
    const std::vector<std::pair<int, Case>> cases = {
        {20920, {"switches", [&] { return n.getAllActivitySwitchInfo(); }, {}}},
        {20960, {"sale", [&] { return n.getActivityAtaSaleSSSPetInfo(); }, {}}},
        {20512, {"pet food", [&] { return n.GetPetFoodInfo(); }, {}}},
        {20970, {"server login", [&] { return n.getActiveSeverLoginInfo(); }, {}}},
        {20500, {"tiers", [&] { return n.GetUserActivityAwardInfo(); }, {}}},
        {20504, {"feed", [&] { return n.FeedPet(); }, {}}},
        {20506, {"gift bag", [&] { return n.GetLastGiftBag(); }, {}}},
        {20508, {"award", [&] { return n.GetUserActivityAward(1001); }, {0xE9, 0x03, 0, 0}}},
        {20962, {"buy sale", [&] { return n.reqBuySSSPetInfo(); }, {}}},
        {20972, {"login value", [&] { return n.getValueForActiveSeverLogin(3); }, {3, 0, 0, 0}}},
        {20980, {"egg", [&] { return n.getActiveOppenAEggValue(2); }, {2, 0, 0, 0}}},
        {20990, {"realm", [&] { return n.getActiveMiJingValue(0x01020304); }, {4, 3, 2, 1}}},
        {21200, {"ranking", [&] { return n.getActiveRankingInfo(); }, {}}},
        {21202, {"ranking value", [&] { return n.getActiveRankingValue(1); }, {1, 0, 0, 0}}},
        {21204, {"activity data", [&] { return n.getActiveSWData(5); }, {5, 0, 0, 0}}},
        {20523, {"arena list", [&] { return n.GetUserArenaList(); }, {}}},
        {20520, {"arena fight", [&] { return n.ArenaBattle(5002); }, {0x8A, 0x13, 0, 0}}},
        {20540, {"cats", [&] { return n.GetLuckyCatInfo(); }, {}}},
        {20546, {"pacify", [&] { return n.pacifyAllLuckyCat(); }, {}}},
        {20548, {"provoke", [&] { return n.provokeLuckyCat(); }, {}}},
        {20560, {"gold summon", [&] { return n.PetSummonGold(); }, {}}},
        {20561, {"diamond summon", [&] { return n.PetSummonDiamond(); }, {}}},
        {20562, {"ten summon", [&] { return n.PetSummonDiamondTen(); }, {}}},
        {20580, {"atlas", [&] { return n.getUserIllustrator(); }, {}}},
        {20600, {"level rank", [&] { return n.getUserLevelRank(); }, {}}},
        {20603, {"atlas rank", [&] { return n.getUserIllustratorRank(); }, {}}},
        {20606, {"star rank", [&] { return n.getUserStarRank(); }, {}}},
        {20700, {"summon prices", [&] { return n.PetCallConfig(); }, {}}},
        {20800, {"recharge", [&] { return n.getRechargeInfoList(); }, {0, 0}}},
        {20900, {"notices", [&] { return n.getNoticeInfo(); }, {}}},
        {20930, {"rolling", [&] { return n.getRollingNoticeInfo(); }, {}}},
        {20940, {"sign-in state", [&] { return n.getDailySigninBaseInfo(); }, {}}},
        {20942, {"sign in", [&] { return n.getDailySigninReward(); }, {}}},
        {20950, {"continuous", [&] { return n.getDailyContinusBaseInfo(); }, {}}},
        {20953, {"continuous reward", [&] { return n.getDailyContinusReward(2); }, {2, 0}}},
    };
    size_t sent = 0;
    for (const auto& [type, c] : cases) {
        // Stops at the first failure, as the wait below would otherwise look for a reply to a
        // request that was not sent.
        ASSERT_EQ(c.send(), 1) << c.name;
        ++sent;
        ASSERT_TRUE(answered(sent)) << c.name;   // one at a time, as the screens ask
    }
    // Touch is locked once per request, matching the one unlock that answered() waits for.
    EXPECT_EQ(rec.count("NOTIFICATIONCANNOTTOUCH"), sent);
    ASSERT_TRUE(server->waitForRequests(sent));
    auto requests = server->requests();
    ASSERT_EQ(requests.size(), sent);
    for (size_t i = 0; i < sent; ++i) {
        // Requests were sent one after another, so the record at i belongs to case i.
        EXPECT_EQ(requests[i].bytes, frameOf(cases[i].first, cases[i].second.fields)) << cases[i].second.name;
        EXPECT_TRUE(requests[i].sizeOk) << cases[i].second.name;
    }

    // What the default answers left behind.
    EXPECT_EQ(userLocalData.vActiveSwitch, (std::vector<int16_t>{1, 4, 8, 12, 13, 6, 7, 9, 14, 15, 16}));
    EXPECT_EQ(userLocalData.sssPetCount, 0);   // bought
    EXPECT_EQ(userLocalData.mapEventActivity.count(3), 1u);
    EXPECT_EQ(userLocalData.mapEventActivity.count(4), 0u);
    EXPECT_EQ(userLocalData.mapEventActivity[6].count, 1u);
    EXPECT_EQ(userLocalData.serverLoginData[0], 0);
    EXPECT_EQ(userLocalData.consumeRankName[2], "Wanderer");
    // The data is found under the id 5 that the request asked for.
    EXPECT_EQ(userLocalData.getactiveSWData(5).activityId(), 5);
    // No request may leave the flag set, or later gains would go on being collected.
    EXPECT_EQ(net->collectGains, 0);
    EXPECT_EQ(userLocalData.vArenaUser.size(), 3u);
    EXPECT_EQ(userLocalData.arenaName, "Mira");
    EXPECT_EQ(userLocalData.mapUserLuckyCat.size(), 1u);
    EXPECT_EQ(userLocalData.mapUserIllustrator.size(), 2u);
    EXPECT_EQ(userLocalData.vLevelRank.size(), 2u);
    EXPECT_EQ(userLocalData.vStarRank.size(), 1u);
    EXPECT_EQ(userLocalData.vStarRank[0].value, 90u);
    EXPECT_EQ(userLocalData.summonTenPrice, 2520);
    EXPECT_EQ(userLocalData.vUserRechargeInfo.size(), 2u);
    EXPECT_EQ(userLocalData.vNoticeReceive.size(), 1u);
    EXPECT_EQ(userLocalData.vRollingNoticeRcvList.size(), 2u);
    EXPECT_EQ(userLocalData.signInCount, 3);
    EXPECT_EQ(userLocalData.vDailyContinuousReward.size(), 3u);
    EXPECT_EQ(userLocalData.continuousTaken[0], 1);
    // At least one is asked for rather than an exact number, since several requests can lead to
    // the same post, as the three summons do.
    for (const char* name : {"NotificationLoadSwitchInfoResult", "NOTIFICATIONUSERARENALISTRESULT",
                             "NOTIFICATIONGETUSERLUCKYCATFINISH", "NOTIFICATIONUSERILLUSTRATORRESULT",
                             "NOTIFICATIONUSERLEVELRANKRESULT", "NOTIFICATIONILLUSTRATORANKRESULT",
                             "NOTIFICATIONUSERSTARRANKRESULT", "NotificationRechargeBaseInfoResult",
                             "NotificationResponseNoticeResult", "NotificationResponseRollingNoticeResult",
                             "NotificationResponseDailyContinusResult", "NOTIFICATIONPETSUMMONRESULT"})
        EXPECT_GE(rec.count(name), 1u) << name;
}
