// Login and player messages: the login result, the pushed player record with its
// field-by-field notifications, the small results, short and over-long payloads.
#include <functional>

#include "msg_frames.h"

using msgtest::Msg;

namespace {

// Payload offsets of the player record used below.
enum : size_t {
    // Offsets count from the start of the payload, whose first two bytes are the message type. The
    // two texts take 50 bytes each: kEmail covers 4 to 53, kNick 54 to 103, and kPhoto follows at
    // 104.
    kStatus = 2, kEmail = 4, kNick = 54, kPhoto = 104, kLevel = 108, kExp = 112, kVip = 120, kGold = 136,
    kDiamond = 140, kReputeTitle = 148, kVitality = 152, kHonor = 156, kMood = 160, kMelee = 168, kPetCap = 172, kMaxVitality = 188,
    kSpend = 192, kGuide = 200, kFirstPay = 244, kVitalityTime = 264, kOpenTime = 272, kArenaTime = 280,
    kServerTime = 346, kHasRole = 364, kSpare = 376,
};

// The login result (20102) and the player push (20103) share this 394-byte layout. A push built
// from it therefore equals the stored record after a login, and a case changes just the fields it
// is about. The last write lands at 376 + 14 = 390, the 16-bit slot with index 7, which comes back
// as spareFlags[7].
Msg playerRecord(int type) {
    Msg m(type, 394);
    m.text(kNick, "Wanderer").i32(kPhoto, 3).i32(kLevel, 18).i64(kExp, 5230).i32(kVip, 2).i32(kGold, 100)
        .i32(kDiamond, 40).i32(kVitality, 48).i32(kMood, 1).i32(kMelee, 2680).i32(kPetCap, 50)
        .i32(kMaxVitality, 60).i32(kGuide, 10).i64(kOpenTime, 1767225600).i16(kSpare + 14, 7);
    return m;
}

// Adds the status, e-mail and role, which are read from a login result but not from a push.
Msg login(int status) {
    return playerRecord(20102).i16(kStatus, status).text(kEmail, "w@example.org").i32(kHasRole, 1);
}

// A clock that stands still makes the offset between server and local time an exact number.
int64_t fixedLocalClock() { return 1'800'000'000; }

class LoginMessages : public msgtest::MessageTest {
protected:
    void SetUp() override {
        MessageTest::SetUp();
        UserLocalData::setLocalClock(&fixedLocalClock);
    }
    void TearDown() override {
        // The clock is set for the whole process, so it is taken out again, or later tests would
        // run on the frozen time.
        UserLocalData::setLocalClock(nullptr);
        MessageTest::TearDown();
    }
    // The player as a login left it, with nothing recorded yet.
    void loggedIn() {
        // The server time equals the local clock, so the stored offset is 0; a later check relies
        // on that.
        feed(login(0).i64(kServerTime, fixedLocalClock()));
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_EQ(userLocalData.gold, 100);
        rec.clear();
    }
};

}  // namespace

// Only -1 and -2 turn a login away; any other status, such as 5, stores the record. Each case
// names the expected posts and then checks the stored data.
TEST_F(LoginMessages, LoginResultStoresTheRecordOrRefuses) {
    struct Case {
        const char* what;
        Msg message;
        std::vector<std::pair<std::string, int64_t>> posts;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"accepted", login(0).i64(kServerTime, fixedLocalClock() + 1000).i64(kArenaTime, 5000),
         {{"NOTIFICATIONAUTHENTICATEPASS", 0}},
         [] {
             EXPECT_EQ(userLocalData.nickname, "Wanderer");
             EXPECT_EQ(userLocalData.email, "w@example.org");
             EXPECT_EQ(userLocalData.level, 18);
             // A login sets both levels to the same value; a later level up leaves the old one in
             // lastLevel.
             EXPECT_EQ(userLocalData.lastLevel, 18);
             EXPECT_EQ(userLocalData.experience, 5230);
             EXPECT_EQ(userLocalData.gold, 100);
             EXPECT_EQ(userLocalData.maxVitality, 60);
             EXPECT_EQ(userLocalData.serverOpenTime, 1767225600);
             EXPECT_EQ(userLocalData.spareFlags[7], 7);
             EXPECT_EQ(userLocalData.hasRole, 1);
             // Server time minus local clock: the message is stamped 1000 seconds ahead of the
             // fixed clock.
             EXPECT_EQ(userLocalData.serverTimeOffset, 1000);
             EXPECT_EQ(userLocalData.guideState, 1);
             // The cooldown ends 600 after the stamp: 5000 + 600 = 5600. A stamp of INT64_MAX - 1
             // has no room for the 600 and stops at INT64_MAX.
             EXPECT_EQ(userLocalData.arenaCooldownEnd, 5600);
             // An accepted login moves the typed account and password to the saved pair and
             // empties the originals. A refused one leaves the account in place.
             EXPECT_EQ(userLocalData.savedAccount, "key");
             EXPECT_EQ(userLocalData.savedPassword, "secret");
             EXPECT_TRUE(userLocalData.account.empty());
             EXPECT_TRUE(userLocalData.password.empty());
         }},
        {"no arena stamp leaves the cooldown", login(0),
         {{"NOTIFICATIONAUTHENTICATEPASS", 0}},
         [] { EXPECT_EQ(userLocalData.arenaCooldownEnd, 77); }},
        {"an arena stamp at the end of the range does not wrap", login(0).i64(kArenaTime, INT64_MAX - 1),
         {{"NOTIFICATIONAUTHENTICATEPASS", 0}},
         [] { EXPECT_EQ(userLocalData.arenaCooldownEnd, INT64_MAX); }},
        {"refused", login(-1), {{"NOTIFICATIONAUTHENTICATENOPASS", 0}},
         [] {
             // The refused message carries 100 gold too, so 0 shows that the record was not
             // stored.
             EXPECT_EQ(userLocalData.gold, 0);
             EXPECT_EQ(userLocalData.account, "key");
         }},
        {"kicked", login(-2), {{"NOTIFICATIONAUTHENTICATEKICK", 0}},
         [] {
             EXPECT_TRUE(userLocalData.nickname.empty());
             EXPECT_EQ(userLocalData.guideState, -1);
         }},
        {"any other status is accepted", login(5), {{"NOTIFICATIONAUTHENTICATEPASS", 0}}, [] {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The reset comes first so that it cannot wipe the values planted below.
        userLocalData.initData();
        userLocalData.account = "key";
        userLocalData.password = "secret";
        // A marker value: a login without an arena stamp must leave it at 77.
        userLocalData.arenaCooldownEnd = 77;
        rec.clear();
        feed(c.message);
        EXPECT_EQ(posted(), c.posts);
        c.check();
    }
}

// Two kinds of reply: some pass their status as a signed 16-bit number, so 0xFFFF arrives as -1,
// others pass a copy of their first bytes, type included. 20111 is 0x4E8F and shows up as 8F 4E,
// low byte first. The expected strings are given a length because they contain zero bytes.
TEST_F(LoginMessages, SmallRepliesPassTheirStatusOrACopyOfTheirStart) {
    struct Case {
        Msg message;
        const char* name;
        engine::Payload::Kind kind;
        int64_t status;
        std::string bytes;
    };
    const Case cases[] = {
        {Msg(20106, 4).i16(2, 1), "NOTIFICATIONCHANGENAMEPHOTO", engine::Payload::Kind::Integer, 1, ""},
        {Msg(20106, 4).i16(2, -3), "NOTIFICATIONCHANGENAMEPHOTO", engine::Payload::Kind::Integer, -3, ""},
        {Msg(20108, 4).i16(2, 0xFFFF), "NOTIFICATIONCHANGEFIRSTPET", engine::Payload::Kind::Integer, -1, ""},
        {Msg(20109, 2), "NOTIFICATIONAUTHENTICATEKICK", engine::Payload::Kind::None, 0, ""},
        {Msg(20111, 4).i16(2, 1), "NOTIFICATIONHTTPREGISTER", engine::Payload::Kind::Bytes, 0,
         std::string("\x8F\x4E\x01\x00", 4)},
        {Msg(21104, 6).i32(2, 1), "NOTIFICATIONSERVERRESULT", engine::Payload::Kind::Bytes, 0,
         std::string("\x70\x52\x01\x00\x00\x00", 6)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rec.clear();
        feed(c.message);
        // Must hold before the next lines, which read the post through the pointer from last().
        ASSERT_EQ(postedNames(), std::vector<std::string>{c.name});
        const auto* p = rec.last(c.name);
        EXPECT_EQ(p->kind, c.kind);
        EXPECT_EQ(p->integer, c.status);
        EXPECT_EQ(p->bytes, c.bytes);
    }
}

// A push is compared with the stored record field by field, and a field that did not change posts
// nothing. Gold going from 100 to 150 posts the gain of 50 and then the change; a fall to 60 posts
// only the change.
TEST_F(LoginMessages, PlayerPushAnnouncesEachChangedFieldInRecordOrder) {
    struct Case {
        const char* what;
        std::function<void(Msg&)> change;
        std::vector<std::pair<std::string, int64_t>> posts;
        std::function<void()> check;
        // Set for the case where an item use gathers the gains itself: the gold still changes, but
        // the separate gain post is held back.
        bool collecting = false;
    };
    // The large amounts lie above 2,147,483,647, the signed 32-bit limit. Read as signed they
    // would turn negative; as a count, 3,000,000,000 - 100 gives a gain of 2,999,999,900.
    const Case cases[] = {
        {"nothing changed", [](Msg&) {}, {}, [] {}},
        {"gold up", [](Msg& m) { m.i32(kGold, 150); },
         {{"NOTIFICATIONGOLDADDED", 50}, {"NOTIFICATIONGOLDCHANGED", 0}},
         [] { EXPECT_EQ(userLocalData.gold, 150); }},
        {"gold down", [](Msg& m) { m.i32(kGold, 60); }, {{"NOTIFICATIONGOLDCHANGED", 0}},
         [] { EXPECT_EQ(userLocalData.gold, 60); }},
        {"gold up while an item use collects the gains", [](Msg& m) { m.i32(kGold, 150); },
         {{"NOTIFICATIONGOLDCHANGED", 0}}, [] {}, true},
        {"diamonds up", [](Msg& m) { m.i32(kDiamond, 45); },
         {{"NOTIFICATIONDIAMONDADDED", 5}, {"NOTIFICATIONDIAMONDCHANGED", 0}}, [] {}},
        {"gold past the signed range stays a count", [](Msg& m) { m.i32(kGold, 3'000'000'000); },
         {{"NOTIFICATIONGOLDADDED", 2'999'999'900}, {"NOTIFICATIONGOLDCHANGED", 0}},
         [] { EXPECT_EQ(userLocalData.gold, 3'000'000'000u); }},
        {"honour past the signed range", [](Msg& m) { m.i32(kHonor, 2'500'000'000); },
         {{"NOTIFICATIONHONORCHANGED", 0}}, [] { EXPECT_EQ(userLocalData.honor, 2'500'000'000u); }},
        {"the repute title is kept for the arena, silently", [](Msg& m) { m.i32(kReputeTitle, 4); }, {},
         [] { EXPECT_EQ(userLocalData.reputeTitle, 4); }},
        {"portrait only", [](Msg& m) { m.i32(kPhoto, 4); }, {{"NOTIFICATIONUSERNAMECHANGED", 0}},
         [] { EXPECT_EQ(userLocalData.photo, 4); }},
        {"level up", [](Msg& m) { m.i32(kLevel, 19); }, {{"NOTIFICATIONLEVELCHANGED", 0}},
         [] {
             EXPECT_EQ(userLocalData.level, 19);
             EXPECT_EQ(userLocalData.lastLevel, 18);
         }},
        {"first recharge made", [](Msg& m) { m.i16(kFirstPay, 1); }, {{"NOTIFICATIONPAYFIRST", 0}}, [] {}},
        {"first recharge reward taken", [](Msg& m) { m.i16(kFirstPay, 2); }, {},
         [] { EXPECT_EQ(userLocalData.firstPayState, 2); }},
        {"silent fields are stored", [](Msg& m) { m.i32(kPetCap, 80).i32(kMaxVitality, 70).i32(kGuide, 11).i64(kVitalityTime, 9); },
         {},
         [] {
             EXPECT_EQ(userLocalData.petCapacity, 80);
             EXPECT_EQ(userLocalData.maxVitality, 70);
             EXPECT_EQ(userLocalData.guideNode, 11);
             EXPECT_EQ(userLocalData.vitalityTime, 9);
         }},
        {"e-mail, server time and role are not read",
         [](Msg& m) { m.text(kEmail, "other@example.org").i64(kServerTime, 1).i32(kHasRole, 0); }, {},
         [] {
             EXPECT_EQ(userLocalData.email, "w@example.org");
             EXPECT_EQ(userLocalData.hasRole, 1);
             // Had the pushed server time of 1 been read, the offset would be 1 - 1,800,000,000
             // instead of 0.
             EXPECT_EQ(userLocalData.serverTimeOffset, 0);
         }},
        {"several at once, in record order",
         [](Msg& m) {
             // Written out of order on purpose: the posts follow the offsets, from the name at 54
             // to the spending at 192. Experience drops from 5230 to 1, and a drop is announced as
             // well.
             m.text(kNick, "Wanderer2").i32(kMelee, 3000).i32(kVitality, 50).i32(kLevel, 20).i32(kSpend, 6).i64(kExp, 1);
         },
         {{"NOTIFICATIONUSERNAMECHANGED", 0}, {"NOTIFICATIONLEVELCHANGED", 0}, {"NOTIFICATIONEXPERIENCECHANGED", 0},
          {"NOTIFICATIONVITALITYCHANGED", 0}, {"NOTIFICATIONMELEECHANGED", 0}, {"NOTIFICATIONACCUMULATESPENDCHANGE", 0}},
         [] { EXPECT_EQ(userLocalData.nickname, "Wanderer2"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        userLocalData.initData();
        loggedIn();
        // The dispatcher is shared by all cases, so the flag is set every time, also back to
        // false.
        net->collectGains = c.collecting;
        Msg push = playerRecord(20103);
        c.change(push);
        feed(push);
        EXPECT_EQ(posted(), c.posts);
        c.check();
    }
}

// A listener for added gold still reads the old total, while one for added diamonds already reads
// the new one. Code that shows or sums the totals depends on this order.
TEST_F(LoginMessages, GoldIsAnnouncedBeforeItIsStoredAndDiamondsAfter) {
    loggedIn();
    std::vector<int> seen;
    auto& center = engine::NotificationCenter::instance();
    center.addObserver(this, "NOTIFICATIONGOLDADDED", [&](const engine::Payload&) { seen.push_back(userLocalData.gold); });
    center.addObserver(this, "NOTIFICATIONDIAMONDADDED", [&](const engine::Payload&) { seen.push_back(userLocalData.diamond); });
    feed(playerRecord(20103).i32(kGold, 150).i32(kDiamond, 45));
    // 100 is the gold before the push to 150, 45 the diamonds after it. Gold comes first because
    // its offset is lower.
    EXPECT_EQ(seen, (std::vector<int>{100, 45}));
}

TEST_F(LoginMessages, TextsWithoutTerminatorAreCutInsideTheirField) {
    userLocalData.initData();
    // Both texts fill their 50 bytes and leave no terminator, so reading on would run into the
    // next field.
    feed(login(0).text(kEmail, std::string(50, 'e')).text(kNick, std::string(50, 'n')));
    EXPECT_EQ(userLocalData.email, std::string(49, 'e'));
    EXPECT_EQ(userLocalData.nickname, std::string(49, 'n'));
    // A UTF-8 character that the 49-byte cut would split is left out whole.
    std::string name = std::string(48, 'n') + "\xE7\x8C\xAB";   // 51 bytes; only 50 fit
    Msg push = playerRecord(20103);
    // Cut to 50 bytes so that the text stays off kPhoto at 104. Two of the character's three bytes
    // remain, and the 49-byte limit would keep just the first, so the name ends after 48.
    push.text(kNick, name.substr(0, 50));
    feed(push);
    EXPECT_EQ(userLocalData.nickname, std::string(48, 'n'));
}

TEST_F(LoginMessages, ShortRepliesAreDroppedAndLongOnesReadOnlyTheirFields) {
    // The pushes need a stored record to be compared with.
    loggedIn();
    struct Case {
        int type;
        std::vector<uint8_t> payload;
        size_t posts;
    };
    std::vector<uint8_t> shortLogin = login(0).payload();
    shortLogin.resize(300);
    std::vector<uint8_t> shortPush = playerRecord(20103).i32(kGold, 999).payload();
    // The cut at 391 splits the 16-bit flag at offset 390, so even one missing byte of a field
    // drops the whole message.
    shortPush.resize(391);
    // Carries the same 999 gold as the short push. Had that one been stored, this one would find
    // no change and its two posts would be missing.
    std::vector<uint8_t> longPush = playerRecord(20103).i32(kGold, 999).resize(600).payload();
    const Case cases[] = {
        {20102, shortLogin, 0},
        {20102, {0x86, 0x4E}, 0},
        {20103, shortPush, 0},
        {20103, {}, 0},
        {20106, {0x8A, 0x4E, 0x01}, 0},
        {20111, {0x8F, 0x4E, 0x01}, 0},
        {21104, {0x70, 0x52, 0x01, 0x00, 0x00}, 0},
        {20106, {0x8A, 0x4E, 0x01, 0x00, 0xAA, 0xBB, 0xCC}, 1},
        {20103, longPush, 2},   // gold added and changed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " of " << c.payload.size() << " bytes");
        rec.clear();
        // Type and payload are passed separately, so even an empty payload can be fed.
        feedRaw(c.type, c.payload);
        EXPECT_EQ(posted().size(), c.posts);
    }
    EXPECT_EQ(userLocalData.gold, 999);
    EXPECT_EQ(userLocalData.nickname, "Wanderer");
}
