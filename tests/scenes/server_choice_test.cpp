// The server list of the account layer and the server choice window.
#include "login_support.h"

#include "engine/Transition.h"
#include "scenes/entry/ChangeServer.h"
#include "scenes/entry/LoadScene.h"
#include "scenes/entry/LoginLayer.h"
#include "scenes/entry/ServerListItem.h"

using namespace logintest;
using testing_support::GameServerProcess;
using testing_support::HttpServerProcess;

namespace {

// Drives the login layer against a local HTTP process and the server choice window against lists
// the tests fill by hand. Both work through the shared userLocalData: a test sets vServerInfo and
// the chosen name, address and port, puts the layer on the running scene, steps frames, then reads
// the same fields back beside the labels and marks. The order counts, because the state has to be
// in place before the layer or window is created. Taps go through the dispatcher, so the window
// must have finished opening first.
class ServerList : public LoginTest {};

TEST_F(ServerList, WithoutAChosenServerTheFirstOfTheListIsTaken) {
    HttpServerProcess http({"--game-port", "9123"});
    ASSERT_TRUE(http.ok());
    useAccountServer(http);
    LoginLayer* layer = LoginLayer::CreatewithShowButton(true);
    harness_.runNode(layer);
    ASSERT_TRUE(stepUntil([] { return !userLocalData.vServerInfo.empty(); }));
    // The wait ends as soon as the list has an entry; one more frame lets the layer act on it
    // before the fields are read.
    harness_.stepFrames(1);
    EXPECT_EQ(userLocalData.serverName, "Local");
    EXPECT_EQ(userLocalData.serverAddress, "127.0.0.1");
    EXPECT_EQ(userLocalData.serverPort, "9123");
    EXPECT_EQ(layer->getServerLabel()->getString(), "Local");
    EXPECT_TRUE(LoginLayer::isShow);
}

TEST_F(ServerList, WithAChosenServerOnlyTheLabelChanges) {
    HttpServerProcess http;
    ASSERT_TRUE(http.ok());
    useAccountServer(http);
    // None of these values matches what the HTTP process serves, so a choice overwritten by the
    // first list entry would show at once.
    userLocalData.serverAddress = "10.0.0.9";
    userLocalData.serverName = "Mine";
    userLocalData.serverPort = "7000";
    LoginLayer* layer = LoginLayer::CreatewithShowButton(true);
    // Emptied before the layer runs, so the "Mine" read at the end must have been written when the
    // list arrived, not at creation.
    layer->getServerLabel()->setString("");
    harness_.runNode(layer);
    ASSERT_TRUE(stepUntil([] { return userLocalData.vServerInfo.size() == 2; }));
    harness_.stepFrames(1);
    EXPECT_EQ(userLocalData.serverAddress, "10.0.0.9");
    EXPECT_EQ(userLocalData.serverName, "Mine");
    EXPECT_EQ(userLocalData.serverPort, "7000");
    EXPECT_EQ(layer->getServerLabel()->getString(), "Mine");
}

// The inner block ends the first HTTP process before the second one starts with another fault.
TEST_F(ServerList, AnEmptyListChoosesNothingAndABrokenListWarns916) {
    {
        HttpServerProcess http({"--fault", "empty-list"});
        useAccountServer(http);
        harness_.runNode(LoginLayer::CreatewithShowButton(true));
        // The list is empty to begin with, so waiting for an empty list would succeed at once. The
        // stale entry makes the wait hold until the reply has really replaced the list.
        userLocalData.vServerInfo = {server(9, "Old")};
        ASSERT_TRUE(stepUntil([] { return userLocalData.vServerInfo.empty(); }));
        harness_.stepFrames(1);
        EXPECT_TRUE(userLocalData.serverAddress.empty());
        EXPECT_TRUE(userLocalData.serverName.empty());
    }
    HttpServerProcess http({"--fault", "malformed-xml"});
    useAccountServer(http);
    LoginLayer* layer = LoginLayer::CreatewithShowButton(true);
    harness_.runNode(layer);
    ASSERT_TRUE(stepUntil([&] { return layer->getChildByTag(LoginLayer::kWarningLabel) != nullptr; }));
    auto* warning = dynamic_cast<engine::Label*>(layer->getChildByTag(LoginLayer::kWarningLabel));
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->getString(), dataDispatcher.GetStringData(916));
}

class ServerChoice : public LoginTest {
protected:
    // Appends S1 to S5 with ports 9000 to 9004, so index 1 is S2 on port 9001. It doesn't clear
    // the list first.
    void fiveServers() {
        for (int i = 0; i < 5; ++i)
            userLocalData.vServerInfo.push_back(
                server(i + 1, ("S" + std::to_string(i + 1)).c_str(), "127.0.0.1", 9000 + i));
    }
    // The tests pass 1 for a window opened from the title and 0 for one opened from the
    // registration layer; closing and confirming depend on it.
    ChangeServer* open(int where) {
        ChangeServer* choice = ChangeServer::createWithWhere(where);
        harness_.runNode(choice);
        harness_.advance(0.3);   // the opening animation
        return choice;
    }
    // A tap on the middle of server i's cell, through the real dispatcher.
    bool tapServer(ChangeServer* choice, int i) {
        // itemAt gives null for a row that isn't built, so such a tap reports false instead of
        // reaching tap().
        ServerListItem* item = choice->itemAt(i);
        return item && engine::test::tap(item);
    }
};

TEST_F(ServerChoice, FiveServersMakeTwoColumnsAndThreeRowsWithTheChosenOneMarked) {
    fiveServers();
    userLocalData.serverName = "S4";
    ChangeServer* choice = open(0);
    EXPECT_EQ(choice->getChosenIndex(), 3u);
    // Five servers in two columns need three rows, and the grid counts whole rows: 2 x 3 = 6
    // cells, the last one without a server.
    EXPECT_EQ(choice->getGrid()->cellCount(), 6);
    EXPECT_EQ(choice->getServerLabel()->getString(), "S4");
    for (int i = 0; i < 5; ++i) {
        ServerListItem* item = choice->itemAt(i);
        if (!item) continue;   // rows outside the band are not built
        EXPECT_EQ(item->isSelected(), i == 3) << i;
    }
}

// The mark falls back to index 0 for display, while the stored server stays as it was until the
// player touches a cell.
TEST_F(ServerChoice, ANameNotInTheListMarksTheFirstWithoutChangingTheState) {
    fiveServers();
    userLocalData.serverName = "Elsewhere";
    userLocalData.serverAddress = "10.1.1.1";
    ChangeServer* choice = open(0);
    EXPECT_EQ(choice->getChosenIndex(), 0u);
    ASSERT_NE(choice->itemAt(0), nullptr);
    EXPECT_TRUE(choice->itemAt(0)->isSelected());
    EXPECT_EQ(userLocalData.serverName, "Elsewhere");
    EXPECT_EQ(userLocalData.serverAddress, "10.1.1.1");
}

TEST_F(ServerChoice, TouchingAServerCopiesItAndMovesTheMark) {
    fiveServers();
    ChangeServer* choice = open(0);
    ASSERT_TRUE(tapServer(choice, 1));
    EXPECT_EQ(choice->getChosenIndex(), 1u);
    EXPECT_EQ(userLocalData.serverName, "S2");
    EXPECT_EQ(userLocalData.serverAddress, "127.0.0.1");
    EXPECT_EQ(userLocalData.serverPort, "9001");
    EXPECT_EQ(choice->getServerLabel()->getString(), "S2");
    EXPECT_FALSE(choice->itemAt(0)->isSelected());
    EXPECT_TRUE(choice->itemAt(1)->isSelected());
    // The same row again keeps it chosen.
    ASSERT_TRUE(tapServer(choice, 1));
    EXPECT_TRUE(choice->itemAt(1)->isSelected());
    EXPECT_EQ(userLocalData.serverPort, "9001");
}

// The mark has to move by index, since the cell that carried it may be gone by the next tap. Forty
// servers make twenty rows, enough for the first cells to be dropped at the far end.
TEST_F(ServerChoice, AChosenCellDroppedByScrollingIsNeverTouchedAgain) {
    for (int i = 0; i < 40; ++i)
        userLocalData.vServerInfo.push_back(server(i + 1, ("S" + std::to_string(i + 1)).c_str()));
    ChangeServer* choice = open(0);
    ASSERT_TRUE(tapServer(choice, 0));
    // Scroll to the far end: the first rows' cells are dropped.
    GridView* grid = choice->getGrid();
    grid->SetContentOffset(Vec2(0, 0), false);
    grid->ReloadData();
    harness_.stepFrames(1);
    // Confirms the setup: server 0 is still the chosen index but has no cell, so the tap on server
    // 39 has nothing to unmark.
    EXPECT_EQ(choice->itemAt(0), nullptr);
    ServerListItem* last = choice->itemAt(39);
    ASSERT_NE(last, nullptr);
    ASSERT_TRUE(engine::test::tap(last));
    EXPECT_EQ(choice->getChosenIndex(), 39u);
    EXPECT_TRUE(choice->itemAt(39)->isSelected());
    EXPECT_EQ(userLocalData.serverName, "S40");
}

// A status of exactly "new" or "full" decides the picture, whatever the state letter: 'n' with
// "full" gives full.png. Otherwise the letter decides, as 'r' with "r" gives crowd.png. The match
// is on the whole text, so "1new" doesn't count as "new" and '1' falls through to general.png.
TEST_F(ServerChoice, StatePicturesFollowTheStatusTextFirst) {
    struct Case {
        char state;
        const char* status;
        const char* picture;
    };
    const Case cases[] = {
        {'g', "new", "new.png"},     {'r', "full", "full.png"},     {'n', "full", "full.png"},
        {'r', "r", "crowd.png"},     {'g', "green", "smooth.png"},  {'1', "1new", "general.png"},
    };
    for (const auto& c : cases) {
        const std::string p = ServerListItem::statePicture(server(1, "x", "1.2.3.4", 1, c.state, c.status));
        EXPECT_EQ(p, std::string("ui2/BindingEmail/") + c.picture) << c.status;
    }
}

TEST_F(ServerChoice, ClosingFromTheTitlePostsTheCloseNoticeFromTheRegistrationLayerNothing) {
    fiveServers();
    // Counts posts from here on, so it must exist before the first close.
    engine::test::NotificationRecorder posts;
    ChangeServer* fromTitle = open(1);
    fromTitle->StrectButtonTouchEnded(ChangeServer::kClose, nullptr);
    EXPECT_EQ(posts.count("NOTIFICATIONCLOSESERVERUI"), 1u);
    engine::RefPtr<ChangeServer> fromRegister(open(0));   // kept to look at it once it has gone
    fromRegister->StrectButtonTouchEnded(ChangeServer::kClose, nullptr);
    // Still one: the second close added no post.
    EXPECT_EQ(posts.count("NOTIFICATIONCLOSESERVERUI"), 1u);
    harness_.advance(0.3);
    EXPECT_EQ(fromRegister->getParent(), nullptr);
}

TEST_F(ServerChoice, ConfirmingFromTheTitleOpensTheLoadingSceneAfterTheFade) {
    GameServerProcess game;
    ASSERT_TRUE(game.started());
    fiveServers();
    // Points the third entry at the running game server, because confirming leads on to the
    // loading scene with the chosen address and port.
    userLocalData.vServerInfo[2].port = game.port();
    ChangeServer* choice = open(1);
    ASSERT_TRUE(tapServer(choice, 2));
    EXPECT_EQ(userLocalData.serverPort, game.portText());
    engine::Scene* title = running();

    StretchButton* confirm = nullptr;
    std::vector<StretchButton*> buttons;
    engine::test::findAllByType(choice, buttons);
    for (auto* b : buttons)
        if (b->getButtonTag() == ChangeServer::kConfirm) confirm = b;
    ASSERT_NE(confirm, nullptr);
    ASSERT_TRUE(engine::test::tap(confirm));
    ASSERT_TRUE(engine::test::tap(confirm));   // a second press during the fade changes nothing
    // The scene change shows after a frame; until the fade ends, the running scene is the
    // transition itself.
    harness_.stepFrames(1);
    auto* fade = dynamic_cast<engine::FadeTransition*>(running());
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->getDuration(), 0.5f);
    // Longer than the 0.5 second fade, so the transition has handed over to the loading scene.
    harness_.advance(0.6);
    ASSERT_NE(running(), title);
    LoadScene* load = find<LoadScene>();
    ASSERT_NE(load, nullptr);
    EXPECT_EQ(dynamic_cast<engine::FadeTransition*>(running()), nullptr);
}

// Index 0 is already out of range here, so the touch must be turned away before the list or the
// null cell is used.
TEST_F(ServerChoice, AnEmptyListGivesAnEmptyGrid) {
    ChangeServer* choice = open(0);
    EXPECT_EQ(choice->getGrid()->cellCount(), 0);
    EXPECT_EQ(choice->itemAt(0), nullptr);
    choice->TouchAtIndex(choice->getGrid(), nullptr, 0);   // out of the list: ignored
    EXPECT_TRUE(userLocalData.serverName.empty());
}

}  // namespace
