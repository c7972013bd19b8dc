// The mail window against the local game server: both mailboxes listed and read, the unread
// counts and their notification, attachments shown, taken and refused, deletion and where the
// selection goes, the count label past the capacity, the reply, new mail, and the touch lock.
#include "social_support.h"
#include "ui/ItemLayer.h"
#include "ui/StretchButton.h"
#include "util/ResourcePaths.h"

using namespace socialtest;

namespace {

// Request types as the tests pass them to sent() and served(). Two of them, 20308 and 20313, also
// appear as text keys in the scenarios below, so a changed number has to be changed in both
// places.
constexpr int kOpenMail = 20311, kOpenSysMail = 20312, kDeleteSysMail = 20308, kTakeAttachments = 20313;

// The fields arrive as a copy, and the common ones are written over whatever the caller put there.
// Text and time follow from the id: mail 4 reads "Mail 4" and is sent at 1767300004, so a higher
// id is a newer mail.
nlohmann::json systemMail(unsigned id, nlohmann::json fields) {
    fields["mailId"] = id;
    fields["sender"] = "System";
    fields["text"] = "Mail " + std::to_string(id);
    fields["sendTime"] = 1767300000 + id;
    return nlohmann::json{{"type", 20305}, {"fields", fields}};
}

// The default player with these system mails in place of the default one.
nlohmann::json withSystemMails(const std::vector<nlohmann::json>& mails) {
    // Only the reply to 20301 is replaced, and the rest of the default scenario stays. The new
    // reply is one 20303 with the number of mails, followed by one 20305 for each, so the count
    // always matches what follows it.
    nlohmann::json s = loadtest::scenarioJson("default.json");
    nlohmann::json list = nlohmann::json::array();
    list.push_back({{"type", 20303}, {"fields", {{"count", mails.size()}}}});
    for (const auto& m : mails) list.push_back(m);
    s["replies"]["20301"] = list;
    return s;
}

// The helpers act as a player would, by tapping the nodes on screen, so a covered or missing
// control makes a test fail. They return false instead of asserting, and the tests wrap them in
// ASSERT_TRUE.
class MailBox : public SocialTest {
protected:
    MailLayer* openMail() { return open(MailLayer::create()); }
    bool tapTab(MailLayer* mail, int tab) { return engine::test::tap(mail->tabs()->cards()[size_t(tab)].card); }
    bool tapRow(MailViewLayer* page, int index) {
        ChooseItem* row = page->rowOf(index);
        if (!row) return false;
        return engine::test::tap(row->normalPicture());
    }
    // The count's badge on the tab shows.
    static bool unreadShown(MailLayer* mail, int tab) {
        // The badge is the label's parent, and hiding the badge hides the label. The label's own
        // visibility would not tell whether the count shows.
        const engine::Node* label = mail->unreadLabel(tab);
        return label && label->getParent() && label->getParent()->isVisible();
    }
    // Points into the recorder's last record, or is null when nothing was posted yet. Call it anew
    // for each check, because a later post makes another record the last.
    static const int64_t* lastState(const engine::test::NotificationRecorder& r) {
        const auto* p = r.last(MailLayer::NOTIFICATIONUPDATEMAILSTATE);
        return p ? &p->integer : nullptr;
    }
};

}  // namespace

TEST_F(MailBox, ListsBothBoxesAndMarksReadOnlyTheMailShown) {
    ASSERT_NE(login(), nullptr);
    engine::test::NotificationRecorder posts;
    MailLayer* mail = openMail();
    ASSERT_NE(mail, nullptr);
    MailViewLayer* system = mail->systemPage();
    MailViewLayer* player = mail->playerPage();
    EXPECT_EQ(mail->tabs()->selectedIndex(), MailLayer::kSystemTab);
    EXPECT_TRUE(system->isVisible());
    EXPECT_FALSE(player->isVisible());
    EXPECT_EQ(system->selectedIndex(), 0);
    EXPECT_EQ(system->timeLabel()->getString(), MailViewLayer::timeText(1767300000));
    EXPECT_EQ(system->contentLabel()->getString(), "A gift for the new season.");
    EXPECT_EQ(system->countLabel()->getString(), "1/999");
    EXPECT_EQ(player->countLabel()->getString(), "1/100");

    // Showing a mail is what sends its open request. The system tab is in front when the window
    // opens, so its selected mail is opened without a tap.
    ASSERT_TRUE(served(kOpenSysMail));
    EXPECT_EQ(sent(kOpenMail), 0u) << "the player mail is not on show";
    EXPECT_EQ(system->unreadCount(), 0);
    EXPECT_FALSE(unreadShown(mail, MailLayer::kSystemTab));
    EXPECT_TRUE(unreadShown(mail, MailLayer::kPlayerTab));
    EXPECT_EQ(mail->unreadLabel(MailLayer::kPlayerTab)->getString(), "1");
    ASSERT_NE(lastState(posts), nullptr);
    // The notification carries one state for both boxes: it stays 1 while either has an unread
    // mail and turns 0 only once the player's mail below is read as well.
    EXPECT_EQ(*lastState(posts), 1) << "the player box still has unread mail";
    // A read mail whose attachment is still there keeps an attachment picture. The plain open
    // picture comes once nothing is left to take, as the withdraw test shows.
    EXPECT_EQ(MailViewLayer::statePicture(system->mails()[0]), res::ui2_mail_mailAttach2_png.str());

    ASSERT_TRUE(tapTab(mail, MailLayer::kPlayerTab));
    EXPECT_TRUE(player->isVisible());
    EXPECT_FALSE(system->isVisible());
    EXPECT_EQ(player->contentLabel()->getString(), "See you in the arena!");
    ASSERT_TRUE(served(kOpenMail));
    EXPECT_FALSE(unreadShown(mail, MailLayer::kPlayerTab));
    EXPECT_EQ(*lastState(posts), 0);
    EXPECT_EQ(userLocalData.mapUserMail.at(9001).opened, 1);
    EXPECT_EQ(MailViewLayer::statePicture(player->mails()[0]), res::ui2_mail_mailOpen_png.str());
    // The extra frames would bring out a repeated open request. Going to the other tab must not
    // open a mail a second time.
    harness_.stepFrames(30);
    EXPECT_EQ(sent(kOpenSysMail), 1u);
    EXPECT_EQ(sent(kOpenMail), 1u);
}

TEST_F(MailBox, AttachmentsFillTheCellsInOrder) {
    ASSERT_NE(login(withSystemMails({
                  systemMail(1, {{"item1", 10101}, {"amount1", 1}, {"item2", 10102}, {"amount2", 2},
                                 {"item3", 30001}, {"amount3", 3}, {"gold", 500}}),
                  systemMail(2, {{"item1", 10101}, {"amount1", 1}, {"item2", 10102}, {"amount2", 2}, {"item3", 10103},
                                 {"amount3", 3}, {"item4", 30001}, {"amount4", 4}, {"diamond", 50}}),
                  systemMail(3, {{"honor", 70}, {"gold", 9}}),
                  systemMail(4, {{"item1", 10101}, {"amount1", 1}, {"taken", 1}}),
              })),
              nullptr);
    MailLayer* mail = openMail();
    ASSERT_NE(mail, nullptr);
    MailViewLayer* page = mail->systemPage();
    EXPECT_EQ(page->selectedIndex(), 3) << "the newest is selected";
    struct Case { int index; int kinds[4]; int amounts[4]; bool canWithdraw; };
    // A cell's kind is the item id, or -2 for honour, -3 for gold and 0 for an empty cell. Items
    // fill the cells first in the order of their fields, then the currencies take what is left of
    // the four.
    const Case cases[] = {
        {0, {10101, 10102, 30001, -3}, {1, 2, 3, 500}, true},   // three items, then gold
        {1, {10101, 10102, 10103, 30001}, {1, 2, 3, 4}, true},  // four items leave no cell for diamonds
        {2, {-2, -3, 0, 0}, {70, 9, 0, 0}, true},               // honour before gold
        {3, {0, 0, 0, 0}, {0, 0, 0, 0}, false},                 // taken: nothing shows
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(tapRow(page, c.index)) << c.index;
        // Mail 4 is selected at the start, so this first confirms that the tap moved the
        // selection. The cells read below would otherwise belong to another mail.
        ASSERT_EQ(page->selectedIndex(), c.index);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(page->attachmentKind(i), c.kinds[i]) << "mail " << c.index << " cell " << i;
            EXPECT_EQ(page->attachmentAmount(i), c.amounts[i]) << "mail " << c.index << " cell " << i;
        }
        // A mail whose attachments were taken leaves the withdraw button gray, although its item
        // fields are still set.
        EXPECT_EQ(page->withdrawButton()->isGray(), !c.canWithdraw) << c.index;
        EXPECT_EQ(page->contentLabel()->getString(), "Mail " + std::to_string(c.index + 1));
        EXPECT_TRUE(page->rowOf(c.index)->isSelected()) << "the chosen row is highlighted";
    }
}

TEST_F(MailBox, WithdrawAnswersAsTheServerSays) {
    struct Case { int status; std::string toast; bool taken; };
    const Case cases[] = {
        {0, "", true},
        {1, text(6013), false},
        {2, text(6014), false},
    };
    // Every pass is a session of its own, because the server's answer to the withdraw is fixed by
    // the scenario given at login. endSession at the bottom has to run before the next login.
    for (const Case& c : cases) {
        nlohmann::json s = loadtest::scenarioJson("default.json");
        s["replies"]["20313"] = {{{"type", 20314}, {"fields", {{"mailId", 9101}, {"status", c.status}}}}};
        ASSERT_NE(login(s), nullptr) << c.status;
        MailLayer* mail = openMail();
        ASSERT_NE(mail, nullptr);
        // Opening the window already sends a request for the mail on show. Waiting here keeps that
        // exchange apart from the withdraw.
        ASSERT_TRUE(quiet());
        MailViewLayer* page = mail->systemPage();
        ASSERT_EQ(page->attachmentKind(0), 30001);
        ASSERT_TRUE(engine::test::tap(page->withdrawButton())) << c.status;
        ASSERT_TRUE(served(kTakeAttachments)) << c.status;
        EXPECT_EQ(toastOn(mail), c.toast) << c.status;
        // The button is gray after a refusal too, while the attachment stays in its cell and both
        // records stay untaken.
        EXPECT_TRUE(page->withdrawButton()->isGray()) << c.status;
        EXPECT_EQ(page->mails()[0].attachTaken != 0, c.taken) << c.status;
        // The page keeps its own list of mails, so the change is checked there and in the user
        // data. The two have to agree, since a new window is filled from the user data.
        EXPECT_EQ(userLocalData.mapSystemMail.at(9101).attachTaken != 0, c.taken) << c.status;
        EXPECT_EQ(page->attachmentKind(0), c.taken ? 0 : 30001) << c.status;
        if (c.taken) {
            EXPECT_EQ(MailViewLayer::statePicture(page->mails()[0]), res::ui2_mail_mailOpen_png.str());
            // Taken, the mail can go.
            ASSERT_TRUE(engine::test::tap(page->deleteButton()));
            ASSERT_TRUE(served(kDeleteSysMail));
            EXPECT_EQ(page->mailCount(), 0);
            // An empty box has no selection, written as -1. Code that indexes mails() with
            // selectedIndex() has to check for it first.
            EXPECT_EQ(page->selectedIndex(), -1);
            EXPECT_FALSE(page->contentArea()->isVisible()) << "an empty box shows no mail";
            EXPECT_EQ(page->countLabel()->getString(), "0/999");
        }
        endSession(server_);
    }
}

TEST_F(MailBox, AMailWithAttachmentsLeftIsNotDeleted) {
    ASSERT_NE(login(), nullptr);
    MailLayer* mail = openMail();
    ASSERT_NE(mail, nullptr);
    ASSERT_TRUE(quiet());
    ASSERT_TRUE(engine::test::tap(mail->systemPage()->deleteButton()));
    EXPECT_EQ(toastOn(mail), text(6004));
    // The refusal is made in the window. These frames give a wrongly sent request time to reach
    // the server before its count is read.
    harness_.stepFrames(30);
    EXPECT_EQ(sent(kDeleteSysMail), 0u);
    EXPECT_EQ(mail->systemPage()->mailCount(), 1);
}

TEST_F(MailBox, DeletingMovesTheSelectionToThePreviousMail) {
    struct Case { int mails; int chosen; int selectedAfter; };
    const Case cases[] = {
        {3, 0, 0},    // the first of three: the selection stays first
        {3, 2, 1},    // the newest: the one before it
        {1, 0, -1},   // the only one: nothing left to show
    };
    // The selection goes to the index before the deleted one but not below 0, and to -1 when the
    // box is empty. With three mails, deleting index 2 selects 1. Deleting index 0 keeps 0, which
    // is then the former second mail.
    for (const Case& c : cases) {
        std::vector<nlohmann::json> mails;
        // The mails are marked taken and opened, so the window neither refuses the deletion nor
        // has an unread mail to open first.
        for (int i = 1; i <= c.mails; ++i) mails.push_back(systemMail(unsigned(i), {{"taken", 1}, {"opened", 1}}));
        nlohmann::json s = withSystemMails(mails);
        // The ids start at 1 and the indices at 0, so the mail at the chosen index has the id
        // chosen + 1. The answer must name that mail for the right one to go.
        s["replies"]["20308"] = {{{"type", 20310}, {"fields", {{"mailId", c.chosen + 1}}}}};
        ASSERT_NE(login(s), nullptr);
        MailLayer* mail = openMail();
        ASSERT_NE(mail, nullptr);
        MailViewLayer* page = mail->systemPage();
        ASSERT_TRUE(tapRow(page, c.chosen)) << c.mails << "/" << c.chosen;
        ASSERT_TRUE(engine::test::tap(page->deleteButton()));
        ASSERT_TRUE(served(kDeleteSysMail));
        EXPECT_EQ(page->mailCount(), c.mails - 1);
        EXPECT_EQ(page->selectedIndex(), c.selectedAfter) << c.mails << "/" << c.chosen;
        EXPECT_EQ(page->contentArea()->isVisible(), c.selectedAfter >= 0);
        if (c.selectedAfter >= 0) {
            // The content must follow the selection: when index 0 stays selected, the index is
            // unchanged but the mail behind it is another one.
            EXPECT_EQ(page->contentLabel()->getString(), page->mails()[size_t(c.selectedAfter)].text.str());
        }
        endSession(server_);
    }
}

TEST_F(MailBox, ARowIsChosenOnlyWhereTheListShowsIt) {
    std::vector<nlohmann::json> mails;
    for (int i = 1; i <= 6; ++i) mails.push_back(systemMail(unsigned(i), {{"taken", 1}, {"opened", 1}}));
    ASSERT_NE(login(withSystemMails(mails)), nullptr);
    MailLayer* mail = openMail();
    ASSERT_NE(mail, nullptr);
    MailViewLayer* page = mail->systemPage();
    ASSERT_EQ(page->selectedIndex(), 5);
    // Half a row down from the top: the fifth row from the top (mail 1) sticks out below.
    engine::TableView* list = page->table();
    // The minimum offset shows the top of the list, where the newest mail stands. Adding half a
    // cell scrolls down by half a row, so the bottom edge of the list cuts through a row.
    list->setContentOffset(list->minContainerOffset() + Vec2(0, MailViewLayer::kCellHeight / 2), false);
    harness_.stepFrames(1);
    ChooseItem* row = page->rowOf(1);
    ASSERT_NE(row, nullptr);
    const engine::Rect view = list->viewRectInWorld();
    // World y grows upwards, so minY - 20 lies just under the list's lower edge.
    const Vec2 below((view.minX() + view.maxX()) / 2, view.minY() - 20);
    // Makes sure that the row's picture really covers the point. Without this the tap could miss
    // for lack of a row, and the check after it would prove nothing about the list's edge.
    ASSERT_TRUE(row->normalPicture()->containsWorldPoint(below)) << "the row reaches past the list there";
    engine::test::tapAt(below);
    EXPECT_EQ(page->selectedIndex(), 5) << "a touch beside the list chooses nothing";
    const Vec2 inside((view.minX() + view.maxX()) / 2, view.minY() + 20);
    ASSERT_TRUE(row->normalPicture()->containsWorldPoint(inside));
    // The same row touched 20 above the edge is chosen, so it was the place of the touch and not
    // the row that made the difference.
    engine::test::tapAt(inside);
    EXPECT_EQ(page->selectedIndex(), 1);
}

TEST_F(MailBox, TheCountTurnsRedPastTheSystemCapacity) {
    ASSERT_NE(login(), nullptr);
    struct Case { bool system; int mails; std::string shown; bool red; };
    const Case cases[] = {
        {true, 999, "999/999", false},
        {true, 1000, "1000/999", true},
        {false, 101, "101/100", false},   // only past 999 is a box too full
    };
    for (const Case& c : cases) {
        // The boxes are filled straight in the user data after the login, which spares the server
        // from sending a thousand mails. The window picks them up when it is created.
        auto& box = c.system ? userLocalData.mapSystemMail : userLocalData.mapUserMail;
        box.clear();
        for (int i = 1; i <= c.mails; ++i) {
            tagUserMail m;
            m.mailId = unsigned(i);
            // Opened and taken, these mails leave nothing to read or withdraw, so the case is
            // about the count alone.
            m.opened = 1;
            m.attachTaken = 1;
            box[m.mailId] = m;
        }
        MailLayer* mail = openMail();
        ASSERT_NE(mail, nullptr);
        MailViewLayer* page = c.system ? mail->systemPage() : mail->playerPage();
        EXPECT_EQ(page->countLabel()->getString(), c.shown);
        EXPECT_EQ(page->countLabel()->getColor() == engine::Color3B(255, 0, 0), c.red) << c.shown;
        // The window has to be gone before the next case refills a box and opens another one.
        mail->removeFromParentAndCleanup(true);
        harness_.stepFrames(2);
    }
}

TEST_F(MailBox, ReplyWritesToTheSender) {
    ASSERT_NE(login(), nullptr);
    MailLayer* mail = openMail();
    ASSERT_NE(mail, nullptr);
    ASSERT_TRUE(tapTab(mail, MailLayer::kPlayerTab));
    // Showing the player's mail sends its open request, so the reply is tapped only after that
    // exchange is over.
    ASSERT_TRUE(quiet());
    ASSERT_TRUE(engine::test::tap(mail->playerPage()->replyButton()));
    EXPECT_EQ(mail->tabs()->selectedIndex(), MailLayer::kWriteTab);
    EXPECT_TRUE(mail->writePage()->isVisible());
    EXPECT_FALSE(mail->playerPage()->isVisible());
    // The sender's name must be in the input box as well as in the label drawn for it, since the
    // two are separate nodes. The text itself starts out empty.
    EXPECT_EQ(mail->writePage()->recipientBox()->getText(), "Bramble");
    EXPECT_EQ(mail->writePage()->recipientLabel()->getString(), "Bramble");
    EXPECT_EQ(mail->writePage()->characterCount(), 0);
}

TEST_F(MailBox, NewMailJoinsTheBox) {
    ASSERT_NE(login(), nullptr);
    MailLayer* mail = openMail();
    ASSERT_NE(mail, nullptr);
    ASSERT_TRUE(quiet());
    // The server sends this mail without being asked, so the window has to take it in while it is
    // open.
    ASSERT_TRUE(server_->command("push mail"));
    ASSERT_TRUE(stepUntil([&] { return mail->systemPage()->mailCount() == 2; }));
    EXPECT_EQ(mail->systemPage()->countLabel()->getString(), "2/999");
    // The first mail was read when the window opened, so the badge counts just the new one. The
    // new mail must not be opened by its arrival.
    EXPECT_EQ(mail->unreadLabel(MailLayer::kSystemTab)->getString(), "1");
    EXPECT_TRUE(unreadShown(mail, MailLayer::kSystemTab));
    EXPECT_NE(mail->systemPage()->rowOf(1), nullptr);
}

TEST_F(MailBox, OpeningAMailKeepsTheLockOfARequestStillUnanswered) {
    ASSERT_NE(login(loadtest::scenarioJson("default.json"), true), nullptr);
    // The cast is not checked at run time, so stage_ must really be a BusyStage. This is the one
    // test here that passes true as login's second argument.
    auto* stage = static_cast<BusyStage*>(stage_);
    MailLayer* mail = openMail();
    ASSERT_NE(mail, nullptr);
    // Answered, the open leaves no lock behind.
    ASSERT_TRUE(served(kOpenSysMail));
    // Half a second lets the page's own short lock run out, so a lock still seen after it would
    // belong to the request.
    harness_.advance(0.5);
    EXPECT_FALSE(stage->getBlocker()->isBlocking());

    // Unanswered, the page's own brief lock must not lift the open's.
    ASSERT_TRUE(server_->command("fault silence"));
    ASSERT_TRUE(tapTab(mail, MailLayer::kPlayerTab));
    // served() would not do here, since no answer will come. The wait is only for the request to
    // reach the server.
    ASSERT_TRUE(stepUntil([&] { return sent(kOpenMail) == 1; }));
    EXPECT_TRUE(netDispatcher.isReplyAwaited());
    harness_.advance(0.5);
    // The page marks the mail as read without waiting for the answer, so the unread count falls to
    // 0 while the request is still open and the blocker still holds.
    EXPECT_EQ(mail->playerPage()->unreadCount(), 0) << "the page marked it read";
    EXPECT_TRUE(stage->getBlocker()->isBlocking()) << "the open still waits for its answer";
}

TEST_F(MailBox, ClosesOnItsButtonAndTheBackKey) {
    ASSERT_NE(login(), nullptr);
    // Both ways of closing must end the same way. The second pass also shows that the window can
    // be opened again after the first was closed.
    for (int way = 0; way < 2; ++way) {
        MailLayer* mail = openMail();
        ASSERT_NE(mail, nullptr);
        if (way == 0) ASSERT_TRUE(engine::test::tap(mail->closeButton()));
        else mail->keyBackClicked();
        // Lets the closing animation finish, because the window leaves the scene only after it.
        animate();
        EXPECT_EQ(engine::test::findByType<MailLayer>(running()), nullptr) << way;
    }
}
