// A session against the local game server's default scenario: the login, the lists of
// the login chain, a whole battle and every request of these message families answered,
// with the request frames checked byte for byte in the server's log.
#include <chrono>
#include <thread>

#include "support/GameServerProcess.h"
#include "msg_frames.h"

using testing_support::GameServerProcess;

namespace {

// Runs the client's dispatcher against a real server process over a loopback connection, with a
// new process for each test. SetUp starts the server, adds the item rows and texts, connects and
// waits for the connection notice. The tests then send one request at a time through answered(),
// which pumps the dispatcher on the test's own thread until the reply has ended. Replies show up
// in the notification recorder and in userLocalData, while the sent bytes are read back from the
// server's request log. Login comes first in each scenario test, and the lists are loaded before
// requests that name a pet or an item from them.
class ServerSession : public msgtest::MessageTest {
public:
    void SetUp() override {
        MessageTest::SetUp();
        GameServerProcess::Options options;
        // scenario() is virtual and is called here rather than in a constructor, so a derived
        // fixture's override takes effect before the process starts.
        options.scenarioPath = scenario();
        server = std::make_unique<GameServerProcess>(options);
        ASSERT_TRUE(server->started());
        // These rows and texts are registered with the base fixture, whose TearDown removes or
        // restores them, so they do not leak into other tests.
        addItemRow(20002, "Refining stone", 2);
        addItemRow(30004, "Gift bag", 3);
        addItemRow(10101, "Weapon", 1);
        setText(10703, "System");
        setText(10710, "Got %s x%d");
        net->ConnectTo("127.0.0.1", server->portText());
        ASSERT_TRUE(until("NOTIFICATIONCONNECTED"));
    }
    void TearDown() override {
        // The socket is closed while net still exists, because the base TearDown destroys the
        // dispatcher. The server goes after its client has hung up.
        net->closeSocket();
        server.reset();
        MessageTest::TearDown();
    }
    // n is a total since the recorder was last cleared, not a number of new posts, so a count
    // already reached returns true without pumping. Nothing arrives unless RunDispatcher is called
    // here. The ten-second limit is checked between pumps and does not cut short a call in
    // progress.
    bool until(const std::string& name, size_t n = 1) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (rec.count(name) < n) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            net->RunDispatcher();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // Sends one request and waits for the end of its reply.
    bool answered(const std::function<int()>& send) {
        // The count is taken before sending, so ends of earlier replies are not mistaken for this
        // one: with 3 already recorded, the wait is for the 4th. A send that does not return 1
        // fails at once instead of waiting for the timeout.
        size_t before = rec.count("NOTIFICATIONCANTOUCH");
        if (send() != 1) return false;
        return until("NOTIFICATIONCANTOUCH", before + 1);
    }
    virtual std::string scenario() const { return std::string(); }   // empty: the default scenario
    // Returns an empty Request when the log is empty, since back() on an empty vector is
    // undefined.
    GameServerProcess::Request lastRequest() {
        auto all = server->requests();
        return all.empty() ? GameServerProcess::Request() : all.back();
    }
    std::unique_ptr<GameServerProcess> server;
};

// Changes nothing but the scenario path; the start, connection and waiting are inherited.
class NewPlayerSession : public ServerSession {
public:
    std::string scenario() const override { return std::string(SOURCE_DIR) + "/tools/gameserver/scenarios/newplayer.json"; }
};

// Reads the low byte first and sign-extends: 65 00 (hex) gives 101, FF FF gives -1. The caller
// must make sure that off + 1 is inside the vector.
int le16(const std::vector<uint8_t>& b, size_t off) { return static_cast<int16_t>(b[off] | (b[off + 1] << 8)); }
int le32(const std::vector<uint8_t>& b, size_t off) {
    // The top byte is widened to unsigned before the shift, so a value of 0x80 or more does not
    // shift into the sign bit of an int.
    return static_cast<int32_t>(b[off] | (b[off + 1] << 8) | (b[off + 2] << 16) | (uint32_t(b[off + 3]) << 24));
}

}  // namespace

// The recorder is not cleared between steps, so a count of 1 also shows that no earlier step
// posted the same notice.
TEST_F(ServerSession, LoginChainAndABattle) {
    userLocalData.account = userLocalData.password = "key";
    ASSERT_TRUE(answered([&] { return net->Authenticate("key", "key"); }));
    ASSERT_EQ(rec.count("NOTIFICATIONAUTHENTICATEPASS"), 1u);
    EXPECT_EQ(userLocalData.nickname, "Wanderer");
    EXPECT_EQ(userLocalData.gold, 12500);

    ASSERT_TRUE(answered([&] { return net->GetUserPetData(); }));
    EXPECT_EQ(rec.count("NOTIFICATIONGETUSERPETS"), 1u);
    EXPECT_EQ(userLocalData.vUserPet.size(), 3u);
    ASSERT_TRUE(answered([&] { return net->GetUserWarSeat(); }));
    EXPECT_EQ(userLocalData.GetWarSeatCount(), 3);
    ASSERT_TRUE(answered([&] { return net->GetUserItemData(); }));
    EXPECT_EQ(rec.count("NOTIFICATIONGETUSERITEMRESULT"), 1u);
    EXPECT_EQ(userLocalData.vUserItem.size(), 11u);
    EXPECT_EQ(userLocalData.vUserEquip.size(), 1u);
    ASSERT_TRUE(answered([&] { return net->GetChapterInfo(); }));
    EXPECT_EQ(rec.count("NOTIFICATIONPROTOCOLGETCHAPTERSRESULT"), 1u);
    ASSERT_TRUE(answered([&] { return net->getChapterChallengeTimeByBigChapter(1); }));
    EXPECT_EQ(rec.count("NOTIFICATIONPROTOCOLBIGCHAPTERALLCHANGLETIME"), 1u);
    ASSERT_TRUE(answered([&] { return net->GetChapterForBigId(1); }));
    EXPECT_EQ(rec.count("NOTIFICATIONGETCHAPTERFORBIGRSRESULT"), 1u);
    EXPECT_EQ(userLocalData.mapUserChapter.size(), 2u);

    ASSERT_TRUE(answered([&] { return net->ChapterBattle(101); }));
    EXPECT_EQ(rec.count("NOTIFICATIONGETCHAPTERWARRESULT"), 1u);
    EXPECT_EQ(rec.count("NOTIFICATIONGETCHAPTERWARRESULTERROR"), 0u);
    // Fatal on a mismatch, because the next checks index record 1 directly.
    ASSERT_EQ(net->battleRecords.size(), 2u);
    EXPECT_EQ(net->battleOutcome, 1);
    EXPECT_EQ(net->battleRecords[1].skills.size(), 2u);
    EXPECT_EQ(net->battleRecords[1].skills[1].functions.at(0).targetPositions.size(), 2u);
    EXPECT_EQ(userLocalData.unlockedChapter.chapterId, 101);
    EXPECT_EQ(userLocalData.dropResult.items.size(), 1u);
    // The battle's gain is both added and announced: 12500 from the login plus 300 gives 12800.
    EXPECT_EQ(userLocalData.gold, 12800);
    EXPECT_EQ(rec.last("NOTIFICATIONGOLDADDED")->integer, 300);

    auto requests = server->requests();
    for (const auto& r : requests) EXPECT_TRUE(r.sizeOk) << r.type;
    // The battle was the last request sent, so it is the last in the log. Its chapter id is the
    // 16-bit word at offset 8, which ends the 10-byte frame.
    const std::vector<uint8_t> battle = requests.back().bytes;
    ASSERT_EQ(battle.size(), 10u);
    EXPECT_EQ(le16(battle, 8), 101);
}

TEST_F(ServerSession, EveryRequestOfTheseFamiliesIsAnsweredAndBuiltAsItsTableSays) {
    userLocalData.account = userLocalData.password = "key";
    ASSERT_TRUE(answered([&] { return net->Authenticate("key", "key"); }));
    // Pets and items are loaded first because later checks look up pet 1001 and items 2001 and
    // 2002 in the local lists.
    ASSERT_TRUE(answered([&] { return net->GetUserPetData(); }));
    ASSERT_TRUE(answered([&] { return net->GetUserItemData(); }));

    ASSERT_TRUE(answered([&] { return net->ChangeMood(2); }));
    EXPECT_EQ(userLocalData.mood, 2);
    EXPECT_EQ(rec.count("NOTIFICATIONMOODCHANGED"), 1u);
    EXPECT_EQ(le32(lastRequest().bytes, 8), 2);

    // Both arguments overflow their fields. The name has 50 bytes, 8 to 57, and the photo has 16
    // bits at 58, so 0x10005 is sent as 5.
    ASSERT_TRUE(answered([&] { return net->ChangeNickPhoto(std::string(60, 'n'), 0x10005); }));
    EXPECT_EQ(rec.last("NOTIFICATIONCHANGENAMEPHOTO")->integer, 1);
    {
        auto b = lastRequest().bytes;
        ASSERT_EQ(b.size(), 60u);
        EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 58), std::string(49, 'n') + '\0');   // cut, terminated
        EXPECT_EQ(le16(b, 58), 5);
    }
    ASSERT_TRUE(answered([&] { return net->ChoiceFirstPet(2); }));
    EXPECT_EQ(le16(lastRequest().bytes, 8), 2);
    EXPECT_EQ(rec.last("NOTIFICATIONCHANGEFIRSTPET")->integer, 1);

    // More ids than either list below can carry, each one different, so the last id sent shows
    // where the list was cut.
    unsigned many[250];
    for (unsigned i = 0; i < 250; ++i) many[i] = 5000 + i;
    ASSERT_TRUE(answered([&] { return net->FusePet(1001, 250, many); }));
    {
        auto b = lastRequest().bytes;
        // The count is cut from 250 to 200, and the word at 12 says so too: 14 + 4 * 200 = 814
        // bytes, with 5199 as the last id.
        ASSERT_EQ(b.size(), 814u);
        EXPECT_EQ(le32(b, 8), 1001);
        EXPECT_EQ(le16(b, 12), 200);
        EXPECT_EQ(le32(b, 14), 5000);
        EXPECT_EQ(le32(b, 14 + 4 * 199), 5199);
    }
    EXPECT_EQ(rec.last("NOTIFICATIONFUSEUSERPETRESULT")->integer, 0);
    EXPECT_EQ(userLocalData.vUserPet.size(), 2u);
    EXPECT_EQ(userLocalData.GetUserPetById(1001)->level, 19);

    ASSERT_TRUE(answered([&] { return net->ItemStrengthen(2001, 60, many, nullptr); }));
    {
        auto b = lastRequest().bytes;
        // Two lists of 50 ids have fixed places whatever the count: the first starts at 14, the
        // second at 14 + 200 = 214, and the frame ends at 414.
        ASSERT_EQ(b.size(), 414u);
        EXPECT_EQ(le16(b, 12), 50);
        EXPECT_EQ(le32(b, 14 + 4 * 49), 5049);
        EXPECT_EQ(le32(b, 214), 0);   // no second list given: zeros
    }
    EXPECT_EQ(rec.last("NOTIFICATIONITEMSTRENGTHENRESULT")->integer, 0);
    EXPECT_EQ(userLocalData.GetUserItemById(2001)->plusLevel, 1);
    EXPECT_EQ(userLocalData.GetUserItemById(2002), nullptr);

    tagUserWarSeat seats;
    seats.seat[0] = 11;
    seats.seat[5] = 12;
    ASSERT_TRUE(answered([&] { return net->ChangeWarSeat(seats); }));
    {
        auto b = lastRequest().bytes;
        // Seat 0 lies at 10 and seat 5 at 10 + 4 * 5 = 30, so six seats end at 34. The word at 8,
        // before the seats, must be zero.
        ASSERT_EQ(b.size(), 34u);
        EXPECT_EQ(le32(b, 6 + 4), 11);
        EXPECT_EQ(le32(b, 6 + 24), 12);
        EXPECT_EQ(le16(b, 8), 0);
    }
    // The request asked for 12 in this seat, so the stored 1003 shows that the local seats are not
    // simply the ones sent.
    EXPECT_EQ(userLocalData.warSeat.seat[5], 1003);

    ASSERT_TRUE(answered([&] { return net->UseItem(2003, 1); }));
    EXPECT_EQ(net->collectGains, 0);
    EXPECT_EQ(rec.last("NOTIFICATIONUSEITEMRESULT")->integer, 0);
    EXPECT_EQ(userLocalData.mapBagItem, (std::map<unsigned, int32_t>{{20002u, 3}}));
    EXPECT_EQ(rec.count("NOTIFICATIONGOLDADDED"), 0u);   // collected with the bag's content
    EXPECT_EQ(rec.count("NOTIFICATIONQUEUEITEMADDED"), 0u);
    EXPECT_GE(rec.count("NOTIFICATIONPROTOCOLITEMADDCHANGEREMOVE"), 1u);

    ASSERT_TRUE(answered([&] { return net->UserItemWear(2001, 1002); }));
    EXPECT_EQ(userLocalData.GetUserItemById(2001)->petUid, 1002);
    ASSERT_TRUE(answered([&] { return net->UserItemOff(2001); }));
    EXPECT_EQ(userLocalData.GetUserItemById(2001)->petUid, 0);
    ASSERT_TRUE(answered([&] { return net->SellItems(2003, 1); }));
    EXPECT_EQ(rec.last("NOTIFICATIONUSERITEMSELLRESULT")->integer, 0);
    ASSERT_TRUE(answered([&] { return net->SweepFight(101); }));
    EXPECT_EQ(rec.count("NOTIFICATIONSWEEPRESULT"), 1u);
    EXPECT_EQ(userLocalData.dropResult.items.size(), 2u);
    ASSERT_TRUE(answered([&] { return net->ReSetChapters(101); }));
    EXPECT_EQ(rec.count("NOTIFICATIONRESETCHAPTERTOFIGHRESULT"), 1u);
    EXPECT_EQ(le32(lastRequest().bytes, 8), 101);

    for (const auto& r : server->requests()) EXPECT_TRUE(r.sizeOk) << r.type;
    // A log entry without an event field reads as an empty string and passes.
    for (const auto& e : server->log()) EXPECT_NE(e.value("event", ""), "unscripted") << e.dump();
}

TEST_F(ServerSession, ABuilderWithoutALinkFailsAndUndoesTheCollectFlag) {
    net->closeSocket();
    // Drops the connection notice from SetUp, since the exact list of posts is compared below.
    rec.clear();
    // The flag and a leftover gain are set by hand, so finding them cleared proves that the failed
    // call did it.
    net->collectGains = 1;
    userLocalData.mapBagItem[1] = 1;
    EXPECT_EQ(net->UseItem(1, 1), 0);
    EXPECT_EQ(net->collectGains, 0);
    EXPECT_TRUE(userLocalData.mapBagItem.empty());
    EXPECT_EQ(postedNames(), std::vector<std::string>{"NOTIFICATIONCONNECTERROR"});
    EXPECT_EQ(net->GetChapterInfo(), 0);
    EXPECT_EQ(rec.count("NOTIFICATIONPROTOCOLGETCHAPTERSEERROR"), 1u);
    // Still 1: the second failing call posts its own error and does not repeat the connection
    // error.
    EXPECT_EQ(rec.count("NOTIFICATIONCONNECTERROR"), 1u);
}

// A list with no records must still post its completion, or the login chain would wait forever.
// The login passes even though the account has no role yet.
TEST_F(NewPlayerSession, EmptyListsEndAtOnceAndTheGuideBattleCompletes) {
    ASSERT_TRUE(answered([&] { return net->Authenticate("new", "new"); }));
    ASSERT_EQ(rec.count("NOTIFICATIONAUTHENTICATEPASS"), 1u);
    EXPECT_EQ(userLocalData.hasRole, 0);
    ASSERT_TRUE(answered([&] { return net->GetUserPetData(); }));
    EXPECT_EQ(rec.count("NOTIFICATIONGETUSERPETS"), 1u);
    ASSERT_TRUE(answered([&] { return net->GetUserWarSeat(); }));
    EXPECT_EQ(rec.count("NOTIFICATIONGETUSERWARSEAT"), 1u);
    ASSERT_TRUE(answered([&] { return net->GetUserItemData(); }));
    EXPECT_EQ(rec.count("NOTIFICATIONGETUSERITEMRESULT"), 1u);
    ASSERT_TRUE(answered([&] { return net->GetChapterInfo(); }));
    EXPECT_EQ(rec.count("NOTIFICATIONPROTOCOLGETCHAPTERSRESULT"), 1u);
    ASSERT_TRUE(answered([&] { return net->GetChapterForBigId(1); }));
    EXPECT_EQ(rec.count("NOTIFICATIONGETCHAPTERFORBIGRSRESULT"), 1u);
    ASSERT_TRUE(answered([&] { return net->getChapterChallengeTimeByBigChapter(1); }));
    EXPECT_EQ(rec.count("NOTIFICATIONPROTOCOLBIGCHAPTERALLCHANGLETIME"), 1u);
    ASSERT_TRUE(answered([&] { return net->ChoiceFirstPet(1); }));
    EXPECT_EQ(rec.last("NOTIFICATIONCHANGEFIRSTPET")->integer, 1);
    ASSERT_TRUE(answered([&] { return net->ChapterBattle(0); }));
    EXPECT_EQ(rec.count("NOTIFICATIONGETCHAPTERWARRESULT"), 1u);
    EXPECT_EQ(net->battleRecords.size(), 1u);
    for (const auto& e : server->log()) EXPECT_NE(e.value("event", ""), "unscripted") << e.dump();
}
