// Friend, mail and chat requests on the wire and their local effects, against the local
// game server; then a session through its scenario.
#include <gtest/gtest.h>

#include <string>

#include "data/FileOp.h"
#include "data/UserLocalData.h"
#include "engine/NotificationCenter.h"
#include "msg_friend_task_support.h"
#include "net/ResultObjects.h"

using socialtest::Msg;
using socialtest::Posts;
using socialtest::RequestCase;

namespace {

// Each test gets a fresh server, dispatcher, recorder and local data. Within one test the server
// keeps its state and its list of received requests.
class FriendRequests : public socialtest::ServerFixture {};

// Sixty bytes overrun the 50-byte name fields of FindFriend and SendMail, so the expected frames
// hold 49 of them and leave the last byte for the terminator.
const std::string kLongName(60, 'n');

// Each size counts the two-byte message type at the front, which is why the first field sits at
// offset 2. For SendMail, 2 + 50 bytes of name put the text at 52, and 52 + 1024 gives 1076, so a
// 2000-byte text is cut to 1023. sendChat has 2 + 100 = 102 and keeps 99 of 150 bytes.
std::vector<RequestCase> requestCases() {
    return {
        {"GetFriendInfo", [](NetDispatcher& n) { return n.GetFriendInfo(); }, Msg(20240, 2)},
        {"RemoveFriend", [](NetDispatcher& n) { return n.RemoveFriend(502); }, Msg(20244, 6).i32(2, 502)},
        {"RequestFriend", [](NetDispatcher& n) { return n.RequestFriend(-7); }, Msg(20245, 6).i32(2, -7)},
        {"AcceptFriend", [](NetDispatcher& n) { return n.AcceptFriend(601); }, Msg(20246, 6).i32(2, 601)},
        {"RejectFriend", [](NetDispatcher& n) { return n.RejectFriend(602); }, Msg(20247, 6).i32(2, 602)},
        {"GetRequestFriendInfo", [](NetDispatcher& n) { return n.GetRequestFriendInfo(); }, Msg(20248, 2)},
        {"FriendRecommends", [](NetDispatcher& n) { return n.FriendRecommends(); }, Msg(20252, 2)},
        {"FindFriend", [](NetDispatcher& n) { return n.FindFriend("Yarrow"); }, Msg(20256, 52).text(2, "Yarrow")},
        {"FindFriend long", [](NetDispatcher& n) { return n.FindFriend(kLongName); },
         Msg(20256, 52).text(2, std::string(49, 'n'))},
        {"GetFriendDetail", [](NetDispatcher& n) { return n.GetFriendDetail(501, 3); },
         Msg(20259, 10).i32(2, 501).i32(6, 3)},
        {"GetMail", [](NetDispatcher& n) { return n.GetMail(); }, Msg(20300, 2)},
        {"GetSysMail", [](NetDispatcher& n) { return n.GetSysMail(); }, Msg(20301, 2)},
        {"SendMail", [](NetDispatcher& n) { return n.SendMail("Bramble", "Hi!"); },
         Msg(20306, 1076).text(2, "Bramble").text(52, "Hi!")},
        {"SendMail long", [](NetDispatcher& n) { return n.SendMail(kLongName, std::string(2000, 't')); },
         Msg(20306, 1076).text(2, std::string(49, 'n')).text(52, std::string(1023, 't'))},
        {"deleteMail", [](NetDispatcher& n) { return n.deleteMail(9001); }, Msg(20307, 6).i32(2, 9001)},
        {"deleteSystemMail", [](NetDispatcher& n) { return n.deleteSystemMail(9101); }, Msg(20308, 6).i32(2, 9101)},
        {"openMail", [](NetDispatcher& n) { return n.openMail(9001); }, Msg(20311, 6).i32(2, 9001)},
        {"openSysMail", [](NetDispatcher& n) { return n.openSysMail(9101); }, Msg(20312, 6).i32(2, 9101)},
        {"GetMailItem", [](NetDispatcher& n) { return n.GetMailItem(9101); }, Msg(20313, 6).i32(2, 9101)},
        {"sendChat", [](NetDispatcher& n) { return n.sendChat("Hello, world!"); }, Msg(20321, 102).text(2, "Hello, world!")},
        {"sendChat long", [](NetDispatcher& n) { return n.sendChat(std::string(150, 'c')); },
         Msg(20321, 102).text(2, std::string(99, 'c'))},
    };
}

}  // namespace

// The i-th request seen by the server is compared with the i-th case, so a call that sent an extra
// frame would break the count for the cases after it.
TEST_F(FriendRequests, EveryRequestGoesOutAsItsLayoutSays) { expectOnTheWire(requestCases()); }

// The steps build on one another: lists are loaded first, and later steps act on their entries.
// Posts pile up through the session, so a step that compares the exact sequence clears the
// recorder first.
TEST_F(FriendRequests, SessionThroughTheScenario) {
    // The recommendation cache is read back under this name further down, so it is set before the
    // list is loaded.
    userLocalData.nickname = "Wanderer";
    // Friends, requests and recommendations load.
    ASSERT_TRUE(call([&] { return net->GetFriendInfo(); }));
    EXPECT_EQ(rec.count("NOTIFICATIONPROTOCOLGETFRIENDSRESULT"), 1u);
    EXPECT_EQ(userLocalData.mapUserFriend.size(), 2u);
    ASSERT_TRUE(call([&] { return net->GetRequestFriendInfo(); }));
    EXPECT_EQ(rec.count("NOTIFICATIONPROTOCOLLOADFRIENDSREQUESTRESULT"), 1u);
    // Player 999 is not among the two that the server sends, so it can only vanish if the old list
    // is dropped.
    userLocalData.mapFriendRecommend[999] = tagUserFriend{999, "Stale"};
    ASSERT_TRUE(call([&] { return net->FriendRecommends(); }));
    EXPECT_EQ(rec.count("NOTIFICATIONPROTOCOLGETFRIENDSRECOMMENDRESULT"), 1u);
    EXPECT_EQ(userLocalData.mapFriendRecommend.count(999), 0u) << "emptied before the request";
    EXPECT_EQ(userLocalData.mapFriendRecommend.size(), 2u);

    // Asking a recommended player drops it from the list at once, and from the cache with the
    // cooldown unchanged.
    const int64_t cooldown = userLocalData.recommendRefreshTime;
    rec.posts.clear();
    ASSERT_TRUE(call([&] { return net->RequestFriend(701); }));
    // The first post comes from the local removal that follows a full send, the second from the
    // server's answer.
    EXPECT_EQ(posted(), (Posts{{"NOTIFICATIONPROTOCOLGETFRIENDSRECOMMENDRESULT", 0}, {"NOTIFICATIONREQUESTFRIENDRESULT", 0}}));
    EXPECT_EQ(userLocalData.mapFriendRecommend.count(701), 0u);
    std::map<unsigned, tagUserFriend> cached;
    int64_t cd = 0;
    ASSERT_TRUE(FileOp::readUserFriendRecommend(cached, cd, "Wanderer"));
    // Two recommendations were loaded, so one is left once 701 is gone.
    EXPECT_EQ(cached.size(), 1u);
    EXPECT_EQ(cached.count(701), 0u);
    EXPECT_EQ(cd, cooldown);
    // Without this, two zero cooldowns would also pass as unchanged.
    EXPECT_GT(cd, 0);

    // Accepting a request: the status, the new friend, the request gone.
    rec.posts.clear();
    ASSERT_TRUE(call([&] { return net->AcceptFriend(601); }));
    EXPECT_EQ(posted(), (Posts{{"NOTIFICATIONACCEPTFRIENDRESULT", 0}, {"NOTIFICATIONPROTOCOLFRIENDADD", 0}}));
    EXPECT_EQ(userLocalData.mapUserFriend.count(601), 1u);
    // 601 was the only open request in the scenario, so the whole map is empty now.
    EXPECT_TRUE(userLocalData.mapFriendRequest.empty());

    // Removing a friend this client asked about.
    rec.posts.clear();
    ASSERT_TRUE(call([&] { return net->RemoveFriend(502); }));
    EXPECT_EQ(posted(), (Posts{{"NOTIFICATIONPROTOCOLDELETEFRIENDRESULT", 1}}));
    // The reply must clear the pending mark, or it would outlive the removal it belongs to.
    EXPECT_EQ(net->pendingRemoval, 0);

    // Look-up and detail.
    ASSERT_TRUE(call([&] { return net->FindFriend("Yarrow"); }));
    EXPECT_EQ(userLocalData.foundPlayer.userId, 801u);
    // Starts at -1, so a 0 below proves that the observer ran and got a FriendDetail.
    int detailResult = -1;
    // posted() gives only names and integers, so the result inside the payload object needs an
    // observer of its own.
    engine::NotificationCenter::instance().addObserver(this, "NOTIFICATIONFRINEDDETAILRESULT", [&](const engine::Payload& p) {
        if (auto* d = p.as<FriendDetail>()) detailResult = d->getResult();
    });
    ASSERT_TRUE(call([&] { return net->GetFriendDetail(501, 0); }));
    // The observer writes to a local variable by reference and must not outlive it.
    engine::NotificationCenter::instance().removeAllObservers(this);
    EXPECT_EQ(detailResult, 0);
    EXPECT_EQ(userLocalData.mapUserFriend.at(501).seatPet[0], 1u);
    EXPECT_EQ(userLocalData.mapUserFriend.at(501).seatPet[2], 7u);

    // Mail: load, open, take the attachments, delete, send.
    ASSERT_TRUE(call([&] { return net->GetMail(); }));
    ASSERT_TRUE(call([&] { return net->GetSysMail(); }));
    EXPECT_EQ(rec.count("NOTIFICATIONPROTOCOLLOADMAILRESULT"), 1u);
    EXPECT_EQ(rec.count("NOTIFICATIONPROTOCOLLOADSYSTEMMAILRESULT"), 1u);
    // Stops the test here if the mail is missing, because at() below would throw.
    ASSERT_EQ(userLocalData.mapSystemMail.count(9101), 1u);
    EXPECT_EQ(userLocalData.mapSystemMail.at(9101).attachGold, 1000u);
    ASSERT_TRUE(call([&] { return net->openMail(9001); }));
    ASSERT_TRUE(call([&] { return net->openSysMail(9101); }));
    EXPECT_EQ(userLocalData.mapUserMail.at(9001).opened, 1);
    EXPECT_EQ(userLocalData.mapSystemMail.at(9101).opened, 1);
    EXPECT_EQ(rec.count("NOTIFICATIONPROTOCOLMAILOPENCOMPLETED"), 1u);
    EXPECT_EQ(rec.count("NOTIFICATIONPROTOCOLSYSTEMMAILOPENCOMPLETED"), 1u);
    // The attachments are taken before the deletes, since the check reads the mail from the map.
    ASSERT_TRUE(call([&] { return net->GetMailItem(9101); }));
    EXPECT_EQ(userLocalData.mapSystemMail.at(9101).attachTaken, 1);
    ASSERT_TRUE(call([&] { return net->deleteMail(9001); }));
    ASSERT_TRUE(call([&] { return net->deleteSystemMail(9101); }));
    // The scenario has one mail of each kind, so one delete each empties both maps.
    EXPECT_TRUE(userLocalData.mapUserMail.empty());
    EXPECT_TRUE(userLocalData.mapSystemMail.empty());
    rec.posts.clear();
    ASSERT_TRUE(call([&] { return net->SendMail("Bramble", "Hi!"); }));
    EXPECT_EQ(posted(), (Posts{{"NOTIFICATIONSENDUSERMAILRESULT", 0}}));

    // Chat: the send is confirmed and the line comes back.
    rec.posts.clear();
    ASSERT_TRUE(call([&] { return net->sendChat("Hello, world!"); }));
    EXPECT_EQ(posted(), (Posts{{"NOTIFICATIONPROTOCOLSENDCHATCOMPLETED", 0}, {"NOTIFICATIONPROTOCOLNEWCHAT", 0}}));
    ASSERT_EQ(userLocalData.chatQueue.history.size(), 1u);
    EXPECT_EQ(userLocalData.chatQueue.history[0].line.text, "Hello, world!");

    // Pushes.
    rec.posts.clear();
    server->command("push chat");
    server->command("push mail");
    server->command("push friendRequest");
    // Pushes answer no request, so there is no end of reply to wait for; the loop runs until three
    // posts have come in. They are expected in the order of the commands.
    ASSERT_TRUE(nettest::pumpUntil(*net, [&] { return posted().size() >= 3; }));
    EXPECT_EQ(posted(), (Posts{{"NOTIFICATIONPROTOCOLNEWCHAT", 1},
                               {"NOTIFICATIONPROTOCOLGETSYSTEMMAILRESULT", 0},
                               {"NOTIFICATIONPROTOCOLGETFRIENDSREQUESTRESULT", 0}}));
}

// The server still ends its reply to an unknown id, so both calls succeed, but no mail is marked
// and no completion is posted.
TEST_F(FriendRequests, OpeningAnUnknownMailPostsNothing) {
    ASSERT_TRUE(call([&] { return net->openMail(4242); }));
    ASSERT_TRUE(call([&] { return net->openSysMail(4242); }));
    EXPECT_TRUE(posted().empty());
}

// Without a connection every send fails; the steps that follow a full send are skipped.
TEST(FriendRequestsOffline, FailedSendsUndoOrSkipTheirLocalSteps) {
    // There is no fixture here, and userLocalData is global, so the test resets it before and
    // after.
    userLocalData.initData();
    NetDispatcher net;
    nettest::Recorder rec;
    // One entry per map, so that a local step taken in spite of the failed send would show.
    userLocalData.mapFriendRecommend[701] = tagUserFriend{701, "Heather"};
    userLocalData.mapUserMail[9001] = tagUserMail{};
    userLocalData.mapSystemMail[9101] = tagUserMail{};

    EXPECT_EQ(net.RemoveFriend(502), 0);
    EXPECT_EQ(net.pendingRemoval, 0);
    EXPECT_EQ(net.RequestFriend(701), 0);
    // The player stays recommended: the removal belongs to a full send only.
    EXPECT_EQ(userLocalData.mapFriendRecommend.count(701), 1u);
    EXPECT_EQ(net.openMail(9001), 0);
    EXPECT_EQ(net.openSysMail(9101), 0);
    EXPECT_EQ(userLocalData.mapUserMail.at(9001).opened, 0);
    EXPECT_EQ(userLocalData.mapSystemMail.at(9101).opened, 0);
    // One error for each of the four failed sends: RemoveFriend, RequestFriend, openMail and
    // openSysMail.
    EXPECT_EQ(rec.count(NetNotification::kConnectError), 4u);
    EXPECT_EQ(rec.count("NOTIFICATIONPROTOCOLGETFRIENDSRECOMMENDRESULT"), 0u);
    EXPECT_EQ(rec.count("NOTIFICATIONPROTOCOLMAILOPENCOMPLETED"), 0u);
    userLocalData.initData();
}
