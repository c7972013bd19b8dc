// How a login session ends against the local game server: a kick during the loading chain,
// and a refused link wherever it happens. Either way the player sees one box, and its OK
// leads to a title that starts clean.
#include "loadscene_support.h"

#include <algorithm>

#include "scenes/entry/NoticeWebLayer.h"
#include "scenes/entry/SelectHeadProtrait.h"
#include "support/HttpServerProcess.h"

using namespace loadtest;

namespace {

class LoadSceneSession : public LoadSceneTest {
protected:
    std::vector<MessageLayer*> boxes() const {
        std::vector<MessageLayer*> out;
        engine::test::findAllByType<MessageLayer>(running(), out);
        return out;
    }
    bool titleOnly() const { return showing<LoginScene>() && !showing<LoadScene>(); }
    // Frames for a while longer, so that anything still on its way has arrived.
    void settle(int frames = 60) {
        for (int i = 0; i < frames; ++i) {
            harness_.stepFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // The requests the server received on one of its connections, in order.
    static std::vector<int> requestsOn(const GameServerProcess& server, int connection) {
        std::vector<int> out;
        for (const auto& r : server.requests())
            if (r.connection == connection) out.push_back(r.type);
        return out;
    }
    // The title's intro runs, the player closes the notice page and taps enter.
    void tapEnter(LoginScene* title) {
        ASSERT_TRUE(stepUntil([&] { return title->getEnterButton()->isVisible(); }, 30));
        if (NoticeWebLayer* notice = NoticeWebLayer::getInstance()) {
            harness_.advance(0.4);   // its opening animation
            StretchButton* close = engine::test::findByType<StretchButton>(notice);
            ASSERT_NE(close, nullptr);
            ASSERT_TRUE(engine::test::tap(close));
        }
        ASSERT_TRUE(engine::test::tap(title->getEnterButton()));
    }
};

}  // namespace

// The server kicks right after one answer of the chain and closes the connection a moment
// later; behind the kick it sends a player record that must not count.
TEST_F(LoadSceneSession, AKickDuringTheChainEndsTheSessionWithOneBoxAndACleanTitle) {
    auto scenario = scenarioJson("default.json");
    scenario["pushes"]["kick"] = nlohmann::json::array(
        {{{"type", 20109}}, {{"type", 20103}, {"player", true}, {"fields", {{"gold", 999999}}}}});
    struct Case {
        int kickAfter;
        const char* close;   // seconds from the kick to the server's close
        bool seatsTaken;     // the war seats' answer came before the kick
    };
    const Case cases[] = {
        {20700, "0", true},     // after the last answer, closed at once
        {20700, "0.3", true},   // closed while the box is up
        {20120, "0.3", false},  // in the middle: the seats are asked, their answer comes after the kick
    };
    const std::vector<int> chain = returningChain();
    for (const Case& c : cases) {
        SCOPED_TRACE("kick after " + std::to_string(c.kickAfter) + ", closed " + c.close + " s later");
        GameServerProcess::Options options;
        options.scenarioJson = scenario.dump();
        options.faults = {"kick=" + std::to_string(c.kickAfter), std::string("kickclose=") + c.close};
        auto server = startServer(options);
        ASSERT_TRUE(server->started());
        harness_.run(LoadScene::scene(0, false));
        ASSERT_TRUE(stepUntil([&] { return box(BaseLayer::kKickBoxTag) != nullptr; }, 30))
            << engine::test::dumpTree(running());
        ASSERT_TRUE(server->waitForEvent("disconnect", 1));   // the first connection is over
        settle();

        auto shown = boxes();
        ASSERT_EQ(shown.size(), 1u) << engine::test::dumpTree(running());
        EXPECT_EQ(shown[0]->getTag(), BaseLayer::kKickBoxTag);
        EXPECT_EQ(shown[0]->getLabel()->getString(), dataDispatcher.GetStringData(BaseLayer::kKickTextId));
        // Nothing that arrived after the kick was taken in.
        EXPECT_EQ(userLocalData.gold, 12500);
        EXPECT_EQ(userLocalData.GetWarSeatCount() > 0, c.seatsTaken);
        // The chain stopped at the kick: at most the request already out went after it.
        const std::vector<int> first = requestsOn(*server, 1);
        const size_t kicked = static_cast<size_t>(std::find(chain.begin(), chain.end(), c.kickAfter) - chain.begin());
        ASSERT_GE(first.size(), kicked + 1);
        EXPECT_LE(first.size(), std::min(chain.size(), kicked + 2));
        EXPECT_TRUE(std::equal(first.begin(), first.end(), chain.begin()));
        ASSERT_NE(find<LoadScene>(), nullptr);
        EXPECT_FALSE(find<LoadScene>()->nextSceneOpened());   // nothing opens behind the box

        ASSERT_TRUE(engine::test::tap(shown[0]->getOkButton()));
        ASSERT_TRUE(stepUntil([&] { return titleOnly(); }));
        ASSERT_TRUE(server->waitForEvent("connect", 2));
        ASSERT_TRUE(stepUntil([] { return netDispatcher.linkState() == 2; }));
        LoginScene* title = find<LoginScene>();
        ASSERT_NE(title, nullptr);
        tapEnter(title);
        ASSERT_TRUE(server->waitForRequests(first.size() + 1));
        settle(120);

        // The title's connection carries its own request and nothing of the old chain.
        EXPECT_EQ(requestsOn(*server, 2), std::vector<int>{21103});
        EXPECT_EQ(countOf(requestTypes(*server), 20101), 1u);   // the kicked account was not logged back in
        EXPECT_TRUE(boxes().empty());
        EXPECT_EQ(userLocalData.gold, 12500);
        endSession(server);
    }
}

// A new player kicked right after the authentication: the countdown to the portrait choice
// does not carry the kicked session on; the kick box's OK leads to the title.
TEST_F(LoadSceneSession, AKickedNewPlayerStaysWithTheKickBox) {
    GameServerProcess::Options options;
    options.scenarioPath = scenarioPath("newplayer.json");
    options.faults = {"kick"};
    auto server = startServer(options);
    ASSERT_TRUE(server->started());
    harness_.run(LoadScene::scene(0, false));
    ASSERT_TRUE(stepUntil([&] { return box(BaseLayer::kKickBoxTag) != nullptr; }));
    harness_.advance(3);   // longer than the countdown
    EXPECT_TRUE(showing<LoadScene>());
    EXPECT_FALSE(showing<SelectHeadProtrait>());
    EXPECT_EQ(boxes().size(), 1u);
    ASSERT_TRUE(engine::test::tap(box(BaseLayer::kKickBoxTag)->getOkButton()));
    EXPECT_TRUE(stepUntil([&] { return titleOnly(); }));
    EXPECT_EQ(requestTypes(*server), std::vector<int>{20101});
    endSession(server);
}

// A loading scene on its way to the title while the title's own connection is already up:
// a chain notification that still reaches it sends nothing on that connection.
TEST_F(LoadSceneSession, ALeavingLoadingSceneAnswersNoChainNotification) {
    GameServerProcess::Options options;
    options.scenarioPath = scenarioPath("default.json");
    options.faults = {"silence"};
    auto server = startServer(options);
    ASSERT_TRUE(server->started());
    harness_.run(LoadScene::scene(0, false));
    ASSERT_TRUE(stepUntil([&] {
        LoadScene* scene = find<LoadScene>();
        return scene && scene->phase() == LoadScene::Phase::Authenticating;
    }));
    engine::RefPtr<LoadScene> loading(find<LoadScene>());
    userLocalData.account.clear();   // the box's OK leads to the title
    engine::NotificationCenter::instance().post(NetNotification::kDisconnect);
    ASSERT_NE(box(BaseLayer::kDisconnectBoxTag), nullptr);
    ASSERT_TRUE(engine::test::tap(box(BaseLayer::kDisconnectBoxTag)->getOkButton()));
    harness_.stepFrames(1);
    ASSERT_TRUE(loading->isLeaving());
    // The title is built and has connected; the loading scene is still on stage.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (netDispatcher.linkState() != 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(netDispatcher.linkState(), 2);
    ASSERT_TRUE(loading->isRunning());
    userLocalData.hasRole = 1;   // as a returning player's login result would have it
    engine::NotificationCenter::instance().post("NOTIFICATIONAUTHENTICATEPASS");
    ASSERT_TRUE(stepUntil([&] { return titleOnly(); }));
    ASSERT_TRUE(server->waitForEvent("connect", 2));
    settle();
    EXPECT_EQ(requestsOn(*server, 1), std::vector<int>{20101});
    EXPECT_TRUE(requestsOn(*server, 2).empty());
    endSession(server);
}

// Where the link is refused, and what the player sees there: the disconnect box, once, on
// the scene that is showing, whether that scene was reached directly or through a fade.
TEST_F(LoadSceneSession, ARefusedLinkShowsTheDisconnectBoxWhereverItHappens) {
    const std::string refused = std::to_string(testing_support::closedLoopbackPort());
    enum class Sees { BoxOnTitle, BoxOnLoading };
    struct Case {
        const char* where;
        std::function<void()> reach;
        Sees sees;
    };
    const Case cases[] = {
        {"the first title",
         [&] {
             userLocalData.serverPort = refused;
             harness_.run(LoginScene::scene());
         },
         Sees::BoxOnTitle},
        {"the loading scene's connect",
         [&] {
             userLocalData.serverPort = refused;
             harness_.run(LoadScene::scene(0, false));
         },
         Sees::BoxOnLoading},
        {"the title after the loading scene's box",
         [&] {
             userLocalData.serverPort = refused;
             userLocalData.account.clear();   // nothing to log in again with: OK leads to the title
             harness_.run(LoadScene::scene(0, false));
             ASSERT_TRUE(stepUntil([&] { return box(BaseLayer::kDisconnectBoxTag) != nullptr; }));
             ASSERT_TRUE(engine::test::tap(box(BaseLayer::kDisconnectBoxTag)->getOkButton()));
         },
         Sees::BoxOnTitle},
        {"the title after the portrait choice's box",
         [&] {
             auto server = startServer("default.json");
             ASSERT_TRUE(server->started());
             harness_.run(SelectHeadProtrait::scene());
             netDispatcher.Connect();
             ASSERT_TRUE(server->waitForEvent("connect", 1));
             server.reset();   // the connection closes, and nothing listens there any more
             ASSERT_TRUE(stepUntil([&] { return box(BaseLayer::kDisconnectBoxTag) != nullptr; }));
             ASSERT_TRUE(engine::test::tap(box(BaseLayer::kDisconnectBoxTag)->getOkButton()));
         },
         Sees::BoxOnTitle},
        {"the title after a kick",
         [&] {
             GameServerProcess::Options options;
             options.scenarioPath = scenarioPath("default.json");
             options.faults = {"kick"};
             auto server = startServer(options);
             ASSERT_TRUE(server->started());
             harness_.run(LoadScene::scene(0, false));
             ASSERT_TRUE(stepUntil([&] { return box(BaseLayer::kKickBoxTag) != nullptr; }));
             server.reset();   // from now on nothing listens there
             ASSERT_TRUE(engine::test::tap(box(BaseLayer::kKickBoxTag)->getOkButton()));
         },
         Sees::BoxOnTitle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        c.reach();
        if (HasFatalFailure()) return;
        const bool onTitle = c.sees == Sees::BoxOnTitle;
        ASSERT_TRUE(stepUntil([&] {
            return (onTitle ? titleOnly() : showing<LoadScene>()) && box(BaseLayer::kDisconnectBoxTag) != nullptr;
        })) << engine::test::dumpTree(running());
        settle();
        auto shown = boxes();
        ASSERT_EQ(shown.size(), 1u) << engine::test::dumpTree(running());
        EXPECT_EQ(shown[0]->getTag(), BaseLayer::kDisconnectBoxTag);
        EXPECT_EQ(shown[0]->getLabel()->getString(), dataDispatcher.GetStringData(BaseLayer::kDisconnectTextId));
        EXPECT_EQ(onTitle, titleOnly());
        EXPECT_EQ(netDispatcher.linkState(), -1);
        std::unique_ptr<GameServerProcess> none;
        endSession(none);
        userLocalData.account = "4711";
    }
}
