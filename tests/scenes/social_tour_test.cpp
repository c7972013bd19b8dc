// The scripted player's tour of the hub against the local game server: the hub's buttons open
// the chat, mail and friends windows, each is toured through the real touch dispatcher, every
// screen met passes the legibility check, and the window closes.
#include <algorithm>
#include <thread>

#include "app/AutoPlay.h"
#include "social_support.h"

using namespace socialtest;

namespace {

class SocialTour : public SocialTest {
protected:
    // The hub the login ends in, with the link quiet.
    PrimaryCity* hub() {
        server_ = startServer(loadtest::scenarioJson("default.json"));
        if (!server_->started()) return nullptr;
        harness_.run(LoadScene::scene(0, false));
        if (!stepUntil([&] { return showing<PrimaryCity>() && !showing<LoadScene>(); }, 40)) return nullptr;
        if (!quiet()) return nullptr;
        return find<PrimaryCity>();
    }
    // Runs the game's scripted player from here until it ends (bounded in real time).
    std::unique_ptr<engine::test::ScriptedPlayer> tour() {
        auto player = autoplay::makePlayer("");
        // The whole hub tour; a sanitizer build on a loaded machine takes minutes.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
        while (!player->finished() && std::chrono::steady_clock::now() < deadline) {
            harness_.stepFrames(1);
            player->afterFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return player;
    }
};

}  // namespace

TEST_F(SocialTour, ThePlayerOpensEachWindowFromTheHubToursItAndClosesIt) {
    ASSERT_NE(hub(), nullptr);
    auto player = tour();
    ASSERT_TRUE(player->finished());
    EXPECT_EQ(player->exitCode(), 0) << player->outcome();
    for (const auto& f : player->failures()) ADD_FAILURE() << f.text();
    struct Case { const char* window; const char* opening; std::vector<const char*> steps; };
    const Case cases[] = {
        {"ChatLayer", "open the chat", {"say hello in the world chat", "look at the system chat", "back to the world chat", "close the chat window"}},
        {"MailLayer", "open the mail box", {"look at the player mail", "open the compose page", "close the mail window"}},
        {"FriendLayer", "open the friends",
         {"touch a friend", "ask for the friend's details", "close the details", "open the moods", "choose a mood",
          "look at the suggested players", "ask for new suggestions", "look at the friend requests",
          "close the friends window"}},
    };
    const std::vector<std::string>& taken = player->stepsTaken();
    for (const Case& c : cases) {
        // The hub's own button opened it, and the window's steps came after that tap.
        const auto opened = std::find(taken.begin(), taken.end(), c.opening);
        ASSERT_NE(opened, taken.end()) << c.window;
        for (const char* step : c.steps) {
            EXPECT_EQ(std::count(taken.begin(), taken.end(), step), 1) << c.window << ": " << step;
            EXPECT_GT(std::find(taken.begin(), taken.end(), step), opened) << c.window << ": " << step;
        }
        EXPECT_EQ(engine::test::findByTypeName(running(), c.window), nullptr) << c.window << " closed";
    }
    EXPECT_EQ(sent(20321), 1u) << "one line said in the chat";
    // Other screens of the tour add system lines (gains); the world line the server said back is kept once.
    const auto& history = userLocalData.chatQueue.history;
    EXPECT_EQ(std::count_if(history.begin(), history.end(),
                            [](const tagChatReceiveInfo& i) {
                                return i.line.kind == 0 && i.line.sender == "Wanderer" && i.line.text == "Hello, world!";
                            }),
              1)
        << "the line the server said back, kept";
    EXPECT_EQ(std::count_if(history.begin(), history.end(), [](const tagChatReceiveInfo& i) { return i.line.kind == 0; }), 1)
        << "no other world line";
    EXPECT_EQ(sent(20252), 1u) << "new suggestions were asked for";
    EXPECT_EQ(userLocalData.mapFriendRecommend.size(), 2u);
    EXPECT_EQ(sent(20259), 1u) << "the friend's details were asked for";
    ASSERT_TRUE(served(20104)) << "the mood chosen went out as the window closed";
}
