// The compose page against the local game server: the checks in their order (each refusal
// sends nothing), 50 characters counted as characters, blank text, typing through the labels,
// and the server's answers as toasts.
#include "social_support.h"
#include "scenes/town/SocialText.h"
#include "ui/StretchButton.h"

using namespace socialtest;

namespace {

// Request type whose frames are counted and decoded below, both to prove that nothing was sent and
// to read what was.
constexpr int kSendMail = 20306;

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

class MailCompose : public SocialTest {
protected:
    // Opens the mail window on its write page with an empty recipient. The window is handed out as
    // well because toasts are looked up on it, while the boxes belong to the page. Returns null
    // when the window did not open.
    MailWriteLayer* openWrite(MailLayer** window = nullptr) {
        MailLayer* mail = open(MailLayer::CreateToWriteMail(""));
        if (window) *window = mail;
        return mail ? mail->writePage() : nullptr;
    }
    // The loops below call this again on the same page and expect just the new text, so they rely
    // on type() replacing what a box held.
    void fill(MailWriteLayer* page, const std::string& to, const std::string& what) {
        type(page->recipientBox(), to);
        type(page->contentBox(), what);
    }
};

}  // namespace

TEST_F(MailCompose, RefusesInTheOrderOfItsChecksAndSendsNothing) {
    ASSERT_NE(login(), nullptr);
    MailLayer* mail = nullptr;
    MailWriteLayer* page = openWrite(&mail);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(quiet());
    struct Case { const char* what; std::string to, text; int entry; };
    // Some rows break two rules to pin the order. With no recipient and 60 characters the toast is
    // entry 5, not 0, so the recipient is checked before the length; the player's own name with a
    // blocked word gives 3, not 2.
    const Case cases[] = {
        {"no recipient, over long too", "", repeat("x", 60), 5},
        {"51 characters", "Bramble", repeat("好", 51), 0},
        {"no text", "Bramble", "", 6},
        {"to oneself, with a blocked word too", "Wanderer", "傻瓜", 3},
        {"a blocked word", "Bramble", "hello 笨蛋", 2},
    };
    for (const Case& c : cases) {
        fill(page, c.to, c.text);
        ASSERT_TRUE(engine::test::tap(page->sendButton())) << c.what;
        EXPECT_EQ(toastOn(mail), social::mailText(c.entry)) << c.what;
        // The red counter depends on length alone: the first row turns it red although its toast
        // is about the recipient.
        EXPECT_EQ(page->counterIsRed(), engine::edittext::utf8Length(c.text) > 50) << c.what;
        harness_.advance(3);   // the toast goes
    }
    // Gives a request that was wrongly sent time to reach the server; counting at once could miss
    // it.
    harness_.stepFrames(30);
    EXPECT_EQ(sent(kSendMail), 0u);
    EXPECT_EQ(social::mailText(5), text(6005)) << "entries are the texts 6000 on";
}

TEST_F(MailCompose, SendsFiftyCharactersAndBlankText) {
    ASSERT_NE(login(), nullptr);
    MailLayer* mail = nullptr;
    MailWriteLayer* page = openWrite(&mail);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(quiet());
    const std::string fifty = repeat("好", 50);   // 150 bytes, 50 characters
    struct Case { std::string text; };
    // Three spaces are not empty text, so they pass the check that refuses "" with entry 6.
    const Case cases[] = {{fifty}, {"   "}};
    size_t n = 0;
    for (const Case& c : cases) {
        fill(page, "Bramble", c.text);
        EXPECT_FALSE(page->counterIsRed());
        ASSERT_TRUE(engine::test::tap(page->sendButton()));
        // The count runs across both cases: the first waits for one request in total, the second
        // for two.
        ASSERT_TRUE(served(kSendMail, ++n)) << "'" << c.text << "'";
        const std::vector<uint8_t> frame = lastRequest(kSendMail);
        // The recipient fills 50 bytes from offset 8, so the text starts at 58.
        EXPECT_EQ(textAt(frame, 8, 50), "Bramble");
        EXPECT_EQ(textAt(frame, 58, 1024), c.text);
        // Sent: the page empties and says so.
        EXPECT_EQ(toastOn(mail), social::mailText(7));
        EXPECT_EQ(page->recipientBox()->getText(), "");
        EXPECT_EQ(page->contentBox()->getText(), "");
        EXPECT_EQ(page->counter()->getString(), "0/50");
        // Both cases expect the same toast, so one left over from the first would satisfy the
        // second.
        harness_.advance(3);
    }
}

TEST_F(MailCompose, TypingGoesThroughTheLabels) {
    ASSERT_NE(login(), nullptr);
    MailWriteLayer* page = openWrite();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(quiet());
    // The box stays hidden until its label's parent is tapped, and return hides it again and
    // copies the text to the label.
    EXPECT_FALSE(page->recipientBox()->isVisible());
    ASSERT_TRUE(engine::test::tap(page->recipientLabel()->getParent()));
    EXPECT_TRUE(page->recipientBox()->isVisible());
    EXPECT_TRUE(page->recipientBox()->isEditing());
    page->recipientBox()->insertText("Juniper");
    page->recipientBox()->pressReturn();
    EXPECT_FALSE(page->recipientBox()->isVisible());
    EXPECT_EQ(page->recipientLabel()->getString(), "Juniper");

    ASSERT_TRUE(engine::test::tap(page->contentLabel()->getParent()));
    ASSERT_TRUE(page->contentBox()->isEditing());
    page->contentBox()->insertText("你好, Juniper");
    page->contentBox()->pressReturn();
    // Two Chinese characters, a comma, a space and seven letters make 11; in bytes it would be 15.
    EXPECT_EQ(page->characterCount(), 11);
    EXPECT_EQ(page->counter()->getString(), "11/50");
    EXPECT_EQ(page->contentLabel()->getString(), "你好, Juniper");
}

TEST_F(MailCompose, TheServersAnswersBecomeToasts) {
    nlohmann::json s = loadtest::scenarioJson("default.json");
    // The four pushes must be in the scenario before login(s) starts with it; the loop below fires
    // them by name.
    for (int status = 1; status <= 4; ++status)
        s["pushes"]["sent" + std::to_string(status)] = {{{"type", 315}, {"fields", {{"status", status}}}}};
    ASSERT_NE(login(s), nullptr);
    MailLayer* mail = nullptr;
    MailWriteLayer* page = openWrite(&mail);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(quiet());
    struct Case { int status; std::string toast; };
    // A status is not an entry number: status 1 shows text 6010, while status 3 shows entry 1.
    const Case cases[] = {{1, text(6010)}, {2, text(6003)}, {3, social::mailText(1)}, {4, text(6011)}};
    for (const Case& c : cases) {
        fill(page, "Bramble", "kept");
        // The send button is never tapped here, so only the handling of the pushed status is
        // tested.
        ASSERT_TRUE(server_->command("push sent" + std::to_string(c.status)));
        ASSERT_TRUE(stepUntil([&] { return toastOn(mail) == c.toast; })) << c.status;
        EXPECT_EQ(page->contentBox()->getText(), "kept") << "a refused mail stays written";
        harness_.advance(3);
    }
}
