// The application from launch to the hub against both local servers, as a player goes
// through it: update, tables, title, platform login, server choice, loading, hub.
#include "e2e_support.h"

using namespace e2e;

namespace {

// The login-time chain of a returning player of the default scenario, in order, then the
// hub's request for the double-vitality activity as it is built.
constexpr int kHubArrivalRequest = 21204;
std::vector<int> returningChain() {
    return {20101, 20120, 20140, 20180, 20200, 20248, 20300, 20920, 20301, 20340, 20500, 20540,
            20580, 20240, 20800, 20900, 20512, 20960, 20970, 20930, 20940, 20950, 20208, 20700,
            kHubArrivalRequest};
}

bool logHas(const HttpServerProcess& http, const std::string& text) {
    for (const auto& line : http.requestLog())
        if (line.find(text) != std::string::npos) return true;
    return false;
}

using Session = e2e::Session;

}  // namespace

TEST_F(Session, ReturningPlayerFromLaunchToTheHub) {
    startServers("default.json");
    LoginScene* title = toTitle();
    ASSERT_NE(title, nullptr);
    // The update asked for its lists, the tables are in, the hidden account layer has the list.
    EXPECT_TRUE(logHas(*http_, "list.md5"));
    EXPECT_FALSE(dataDispatcher.chapterTable.empty());
    EXPECT_EQ(userLocalData.serverName, "Local");
    ASSERT_TRUE(stepUntil([] { return !userLocalData.vServerInfo.empty(); }));
    EXPECT_TRUE(logHas(*http_, "server_android_list_v10.php"));

    ASSERT_TRUE(chooseServer(title));
    EXPECT_EQ(host_->count("Sdk_Login"), 1u);
    ASSERT_EQ(host_->callsOf("Zelk_login").size(), 1u);
    EXPECT_EQ(host_->callsOf("Zelk_login")[0].args[0].asString(), std::string(kPlatformId) + "862");
    ASSERT_TRUE(stepUntil([&] { return find<LoadScene>() != nullptr; }));
    ASSERT_TRUE(hubReached()) << engine::test::dumpTree(running());
    ASSERT_TRUE(stepUntil([&] { return !requestTypes(*game_).empty() && requestTypes(*game_).back() == kHubArrivalRequest; }, 5));

    std::vector<int> expected = {21103};
    for (int t : returningChain()) expected.push_back(t);
    EXPECT_EQ(requestTypes(*game_), expected);
    EXPECT_TRUE(LoadScene::isLogined);
    EXPECT_EQ(userLocalData.platformUser, std::string(kPlatformId) + "862");
    // The account file now names the chosen server and the player's nickname.
    userLocalData.savedNickname.clear();
    userLocalData.serverPort.clear();
    EXPECT_TRUE(userLocalData.parseUserFileData());
    EXPECT_EQ(userLocalData.serverPort, game_->portText());
    EXPECT_FALSE(userLocalData.savedNickname.empty());
}

TEST_F(Session, NewPlayerChoosesPortraitNameAndFirstPetThenReachesTheHub) {
    startServers("newplayer.json");   // the server keeps the character once it is made

    LoginScene* title = toTitle();
    ASSERT_NE(title, nullptr);
    ASSERT_TRUE(chooseServer(title));
    SelectHeadProtrait* head = nullptr;
    ASSERT_TRUE(stepUntil([&] {
        head = find<SelectHeadProtrait>();
        return head && head->introDone();
    })) << engine::test::dumpTree(running());
    EXPECT_FALSE(head->nickname().empty());   // a random name is offered
    ASSERT_TRUE(engine::test::tap(head->nextButton()));

    SelectPet* pet = nullptr;
    ASSERT_TRUE(stepUntil([&] { return (pet = find<SelectPet>()) != nullptr; })) << engine::test::dumpTree(running());
    steady(0.1);
    ASSERT_TRUE(engine::test::tap(pet->ball(SelectPet::kMiddle)));
    ASSERT_TRUE(engine::test::tap(pet->confirmButton()));
    ASSERT_TRUE(hubReached()) << engine::test::dumpTree(running());
    ASSERT_TRUE(stepUntil([&] { return !requestTypes(*game_).empty() && requestTypes(*game_).back() == kHubArrivalRequest; }, 5));

    // The title's channel check, the login without a character, the choices, then a login
    // with the new character and its chain.
    const std::vector<int> types = requestTypes(*game_);
    ASSERT_GT(types.size(), 6u);
    EXPECT_EQ(std::vector<int>(types.begin(), types.begin() + 6),
              (std::vector<int>{21103, 20101, 20105, 20107, 20101, 20120}));
    EXPECT_EQ(types.back(), returningChain().back());
    EXPECT_FALSE(userLocalData.nickname.str().empty());
}
