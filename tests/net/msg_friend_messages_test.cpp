// Friend, request, recommendation, look-up, detail, mail and chat replies, fed as frames
// written by hand, checked against the player state and the notifications.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "data/FileOp.h"
#include "data/UserLocalData.h"
#include "engine/NotificationCenter.h"
#include "msg_friend_task_support.h"
#include "net/ResultObjects.h"

using socialtest::count32;
using socialtest::friendRecord;
using socialtest::Msg;
using socialtest::Posts;

namespace {

// Feeds hand-built frames straight into the dispatcher and compares the posted notifications, in
// order and with their integers, along with the player state they leave behind. Lists arrive as a
// frame announcing a count followed by one frame per record, and many tests probe when such a list
// counts as complete. Posts pile up within a test, so clearPosts() separates its steps. Time comes
// from a clock the tests set themselves, which makes the recommendation cooldowns exact. The last
// tests cover frames cut short and the reset of the dispatcher's counters.
constexpr const char* kFriendsLoaded = "NOTIFICATIONPROTOCOLGETFRIENDSRESULT";
// The first name ends the loading of the whole request list; the next one announces a single
// request that comes outside a load.
constexpr const char* kRequestsLoaded = "NOTIFICATIONPROTOCOLLOADFRIENDSREQUESTRESULT";
constexpr const char* kRequestArrived = "NOTIFICATIONPROTOCOLGETFRIENDSREQUESTRESULT";
constexpr const char* kRecommends = "NOTIFICATIONPROTOCOLGETFRIENDSRECOMMENDRESULT";
constexpr const char* kFind = "NOTIFICATIONPROTOCOLGETFRIENDSFINDRESULT";

// fakeClock reads this on each call, so a test can move the time after SetUp has installed the
// clock.
int64_t gNow = 0;
int64_t fakeClock() { return gNow; }

// A 1140-byte mail record.
Msg mailRecord(int type, uint32_t mailId) {
    // Offsets count from the start of the message, whose type takes the first two bytes. The
    // sender has 50 bytes from 10 and the text 1024 from 60, which puts the time at 1084. The four
    // attachments are 8-byte pairs of id and amount, from 1094 up to the gold at 1126. The time is
    // above 4294967295, so reading it as 32 bits would show.
    Msg m(type, 1140);
    m.i32(2, mailId).i32(6, 77).text(10, "Sender").text(60, "Hello there").i64(1084, 6000000000LL).i16(1092, 0);
    for (int i = 0; i < 4; ++i) m.i32(1094 + 8 * i, 30001 + i).i32(1098 + 8 * i, i + 1);
    m.i32(1126, 500).i32(1130, 20).i16(1134, 0).i32(1136, 15);
    return m;
}

Msg chatLine(int kind, const std::string& sender, const std::string& text) {
    // The sender has 50 bytes from 4 and the text the remaining 100, from 54 to 153.
    return Msg(20320, 154).i16(2, kind).text(4, sender).text(54, text);
}

class FriendMessages : public socialtest::MessageFixture {
protected:
    void SetUp() override {
        MessageFixture::SetUp();
        // The same name is passed when cachedRecommends reads the cache back, so the two must stay
        // equal.
        userLocalData.nickname = "Wanderer";
        gNow = 1800000000;
        UserLocalData::setLocalClock(fakeClock);
    }
    std::map<unsigned, tagUserFriend> cachedRecommends(int64_t& cd) {
        std::map<unsigned, tagUserFriend> m;
        // Starts at a value no test expects, so a cooldown that was not read cannot pass for a
        // real one. The check below is an EXPECT because a fatal gtest assertion cannot be used in
        // a function that returns a value.
        cd = -1;
        EXPECT_TRUE(FileOp::readUserFriendRecommend(m, cd, "Wanderer"));
        return m;
    }
};

}  // namespace

// ---------------------------------------------------------------- friends

TEST_F(FriendMessages, FriendListCompletesAtTheAnnouncedCount) {
    // With nothing announced there is no record to wait for, so the count frame itself completes
    // the list.
    feed(count32(20241, 0));
    EXPECT_EQ(posted(), (Posts{{kFriendsLoaded, 0}}));

    clearPosts();
    // One of two friends is in, so the list is still open and nothing is posted.
    feed({count32(20241, 2), friendRecord(20242, 11, "Ann")});
    EXPECT_TRUE(posted().empty());
    feed({friendRecord(20242, 11, "Changed"), friendRecord(20242, 12, "Bob")});   // a repeat keeps its values
    EXPECT_EQ(posted(), (Posts{{kFriendsLoaded, 0}}));
    // The request and recommendation counts fall back to 0 on completion; this one does not.
    EXPECT_EQ(net->friendsExpected, 2);   // stays
    ASSERT_EQ(userLocalData.mapUserFriend.size(), 2u);
    const tagUserFriend& ann = userLocalData.mapUserFriend.at(11);
    EXPECT_EQ(ann.name, "Ann");
    // These values were not passed in, so they are the ones friendRecord fills in by default.
    EXPECT_EQ(ann.photo, 3u);
    EXPECT_EQ(ann.level, 10u);
    EXPECT_EQ(ann.moodId, 2u);
    EXPECT_EQ(ann.rank, 40u);
    EXPECT_EQ(ann.extra, 9u);
}

// A new friend moves from the recommendations to the friend list, and the cache is rewritten
// without that player. The stored refresh time is 1800000100, while a newly started cooldown would
// give 1800000300, so the check on cd tells the two apart.
TEST_F(FriendMessages, AddedFriendLeavesTheRecommendationsAndTheirCache) {
    userLocalData.recommendRefreshTime = 1800000100;
    userLocalData.mapFriendRecommend[21] = tagUserFriend{21, "Cat"};
    userLocalData.mapFriendRecommend[22] = tagUserFriend{22, "Dan"};
    feed(friendRecord(20243, 21, "Cat"));
    EXPECT_EQ(posted(), (Posts{{"NOTIFICATIONPROTOCOLFRIENDADD", 0}}));
    EXPECT_EQ(userLocalData.mapFriendRecommend.count(21), 0u);
    ASSERT_EQ(userLocalData.mapUserFriend.count(21), 1u);
    int64_t cd;
    auto cached = cachedRecommends(cd);
    EXPECT_EQ(cd, 1800000100);   // the cooldown is not moved
    ASSERT_EQ(cached.size(), 1u);
    EXPECT_EQ(cached.begin()->first, 22u);

    // Adding a known friend posts again but keeps the first record, so the name stays Cat.
    clearPosts();
    feed(friendRecord(20243, 21, "Renamed"));
    EXPECT_EQ(posted(), (Posts{{"NOTIFICATIONPROTOCOLFRIENDADD", 0}}));
    EXPECT_EQ(userLocalData.mapUserFriend.at(21).name, "Cat");
    EXPECT_EQ(userLocalData.mapUserFriend.size(), 1u);
}

// The mark serves for one removal: the first reply posts 1 and uses it up, so the second posts 0.
TEST_F(FriendMessages, RemovalCarriesWhetherThisClientAskedForIt) {
    for (unsigned id : {7u, 8u}) userLocalData.mapUserFriend[id] = tagUserFriend{id, "F"};
    net->pendingRemoval = 1;
    feed(Msg(20244, 6).i32(2, 7));
    feed(Msg(20244, 6).i32(2, 8));
    EXPECT_EQ(posted(), (Posts{{"NOTIFICATIONPROTOCOLDELETEFRIENDRESULT", 1}, {"NOTIFICATIONPROTOCOLDELETEFRIENDRESULT", 0}}));
    EXPECT_TRUE(userLocalData.mapUserFriend.empty());

    clearPosts();
    net->pendingRemoval = 1;
    feed(Msg(20244, 6).i32(2, 9));   // no such friend: nothing posted, the mark still cleared
    EXPECT_TRUE(posted().empty());
    EXPECT_EQ(net->pendingRemoval, 0);
}

// ---------------------------------------------------------------- requests

TEST_F(FriendMessages, RequestListLoadsOnceThenLaterRequestsAreAnnounced) {
    // Reaching the announced 3 posts a single notice and sets the expected count to 0. From then
    // on each further record is announced by itself, whether it comes as 20250 or 20251.
    feed({count32(20249, 3), friendRecord(20250, 31, "A"), friendRecord(20250, 32, "B"), friendRecord(20250, 33, "C")});
    EXPECT_EQ(posted(), (Posts{{kRequestsLoaded, 0}}));
    EXPECT_EQ(net->friendRequestsExpected, 0);

    clearPosts();
    feed(friendRecord(20250, 34, "D"));
    feed(friendRecord(20251, 35, "E"));
    EXPECT_EQ(posted(), (Posts{{kRequestArrived, 0}, {kRequestArrived, 0}}));
    EXPECT_EQ(userLocalData.mapFriendRequest.size(), 5u);

    clearPosts();
    // A request is taken out without a notice, and an unknown id changes nothing: five requests
    // become four.
    feed(Msg(20255, 6).i32(2, 31));
    feed(Msg(20255, 6).i32(2, 99));
    EXPECT_TRUE(posted().empty());
    EXPECT_EQ(userLocalData.mapFriendRequest.count(31), 0u);
    EXPECT_EQ(userLocalData.mapFriendRequest.size(), 4u);

    clearPosts();
    // An announced count of 0 completes at once, even though four requests are still held.
    feed(count32(20249, 0));
    EXPECT_EQ(posted(), (Posts{{kRequestsLoaded, 0}}));
}

TEST_F(FriendMessages, RequestWhileAListIsLoadingPostsNothing) {
    feed({count32(20249, 2), friendRecord(20250, 31, "A")});
    EXPECT_TRUE(posted().empty());
    // The expected count holds the announced total until the load completes; it is not counted
    // down as records come in.
    EXPECT_EQ(net->friendRequestsExpected, 2);
}

// ---------------------------------------------------------------- recommendations

TEST_F(FriendMessages, EmptyRecommendationListWritesTheCacheWithTheCooldown) {
    feed(count32(20253, 0));
    EXPECT_EQ(posted(), (Posts{{kRecommends, 0}}));
    // The cooldown is the current time plus 300 seconds: 1800000000 + 300. Even an empty list
    // starts it and is written to the cache, so the read in cachedRecommends must succeed.
    EXPECT_EQ(userLocalData.recommendRefreshTime, 1800000300);
    int64_t cd;
    EXPECT_TRUE(cachedRecommends(cd).empty());
    EXPECT_EQ(cd, 1800000300);
}

TEST_F(FriendMessages, RecommendationTimePastThe32BitRangeIsKept) {
    // Above the unsigned 32-bit limit of 4294967295. Cut to 32 bits, the expected 5000000300 would
    // become 705033004, in memory or in the cache file.
    gNow = 5000000000LL;
    feed({count32(20253, 1), friendRecord(20254, 41, "Far")});
    EXPECT_EQ(posted(), (Posts{{kRecommends, 0}}));
    EXPECT_EQ(userLocalData.recommendRefreshTime, 5000000300LL);
    int64_t cd;
    auto cached = cachedRecommends(cd);
    EXPECT_EQ(cd, 5000000300LL);
    ASSERT_EQ(cached.size(), 1u);
    EXPECT_EQ(cached.at(41).name, "Far");
    EXPECT_EQ(net->recommendsExpected, 0);
}

TEST_F(FriendMessages, RecommendationsCompleteOnlyAtTheAnnouncedCount) {
    feed({count32(20253, 2), friendRecord(20254, 41, "A")});
    EXPECT_TRUE(posted().empty());
    // The cooldown starts on completion, not with the count frame or the first record.
    EXPECT_EQ(userLocalData.recommendRefreshTime, 0);
    feed(friendRecord(20254, 42, "B"));
    EXPECT_EQ(posted(), (Posts{{kRecommends, 0}}));
    int64_t cd;
    EXPECT_EQ(cachedRecommends(cd).size(), 2u);
}

// ---------------------------------------------------------------- look-up and detail

TEST_F(FriendMessages, FoundPlayerTakesTheListFieldsAndKeepsItsSeats) {
    // Seats and value64 are set beforehand because a list record does not fill them; values left
    // from before must survive the reply.
    userLocalData.foundPlayer.seatPet[0] = 1234;
    userLocalData.foundPlayer.value64 = 99;
    feed(friendRecord(20257, 51, "Found", 33));
    ASSERT_EQ(posted(), (Posts{{kFind, 0}}));
    // posted() shows 0 for a post without a payload, so the kind is checked apart to tell it from
    // an integer 0.
    EXPECT_EQ(rec.posts.back().kind, engine::Payload::Kind::None);   // no object means found
    EXPECT_EQ(userLocalData.foundPlayer.userId, 51u);
    EXPECT_EQ(userLocalData.foundPlayer.name, "Found");
    EXPECT_EQ(userLocalData.foundPlayer.level, 33u);
    EXPECT_EQ(userLocalData.foundPlayer.seatPet[0], 1234u);
    EXPECT_EQ(userLocalData.foundPlayer.value64, 99);

    clearPosts();
    // A failed look-up uses the same notification, with the result code as its integer.
    feed(Msg(20258, 4).i16(2, 2));
    EXPECT_EQ(posted(), (Posts{{kFind, 2}}));
}

namespace {
Msg detail(uint32_t userId, uint32_t kind) {
    Msg d(20260, 152);
    // The name has 50 bytes from 6. Six seats run from 76 to 99, twelve further words from 100 to
    // 147, and the kind is the last word, at 148. The two runs count up from 100 and 200, so a
    // read shifted by one word gives a wrong number.
    d.i32(2, userId).text(6, "Detailed").i32(56, 8).i32(60, 44).i32(64, 5).i32(68, 6).i32(72, 777);
    for (int i = 0; i < 6; ++i) d.i32(76 + 4 * i, 100 + i);
    for (int i = 0; i < 12; ++i) d.i32(100 + 4 * i, 200 + i);
    d.i32(148, kind);
    return d;
}
}  // namespace

// The kind in the frame picks the target: 0 friends, 1 requests, 2 recommendations, 3 the found
// player. For the three lists the user id must also be present, and a miss adds no record.
TEST_F(FriendMessages, DetailGoesIntoTheRecordOfItsListKind) {
    struct Case {
        uint32_t kind;
        uint32_t userId;
        std::map<unsigned, tagUserFriend>* list;   // null: the found player
        // Whether the target must take the frame's values; when false, none of the four records
        // may change.
        bool changes;
    };
    const Case cases[] = {
        {0, 61, &userLocalData.mapUserFriend, true},
        {1, 61, &userLocalData.mapFriendRequest, true},
        {2, 61, &userLocalData.mapFriendRecommend, true},
        {0, 62, &userLocalData.mapUserFriend, false},   // the id is not in that list
        {3, 999, nullptr, true},                        // the found player, whatever its id
        {4, 61, nullptr, false},                        // no such kind
    };
    for (const auto& c : cases) {
        // Each round starts from the same four records, so a change made by one case cannot help
        // or spoil the next.
        userLocalData.initData();
        tagUserFriend start{61, "Before"};
        start.extra = 5;
        start.value64 = 7;
        userLocalData.mapUserFriend[61] = userLocalData.mapFriendRequest[61] = userLocalData.mapFriendRecommend[61] = start;
        userLocalData.foundPlayer = start;
        clearPosts();
        feed(detail(c.userId, c.kind));
        // A detail frame is silent whether or not it was stored.
        EXPECT_TRUE(posted().empty()) << c.kind;
        const tagUserFriend& f = c.list ? c.list->at(61) : userLocalData.foundPlayer;
        if (!c.changes) {
            EXPECT_EQ(f.name, "Before") << c.kind;
            // For an unknown id or kind it is not enough to look at one record, since the detail
            // could have landed in another, so all four are compared.
            const tagUserFriend* others[] = {&userLocalData.mapUserFriend.at(61), &userLocalData.mapFriendRequest.at(61),
                                             &userLocalData.mapFriendRecommend.at(61), &userLocalData.foundPlayer};
            for (const auto* o : others) EXPECT_EQ(o->name, "Before") << c.kind;
            continue;
        }
        EXPECT_EQ(f.name, "Detailed") << c.kind;
        EXPECT_EQ(f.photo, 8u);
        EXPECT_EQ(f.level, 44u);
        EXPECT_EQ(f.moodId, 5u);
        EXPECT_EQ(f.rank, 6u);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(f.seatPet[i], 100u + i);
        for (int i = 0; i < 12; ++i) EXPECT_EQ(f.detail[i], 200u + i);
        // In the found-player case the frame carries 999, and the record still keeps 61.
        EXPECT_EQ(f.userId, 61u) << "the user id stays";
        EXPECT_EQ(f.extra, 5u) << "the word at 72 is not copied";
        EXPECT_EQ(f.value64, 7);
    }
}

TEST_F(FriendMessages, DetailResultAndStatusReplies) {
    // Start at -1 because 0 is an expected result and must not pass when no notification came.
    int id = -1, result = -1, type = -1;
    engine::NotificationCenter::instance().addObserver(this, "NOTIFICATIONFRINEDDETAILRESULT", [&](const engine::Payload& p) {
        auto* d = p.as<FriendDetail>();
        ASSERT_NE(d, nullptr);
        id = d->getId();
        result = d->getResult();
        type = d->getType();
    });
    feed(Msg(20261, 14).i32(2, 71).i32(6, 0).i32(10, 2));
    // The observer captures locals of this test by reference, so it is removed before they go out
    // of scope.
    engine::NotificationCenter::instance().removeAllObservers(this);
    EXPECT_EQ(id, 71);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(type, 2);

    clearPosts();
    // Each reply posts its 16-bit result under its own name. The value is signed, so -1 arrives as
    // -1 and not as 65535.
    feed({Msg(20262, 4).i16(2, 3), Msg(20263, 4).i16(2, -1), Msg(315, 4).i16(2, 4)});
    EXPECT_EQ(posted(), (Posts{{"NOTIFICATIONREQUESTFRIENDRESULT", 3},
                               {"NOTIFICATIONACCEPTFRIENDRESULT", -1},
                               {"NOTIFICATIONSENDUSERMAILRESULT", 4}}));
}

// ---------------------------------------------------------------- mail

TEST_F(FriendMessages, MailRecordIsDecodedFieldByField) {
    // A count of 1 is met by the first mail, which posts the load notice and sets the expected
    // count to 0. Mail 82 below then comes outside a load and posts the arrival notice instead.
    feed({count32(20302, 1), mailRecord(20304, 81)});
    EXPECT_EQ(posted(), (Posts{{"NOTIFICATIONPROTOCOLLOADMAILRESULT", 0}}));
    EXPECT_EQ(net->mailsExpected, 0);
    const tagUserMail& m = userLocalData.mapUserMail.at(81);
    EXPECT_EQ(m.senderId, 77u);
    EXPECT_EQ(m.senderName, "Sender");
    EXPECT_EQ(m.text, "Hello there");
    EXPECT_EQ(m.sendTime, 6000000000LL);
    EXPECT_EQ(m.opened, 0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(m.attachItem[i].itemId, 30001u + i);
        EXPECT_EQ(m.attachItem[i].amount, 1u + i);
    }
    EXPECT_EQ(m.attachGold, 500u);
    EXPECT_EQ(m.attachHonor, 20u);
    EXPECT_EQ(m.attachTaken, 0);
    EXPECT_EQ(m.attachDiamond, 15u);

    clearPosts();
    feed(mailRecord(20304, 82));
    EXPECT_EQ(posted(), (Posts{{"NOTIFICATIONPROTOCOLGETMAILRESULT", 0}}));
}

// Both mailboxes follow the same rule, each with its own frame types, map and notification names.
TEST_F(FriendMessages, MailListsLoadAndAnnounceAsTheirCountsSay) {
    struct Case {
        int countType, mailType;
        std::map<unsigned, tagUserMail>* box;
        const char* loaded;
        const char* arrived;
    };
    const Case cases[] = {
        {20302, 20304, &userLocalData.mapUserMail, "NOTIFICATIONPROTOCOLLOADMAILRESULT", "NOTIFICATIONPROTOCOLGETMAILRESULT"},
        {20303, 20305, &userLocalData.mapSystemMail, "NOTIFICATIONPROTOCOLLOADSYSTEMMAILRESULT",
         "NOTIFICATIONPROTOCOLGETSYSTEMMAILRESULT"},
    };
    for (const auto& c : cases) {
        clearPosts();
        feed(count32(c.countType, 0));
        EXPECT_EQ(posted(), (Posts{{c.loaded, 0}}));
        clearPosts();
        // While a load is open, every mail that leaves the box below the announced count posts an
        // arrival, even a repeated one. Mails 1, 1 and 2 leave the box at 1, 1 and 2 of 3; mail 3
        // then fills it and posts the load notice instead.
        feed({count32(c.countType, 3), mailRecord(c.mailType, 1), mailRecord(c.mailType, 1), mailRecord(c.mailType, 2)});
        EXPECT_EQ(posted(), (Posts{{c.arrived, 0}, {c.arrived, 0}, {c.arrived, 0}})) << "a repeat is not inserted";
        clearPosts();
        feed(mailRecord(c.mailType, 3));
        EXPECT_EQ(posted(), (Posts{{c.loaded, 0}}));
        EXPECT_EQ(c.box->size(), 3u);
    }
}

TEST_F(FriendMessages, MailTextsThatFillTheirFieldsAreTerminatedAndBounded) {
    Msg m = mailRecord(20305, 90);
    // Both texts fill their fields to the last byte and leave no room for a terminator. The stored
    // copies lose one character each, 50 to 49 and 1024 to 1023.
    m.text(10, std::string(50, 'S')).text(60, std::string(1024, 'T'));
    feed(m);
    const tagUserMail& mail = userLocalData.mapSystemMail.at(90);
    EXPECT_EQ(mail.senderName.str(), std::string(49, 'S'));
    EXPECT_EQ(mail.text.str(), std::string(1023, 'T'));
    EXPECT_EQ(mail.sendTime, 6000000000LL) << "the fields after the text are read in place";
}

TEST_F(FriendMessages, DeletionsPostEvenForUnknownMails) {
    userLocalData.mapUserMail[5] = tagUserMail{};
    userLocalData.mapSystemMail[6] = tagUserMail{};
    userLocalData.mapSystemMail[0] = tagUserMail{};
    // Each frame posts its notice, but only mails 5 and 6 go. Id 99 is not in the box, and system
    // mail 0 exists but is kept.
    feed({Msg(20309, 6).i32(2, 5), Msg(20309, 6).i32(2, 99), Msg(20310, 6).i32(2, 6),
          Msg(20310, 6).i32(2, 0)});
    EXPECT_EQ(posted(), (Posts{{"NOTIFICATIONPROTOCOLDELETEMAILCOMPLETED", 0},
                               {"NOTIFICATIONPROTOCOLDELETEMAILCOMPLETED", 0},
                               {"NOTIFICATIONPROTOCOLDELETESYSTEMMAILCOMPLETED", 0},
                               {"NOTIFICATIONPROTOCOLDELETESYSTEMMAILCOMPLETED", 0}}));
    EXPECT_TRUE(userLocalData.mapUserMail.empty());
    EXPECT_EQ(userLocalData.mapSystemMail.count(6), 0u);
    EXPECT_EQ(userLocalData.mapSystemMail.count(0), 1u) << "mail id 0 is never deleted";
}

TEST_F(FriendMessages, AttachmentsAreMarkedTakenOnlyOnSuccessInTheSystemMail) {
    userLocalData.mapSystemMail[8] = tagUserMail{};
    userLocalData.mapSystemMail[9] = tagUserMail{};
    // A user mail with the same id as a system mail, to show that the success reply marks only the
    // system one.
    userLocalData.mapUserMail[8] = tagUserMail{};
    // Mail 8 succeeds with result 0 and is marked taken. Mail 9 fails with 3, which is posted, and
    // its attachments stay available.
    feed({Msg(20314, 8).i32(2, 8).i16(6, 0), Msg(20314, 8).i32(2, 9).i16(6, 3)});
    EXPECT_EQ(posted(), (Posts{{"NOTIFICATIONGETUSERMAILITEMRESULT", 0}, {"NOTIFICATIONGETUSERMAILITEMRESULT", 3}}));
    EXPECT_EQ(userLocalData.mapSystemMail.at(8).attachTaken, 1);
    EXPECT_EQ(userLocalData.mapSystemMail.at(9).attachTaken, 0);
    EXPECT_EQ(userLocalData.mapUserMail.at(8).attachTaken, 0);
}

// ---------------------------------------------------------------- chat

TEST_F(FriendMessages, ChatLinesJoinTheHistoryAndAnnounceTheirKind) {
    feed({chatLine(0, "Ann", "hi all"), chatLine(1, "System", "Bob found a pet")});
    EXPECT_EQ(posted(), (Posts{{"NOTIFICATIONPROTOCOLNEWCHAT", 0}, {"NOTIFICATIONPROTOCOLNEWCHAT", 1}}));
    const auto& history = userLocalData.chatQueue.history;
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].line.kind, 0);
    EXPECT_EQ(history[0].line.sender, "Ann");
    EXPECT_EQ(history[0].line.text, "hi all");
    EXPECT_EQ(history[1].line.kind, 1);
    // Both lines enter the history, but one line is held as unread, here the later of the two.
    ASSERT_EQ(userLocalData.chatQueue.notRead.size(), 1u);
    EXPECT_EQ(userLocalData.chatQueue.notRead[0].line.text, "Bob found a pet");

    clearPosts();
    // These replies consist of the two type bytes alone; their arrival is the whole message.
    feed({Msg(20322, 2), Msg(20323, 2)});
    EXPECT_EQ(posted(), (Posts{{"NOTIFICATIONPROTOCOLSENDCHATCOMPLETED", 0}, {"NOTIFICATIONPROTOCOLSENDCOMPLETEBUSYID", 0}}));
}

TEST_F(FriendMessages, ChatTextsThatFillTheirFieldsAreTerminated) {
    const std::string han = "\xE4\xB8\xAD";   // one 3-byte character
    std::string text = "a";
    // 1 + 33 * 3 = 100 bytes, and one must go to the terminator. Cutting at 99 would leave two
    // bytes of the last character, which starts at 97, so the kept text ends at 97.
    for (int i = 0; i < 33; ++i) text += han;   // exactly 100 bytes, the last character ends at the field's end
    feed(chatLine(0, std::string(50, 'N'), text));
    const tagChatReceive& line = userLocalData.chatQueue.history.back().line;
    EXPECT_EQ(line.sender.str(), std::string(49, 'N'));
    EXPECT_EQ(line.text.size(), 97u) << "cut before the character that no longer fits";
    EXPECT_EQ(line.text.str(), text.substr(0, 97));
}

TEST_F(FriendMessages, ChatHistoryKeepsTheNewest51Lines) {
    std::vector<Msg> lines;
    for (int i = 1; i <= 52; ++i) lines.push_back(chatLine(0, "P", "line " + std::to_string(i)));
    feed(lines);
    const auto& history = userLocalData.chatQueue.history;
    ASSERT_EQ(history.size(), 51u);
    EXPECT_EQ(history.front().line.text, "line 2");
    EXPECT_EQ(history.back().line.text, "line 52");
    EXPECT_EQ(rec.count("NOTIFICATIONPROTOCOLNEWCHAT"), 52u);
    EXPECT_EQ(userLocalData.chatQueue.notRead.size(), 1u);
}

// ---------------------------------------------------------------- short frames

TEST_F(FriendMessages, ShortPayloadsAreDroppedWithoutChangingAnything) {
    // Each frame is built whole and then cut, several by a single byte: the detail from 152 to
    // 151, the mail from 1140 to 1139, the chat line from 154 to 153. Others lose a complete
    // field, such as the result word at 6 of 20314.
    const Msg cases[] = {
        friendRecord(20242, 11, "Short").resize(75),
        friendRecord(20243, 11, "Short").resize(40),
        friendRecord(20250, 11, "Short").resize(75),
        friendRecord(20254, 11, "Short").resize(75),
        friendRecord(20257, 11, "Short").resize(75),
        detail(11, 3).resize(151),
        mailRecord(20304, 11).resize(1139),
        mailRecord(20305, 11).resize(600),
        chatLine(0, "Ann", "hi").resize(153),
        count32(20241, 0).resize(4),
        Msg(20244, 6).i32(2, 11).resize(3),
        Msg(20314, 8).i32(2, 11).resize(6),
        Msg(20261, 14).resize(13),
    };
    // Has the id used in the cut frames, so a partial overwrite of the record or a removal by the
    // cut 20244 would be seen.
    userLocalData.mapUserFriend[11] = tagUserFriend{11, "Kept"};
    for (const auto& c : cases) {
        clearPosts();
        feedRaw(c);
        EXPECT_TRUE(posted().empty()) << c.type();
    }
    EXPECT_EQ(userLocalData.mapUserFriend.size(), 1u);
    EXPECT_EQ(userLocalData.mapUserFriend.at(11).name, "Kept");
    EXPECT_TRUE(userLocalData.mapFriendRequest.empty());
    EXPECT_TRUE(userLocalData.mapFriendRecommend.empty());
    EXPECT_EQ(userLocalData.foundPlayer.userId, 0u);
    EXPECT_TRUE(userLocalData.mapUserMail.empty());
    EXPECT_TRUE(userLocalData.mapSystemMail.empty());
    EXPECT_TRUE(userLocalData.chatQueue.history.empty());
}

TEST_F(FriendMessages, ResetClearsTheCountsAndTheRemovalMark) {
    // Five loads are opened and none gets a record, so all the counts are above 0 before the reset
    // and the zeros below come from initData.
    feed({count32(20241, 4), count32(20249, 4), count32(20253, 4), count32(20302, 4), count32(20303, 4)});
    net->pendingRemoval = 1;
    net->initData();
    EXPECT_EQ(net->friendsExpected, 0);
    EXPECT_EQ(net->friendRequestsExpected, 0);
    EXPECT_EQ(net->recommendsExpected, 0);
    EXPECT_EQ(net->mailsExpected, 0);
    EXPECT_EQ(net->systemMailsExpected, 0);
    EXPECT_EQ(net->pendingRemoval, 0);
}
