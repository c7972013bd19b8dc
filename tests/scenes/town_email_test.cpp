// The e-mail binding: the address rule, the question before anything is sent, the account
// server's answers, and an account whose address is bound already.
#include "scenes/town/BindingEmail.h"

#include "scenes/town/PopBoxLayer.h"
#include "ui/PopupWindow.h"
#include "town_support.h"

using namespace towntest;

// validMail is called without a dialog or a server, so the rule is tested on its own. The refused
// endings and the accepted "co.uk" show which endings pass: one letter or four after the last dot
// fail, and so does "ukk" after "co". The last two rows fix the length limit: 20 characters before
// the at sign plus the 11 of "@exampl.com" make 31 and fail, while 19 plus 11 make 30 and pass.
TEST(MailRule, TheWholeTextMustBeAnAddressOfThirtyCharactersAtMost) {
    struct Case { const char* text; bool ok; };
    const Case cases[] = {
        {"me@example.com", true},
        {"first.last-2_x@mail9.co.uk", true},
        {"A.B@example.org", true},                        // capitals before the at sign
        {"me@Example.com", false},                        // capitals after it
        {"me@example.COM", false},
        {" me@example.com", false},                       // a leading blank
        {"me@example.com ", false},
        {"<me@example.com>", false},                      // text around an address
        {"me@example.com\nyou@example.com", false},
        {"me@example.c", false},
        {"me@example.info", false},
        {"me@example.co.ukk", false},
        {"me@ex-ample.com", false},                       // no "-" after the at sign
        {"me@@example.com", false},
        {"@example.com", false},
        {"me@.com", false},
        {"back\\slash@example.com", false},               // inside brackets "\" is no escape
        {"br]ce@example.com", false},
        {"", false},
        {"abcdefghijklmnopqrst@exampl.com", false},        // 31 characters, well formed
        {"abcdefghijklmnopqrs@exampl.com", true},          // 30
    };
    // The text is printed between quotes so that a leading or trailing blank can be seen in a
    // failure. EXPECT lets the rows after a failed one run too.
    for (const Case& c : cases) EXPECT_EQ(BindingEmail::validMail(c.text), c.ok) << '"' << c.text << '"';
}

namespace {
class MailDialog : public TownTest {
protected:
    BindingEmail* openDialog() { return open(BindingEmail::create()); }
    // Gives null when no child has the tag, and also when the child is not a PopupWindow, so the
    // tests read null as "no question is open". The window leaves the dialog once it is answered,
    // so it is looked up afresh for each check.
    static PopupWindow* question(BindingEmail* d) {
        return dynamic_cast<PopupWindow*>(d->getChildByTag(BindingEmail::kQuestionTag));
    }
    // Counts lines of the server's own request log, so it shows what reached the server and not
    // what the dialog meant to send.
    static size_t postsTo(const testing_support::HttpServerProcess& http) {
        size_t n = 0;
        for (const std::string& line : http.requestLog())
            if (line.find("/change_email.php") != std::string::npos) ++n;
        return n;
    }
};
}  // namespace

TEST_F(MailDialog, AMalformedAddressIsRefusedBeforeAnyQuestion) {
    testing_support::HttpServerProcess http({"--account", "tester:secret1"});
    ASSERT_TRUE(http.ok());
    useAccountServer(http);
    BindingEmail* d = openDialog();
    // The first address breaks the rule on capitals, the second is one character over the length
    // limit.
    for (const char* bad : {"me@Example.com", "abcdefghijklmnopqrst@exampl.com"}) {
        // Both rounds use the same dialog, so the first address is taken out before the second is
        // typed.
        d->mailBox()->setText("");
        type(d->mailBox(), bad);
        ASSERT_TRUE(engine::test::tap(d->confirmButton()));
        EXPECT_EQ(toastOn(d->panel()), text(936)) << bad;
        EXPECT_EQ(question(d), nullptr) << bad;
    }
    // A request sent by mistake needs time to reach the other process. Counting at once could give
    // zero although something was on its way.
    harness_->advance(0.5);
    EXPECT_EQ(postsTo(http), 0u);
}

TEST_F(MailDialog, YesSendsTheAddressAndASuccessLeavesItReadOnly) {
    testing_support::HttpServerProcess http({"--account", "tester:secret1"});
    ASSERT_TRUE(http.ok());
    useAccountServer(http);
    BindingEmail* d = openDialog();
    type(d->mailBox(), "me@example.com");
    ASSERT_TRUE(engine::test::tap(d->confirmButton()));
    PopupWindow* q = question(d);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->getLabel()->getString(), text(937));
    // Time passes with the question still open, so a request sent together with the question would
    // show up in the log.
    harness_->advance(0.3);
    EXPECT_EQ(postsTo(http), 0u) << "nothing before the answer";
    ASSERT_TRUE(engine::test::tap(q->getFirstButton()));
    // No frame is stepped after the tap: the question has to be gone by the time the tap returns.
    EXPECT_EQ(question(d), nullptr);
    // The answer comes from another process, so frames are stepped until the result box appears.
    // The checks below depend on this wait, since the tap itself does not finish the change.
    ASSERT_TRUE(stepUntil([&] { return d->getChildByTag(BindingEmail::kPopBoxTag) != nullptr; }));

    // The bound address is kept in userLocalData, outside the dialog. That is how the dialog
    // opened again further down knows about it.
    EXPECT_EQ(userLocalData.email.str(), "me@example.com");
    auto* box = dynamic_cast<PopBoxLayer*>(d->getChildByTag(BindingEmail::kPopBoxTag));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->line(0)->getString(), text(932));
    EXPECT_EQ(box->line(1)->getString(), text(934) + "tester");
    EXPECT_EQ(box->line(2)->getString(), text(945) + "me@example.com");
    EXPECT_FALSE(d->mailBox()->isEnabled());
    EXPECT_TRUE(d->confirmButton()->isGray());
    EXPECT_FALSE(d->confirmButton()->GetEnabled());
    const auto log = http.requestLog();
    // ASSERT is needed here: with no request logged, log.back() on the next line would be called
    // on an empty list.
    ASSERT_EQ(postsTo(http), 1u);
    // The at sign travels percent-encoded as %40, as form data requires. The account name and
    // password come from the login, as nobody types them in this dialog.
    EXPECT_NE(log.back().find("username=tester&password=secret1&email=me%40example.com"), std::string::npos);

    // Reopened: the address is shown and the button only closes the dialog.
    ASSERT_TRUE(engine::test::tap(box->okButton()));
    d->removeFromParent();
    harness_->stepFrames(1);
    // The reference keeps the dialog alive after it has left its parent, so that getParent can
    // still be asked at the end.
    engine::RefPtr<BindingEmail> again(openDialog());
    EXPECT_EQ(again->mailBox()->getText(), "me@example.com");
    EXPECT_FALSE(again->mailBox()->isEnabled());
    // The handler is called directly with the button's tag and a null sender, so in this state it
    // has to work from the tag alone.
    again->StrectButtonTouchEnded(BindingEmail::kConfirm, nullptr);
    EXPECT_EQ(question(again.get()), nullptr);
    // The dialog does not leave its parent at once, so time is given for the closing to end. The
    // count after it still being 1 shows that closing sent nothing more.
    harness_->advance(0.3);
    EXPECT_EQ(again->getParent(), nullptr);
    EXPECT_EQ(postsTo(http), 1u);
}

TEST_F(MailDialog, NoSendsNothing) {
    testing_support::HttpServerProcess http({"--account", "tester:secret1"});
    ASSERT_TRUE(http.ok());
    useAccountServer(http);
    BindingEmail* d = openDialog();
    type(d->mailBox(), "me@example.com");
    ASSERT_TRUE(engine::test::tap(d->confirmButton()));
    ASSERT_NE(question(d), nullptr);
    // The first button of the question sends the address and the second declines. Swapping them in
    // the dialog would break this test and the one above.
    ASSERT_TRUE(engine::test::tap(question(d)->getSecondButton()));
    EXPECT_EQ(question(d), nullptr);
    harness_->advance(0.5);
    EXPECT_EQ(postsTo(http), 0u);
    // After a No the address is not bound, so the box must stay open to editing.
    EXPECT_TRUE(d->mailBox()->isEnabled());
}

TEST_F(MailDialog, ARefusalShowsItsTextInTheStatusAndAToast) {
    struct Case { std::vector<std::string> args; int text; };
    // The client logs in with "secret1", so the first row gets its refusal from a server that
    // holds "other99". The other rows start the server with a fault that fixes its answer.
    const Case cases[] = {
        {{"--account", "tester:other99"}, 902},                         // the password is not the server's
        {{"--account", "tester:secret1", "--fault", "code=6"}, 906},    // the account has an address
        {{"--account", "tester:secret1", "--fault", "code=25"}, 912},
        {{"--fault", "malformed-xml"}, 916},
        {{"--fault", "status=404"}, 915},
    };
    for (const Case& c : cases) {
        // The arguments are read when the server starts, so each row needs a process of its own,
        // and the client is pointed at it before the dialog opens.
        testing_support::HttpServerProcess http(c.args);
        ASSERT_TRUE(http.ok());
        useAccountServer(http);
        BindingEmail* d = openDialog();
        type(d->mailBox(), "me@example.com");
        ASSERT_TRUE(engine::test::tap(d->confirmButton()));
        ASSERT_TRUE(engine::test::tap(question(d)->getFirstButton()));
        // Waiting ends for a refusal, an unreadable answer and an HTTP error alike, which makes it
        // the one signal that suits all five rows.
        ASSERT_TRUE(stepUntil([&] { return !d->isWaiting(); })) << c.text;
        EXPECT_EQ(toastOn(d->panel()), text(c.text)) << c.text;
        // 915 and 916 stand for a failed request and an unreadable answer, not for a code from the
        // server. For these two the toast is checked but the status line is not.
        if (c.text != 915 && c.text != 916) {
            EXPECT_EQ(d->statusLabel()->getString(), text(c.text));
        }
        // The address must stay empty after a failure. The next row relies on it too, since a
        // stored address would open the dialog read-only.
        EXPECT_EQ(userLocalData.email.str(), "");
        EXPECT_TRUE(d->mailBox()->isEnabled());
        d->removeFromParent();
        harness_->stepFrames(1);
    }
}

TEST_F(MailDialog, ABoundAddressIsShownWholeHoweverLong) {
    for (const char* address : {"me@example.com", "wanderer@example.org", "a.rather.long.name@example.org"}) {
        // Storing the address before the dialog is created is enough to open it in its bound
        // state; no server takes part.
        userLocalData.email = address;
        engine::RefPtr<BindingEmail> d(openDialog());
        std::vector<engine::Label*> shown;
        engine::test::findAllByType(d->mailBox(), shown);
        // Exactly one label is expected inside the box, which makes shown[0] certain to be the
        // address and keeps the index valid.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0]->getString(), address) << "the box shows the end of a text too wide for it";
        // Together with the text check this excludes both ways to fail: an address cut to fit, and
        // a whole one that runs out of the box.
        EXPECT_LE(shown[0]->getContentSize().width, d->mailBox()->getContentSize().width);
        d->removeFromParent();
        harness_->stepFrames(1);
    }
}
