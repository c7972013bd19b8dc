/*
 * Checks the player's state as a whole: construction defaults, what a new login resets or keeps,
 * lookups of pets, items and features, and the record types the state is built from. Tests that
 * need configuration rows use the UserStateTest fixture, while the plain ones work on objects of
 * their own. The lookups are tried with ids that match nothing, and the text and chat types are
 * filled past their capacity.
 */
#include "user_fixture.h"

#include <algorithm>

using namespace usertest;

TEST(UserState, ConstructorDefaults) {
    UserLocalData u;
    // Most members start at zero, but a few do not: here -1, then 1 at index 2 of serverLoginData,
    // and 0xFF throughout the two sign-in arrays.
    EXPECT_EQ(u.sssPetCount, -1);
    EXPECT_EQ(u.serverLoginData[2], 1);
    EXPECT_EQ(u.serverLoginData[0], 0);
    EXPECT_TRUE(std::all_of(std::begin(u.signInState), std::end(u.signInState), [](uint8_t b) { return b == 0xFF; }));
    EXPECT_TRUE(std::all_of(std::begin(u.continuousTaken), std::end(u.continuousTaken), [](uint8_t b) { return b == 0xFF; }));
    EXPECT_EQ(u.signInToday, 0);
    EXPECT_EQ(u.continuousDay, 0);
    // The constructor leaves 0 here, whereas initData sets -1, so a new object and a reset one can
    // be told apart.
    EXPECT_EQ(u.guideState, 0);
    EXPECT_EQ(u.level, 0);
    EXPECT_EQ(u.vitalityTime, 0);
    EXPECT_TRUE(u.nickname.empty());
    EXPECT_TRUE(u.vUserPet.empty());
    EXPECT_EQ(u.vBigChapterFetched.size(), 10u);
}

// Gives each member checked below a value other than its default, calls initData once, then
// compares. A member added to UserLocalData belongs in one of the two groups, or nothing here
// notices whether a login clears it.
TEST(UserState, InitDataResetsTheLoginAndKeepsTheRest) {
    UserLocalData u;
    // What a login fills.
    u.nickname = "Mira";
    u.level = 30;
    u.gold = 5000;
    u.vitalityTime = 77;
    u.serverTimeOffset = 12;
    u.spareFlags[7] = 3;
    u.guideState = 2;
    u.messageBoxShown = true;
    u.dailyTaskOwned = 4;
    u.battleSpeed = 1;
    u.lastLevel = 29;
    u.accountSwitchState = 3;
    u.warSeat.seat[3] = 8;
    u.recommendRefreshTime = 99;
    u.arenaCooldownEnd = 99;
    u.sssPetId = 5;
    u.sssPetCount = 2;
    u.serverLoginData[1] = 7;
    // Index 2 has to return to 1 while its neighbours return to 0, so clearing the whole array is
    // not enough.
    u.serverLoginData[2] = 9;
    u.serverLoginData[10] = 7;
    u.signInState[4] = 1;
    u.continuousTaken[1] = 1;
    u.signInCount = 6;
    u.continuousDay = 2;
    u.savedAccount = "acc";
    u.savedPassword = "pw";
    u.vUserPet.push_back({});
    u.vUserItem.push_back({});
    u.vUserEquip.push_back({});
    u.mapUserChapter[1] = {};
    u.mapUserTask[1] = {};
    u.mapUserMail[1] = {};
    u.mapFriendRecommend[1] = {};
    u.mapClosedFeature[1] = {};
    u.vLevelRank.push_back({});
    u.vArenaUser.push_back({});
    u.chatQueue.addChat({});
    u.vRollingNoticeRcvList.push_back({});
    u.vChapterChallengeTime.push_back({});
    // Fourteen ones, so the reset has to restore both the length of 10 and the zeros; a plain
    // resize would leave ten ones behind.
    u.vBigChapterFetched.assign(14, 1);
    // What a login keeps.
    u.account = "player";
    u.password = "secret";
    u.serverAddress = "10.0.0.1";
    u.serverPort = "8073";
    u.serverName = "One";
    u.savedNickname = "Mira";
    u.vServerInfo.push_back({});
    u.vActiveSWRecord.push_back({});
    u.isArenaFight = true;
    u.mapBagItem[1] = 1;
    u.foundPlayer.userId = 4;
    u.arenaSeat[0] = 3;
    u.arenaName = "Rival";
    u.dropResult.reward[0] = 9;
    u.unlockedChapter.chapterId = 5;
    u.platformUser = "id862";
    u.battleMapIndex = 2;
    u.fusionPetUid = 6;
    u.taskLayerShown = true;
    u.acquireQueue.push_back({});
    u.consumeRankValue[0] = 3;
    u.arenaHistoryFlag = 1;

    // The connection and account fields survive because they are set before a login and used by
    // it, so clearing them here would lose what the player entered.
    u.initData();

    EXPECT_EQ(u.guideState, -1);
    EXPECT_TRUE(u.nickname.empty());
    EXPECT_EQ(u.level, 0);
    EXPECT_EQ(u.gold, 0);
    EXPECT_EQ(u.vitalityTime, 0);
    EXPECT_EQ(u.serverTimeOffset, 0);
    EXPECT_EQ(u.spareFlags[7], 0);
    EXPECT_FALSE(u.messageBoxShown);
    EXPECT_EQ(u.dailyTaskOwned, 0);
    EXPECT_EQ(u.battleSpeed, 0);
    EXPECT_EQ(u.lastLevel, 0);
    EXPECT_EQ(u.accountSwitchState, 0);
    EXPECT_EQ(u.warSeat.seat[3], 0);
    EXPECT_EQ(u.recommendRefreshTime, 0);
    EXPECT_EQ(u.arenaCooldownEnd, 0);
    EXPECT_EQ(u.sssPetId, 0);
    EXPECT_EQ(u.sssPetCount, -1);
    EXPECT_EQ(u.serverLoginData[1], 0);
    EXPECT_EQ(u.serverLoginData[2], 1);
    EXPECT_EQ(u.serverLoginData[10], 0);
    EXPECT_EQ(u.signInState[4], 0xFF);
    EXPECT_EQ(u.continuousTaken[1], 0xFF);
    EXPECT_EQ(u.signInCount, 0);
    EXPECT_EQ(u.continuousDay, 0);
    // savedAccount and savedPassword are cleared, although account, password and savedNickname
    // stay.
    EXPECT_TRUE(u.savedAccount.empty());
    EXPECT_TRUE(u.savedPassword.empty());
    EXPECT_TRUE(u.vUserPet.empty() && u.vUserItem.empty() && u.vUserEquip.empty());
    EXPECT_TRUE(u.mapUserChapter.empty() && u.mapUserTask.empty() && u.mapUserMail.empty());
    EXPECT_TRUE(u.mapFriendRecommend.empty() && u.mapClosedFeature.empty());
    EXPECT_TRUE(u.vLevelRank.empty() && u.vArenaUser.empty());
    EXPECT_TRUE(u.chatQueue.history.empty());
    EXPECT_TRUE(u.vRollingNoticeRcvList.empty() && u.vChapterChallengeTime.empty());
    EXPECT_EQ(u.vBigChapterFetched, std::vector<int32_t>(10, 0));

    EXPECT_EQ(u.account, "player");
    EXPECT_EQ(u.password, "secret");
    EXPECT_EQ(u.serverAddress, "10.0.0.1");
    EXPECT_EQ(u.serverPort, "8073");
    EXPECT_EQ(u.serverName, "One");
    EXPECT_EQ(u.savedNickname, "Mira");
    EXPECT_EQ(u.vServerInfo.size(), 1u);
    EXPECT_EQ(u.vActiveSWRecord.size(), 1u);
    EXPECT_TRUE(u.isArenaFight);
    EXPECT_EQ(u.mapBagItem.size(), 1u);
    EXPECT_EQ(u.foundPlayer.userId, 4u);
    EXPECT_EQ(u.arenaSeat[0], 3);
    EXPECT_EQ(u.arenaName, "Rival");
    EXPECT_EQ(u.dropResult.reward[0], 9);
    EXPECT_EQ(u.unlockedChapter.chapterId, 5);
    EXPECT_EQ(u.platformUser, "id862");
    EXPECT_EQ(u.battleMapIndex, 2);
    EXPECT_EQ(u.fusionPetUid, 6);
    EXPECT_TRUE(u.taskLayerShown);
    EXPECT_EQ(u.acquireQueue.size(), 1u);
    EXPECT_EQ(u.consumeRankValue[0], 3);
    EXPECT_EQ(u.arenaHistoryFlag, 1);
}

TEST_F(UserStateTest, SeatsAndArenaPets) {
    user.vUserPet = {tagUserPet{11, 101}, tagUserPet{12, 102}};
    user.warSeat.seat[0] = 12;
    user.warSeat.seat[2] = 99;  // a unique id that is not among the pets
    user.warSeat.seat[5] = 11;
    // War seats hold unique ids, and the result holds pet ids in seat order: 12 gives 102, then 11
    // gives 101. Uid 99 matches no pet and is skipped.
    EXPECT_EQ(user.GetSeatPet(), (std::vector<int>{102, 101}));
    // Counts occupied seats without looking the pets up, so the unknown 99 is included and the
    // count is one more than the list above.
    EXPECT_EQ(user.GetWarSeatCount(), 3);
    EXPECT_TRUE(user.hasSeatPet());
    EXPECT_TRUE(user.IsInWarSeat(11));
    EXPECT_FALSE(user.IsInWarSeat(13));
    EXPECT_EQ(user.GetUserWarSeat()[5], 11);
    ASSERT_NE(user.GetUserPetById(12), nullptr);
    EXPECT_EQ(user.GetUserPetById(12)->petId, 102);
    EXPECT_EQ(user.GetUserPetById(13), nullptr);
    EXPECT_EQ(user.GetUserPet().size(), 2u);

    tagPetData p;
    p.ID = 7;
    dataDispatcher.petTable[7] = p;
    // Arena seats hold pet ids directly, so they are checked against petTable and not against the
    // player's own pets.
    user.arenaSeat[1] = 7;
    user.arenaSeat[3] = 8;  // no pet.csv row
    EXPECT_EQ(user.GetArenaPet(), (std::vector<int>{7}));
}

TEST_F(UserStateTest, ItemAccessorsAndMissingRecords) {
    user.vUserItem = {tagUserItem{1, 50, 3}, tagUserItem{2, 50, 4}, tagUserItem{3, 60, 1}};
    // Adds up the stack sizes, 3 + 4 = 7, whereas GetItemByItemId returns the two stacks as
    // separate records.
    EXPECT_EQ(user.GetItemCount(50), 7);
    EXPECT_EQ(user.GetItemByItemId(50).size(), 2u);
    ASSERT_NE(user.GetUserItemById(3), nullptr);
    // Takes a unique id and returns the item id of the removed record, so the caller still learns
    // what it was. With nothing to remove the answer is 0.
    EXPECT_EQ(user.removeUserItem(3), 60);
    EXPECT_EQ(user.removeUserItem(3), 0) << "a missing record is not a crash";
    EXPECT_EQ(user.GetUserItemById(3), nullptr);

    EXPECT_TRUE(user.GetChapterMonster(5).empty()) << "unknown chapter";
    tagChapterData& c = addChapter(5, 1, 1);
    // c refers to the row in chapterTable. The seats left at 0 are dropped from the result, and
    // the others keep their order.
    c.SeatFrist = 301;
    c.SeatThird = 303;
    c.SeatSixth = 306;
    EXPECT_EQ(user.GetChapterMonster(5), (std::vector<int>{301, 303, 306}));

    std::map<unsigned, int32_t> bag;
    // The first call creates the key with 2, the second adds 3 to it.
    UserLocalData::addMapData(bag, 4, 2);
    UserLocalData::addMapData(bag, 4, 3);
    EXPECT_EQ(bag[4], 5);

    tagProtocolActiveSWResult r;
    const uint8_t raw[8] = {0x35, 0x52, 0x07, 0x00, 0x00, 0x00, 0xAA};
    r.assign(raw, sizeof raw);
    user.vActiveSWRecord.push_back(r);
    EXPECT_EQ(user.getactiveSWData(7).bytes[6], 0xAA);
    // The lookup returns a record and not a pointer, so a caller recognises a miss by an activity
    // id of 0.
    EXPECT_EQ(user.getactiveSWData(8).activityId(), 0) << "none: a zero-filled record";
    tagProtocolActiveSWResult late;
    // This is the highest of the time's four bytes, so the value is 0x80 shifted left by 24 bits.
    // It must be widened as unsigned, because a signed 32-bit reading would come out negative.
    late.bytes[63] = 0x80;  // begin time with the top bit set: after 2038
    EXPECT_EQ(late.beginTime(), int64_t(0x80000000));
}

TEST_F(UserStateTest, OpenLevelBookkeeping) {
    auto feature = [](unsigned id, int level) {
        tagOpenLevelData d;
        d.ID = static_cast<int>(id);
        d.Level = level;
        dataDispatcher.openLevelTable[id] = d;
    };
    feature(10, 1);
    feature(20, 5);
    feature(21, 8);
    // At level 3 the features that need 5 and 8 are closed. Feature 10, which needs 1, is listed
    // nowhere.
    user.checkOpenLevel(3);
    ASSERT_EQ(user.mapClosedFeature.size(), 2u);
    // Reaching the required level is enough: feature 20 moves from the closed map to the opened
    // one at exactly 5, and 21 waits for 8. Opened entries stay listed until removeChangeOpenLevel
    // takes them out.
    user.changeOpenLevel(5);
    EXPECT_EQ(user.mapClosedFeature.count(20), 0u);
    EXPECT_EQ(user.mapOpenedFeature.count(20), 1u);
    EXPECT_EQ(user.mapClosedFeature.count(21), 1u);
    user.removeChangeOpenLevel(20);
    EXPECT_TRUE(user.mapOpenedFeature.empty());
}

TEST(UserRecords, TextsStayTerminatedAndRecordsCopyWhole) {
    tagServerInfo s;
    // One byte of a FixedText is kept for the terminator: a field of 20 holds 19 characters, and
    // the status field of 7 holds 6.
    s.ip = "123.456.789.012.345.678";  // longer than the field
    s.status = "running";               // seven characters into char[7]
    EXPECT_EQ(s.ip.size(), 19u);
    EXPECT_EQ(s.ip, "123.456.789.012.345");
    EXPECT_EQ(s.status, "runnin");
    EXPECT_EQ(s.ip.data()[19], '\0');

    FixedText<8> t;
    const char wire[10] = {'a', 'b', 0, 'z', 'z', 'z', 'z', 'z', 'z', 'z'};
    // The text ends at the first zero byte. The input is longer than the buffer, and the bytes
    // behind that zero must not be carried over.
    t.assignBytes(wire, sizeof wire);
    EXPECT_EQ(t, "ab");
    EXPECT_EQ(t.data()[3], '\0') << "zero-filled behind the text";
    // Five bytes leave room for four, exactly "a" and one three-byte character. Cutting by bytes
    // alone could leave half a UTF-8 character, as the next case with room for three shows.
    FixedText<5> cut("a\xe4\xb8\xad\xe6\x96\x87");  // "a" and two three-byte characters
    EXPECT_EQ(cut, "a\xe4\xb8\xad") << "fits whole";
    FixedText<4> cut2("a\xe4\xb8\xad");
    EXPECT_EQ(cut2, "a") << "a character that does not fit is left out whole";
    EXPECT_EQ(std::string(cut2), "a");

    tagNoticeReceive n;
    EXPECT_EQ(n.index, -1);
    EXPECT_EQ(n.value, -1);
    EXPECT_TRUE(n.title.empty() && n.page.empty());

    tagUserChapter c;
    c.firstClear1 = "a";
    c.firstClear2 = "b";
    c.firstClear3 = "c";
    c.resetFlag = 1;
    // Copy construction and assignment are separate functions, so each is tried. The fields
    // compared are set last above, where a copy that stopped early would show.
    tagUserChapter copy(c), assigned;
    assigned = c;
    for (const auto* x : {&copy, &assigned}) {
        EXPECT_EQ(x->firstClear3, "c");
        EXPECT_EQ(x->resetFlag, 1);
    }

    tagUserItem item;
    float v = 0.25f;
    // Attributes lie in pairs: slot n has its kind at values[2n] and the bits of its float at
    // values[2n + 1], so slot 1 uses 2 and 3. memcpy keeps the bits, while a plain assignment
    // would convert 0.25 to 0.
    item.values[2] = 9;
    std::memcpy(&item.values[3], &v, sizeof v);
    EXPECT_EQ(item.attributeKind(1), 9);
    EXPECT_FLOAT_EQ(item.attributeValue(1), 0.25f);
    EXPECT_EQ(item.attributeKind(4), 0) << "out of range";
}

TEST(ChatStore, KeepsTheNewest51AndOneUnreadLine) {
    ChatQueue q;
    for (int i = 1; i <= 52; ++i) {
        tagChatReceive line;
        line.text = std::to_string(i);
        q.addChat(line);
        ASSERT_EQ(q.notRead.size(), 1u);
    }
    ASSERT_EQ(q.readChat().history.size(), 51u);
    EXPECT_EQ(q.history.front().line.text, "2");
    EXPECT_EQ(q.history.back().line.text, "52");
    const auto& batch = q.readNotReadChat();
    ASSERT_EQ(batch.size(), 1u);
    EXPECT_EQ(batch[0].line.text, "52");
    // Unread lines are handed out once, so reading again without a new line gives an empty batch.
    EXPECT_TRUE(q.readNotReadChat().empty());
    q.initQueue();
    EXPECT_TRUE(q.history.empty() && q.notRead.empty() && q.lastBatch.empty());
}

TEST_F(UserStateTest, ALoginResetEmptiesEveryChatList) {
    tagChatReceive line;
    line.text = "before the new login";
    user.chatQueue.addChat(line);
    // The order of calls matters: the read fills lastBatch and empties notRead, and the line added
    // after it fills notRead again. All three lists then hold something when initData runs, so a
    // list it forgot would be noticed.
    user.chatQueue.addChat(line);
    user.chatQueue.readNotReadChat();   // a batch handed out
    user.chatQueue.addChat(line);       // and a line not read yet
    user.initData();
    EXPECT_TRUE(user.chatQueue.history.empty());
    EXPECT_TRUE(user.chatQueue.notRead.empty()) << "no line of the old login is announced in the new one";
    EXPECT_TRUE(user.chatQueue.lastBatch.empty());
}
