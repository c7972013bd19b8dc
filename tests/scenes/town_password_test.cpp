// The password change: its rules, the account server's answers against the local server (the
// account file rewritten only on success), a lost server and an unreadable answer.
#include "scenes/town/ChangePassword.h"

#include "net/RefString.h"
#include "scenes/town/PopBoxLayer.h"
#include "town_support.h"

using namespace towntest;

TEST(PasswordRules, TheFirstBrokenRuleGivesTheText) {
    // valid: what validData says, which leaves the saved password aside.
    struct Case { const char* old; const char* fresh; const char* repeat; int text; bool valid; };
    // refusalText gives the number of the text to show, or 0 when nothing is wrong. A wrong old
    // password (928) comes before a repeat that differs (924), and that comes before the length:
    // "abcde" with "abcdf" gives 924, not 926. Length is counted in characters: six Chinese ones
    // get past it and fail as not being letters (927), while two of them, six bytes long, are too
    // short (926). More than 16 characters gives 927, not 926.
    const Case cases[] = {
        {"secret1", "abc123x", "abc123x", 0, true},
        {"secret1", "Ab12345678901234", "Ab12345678901234", 0, true},      // 16 characters
        {"secret1", "abcde", "abcde", 926, false},                          // five characters, typed twice
        {"secret1", "abc12!x", "abc12!x", 927, false},                      // a punctuation mark
        {"secret1", "abc 12x", "abc 12x", 927, false},                      // a blank
        {"secret1", "Ab123456789012345", "Ab123456789012345", 927, false},  // 17 characters
        {"secret1", "\xE5\xAF\x86\xE7\xA0\x81\xE5\xAF\x86\xE7\xA0\x81\xE5\xAF\x86\xE7\xA0\x81",
         "\xE5\xAF\x86\xE7\xA0\x81\xE5\xAF\x86\xE7\xA0\x81\xE5\xAF\x86\xE7\xA0\x81", 927, false},   // six, not letters
        {"secret1", "\xE5\xAF\x86\xE7\xA0\x81", "\xE5\xAF\x86\xE7\xA0\x81", 926, false},   // two characters of six bytes
        {"secret1", "secret1", "secret1", 925, false},                      // well formed, equal to the old one
        {"secret1", "abc123x", "abc123y", 924, false},
        {"secret1", "abcde", "abcdf", 924, false},                          // the repeat is checked before the length
        {"wrong99", "abc123x", "abc123x", 928, true},
        {"wrong99", "abc", "xyz", 928, false},                              // the old password first, whatever else
        {"", "", "", 928, false},
    };
    for (const Case& c : cases) {
        // The first argument stands for the saved password. validData does not get it, so a row
        // with a wrong old password can be refused with 928 and still be valid.
        EXPECT_EQ(ChangePassword::refusalText("secret1", c.old, c.fresh, c.repeat), c.text)
            << c.old << " / " << c.fresh << " / " << c.repeat;
        EXPECT_EQ(ChangePassword::validData(c.old, c.fresh, c.repeat), c.valid) << c.fresh;
    }
}

TEST(PasswordRules, TheAnswerIsTheValueUnderTheRoot) {
    struct Case { const char* xml; int code; };
    // -1 means that no code could be read: no value element, a root left open, text that is not
    // XML, or a null pointer. The name of the root does not matter, as "result" and "r" both work.
    const Case cases[] = {
        {"<result><value>6</value></result>", 6},
        {"<?xml version=\"1.0\"?><r><value>11</value></r>", 11},
        {"<r><other>3</other></r>", -1},
        {"<r><value>2</value>", -1},
        {"not xml", -1},
        {nullptr, -1},
    };
    // The null row needs a word of its own in the message, because a null char pointer must not be
    // streamed.
    for (const Case& c : cases) EXPECT_EQ(ChangePassword::getChangePasswordInfo(c.xml), c.code) << (c.xml ? c.xml : "null");
}

namespace {
class PasswordDialog : public TownTest {
protected:
    // The base SetUp runs first, then the account file is written anew for each test, so a
    // password changed by one test does not reach the next. The arguments are account, password,
    // address, port, server name and nickname. All are strings, so a swapped pair would compile.
    void SetUp() override {
        TownTest::SetUp();
        // The account file of the last login; only a change that succeeds may rewrite it.
        ASSERT_TRUE(FileOp::writeFile(FileOp::accountFilePath(), "tester", "secret1", "127.0.0.1", "8073", "Local",
                                      "Wanderer"));
    }
    ChangePassword* openDialog() { return open(ChangePassword::create()); }
    // Types into the three boxes as a player would. The button is left to confirm(), so a test can
    // look at the dialog in between.
    void fill(ChangePassword* d, const std::string& old, const std::string& fresh, const std::string& repeat) {
        type(d->box(ChangePassword::kOld), old);
        type(d->box(ChangePassword::kNew), fresh);
        type(d->box(ChangePassword::kRepeat), repeat);
    }
    bool confirm(ChangePassword* d) { return engine::test::tap(buttonTagged(d, ChangePassword::kConfirm)); }
    // A missing or unreadable file gives a text that no test uses as a password. The comparison
    // then fails with a clear message, and an empty result is never dereferenced.
    static std::string savedFilePassword() {
        auto fields = FileOp::readAccountFile(FileOp::accountFilePath());
        return fields ? fields->password : "(no file)";
    }
    static size_t postsTo(const testing_support::HttpServerProcess& http, const char* path) {
        size_t n = 0;
        for (const std::string& line : http.requestLog())
            if (line.find(path) != std::string::npos) ++n;
        return n;
    }
};
}  // namespace

TEST_F(PasswordDialog, ARefusedRuleShowsItsTextAndSendsNothing) {
    testing_support::HttpServerProcess http({"--account", "tester:secret1"});
    ASSERT_TRUE(http.ok());
    useAccountServer(http);
    ChangePassword* d = openDialog();
    // The old password is right and the repeat matches, so the length is the one rule broken.
    fill(d, "secret1", "abcde", "abcde");
    ASSERT_TRUE(confirm(d));
    EXPECT_EQ(toastOn(d->panel()), text(926));
    EXPECT_FALSE(d->isWaiting());
    // Leaves time for a request to reach the server's log, so that the count of zero means none
    // was sent.
    harness_->advance(0.5);
    EXPECT_EQ(postsTo(http, "/change_password.php"), 0u);
    EXPECT_EQ(savedFilePassword(), "secret1");
}

TEST_F(PasswordDialog, ASuccessKeepsTheNewPasswordInTheLoginAndTheFileAndShowsItMasked) {
    testing_support::HttpServerProcess http({"--account", "tester:secret1"});
    ASSERT_TRUE(http.ok());
    useAccountServer(http);
    ChangePassword* d = openDialog();
    fill(d, "secret1", "newpass12", "newpass12");
    ASSERT_TRUE(confirm(d));
    // Waiting begins with the tap itself, before any frame is stepped. The other tests rely on
    // this when they wait for isWaiting() to become false: if it started later, their wait could
    // end before the request had begun.
    EXPECT_TRUE(d->isWaiting());
    ASSERT_TRUE(stepUntil([&] { return d->panel()->getChildByTag(ChangePassword::kPopBoxTag) != nullptr; }));

    // The new password must reach two places, the login in memory and the account file. With just
    // one of them changed, the running game and the next start would use different passwords.
    EXPECT_EQ(userLocalData.savedPassword, "newpass12");
    EXPECT_EQ(savedFilePassword(), "newpass12");
    // The whole file is rewritten for the new password, so the other five fields are checked to
    // have kept their values.
    auto fields = FileOp::readAccountFile(FileOp::accountFilePath());
    ASSERT_TRUE(fields);
    EXPECT_EQ(fields->account, "tester");
    EXPECT_EQ(fields->serverAddress, "127.0.0.1");
    EXPECT_EQ(fields->serverPort, "8073");
    EXPECT_EQ(fields->serverName, "Local");
    EXPECT_EQ(fields->nickname, "Wanderer");
    // The file never holds the password as typed, and the next login reads it back.
    const std::string raw = engine::FileUtils::instance().getFileData(FileOp::accountFilePath()).value_or("");
    // The raw bytes are searched, not the fields that readAccountFile gives back, because that
    // function returns the password in readable form.
    EXPECT_EQ(raw.find("newpass12"), std::string::npos);
    // The copy in memory is emptied first, so the password checked below has to come from the
    // file.
    userLocalData.savedPassword.clear();
    ASSERT_TRUE(userLocalData.parseUserFileData());
    EXPECT_EQ(userLocalData.password, "newpass12");

    auto* box = dynamic_cast<PopBoxLayer*>(d->panel()->getChildByTag(ChangePassword::kPopBoxTag));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->line(0)->getString(), text(933));
    EXPECT_EQ(box->line(1)->getString(), text(934) + "tester");
    // One star for each character: "newpass12" has nine, so nine stars are expected.
    EXPECT_EQ(box->line(2)->getString(), text(935) + "*********");
    engine::test::LegibilityOptions onTheBox;
    // Limits the check to the box, leaving out the texts of the dialog that lies behind it.
    onTheBox.within = box;
    EXPECT_TRUE(engine::test::checkLegibility(running(), onTheBox).ok())
        << engine::test::checkLegibility(running(), onTheBox).text();
    ASSERT_TRUE(engine::test::tap(box->okButton()));
    EXPECT_EQ(d->panel()->getChildByTag(ChangePassword::kPopBoxTag), nullptr) << "gone at once, without animation";

    // The server holds the new password: the old one is refused now.
    fill(d, "newpass12", "third333", "third333");
    ASSERT_TRUE(confirm(d));
    // The box appears again only if the server took "newpass12" as the current password, which
    // shows that the first change really happened there.
    ASSERT_TRUE(stepUntil([&] { return d->panel()->getChildByTag(ChangePassword::kPopBoxTag) != nullptr; }));
    EXPECT_EQ(postsTo(http, "/change_password.php"), 2u);
}

TEST_F(PasswordDialog, EachRefusalOfTheServerShowsItsTextAndKeepsTheOldPassword) {
    struct Case { std::vector<std::string> faults; int text; };
    // Codes with a text of their own come first. 40 and -3 have none and fall back to 912, the
    // text code 12 has too. The last two rows are no codes at all: an answer that cannot be read
    // gives 916 and an HTTP error gives 915.
    const Case cases[] = {
        {{"--fault", "code=2"}, 902},
        {{"--fault", "code=0"}, 900},
        {{"--fault", "code=11"}, 911},
        {{"--fault", "code=12"}, 912},
        {{"--fault", "code=40"}, 912},      // a code without a text of its own
        {{"--fault", "code=-3"}, 912},
        {{"--fault", "malformed-xml"}, 916},
        {{"--fault", "status=500"}, 915},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--account", "tester:secret1"};
        // The fault is added after the account, giving for example --account tester:secret1
        // --fault code=2. The account is the right one in each row, so the fault alone causes the
        // refusal.
        args.insert(args.end(), c.faults.begin(), c.faults.end());
        testing_support::HttpServerProcess http(args);
        ASSERT_TRUE(http.ok());
        useAccountServer(http);
        ChangePassword* d = openDialog();
        fill(d, "secret1", "newpass12", "newpass12");
        ASSERT_TRUE(confirm(d));
        // faults[1] is the value after "--fault", such as "code=2", and names the row in a
        // failure.
        ASSERT_TRUE(stepUntil([&] { return !d->isWaiting(); })) << c.faults[1];
        EXPECT_EQ(toastOn(d->panel()), text(c.text)) << c.faults[1];
        EXPECT_EQ(d->panel()->getChildByTag(ChangePassword::kPopBoxTag), nullptr);
        // After a refusal neither the login nor the file may hold the new password, since the
        // server still expects the old one.
        EXPECT_EQ(userLocalData.savedPassword, "secret1");
        EXPECT_EQ(savedFilePassword(), "secret1");
        d->removeFromParent();
        harness_->stepFrames(1);
    }
}

TEST_F(PasswordDialog, NoAccountServerShowsTheNetworkText) {
    ChangePassword* d = openDialog();   // the fixture points at a closed port
    fill(d, "secret1", "newpass12", "newpass12");
    ASSERT_TRUE(confirm(d));
    // This wait gets a limit of its own, as a connection that fails may take longer to be reported
    // than an answer from a running server.
    ASSERT_TRUE(stepUntil([&] { return !d->isWaiting(); }, 20));
    EXPECT_EQ(toastOn(d->panel()), text(915));
    EXPECT_EQ(userLocalData.savedPassword, "secret1");
    EXPECT_EQ(savedFilePassword(), "secret1");
}

TEST_F(PasswordDialog, AnswersToOtherRequestsAreNotTakenForItsOwn) {
    ChangePassword* d = openDialog();
    // Notifications go to whoever listens, so the dialog also hears about requests made elsewhere.
    // It has not been confirmed and is not waiting here, so it must let the two errors and the
    // answer pass.
    engine::NotificationCenter::instance().post(kNotifyHttpNetError);
    engine::NotificationCenter::instance().post(kNotifyParseXmlError);
    auto* six = new RefString("6");
    engine::NotificationCenter::instance().post(kNotifyHttpChangePassword, six);
    // The test gives up its own reference after the post has returned, so the text stays valid
    // while the listeners are being called.
    six->release();
    EXPECT_EQ(toastOn(d->panel()), "");
    EXPECT_EQ(d->panel()->getChildByTag(ChangePassword::kPopBoxTag), nullptr);
    EXPECT_EQ(userLocalData.savedPassword, "secret1");
}

TEST_F(PasswordDialog, ATouchOnARowsFrameBesideItsBoxOpensThatBox) {
    ChangePassword* d = openDialog();
    for (int f : {ChangePassword::kOld, ChangePassword::kNew, ChangePassword::kRepeat}) {
        engine::EditBox* b = d->box(ChangePassword::Field(f));
        // The box's rectangle is in the coordinates of its parent, which is why the parent
        // converts the point to world space before the touch.
        const engine::Rect r = b->boundingBox();
        // Inside the frame, a few units left of the box.
        const Vec2 rim = b->getParent()->convertToWorldSpace(Vec2(r.origin.x - 8, r.origin.y + r.size.height / 2));
        // The point lies 8 units left of the box at half its height, outside the box itself, so
        // the row's frame has to pass the touch on.
        engine::test::tapAt(rim);
        EXPECT_TRUE(b->isEditing()) << f;
    }
}

TEST_F(PasswordDialog, BothCloseTagsTakeItAwayWithItsScaleOut) {
    for (int tag : {ChangePassword::kClose, ChangePassword::kCloseToo}) {
        // A fresh dialog is opened for each tag, and the reference keeps it valid after it has
        // left the screen.
        engine::RefPtr<ChangePassword> d(openDialog());
        // Calling the handler with the tag tests both ways to close, whichever button carries the
        // tag.
        d->StrectButtonTouchEnded(tag, nullptr);
        harness_->stepFrames(2);
        // After two frames the dialog must still be there, because it leaves when its animation
        // ends. Together with the check after 0.3 seconds this excludes both vanishing at once and
        // staying.
        EXPECT_EQ(d->getParent(), below_) << tag;
        harness_->advance(0.3);
        EXPECT_EQ(d->getParent(), nullptr) << tag;
    }
}
