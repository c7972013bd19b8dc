// The loading scene against the local game server: the whole login chain of a returning
// player, a player without big chapters, error replies and lists the server ends unfinished,
// and a lost link in the middle of the chain.
#include "loadscene_support.h"

#include "data/FileOp.h"
#include "scenes/town/PrimaryCity.h"

using namespace loadtest;

namespace {

class LoadSceneChain : public LoadSceneTest {
protected:
    LoadScene* loading() const { return find<LoadScene>(); }
    // Both conditions are needed: the hub must be there and the loading scene gone, so a test does
    // not go on while the old scene is still up.
    bool hubRunning() const { return showing<PrimaryCity>() && !showing<LoadScene>(); }
};

}  // namespace

TEST_F(LoadSceneChain, ReturningPlayerRunsTheWholeChainThenOpensTheHub) {
    auto server = startServer("default.json");
    ASSERT_TRUE(server->started());
    harness_.run(LoadScene::scene(0, false));
    ASSERT_TRUE(stepUntil([&] { return hubRunning(); }, 30)) << engine::test::dumpTree(running());
    // The last expected request comes from the hub after it opens, so the test waits for it before
    // comparing the request list.
    ASSERT_TRUE(hubAsked(*server));

    EXPECT_EQ(requestTypes(*server), returningChainToTheHub());
    for (const auto& r : server->requests()) EXPECT_TRUE(r.sizeOk) << r.type;
    // An entry without an event yields an empty string here and passes.
    for (const auto& e : server->log()) EXPECT_NE(e.value("event", ""), "unscripted") << e.dump();
    // Authenticated with the login key as account and password.
    const auto auth = server->requests().front().bytes;
    // The key starts at byte 8 of the first request and is read up to its zero byte. auth is a
    // copy, so the pointer stays valid during the comparison.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(auth.data()) + 8), "4711862");

    EXPECT_TRUE(LoadScene::isLogined);
    EXPECT_TRUE(LoadScene::isFirstEntryGame);
    EXPECT_EQ(userLocalData.nickname, "Wanderer");
    EXPECT_EQ(userLocalData.vUserPet.size(), 3u);
    auto account = FileOp::readAccountFile(FileOp::accountFilePath());
    ASSERT_TRUE(account.has_value());
    EXPECT_EQ(account->account, "4711");
    EXPECT_EQ(account->serverPort, server->portText());
    EXPECT_EQ(account->nickname, "Wanderer");

    // The hub pumps the link on its own.
    PrimaryCity* hub = find<PrimaryCity>();
    ASSERT_NE(hub, nullptr);
    EXPECT_TRUE(hub->isScheduled(&PrimaryCity::Dispatcher));
}

TEST_F(LoadSceneChain, WithoutBigChaptersTheTablesFirstIsAskedOrNoneAtAll) {
    auto scenario = scenarioJson("default.json");
    // The payload is a count in two bytes, low byte first: 0000 announces no big chapters, as 0300
    // in the next test announces three.
    scenario["replies"]["20200"] = nlohmann::json::array({{{"type", 20201}, {"payload", "0000"}}});
    ASSERT_FALSE(dataDispatcher.bigChapterTable.empty());
    // Taken now because the second case clears the table.
    const int firstRow = dataDispatcher.bigChapterTable.begin()->first;
    struct Case {
        bool emptyTable;
        size_t challengeRequests;
        size_t summonRequests;
    };
    // The order matters: the empty case clears the shared table and nothing in the loop fills it
    // again, so it has to come last.
    for (const Case& c : {Case{false, 1, 1}, Case{true, 0, 0}}) {
        SCOPED_TRACE(c.emptyTable ? "empty big-chapter table" : "table's first row");
        if (c.emptyTable) dataDispatcher.bigChapterTable.clear();
        auto server = startServer(scenario);
        ASSERT_TRUE(server->started());
        harness_.run(LoadScene::scene(0, false));
        ASSERT_TRUE(stepUntil([&] { return hubRunning(); }, 30)) << engine::test::dumpTree(running()) << [&] {
            std::string all;
            for (const auto& e : server->log()) all += e.dump().substr(0, 120) + "\n";
            return all;
        }();
        ASSERT_TRUE(hubAsked(*server));
        const auto types = requestTypes(*server);
        EXPECT_EQ(countOf(types, 20208), c.challengeRequests);
        EXPECT_EQ(countOf(types, 20700), c.summonRequests);
        // Guards the index below, since size() - 2 would wrap around on a shorter list.
        ASSERT_GE(types.size(), 2u);
        EXPECT_EQ(types[types.size() - 2], c.emptyTable ? 20950 : 20700);   // the chain's last, then the hub's
        if (!c.emptyTable) {
            for (const auto& r : server->requests()) {
                if (r.type != 20208) continue;
                // The chapter asked for is the 16-bit number at byte 8, and it must be the table's
                // first key.
                EXPECT_EQ(le16(r.bytes, 8), firstRow);
            }
        }
        endSession(server);
    }
}

TEST_F(LoadSceneChain, TheChallengeCounterWalksEveryBigChapterInIdOrder) {
    auto scenario = scenarioJson("default.json");
    // Three big chapters, sent out of order; each record is 36 bytes after the type.
    std::string records;
    for (int id : {7, 2, 300}) {
        char head[9];
        // The id is written low byte first as eight hex digits plus the terminator, which fills
        // head exactly. 7 gives 07000000 and 300 gives 2c010000; 300 needs the second byte, so a
        // reader that kept only one would ask for 44.
        std::snprintf(head, sizeof head, "%02x%02x%02x%02x", id & 0xff, (id >> 8) & 0xff, 0, 0);
        // Four id bytes and 32 zero bytes (64 hex digits) make the 36 of one record.
        records = std::string(head) + std::string(64, '0');
        scenario["replies"]["20200"].push_back({{"type", 20202}, {"payload", records}});
    }
    // The loop appended its records behind the default's entries. Entry 0 becomes the count of
    // three, and dropping entry 1 leaves just the records for 7, 2 and 300, so count and records
    // agree.
    scenario["replies"]["20200"][0] = {{"type", 20201}, {"payload", "0300"}};
    scenario["replies"]["20200"].erase(1);   // the default's own big chapter
    auto server = startServer(scenario);
    ASSERT_TRUE(server->started());
    harness_.run(LoadScene::scene(0, false));
    ASSERT_TRUE(stepUntil([&] { return hubRunning(); }, 30)) << engine::test::dumpTree(running());
    std::vector<int> asked;
    for (const auto& r : server->requests())
        if (r.type == 20208) asked.push_back(le16(r.bytes, 8));
    // Sent as 7, 2, 300 but asked as 2, 7, 300: the walk follows the ids, not the order of
    // arrival.
    EXPECT_EQ(asked, (std::vector<int>{2, 7, 300}));
}

// An error reply, or a list the server closes before it is complete, stops the chain with a
// box whose OK returns to the title scene; the bar never completes meanwhile.
TEST_F(LoadSceneChain, AnErrorOrAnUnfinishedListShowsTheFailureBox) {
    struct Case {
        const char* what;
        const char* request;
        nlohmann::json reply;   // null: no reply at all, only the end of reply
    };
    const Case cases[] = {
        {"pets refused", "20120", nlohmann::json::array({{{"type", 20121}, {"payload", "00000000"}}})},
        {"seats refused", "20140",
         nlohmann::json::array({{{"type", 20141}, {"payload", "0000" + std::string(48, '0')}}})},
        {"items never complete", "20180", nlohmann::json::array({{{"type", 20181}, {"fields", {{"total", 3}}},
                                                                  {"records", nlohmann::json::array()}}})},
        {"mail unanswered", "20300", nullptr},
        {"summon prices unanswered", "20700", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto scenario = scenarioJson("default.json");
        // A null reply removes the request from the scenario, while the others replace the
        // default's answer.
        if (c.reply.is_null()) scenario["replies"].erase(c.request);
        else scenario["replies"][c.request] = c.reply;
        auto server = startServer(scenario);
        ASSERT_TRUE(server->started());
        harness_.run(LoadScene::scene(0, false));
        ASSERT_TRUE(stepUntil([&] { return box(LoadScene::kChainFailedBoxTag) != nullptr; }))
            << engine::test::dumpTree(running());
        LoadScene* scene = loading();
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(scene->phase(), LoadScene::Phase::Failed);
        // The failing request must be the last one sent, which shows that the chain did not go on
        // to its next step.
        EXPECT_EQ(requestTypes(*server).back(), std::stoi(c.request));
        const int shown = scene->shownPercent();
        harness_.advance(2);
        EXPECT_EQ(scene->shownPercent(), shown);   // the bar waits under the box
        EXPECT_FALSE(scene->nextSceneOpened());

        ASSERT_TRUE(engine::test::tap(box(LoadScene::kChainFailedBoxTag)->getOkButton()));
        ASSERT_TRUE(stepUntil([&] { return showing<LoginScene>() && !showing<LoadScene>(); }));
        // The flag is shared state that holds the bar of a loading scene, so closing the box has
        // to clear it.
        EXPECT_FALSE(userLocalData.messageBoxShown);
        endSession(server);
    }
}

TEST_F(LoadSceneChain, ARefusedAuthenticationShowsItsBox) {
    auto scenario = scenarioJson("default.json");
    // Only the status of the default's authentication reply changes; the rest of the scenario
    // stays usable, so a chain that went on would show up as further requests.
    scenario["replies"]["20101"][0]["fields"]["status"] = -1;
    auto server = startServer(scenario);
    ASSERT_TRUE(server->started());
    harness_.run(LoadScene::scene(0, false));
    ASSERT_TRUE(stepUntil([&] { return box(BaseLayer::kAuthRefusedBoxTag) != nullptr; }))
        << engine::test::dumpTree(running());
    EXPECT_EQ(requestTypes(*server), std::vector<int>{20101});
    // Checked before the tap, while the box is still up.
    EXPECT_TRUE(userLocalData.messageBoxShown);
    ASSERT_TRUE(engine::test::tap(box(BaseLayer::kAuthRefusedBoxTag)->getOkButton()));
    EXPECT_TRUE(stepUntil([&] { return showing<LoginScene>() && !showing<LoadScene>(); }));
}

// The link goes quiet in the middle of the chain: the reply time-out gives the disconnect box,
// and its OK reconnects because the account file written after authentication is complete.
TEST_F(LoadSceneChain, ALostLinkReconnectsWhenTheAccountFileIsComplete) {
    auto server = startServer("default.json");
    ASSERT_TRUE(server->started());
    harness_.run(LoadScene::scene(0, false));
    // Once this request has arrived, authentication has passed and the account file is written,
    // which the reconnect depends on.
    ASSERT_TRUE(stepUntil([&] { return countOf(requestTypes(*server), 20180) == 1; }));
    server->command("fault silence");
    // The server is a separate process, so the test waits until it has logged the command. The
    // second argument is the running count of commands: 1 here, 2 after the clear.
    ASSERT_TRUE(server->waitForEvent("command", 1));
    ASSERT_TRUE(stepUntil([&] { return box(BaseLayer::kDisconnectBoxTag) != nullptr; }, 30))
        << engine::test::dumpTree(running());
    LoadScene* scene = loading();
    ASSERT_NE(scene, nullptr);
    // Counted while the link is silent, so that whatever comes after this index belongs to the
    // second run.
    const size_t before = server->requests().size();

    // The fault is lifted before OK is tapped; otherwise the new connection would meet the same
    // silence.
    server->command("clear");
    ASSERT_TRUE(server->waitForEvent("command", 2));
    ASSERT_TRUE(engine::test::tap(box(BaseLayer::kDisconnectBoxTag)->getOkButton()));
    EXPECT_EQ(box(BaseLayer::kDisconnectBoxTag), nullptr);
    EXPECT_LE(scene->shownPercent(), 1);   // the bar starts again
    ASSERT_TRUE(stepUntil([&] { return hubRunning(); }, 30)) << engine::test::dumpTree(running());
    ASSERT_TRUE(hubAsked(*server));

    const auto types = requestTypes(*server);
    ASSERT_GT(types.size(), before);
    const std::vector<int> again(types.begin() + static_cast<long>(before), types.end());
    // The reconnect repeats the whole chain from authentication instead of resuming at the request
    // that was cut off, hence two 20101 requests in total.
    EXPECT_EQ(again, returningChainToTheHub());
    EXPECT_EQ(countOf(types, 20101), 2u);
}

TEST_F(LoadSceneChain, ALostLinkWithoutACompleteAccountReturnsToTheTitle) {
    auto server = startServer("default.json");
    ASSERT_TRUE(server->started());
    // The reply time-out is measured on the harness clock, so it passes with the stepped frames
    // and not with real time.
    netDispatcher.setReplyClock([this] { return harness_.now(); });
    userLocalData.account.clear();   // the platform login gave none
    // Set before the scene runs, so the authentication request itself gets no answer.
    server->command("fault silence");
    ASSERT_TRUE(server->waitForEvent("command", 1));
    harness_.run(LoadScene::scene(0, false));
    ASSERT_TRUE(stepUntil([&] { return box(BaseLayer::kDisconnectBoxTag) != nullptr; }, 30));
    // Authentication never passed, so no account file was written.
    EXPECT_FALSE(FileOp::readAccountFile(FileOp::accountFilePath()).has_value());
    // The same box as in the test before, but without a complete account its OK leads to the title
    // instead of a new connection.
    ASSERT_TRUE(engine::test::tap(box(BaseLayer::kDisconnectBoxTag)->getOkButton()));
    EXPECT_TRUE(stepUntil([&] { return showing<LoginScene>() && !showing<LoadScene>(); }));
}
