// The friends window against the local game server: the three lists and their badges and
// counts, the action menus, adding, accepting, rejecting and removing, the search by nickname,
// the recommendations with their five-minute wait, a player's detail, the mood and the mail.
#include "social_support.h"
#include "engine/testing/Legibility.h"
#include "ui/PopupWindow.h"
#include "ui/StretchButton.h"

using namespace socialtest;

namespace {

// Message types by which the tests look up requests with served(), sent() and lastRequest(). A
// wrong number here would make the checks for 0 sent requests pass without proving anything.
constexpr int kChangeMood = 20104, kRemoveFriend = 20244, kRequestFriend = 20245, kAcceptFriend = 20246;
constexpr int kRejectFriend = 20247, kRecommends = 20252, kFindFriend = 20256, kDetail = 20259;
// The device clock's value, in seconds, when a test starts. The expected times are worked out from
// it, such as kDay + 300 for the end of the wait.
constexpr int64_t kDay = 1767300000;

// Helpers for working the window the way a player does. A test logs in first, opens the window
// with openFriends(), and then reads the result from three sides: the window's own lists, the
// shared userLocalData and the last request the server received.
class Friends : public SocialTest {
protected:
    // The clock is set after the base class has done its own setup and before any login, so the
    // window sees this fixed time from the start.
    void SetUp() override {
        SocialTest::SetUp();
        setDeviceClock(kDay);
    }
    FriendLayer* openFriends() { return open(FriendLayer::create()); }
    // The tab constants double as positions in the card row, so their order must match the order
    // in which the tabs are laid out.
    bool tapTab(FriendLayer* f, int tab) { return engine::test::tap(f->tabs()->cards()[size_t(tab)].card); }
    // Touches a player's cell and answers with the menu's button of that tag.
    bool choose(FriendLayer* f, int tab, int index, int tag) {
        // The index counts along the tab's list, 0 being the first name. A missing cell, menu or
        // button gives false instead of a null access, so callers wrap the call in ASSERT_TRUE.
        engine::Layer* cell = f->cellOf(tab, index);
        if (!cell || !engine::test::tap(cell)) return false;
        if (!f->actionMenu()) return false;
        StretchButton* b = f->popupButton(tag);
        return b && engine::test::tap(b);
    }
    // Keeps the order of the list, so comparing the result with a vector checks the sorting as
    // well as the members.
    static std::vector<std::string> names(const std::vector<tagUserFriend>& l) {
        std::vector<std::string> out;
        for (const auto& f : l) out.push_back(f.name);
        return out;
    }
    // Gives "" both for a tab without a badge and for a badge without a label. Tests that need the
    // badge to be gone therefore compare badge() with nullptr instead.
    static std::string badgeText(FriendLayer* f, int tab) {
        engine::Node* b = f->badge(tab);
        auto* l = b ? engine::test::findByType<engine::Label>(b) : nullptr;
        return l ? l->getString() : "";
    }
    // Reads a 32-bit value at a byte offset of the newest request of that type. In these tests the
    // first field lies at offset 8, and the detail request has a second one at 12.
    int32_t lastInt(int type, size_t offset) const { return le32(lastRequest(type), offset); }
};

}  // namespace

TEST_F(Friends, ListsFriendsRequestsAndTheirCounts) {
    ASSERT_NE(login(), nullptr);
    FriendLayer* f = openFriends();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(names(f->list(FriendLayer::kFriendsTab)), (std::vector<std::string>{"Bramble", "Juniper"}));
    // The limit is taken from the player's data, so only the "2/" part is fixed by this test.
    EXPECT_EQ(f->friendCount()->getString(), "2/" + std::to_string(userLocalData.getMaxFriend()));
    EXPECT_EQ(badgeText(f, FriendLayer::kRequestsTab), "1");
    EXPECT_EQ(f->badge(FriendLayer::kRecommendTab), nullptr) << "no recommendation yet, no badge";
    engine::Layer* bramble = f->cellOf(FriendLayer::kFriendsTab, 0);
    ASSERT_NE(bramble, nullptr);
    EXPECT_NE(engine::test::dumpTree(bramble).find("Bramble"), std::string::npos);

    // Players fill two rows, column by column: three friends take two columns.
    tagUserFriend third;
    // The friend goes straight into the player's data with no server message, so the open window
    // has not been told. The map is keyed by player id, which is why the key repeats userId.
    third.userId = 503;
    third.name = "Clover";
    userLocalData.mapUserFriend[503] = third;
    // Leaving the tab and coming back makes the window build its list again from the map. Without
    // this round trip the new friend would not have to show.
    ASSERT_TRUE(tapTab(f, FriendLayer::kRequestsTab));
    ASSERT_TRUE(tapTab(f, FriendLayer::kFriendsTab));
    // Cells are counted in whole columns: three friends in two rows need two columns, 2 x 2 = 4
    // cells, the last one without a player. Index 2 is the third friend.
    EXPECT_EQ(f->grid(FriendLayer::kFriendsTab)->cellCount(), 4);
    EXPECT_NE(f->cellOf(FriendLayer::kFriendsTab, 2), nullptr);
    EXPECT_EQ(f->friendCount()->getString(), "3/" + std::to_string(userLocalData.getMaxFriend()));
}

TEST_F(Friends, RecommendationsRefreshOnceEveryFiveMinutes) {
    ASSERT_NE(login(), nullptr);
    FriendLayer* f = openFriends();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(tapTab(f, FriendLayer::kRecommendTab));
    EXPECT_TRUE(f->refreshButton()->isVisible());
    // The refresh button and the countdown button take turns: one is shown exactly while the other
    // is hidden, here and in the loop below.
    EXPECT_FALSE(f->countdownButton()->isVisible());
    ASSERT_TRUE(engine::test::tap(f->refreshButton()));
    // Checked before served(), so the countdown has to start with the tap itself and not with the
    // server's reply.
    EXPECT_EQ(f->countdownLabel()->getString(), "5:00");
    EXPECT_FALSE(f->refreshButton()->isVisible());
    ASSERT_TRUE(served(kRecommends));
    EXPECT_EQ(names(f->list(FriendLayer::kRecommendTab)), (std::vector<std::string>{"Heather", "Sorrel"}));
    EXPECT_EQ(badgeText(f, FriendLayer::kRecommendTab), "2");
    const int64_t end = userLocalData.recommendRefreshTime;
    // The end is kept as a point in time, not as seconds left. The device clock has not moved
    // since SetUp, so it is exactly 300 seconds past kDay.
    EXPECT_EQ(end, kDay + 300);

    // Second by second on the manual clock, the device clock along with it.
    struct Case { int64_t at; const char* shown; bool waiting; };
    // Seconds since the tap, in rising order because the loop only moves the clock forward. At 61
    // there are 300 - 61 = 239 seconds left, shown as 3:59; at 300 the wait is over and the
    // refresh button returns.
    const Case cases[] = {{1, "4:59", true}, {2, "4:58", true}, {61, "3:59", true}, {299, "0:01", true}, {300, "", false}};
    for (const Case& c : cases) {
        // The device clock goes up before the harness runs its second, so whatever updates in that
        // second already sees the new time. Both must move together, one second at a time.
        while (deviceSeconds() < kDay + c.at) {
            ++deviceSeconds();
            harness_.advance(1);
        }
        EXPECT_EQ(f->countdownButton()->isVisible(), c.waiting) << c.at;
        EXPECT_EQ(f->refreshButton()->isVisible(), !c.waiting) << c.at;
        if (c.waiting) {
            // The label is compared only while waiting. The handler is then called directly,
            // because the hidden refresh button cannot be tapped.
            EXPECT_EQ(f->countdownLabel()->getString(), c.shown) << c.at;
            // A refresh while waiting asks nothing.
            f->StrectButtonTouchEnded(FriendLayer::kRefresh, nullptr);
        }
    }
    // The handler was called in four waiting cases. Thirty frames give a wrongly sent request time
    // to arrive, and the count must still be the one from the first tap.
    harness_.stepFrames(30);
    EXPECT_EQ(sent(kRecommends), 1u);
}

TEST_F(Friends, AddingARecommendedPlayer) {
    nlohmann::json s = loadtest::scenarioJson("default.json");
    // Adds four pushes to the scenario, "asked1" to "asked4", each a single message with its own
    // status. The loop at the end of the test triggers them by these names.
    for (int status = 1; status <= 4; ++status)
        s["pushes"]["asked" + std::to_string(status)] = {{{"type", 20262}, {"fields", {{"status", status}}}}};
    ASSERT_NE(login(s), nullptr);
    FriendLayer* f = openFriends();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(tapTab(f, FriendLayer::kRecommendTab));
    ASSERT_TRUE(engine::test::tap(f->refreshButton()));
    ASSERT_TRUE(served(kRecommends));
    // The first recommendation is Heather, whose id 701 must be in the request. She then leaves
    // the list, and the badge falls from 2 to 1.
    ASSERT_TRUE(choose(f, FriendLayer::kRecommendTab, 0, FriendLayer::kAdd));
    EXPECT_EQ(f->actionMenu(), nullptr) << "the menu closes";
    ASSERT_TRUE(served(kRequestFriend));
    EXPECT_EQ(lastInt(kRequestFriend, 8), 701);
    EXPECT_EQ(names(f->list(FriendLayer::kRecommendTab)), (std::vector<std::string>{"Sorrel"}));
    EXPECT_EQ(badgeText(f, FriendLayer::kRecommendTab), "1");
    EXPECT_EQ(toastOn(f), "") << "a request sent needs no word";

    struct Case { int status; int toast; };
    // The toast numbers do not follow the statuses in order: status 1 gives 411 but status 2 gives
    // 410. The three seconds after each case give its toast time to leave.
    for (const Case& c : {Case{1, 411}, Case{2, 410}, Case{3, 412}, Case{4, 413}}) {
        ASSERT_TRUE(server_->command("push asked" + std::to_string(c.status)));
        ASSERT_TRUE(stepUntil([&] { return toastOn(f) == text(c.toast); })) << c.status;
        harness_.advance(3);
    }
}

TEST_F(Friends, AcceptingARequestMakesAFriend) {
    ASSERT_NE(login(), nullptr);
    FriendLayer* f = openFriends();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(tapTab(f, FriendLayer::kRequestsTab));
    EXPECT_EQ(names(f->list(FriendLayer::kRequestsTab)), (std::vector<std::string>{"Thistle"}));
    ASSERT_TRUE(choose(f, FriendLayer::kRequestsTab, 0, FriendLayer::kAccept));
    ASSERT_TRUE(served(kAcceptFriend));
    EXPECT_EQ(lastInt(kAcceptFriend, 8), 601);
    // The new friend comes last, after ids 501 and 502, because his id is 601.
    EXPECT_EQ(names(f->list(FriendLayer::kFriendsTab)), (std::vector<std::string>{"Bramble", "Juniper", "Thistle"}));
    EXPECT_TRUE(f->list(FriendLayer::kRequestsTab).empty()) << "the accepted request has left its tab";
    // An emptied list takes the badge away altogether; it does not leave one that reads 0.
    EXPECT_EQ(f->badge(FriendLayer::kRequestsTab), nullptr);
}

TEST_F(Friends, RejectingTheLastRequestTakesItsBadge) {
    ASSERT_NE(login(), nullptr);
    FriendLayer* f = openFriends();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(tapTab(f, FriendLayer::kRequestsTab));
    // The recorder has to exist before the request is rejected, or it would miss the post checked
    // at the end.
    engine::test::NotificationRecorder posts;
    ASSERT_TRUE(choose(f, FriendLayer::kRequestsTab, 0, FriendLayer::kReject));
    ASSERT_TRUE(served(kRejectFriend));
    EXPECT_EQ(lastInt(kRejectFriend, 8), 601);
    EXPECT_TRUE(f->list(FriendLayer::kRequestsTab).empty());
    EXPECT_EQ(f->badge(FriendLayer::kRequestsTab), nullptr);
    ASSERT_NE(posts.last(FriendLayer::FRIENDREQUEST), nullptr);
    // The post carries the number of requests still open. The only one was rejected, so it is 0,
    // which tells listeners outside this window that nothing is waiting.
    EXPECT_EQ(posts.last(FriendLayer::FRIENDREQUEST)->integer, 0);
}

TEST_F(Friends, RemovingAFriendAsksFirst) {
    ASSERT_NE(login(), nullptr);
    FriendLayer* f = openFriends();
    ASSERT_NE(f, nullptr);
    // The first answer (cancel) only closes the question.
    ASSERT_TRUE(choose(f, FriendLayer::kFriendsTab, 1, FriendLayer::kRemove));
    // Choosing remove sends nothing yet; it only puts this question over the window.
    PopupWindow* ask = engine::test::findByType<PopupWindow>(f);
    ASSERT_NE(ask, nullptr);
    // The friend's name stands between two texts of the language table, so the check holds in
    // whichever language is loaded.
    EXPECT_EQ(ask->getLabel()->getString(), text(403) + " Juniper " + text(404));
    ASSERT_TRUE(engine::test::tap(ask->getFirstButton()));
    EXPECT_EQ(engine::test::findByType<PopupWindow>(f), nullptr);
    // Waits some frames before counting, since a request sent by mistake would need time to reach
    // the server.
    harness_.stepFrames(20);
    EXPECT_EQ(sent(kRemoveFriend), 0u);
    // The second removes.
    ASSERT_TRUE(choose(f, FriendLayer::kFriendsTab, 1, FriendLayer::kRemove));
    // Looked up again because the first question has left the tree, so the old pointer must not be
    // used.
    ask = engine::test::findByType<PopupWindow>(f);
    ASSERT_NE(ask, nullptr);
    ASSERT_TRUE(engine::test::tap(ask->getSecondButton()));
    ASSERT_TRUE(served(kRemoveFriend));
    EXPECT_EQ(lastInt(kRemoveFriend, 8), 502);
    EXPECT_EQ(toastOn(f), text(408));
    EXPECT_EQ(names(f->list(FriendLayer::kFriendsTab)), (std::vector<std::string>{"Bramble"}));
}

TEST_F(Friends, AFriendGoneMeanwhileIsNotActedOn) {
    ASSERT_NE(login(), nullptr);
    FriendLayer* f = openFriends();
    ASSERT_NE(f, nullptr);
    // The three actions that need the friend to be there still. Each must look the friend up again
    // when its button is tapped, not rely on what was known when the menu opened.
    for (int tag : {FriendLayer::kRemove, FriendLayer::kDetail, FriendLayer::kMail}) {
        // The cell is tapped here by hand because choose() opens the menu and taps the button in
        // one go, which leaves no moment to remove the friend in between.
        engine::Layer* cell = f->cellOf(FriendLayer::kFriendsTab, 0);
        ASSERT_TRUE(cell && engine::test::tap(cell));
        const tagUserFriend kept = userLocalData.mapUserFriend.at(501);
        userLocalData.mapUserFriend.erase(501);   // removed by the other side while the menu was open
        ASSERT_TRUE(engine::test::tap(f->popupButton(tag))) << tag;
        EXPECT_EQ(toastOn(f), text(414)) << tag;
        // The refused action also refreshes the list: Bramble is gone from it without a change of
        // tab.
        EXPECT_EQ(names(f->list(FriendLayer::kFriendsTab)), (std::vector<std::string>{"Juniper"})) << tag;
        EXPECT_EQ(engine::test::findByType<PopupWindow>(f), nullptr) << tag;
        // Puts the friend back and switches tabs so that the list shows Bramble at index 0 again
        // for the next action.
        userLocalData.mapUserFriend[501] = kept;
        ASSERT_TRUE(tapTab(f, FriendLayer::kRequestsTab));
        ASSERT_TRUE(tapTab(f, FriendLayer::kFriendsTab));
        harness_.advance(3);
    }
    harness_.stepFrames(20);
    // Remove and detail would each send a request, so both counts must be 0. Mail opens a page
    // instead, which is why it is checked by looking for that layer.
    EXPECT_EQ(sent(kRemoveFriend) + sent(kDetail), 0u);
    EXPECT_EQ(engine::test::findByType<MailLayer>(running()), nullptr);
}

TEST_F(Friends, SearchTakesFourToSixteenBytes) {
    nlohmann::json s = loadtest::scenarioJson("default.json");
    // Two answers to a search that the server can push unasked: status 1 for no such player and
    // status 2 for a failed search.
    s["pushes"]["nobody"] = {{{"type", 20258}, {"fields", {{"status", 1}}}}};
    s["pushes"]["broken"] = {{{"type", 20258}, {"fields", {{"status", 2}}}}};
    ASSERT_NE(login(s), nullptr);
    FriendLayer* f = openFriends();
    ASSERT_NE(f, nullptr);
    struct Case { std::string name; bool asks; };
    // The length counts in bytes of UTF-8, where each of these Chinese characters takes three. Two
    // of them make 6 and pass, six make 18 and are too long, while "abcd" sits exactly on the
    // lower limit of 4.
    const Case cases[] = {
        {"abc", false},
        {"一", false},                  // three bytes
        {"一二", true},                 // six
        {"abcd", true},
        {"一二三四五六", false},        // eighteen
    };
    // Counts the searches that should reach the server. served() waits for that many, so an
    // earlier search cannot stand in for a later one.
    size_t asked = 0;
    for (const Case& c : cases) {
        f->searchBox()->setText(c.name);
        ASSERT_TRUE(engine::test::tap(f->queryButton()));
        if (c.asks) {
            ASSERT_TRUE(served(kFindFriend, ++asked)) << c.name;
            EXPECT_EQ(textAt(lastRequest(kFindFriend), 8, 50), c.name);
            EXPECT_TRUE(f->inSearchMode());
            // The result is shown in the recommendations' tab, so a search selects that tab and
            // replaces its list.
            EXPECT_EQ(f->tabs()->selectedIndex(), FriendLayer::kRecommendTab);
            EXPECT_EQ(names(f->list(FriendLayer::kRecommendTab)), (std::vector<std::string>{"Yarrow"}));
            EXPECT_EQ(f->searchBox()->getText(), "") << "the field empties";
        } else {
            EXPECT_EQ(toastOn(f), text(405)) << c.name;
        }
        harness_.advance(3);
    }
    harness_.stepFrames(20);
    // The refused names must have added nothing: of five names tried, two were sent.
    EXPECT_EQ(sent(kFindFriend), asked);

    ASSERT_TRUE(server_->command("push nobody"));
    ASSERT_TRUE(stepUntil([&] { return toastOn(f) == text(406); }));
    // An answer without a match clears the earlier result, so Yarrow does not stay on show under
    // the message.
    EXPECT_TRUE(f->list(FriendLayer::kRecommendTab).empty());
    harness_.advance(3);
    ASSERT_TRUE(server_->command("push broken"));
    ASSERT_TRUE(stepUntil([&] { return toastOn(f) == text(409); }));
    // Leaving the tab ends the search.
    ASSERT_TRUE(tapTab(f, FriendLayer::kFriendsTab));
    EXPECT_FALSE(f->inSearchMode());
}

TEST_F(Friends, DetailShowsThePlayerAndTheSeats) {
    nlohmann::json s = loadtest::scenarioJson("default.json");
    // Changes only these fields of the scenario's detail reply; the rest keep their default
    // values.
    s["replies"]["20259"][0]["fields"]["seat1"] = 1;      // pets of pet.csv on the first seats
    s["replies"]["20259"][0]["fields"]["seat2"] = 4;
    s["replies"]["20259"][0]["fields"]["seat3"] = 7;
    s["replies"]["20259"][0]["fields"]["detail1"] = 12;   // the first seat's level
    s["replies"]["20259"][0]["fields"]["detail7"] = 7;    // and its stars
    s["replies"]["20259"][0]["fields"]["detail8"] = 0;    // the other seats show none
    s["replies"]["20259"][0]["fields"]["detail9"] = 0;
    ASSERT_NE(login(s), nullptr);
    FriendLayer* f = openFriends();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(choose(f, FriendLayer::kFriendsTab, 0, FriendLayer::kDetail));
    ASSERT_TRUE(served(kDetail));
    EXPECT_EQ(lastInt(kDetail, 8), 501);
    // The second field of the request tells what kind of player is asked about; for a friend it is
    // 0.
    EXPECT_EQ(lastInt(kDetail, 12), 0) << "a friend's detail";
    ASSERT_NE(f->detailCard(), nullptr);
    const std::string tree = engine::test::dumpTree(f->detailCard());
    EXPECT_NE(tree.find("Bramble"), std::string::npos);
    EXPECT_NE(tree.find(text(400) + " : 21"), std::string::npos);
    EXPECT_NE(tree.find(text(401) + ": 300"), std::string::npos);
    // The reply is also written into the friend's entry in the player's data, where seats count
    // from 0, so seat1 arrives as seatPet[0].
    EXPECT_EQ(userLocalData.mapUserFriend.at(501).seatPet[0], 1u);
    // Seven stars: five drawn, the first two of the second kind.
    std::vector<engine::Sprite*> sprites;
    engine::test::findAllByType(f->detailCard(), sprites);
    // Two pictures tell the kinds apart. With five places, 7 - 5 = 2 stars become the second kind
    // and the other 5 - 2 = 3 stay as they are. The other seats have 0 stars, so they add nothing
    // to either count.
    int stars2 = 0, stars3 = 0;
    for (engine::Sprite* sp : sprites) {
        if (sp->getTexture() && sp->getTexture()->sourcePath().find("GIconStar2") != std::string::npos) ++stars2;
        if (sp->getTexture() && sp->getTexture()->sourcePath().find("GIconStar3") != std::string::npos) ++stars3;
    }
    EXPECT_EQ(stars2, 2);
    EXPECT_EQ(stars3, 3);
    // Over a scene that let the icon sheets go, every seat still shows its pictures.
    engine::test::LegibilityOptions only;
    // The whole scene is checked as it is drawn, but only faults within the card count, so the
    // window behind it cannot fail this test.
    only.within = f->detailCard();
    const engine::test::LegibilityReport report = engine::test::checkLegibility(running(), only);
    EXPECT_TRUE(report.ok()) << report.text();
    ASSERT_TRUE(engine::test::tap(f->popupButton(FriendLayer::kCloseDetail)));
    EXPECT_EQ(f->detailCard(), nullptr);
}

TEST_F(Friends, AChosenMoodIsSentOnClose) {
    // A button's tag is its mood plus 19, so tag 22 is mood 3 and tag 20 is mood 1. Only a mood
    // that differs from the present one is worth a request.
    struct Case { int tag; bool sends; };
    for (const Case& c : {Case{22, true}, Case{20, false}}) {   // mood 3; mood 1 is the player's own
        ASSERT_NE(login(), nullptr);
        FriendLayer* f = openFriends();
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(engine::test::tap(f->moodButton()));
        ASSERT_NE(f->moodChooser(), nullptr);
        for (int tag = 20; tag <= 28; ++tag) EXPECT_NE(f->popupButton(tag), nullptr) << tag;
        EXPECT_EQ(f->popupButton(29), nullptr) << "three rows of three";
        ASSERT_TRUE(engine::test::tap(f->popupButton(c.tag)));
        EXPECT_EQ(f->moodChooser(), nullptr);
        // The choice is held by the window for now; the request goes out when the window closes.
        EXPECT_EQ(f->chosenMood(), c.tag - 19);
        ASSERT_TRUE(engine::test::tap(f->closeButton()));
        animate();
        EXPECT_EQ(engine::test::findByType<FriendLayer>(running()), nullptr);
        // Matters for the case that sends nothing: a wrong request gets twenty frames to arrive
        // before the count is taken.
        harness_.stepFrames(20);
        if (c.sends) {
            ASSERT_TRUE(served(kChangeMood));
            EXPECT_EQ(lastInt(kChangeMood, 8), 3);
        } else {
            EXPECT_EQ(sent(kChangeMood), 0u);
        }
        // The second case logs in anew and expects a count of 0, so the session that sent a mood
        // has to be over first.
        endSession(server_);
    }
}

TEST_F(Friends, MailToAFriendOpensTheComposePage) {
    ASSERT_NE(login(), nullptr);
    FriendLayer* f = openFriends();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(choose(f, FriendLayer::kFriendsTab, 0, FriendLayer::kMail));
    // Lets the change of windows play out; only then is the friends window gone and the mail page
    // in its place.
    animate();
    EXPECT_EQ(engine::test::findByType<FriendLayer>(running()), nullptr);
    MailLayer* mail = engine::test::findByType<MailLayer>(running());
    ASSERT_NE(mail, nullptr);
    EXPECT_EQ(mail->getZOrder(), 10000);
    EXPECT_EQ(mail->tabs()->selectedIndex(), MailLayer::kWriteTab);
    // The recipient is filled in from the chosen friend, so the player can start writing at once.
    EXPECT_EQ(mail->writePage()->recipientBox()->getText(), "Bramble");
}

TEST_F(Friends, ATouchOutsideTheMenuClosesIt) {
    ASSERT_NE(login(), nullptr);
    FriendLayer* f = openFriends();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(engine::test::tap(f->cellOf(FriendLayer::kFriendsTab, 0)));
    ASSERT_NE(f->actionMenu(), nullptr);
    // A friend's menu offers these three actions; the menus of the other tabs have their own, such
    // as accept and reject.
    EXPECT_NE(f->popupButton(FriendLayer::kMail), nullptr);
    EXPECT_NE(f->popupButton(FriendLayer::kRemove), nullptr);
    EXPECT_NE(f->popupButton(FriendLayer::kDetail), nullptr);
    // A point near the corner of the screen, outside the menu. The touch may close the menu only,
    // not the window below it.
    engine::test::tapAt(Vec2(5, 5));
    EXPECT_EQ(f->actionMenu(), nullptr);
    EXPECT_NE(engine::test::findByType<FriendLayer>(running()), nullptr) << "the window stays";
}
