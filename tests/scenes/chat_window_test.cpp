// The chat window against the local game server: lines sent and received, other players'
// markup shown as text, the send limit on the manual clock, the shield, the faces and the cap
// of the history it writes back.
#include "engine/RichLabel.h"
#include "social_support.h"
#include "ui/StretchButton.h"

using namespace socialtest;

namespace {

// Type of the request that carries a line to the server; lines coming from the server use 20320.
constexpr int kSendChat = 20321;

// These pushes are added to the default scenario under names, and one goes out when a test gives
// the server the command "push" with its name. Kind 0 puts a line on the world tab.
nlohmann::json chatScenario() {
    nlohmann::json s = loadtest::scenarioJson("default.json");
    auto line = [](int kind, const std::string& sender, const std::string& text) {
        return nlohmann::json{{"type", 20320}, {"fields", {{"kind", kind}, {"sender", sender}, {"text", text}}}};
    };
    s["pushes"]["tags"] = {line(0, "<font color=\"#ff0000\">Eve</font>", "<p>big</p><br/>")};
    s["pushes"]["entities"] = {line(0, "Tom&amp;Jerry", "a &lt; b \"quoted\" 'single'")};
    s["pushes"]["breaks"] = {line(0, "Line\nFeed", "one\ntwo\rthree\tfour")};
    s["pushes"]["world"] = {line(0, "Bramble", "hello from the world")};
    return s;
}

class ChatWindow : public SocialTest {
protected:
    ChatLayer* openChat() { return open(ChatLayer::create()); }
    // Waits until the window shows n lines (it is on the world tab unless a test changed it).
    bool linesReach(ChatLayer* chat, size_t n) {
        // lines() counts what the window holds, even when the open tab does not draw it, while
        // linesShown() counts what is drawn. With the shield up there can be three lines held and
        // none shown.
        return stepUntil([&] { return chat->lines().size() >= n; }, 15);
    }
    void sendLine(ChatLayer* chat, const std::string& s) {
        // The text goes straight into the edit box and the tap then takes the same path as a
        // player's. A failed tap ends this helper but not the test that called it.
        type(chat->editBox(), s);
        ASSERT_TRUE(engine::test::tap(chat->sendButton()));
    }
};

}  // namespace

TEST_F(ChatWindow, SendsALineAndShowsWhatTheWorldSays) {
    ASSERT_NE(login(chatScenario()), nullptr);
    ChatLayer* chat = openChat();
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(chat->selectedTab(), ChatLayer::kWorldTab);
    EXPECT_EQ(chat->linesShown(), 0);

    sendLine(chat, "Hi all");
    ASSERT_TRUE(served(kSendChat));
    // The text starts at byte 8 of the frame, after the six-byte header and the two-byte type.
    EXPECT_EQ(textAt(lastRequest(kSendChat), 8, 100), "Hi all");
    EXPECT_EQ(chat->editBox()->getText(), "") << "the field empties once the line is sent";
    // The scenario answers with the player's own line pushed back.
    ASSERT_TRUE(linesReach(chat, 1));
    // The typed line was "Hi all", yet the window shows the scenario's fixed answer. The window
    // does not add its own copy of a sent line; it waits for the server to push one.
    EXPECT_EQ(chat->richLabel()->plainText(), text(10700) + "Wanderer : Hello, world!");
    ASSERT_TRUE(server_->command("push world"));
    ASSERT_TRUE(linesReach(chat, 2));
    EXPECT_EQ(chat->linesShown(), 2);
    EXPECT_EQ(chat->richLabel()->lineCount(), 2u);
    // A received line goes into the player's chat history as well as the window, so both must
    // reach two.
    EXPECT_EQ(userLocalData.chatQueue.history.size(), 2u);
}

TEST_F(ChatWindow, OtherPlayersMarkupIsShownAsText) {
    ASSERT_NE(login(chatScenario()), nullptr);
    ChatLayer* chat = openChat();
    ASSERT_NE(chat, nullptr);
    struct Case { const char* push; std::string shown; };
    // Tags and entities have to come out character for character: a sent "&amp;" must not turn
    // into "&". Line feed, carriage return and tab each become one space.
    const Case cases[] = {
        {"tags", text(10700) + "<font color=\"#ff0000\">Eve</font> : <p>big</p><br/>"},
        {"entities", text(10700) + "Tom&amp;Jerry : a &lt; b \"quoted\" 'single'"},
        // A line feed or a tab from the wire cannot start a line of its own.
        {"breaks", text(10700) + "Line Feed : one two three four"},
    };
    size_t n = 0;
    for (const Case& c : cases) {
        ASSERT_TRUE(server_->command(std::string("push ") + c.push)) << c.push;
        // The pushes go one at a time and pile up in the same label, so the newest line is known
        // to be the last pair of runs.
        ASSERT_TRUE(linesReach(chat, ++n)) << c.push;
        // The line's two runs (who, then what) hold the texts as they were sent.
        const std::vector<engine::RichRun> runs = engine::parseRichMarkup(chat->richLabel()->getString(), {});
        // Two runs per line is the real test of the escaping: a tag taken as markup would split or
        // swallow text and change the count. For the third line the pair is runs 4 and 5.
        ASSERT_EQ(runs.size(), 2 * n) << c.push;
        EXPECT_EQ(runs[2 * n - 2].text + runs[2 * n - 1].text, c.shown) << c.push;
        // The first line has nothing above it, so its first run carries no break; the later lines
        // do.
        EXPECT_EQ(runs[2 * n - 2].breakBefore, n > 1) << c.push << ": a chat line starts a line";
        EXPECT_FALSE(runs[2 * n - 1].breakBefore) << c.push << ": and nothing it holds starts another";
    }
    // Every line keeps the window's own face and colour: nothing a player sent became markup.
    const std::vector<engine::RichRun> runs = engine::parseRichMarkup(chat->richLabel()->getString(), {});
    ASSERT_EQ(runs.size(), 2 * n);
    for (const engine::RichRun& r : runs) {
        // rfind from position 0 is a prefix test: the face must be one of the window's "font"
        // faces. The white checked next would fail if the red in the first sender's name had taken
        // effect.
        EXPECT_EQ(r.face.rfind("font", 0), 0u) << r.text;
        EXPECT_EQ(r.color, engine::Color3B(255, 255, 255)) << r.text;
    }
}

TEST_F(ChatWindow, OneLineEveryTenSecondsCountedFromTheSend) {
    ASSERT_NE(login(), nullptr);
    ChatLayer* chat = openChat();
    ASSERT_NE(chat, nullptr);
    sendLine(chat, "first");
    const double sentAt = harness_.now();
    // The clock is manual, so the limit can be tested to a fraction of a second without real
    // waiting.
    ASSERT_TRUE(chat->coolingDown());
    // Tries after the first send, in seconds from it: refused ones show the seconds still to wait.
    struct Case { double at; bool goes; int wait; };
    // The wait shown is ten less the whole seconds gone: 10 - 0 at 0.5, 10 - 1 at 1.5 and 10 - 9
    // at 9.5. That the try at 10.1 goes through also proves that refused tries do not restart the
    // wait.
    const Case cases[] = {
        {0.5, false, 10},   // within the first second
        {1.5, false, 9},
        {9.5, false, 1},
        {10.1, true, 0},
    };
    size_t expected = 1;
    for (const Case& c : cases) {
        // The times count from the first send, and sending itself uses up frames, so the clock
        // moves just by what is still missing.
        harness_.advance(c.at - (harness_.now() - sentAt));
        sendLine(chat, "again");
        if (c.goes) {
            ++expected;
            EXPECT_EQ(chat->editBox()->getText(), "") << c.at << ": sent, the field empties";
            EXPECT_EQ(chat->cooldown(), ChatLayer::kReady) << "and the next ten seconds start";
        } else {
            char seconds[16];
            std::snprintf(seconds, sizeof seconds, " %d ", c.wait);
            EXPECT_EQ(toastOn(chat), text(10705) + seconds + text(10706)) << c.at;
            EXPECT_EQ(chat->editBox()->getText(), "again") << "a refused line stays in the field";
        }
    }
    // Waiting for the expected number alone would miss a surplus request, so thirty more frames
    // pass before the exact count is compared.
    ASSERT_TRUE(served(kSendChat, expected));
    harness_.stepFrames(30);
    EXPECT_EQ(sent(kSendChat), expected);
}

TEST_F(ChatWindow, EmptyBlankAndBlockedLinesAreNotSent) {
    ASSERT_NE(login(), nullptr);
    ChatLayer* chat = openChat();
    ASSERT_NE(chat, nullptr);
    struct Case { std::string typed; std::string toast; };
    // Empty and blank lines are dropped without a word, while a line with a blocked word tells the
    // player why.
    const Case cases[] = {
        {"", ""},
        {"    ", ""},
        {"you 傻瓜", text(6002)},
    };
    for (const Case& c : cases) {
        sendLine(chat, c.typed);
        EXPECT_EQ(toastOn(chat), c.toast) << "'" << c.typed << "'";
        harness_.advance(3);   // the toast goes
    }
    harness_.stepFrames(30);
    EXPECT_EQ(sent(kSendChat), 0u);
    // A line that was not sent must not cost the player the ten-second wait.
    EXPECT_FALSE(chat->coolingDown());
}

TEST_F(ChatWindow, ShieldHidesTheWorldButNotTheSystem) {
    ASSERT_NE(login(chatScenario()), nullptr);
    ChatLayer* chat = openChat();
    ASSERT_NE(chat, nullptr);
    ASSERT_TRUE(server_->command("push world"));
    ASSERT_TRUE(linesReach(chat, 1));
    EXPECT_EQ(chat->linesShown(), 1);

    // The recorder has to exist before the tap, or the post would go by unseen.
    engine::test::NotificationRecorder posts;
    ASSERT_TRUE(engine::test::tap(chat->shieldButton()));
    EXPECT_EQ(posts.count("NOTIFICATIONPROTOCOLSHIELD"), 1u);
    EXPECT_TRUE(ChatLayer::isShield);
    EXPECT_FALSE(chat->shieldButton()->isVisible());
    EXPECT_TRUE(chat->unshieldButton()->isVisible());
    EXPECT_EQ(chat->linesShown(), 0) << "the world tab is emptied";
    ASSERT_TRUE(server_->command("push world"));
    ASSERT_TRUE(server_->command("push chat"));   // a system line
    // Two world lines and one system line are held now, though the world tab draws none of them.
    ASSERT_TRUE(linesReach(chat, 3));
    EXPECT_EQ(chat->linesShown(), 0) << "new lines are not added while shielded";

    sendLine(chat, "hello");
    // The shield also blocks sending, so the player cannot talk on a tab that is hidden.
    EXPECT_EQ(toastOn(chat), text(10707));
    ASSERT_TRUE(engine::test::tap(chat->tabs()->cards()[ChatLayer::kSystemTab].card));
    EXPECT_EQ(chat->selectedTab(), ChatLayer::kSystemTab);
    EXPECT_EQ(chat->richLabel()->plainText(), text(10703) + " : Bramble obtained a rare pet");

    // The world tab is chosen again before the shield is lifted, because linesShown() counts the
    // tab that is open.
    ASSERT_TRUE(engine::test::tap(chat->tabs()->cards()[ChatLayer::kWorldTab].card));
    ASSERT_TRUE(engine::test::tap(chat->unshieldButton()));
    EXPECT_FALSE(ChatLayer::isShield);
    // One of the two arrived while the shield was up: such lines are kept back, not lost.
    EXPECT_EQ(chat->linesShown(), 2) << "both world lines come back";
    harness_.stepFrames(30);
    EXPECT_EQ(sent(kSendChat), 0u);
}

TEST_F(ChatWindow, TheTwentyFirstLineTakesTheFirstFaceAgain) {
    ASSERT_NE(login(chatScenario()), nullptr);
    // The lines are put in the history before the window exists, so this covers the window filling
    // itself on opening.
    for (int i = 0; i < 21; ++i) {
        tagChatReceive line;
        line.sender = "P" + std::to_string(i);
        line.text = "line";
        userLocalData.chatQueue.addChat(line);
    }
    ChatLayer* chat = openChat();
    ASSERT_NE(chat, nullptr);
    const std::string markup = chat->richLabel()->getString();
    // The needle includes the closing quote, so "font1" does not also match "font10" to "font19".
    auto count = [&](const std::string& needle) {
        size_t n = 0;
        for (size_t at = markup.find(needle); at != std::string::npos; at = markup.find(needle, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("face=\"font1\""), 4u) << "lines 1 and 21";
    EXPECT_EQ(count("face=\"font20\""), 2u);
    EXPECT_EQ(count("face=\"font21\""), 0u);
}

TEST_F(ChatWindow, WritesBackAHistoryWithinTheCap) {
    ASSERT_NE(login(chatScenario()), nullptr);
    for (int i = 0; i < 50; ++i) {
        tagChatReceive line;
        line.sender = "Old";
        line.text = std::to_string(i);
        userLocalData.chatQueue.addChat(line);
    }
    ChatLayer* chat = openChat();
    ASSERT_NE(chat, nullptr);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(server_->command("push world"));
    // This can already hold after the first of the three pushes, so the clock moves on a second
    // afterwards to let the others in.
    ASSERT_TRUE(stepUntil([&] { return chat->lines().back().line.sender.str() == "Bramble" &&
                                       userLocalData.chatQueue.history.size() == ChatQueue::kHistoryLimit &&
                                       chat->linesShown() == int(ChatQueue::kHistoryLimit); }, 15));
    harness_.advance(1);
    EXPECT_EQ(chat->lines().size(), ChatQueue::kHistoryLimit);
    EXPECT_EQ(chat->richLabel()->lineCount(), ChatQueue::kHistoryLimit);

    ASSERT_TRUE(engine::test::tap(chat->closeButton()));
    animate();
    EXPECT_EQ(engine::test::findByType<ChatLayer>(running()), nullptr);
    // The history is read after the window has closed, since closing is when the window writes it
    // back.
    const auto& history = userLocalData.chatQueue.history;
    ASSERT_EQ(history.size(), ChatQueue::kHistoryLimit);
    // The old lines are numbered from "0", so "2" in front means that "0" and "1" were pushed out
    // from the oldest end.
    EXPECT_EQ(history.front().line.text.str(), "2") << "the oldest lines left";
    EXPECT_EQ(history.back().line.sender.str(), "Bramble");
}

TEST_F(ChatWindow, ClosesOnItsButtonAndTheBackKey) {
    ASSERT_NE(login(), nullptr);
    // A fresh window is opened for each way of closing: first the button, then the back key.
    for (int way = 0; way < 2; ++way) {
        ChatLayer* chat = openChat();
        ASSERT_NE(chat, nullptr);
        if (way == 0) ASSERT_TRUE(engine::test::tap(chat->closeButton()));
        else chat->keyBackClicked();
        animate();
        EXPECT_EQ(engine::test::findByType<ChatLayer>(running()), nullptr) << way;
    }
}
