// The chat, mail and friends windows drawn by the GL backend on an offscreen surface at the two
// screen shapes, from a player state like the local server's: each window, tab and pop-up is
// saved as a PNG under the build directory and passes the legibility check.
#include <filesystem>

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "engine/FileUtils.h"
#include "engine/GlRenderer.h"
#include "engine/Screenshot.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/testing/Legibility.h"
#include "engine/testing/TestSupport.h"
#include "net/NetDispatcher.h"
#include "net/ResultObjects.h"
#include "scenes/town/ChatLayer.h"
#include "scenes/town/FriendLayer.h"
#include "scenes/town/MailLayer.h"
#include "scenes/town/MailViewLayer.h"
#include "scenes/town/MailWriteLayer.h"
#include "scenes/town/PopUpLayer.h"
#include "support/ScratchFiles.h"
#include "ui/PopUpButton.h"
#include "ui/PopupWindow.h"
#include "ui/StretchButton.h"
#include "util/TextureManager2.h"

namespace {

// One screen size in pixels; it sizes both the offscreen surface and the harness.
struct Shape {
    int width, height;
};

// Builds a friend record with a rank derived from the id, so 501 gets 801.
tagUserFriend player(unsigned id, const char* name, unsigned photo, unsigned level, unsigned mood) {
    tagUserFriend f;
    f.userId = id;
    f.name = name;
    f.photo = photo;
    f.level = level;
    f.moodId = mood;
    f.rank = 300 + id;
    return f;
}

// The send time grows with the id, so mail 9102 is one second later than 9101.
tagUserMail mail(unsigned id, const char* sender, const char* text, bool opened, bool taken) {
    tagUserMail m;
    m.mailId = id;
    m.senderName = sender;
    m.text = text;
    m.sendTime = 1767300000 + id;
    m.opened = opened ? 1 : 0;
    m.attachTaken = taken ? 1 : 0;
    return m;
}

// Each test starts from a freshly filled player and an empty stage, opens one window through
// open(), and then alternates shoot() and tapped(). Player state, caches and director are
// process-wide, so TearDown has to empty them for the next test.
class SocialScreens : public ::testing::TestWithParam<Shape> {
protected:
    void SetUp() override {
        const std::vector<std::string> paths{std::string(BUILD_DIR) + "/res/", std::string(SOURCE_DIR) + "/res/"};
        scratch_.begin("social-screens", &paths);
        dataDispatcher.LoadGameData();
        // One GL context per shape, made by the first test that needs it and kept for the rest of
        // the process; release() gives up ownership on purpose. The slot is chosen by width alone:
        // 1280 takes slot 1 and any other width slot 0, so a third shape needs a slot of its own.
        static engine::OffscreenGlContext* contexts[2] = {nullptr, nullptr};
        auto& context = contexts[GetParam().width == 1280 ? 1 : 0];
        if (!context) context = engine::OffscreenGlContext::create(GetParam().width, GetParam().height).release();
        // A fatal failure in SetUp skips the test body, but TearDown still runs.
        ASSERT_NE(context, nullptr) << "offscreen GL context";
        // GL calls go to the thread's current context, so this comes before the renderer is made.
        context->makeCurrent();
        harness_ = std::make_unique<engine::test::Harness>(engine::Size(GetParam().width, GetParam().height),
                                                           engine::Size(GetParam().width, GetParam().height));
        engine::Director::instance().setRenderer(engine::makeGlRenderer());
        // A directory per shape keeps the two runs from overwriting each other's pictures, which
        // share their names.
        dir_ = std::string(BUILD_DIR) + "/social-shots/" + std::to_string(GetParam().width) + "x" +
               std::to_string(GetParam().height) + "/";
        std::filesystem::create_directories(dir_);
        fillPlayer();
        // A static flag that outlives the windows, so it is put back for each test.
        ChatLayer::isShield = false;
        scene_ = engine::Scene::create();
        stage_ = engine::Layer::create();
        scene_->addChild(stage_);
        harness_->run(scene_);
        harness_->stepFrames(2);
    }
    // The director lets go of the scene before the renderer and harness go; the player state and
    // the caches that the windows drew from are emptied after that.
    void TearDown() override {
        engine::Director::instance().reset();
        engine::Director::instance().setRenderer(nullptr);
        harness_.reset();
        userLocalData.initData();
        netDispatcher.initData();
        TextureManager2::SharedTextureManager()->resetForTest();
        dataDispatcher.releaseEngineResources();
        engine::SpriteFrameCache::instance().removeSpriteFrames();
        engine::TextureCache::instance().removeAllTextures();
        scratch_.restore();
    }
    // The entries are picked for variety: read and unread mail, attachments waiting and taken,
    // line breaks, and names and texts holding markup characters.
    static void fillPlayer() {
        UserLocalData& u = userLocalData;
        u.initData();
        u.nickname = "Wanderer";
        u.level = 18;
        u.vip = 2;
        u.mood = 2;
        for (const tagUserFriend& f : {player(501, "Bramble", 2, 21, 1), player(502, "Juniper", 4, 15, 3),
                                       player(503, "Clover", 5, 30, 5)})
            u.mapUserFriend[f.userId] = f;
        u.mapFriendRequest[601] = player(601, "Thistle", 1, 9, 2);
        for (const tagUserFriend& f : {player(701, "Heather", 5, 17, 1), player(702, "Sorrel", 6, 19, 4)})
            u.mapFriendRecommend[f.userId] = f;
        // A reference into the map, so the writes below change the stored friend. Friend 501 must
        // already be inserted, or operator[] would create a blank one.
        tagUserFriend& b = u.mapUserFriend[501];
        // Parallel arrays with one column per seat; the zero columns, 3 and 5, are seats without a
        // pet.
        const unsigned seats[6] = {1, 4, 7, 0, 2, 0}, levels[6] = {21, 18, 15, 0, 9, 0}, stars[6] = {3, 6, 2, 0, 1, 0};
        for (int i = 0; i < 6; ++i) {
            b.seatPet[i] = seats[i];
            // Levels fill detail[0..5] and stars detail[6..11]: seat 2 holds pet 7 with level 15
            // in detail[2] and 2 stars in detail[8].
            b.detail[i] = levels[i];
            b.detail[6 + i] = stars[i];
        }
        // Opened but not yet taken, so its attachments are still there to be drawn. MailWindow
        // recognises this mail by its first attachment, 30001.
        tagUserMail gift = mail(9101, "System", "A gift for the new season. Thank you for playing with us!", true, false);
        gift.attachItem[0] = {30001, 2};
        gift.attachItem[1] = {10101, 1};
        gift.attachGold = 1000;
        gift.attachDiamond = 20;
        u.mapSystemMail[9101] = gift;
        u.mapSystemMail[9102] = mail(9102, "System", "Maintenance tonight.", false, true);
        u.mapUserMail[9001] = mail(9001, "Bramble", "See you in the arena!\nBring your best pets.", true, true);
        u.mapUserMail[9002] = mail(9002, "<b>Juniper</b>", "A line\nand another", false, true);
        // Kind and sender of each line, paired by index with texts. Kind 0 is a world line; the
        // single line of kind 1 is there for the system tab.
        const std::pair<int, const char*> lines[] = {
            {0, "Bramble"}, {1, "System"}, {0, "<font color=\"#ff0000\">Eve</font>"}, {0, "Juniper"}};
        const char* texts[] = {"Anyone up for the arena tonight?", "Bramble obtained a rare pet",
                               "<p>big</p> & <br/> small", "Count me in!"};
        for (int i = 0; i < 4; ++i) {
            tagChatReceive line;
            line.kind = static_cast<int16_t>(lines[i].first);
            line.sender = lines[i].second;
            line.text = texts[i];
            u.chatQueue.addChat(line);
        }
    }

    // The window settles, its frame is drawn and saved, and what it shows can be read.
    void shoot(const std::string& name, const engine::Node* window) {
        // Lets opening animations finish before the frames that the screenshot and the check rely
        // on.
        harness_->advance(0.5);
        harness_->stepFrames(2);
        const std::string path = dir_ + name + ".png";
        // Not fatal, so the legibility check still runs when the picture can't be saved.
        EXPECT_TRUE(engine::saveScreenshot(path)) << path;
        engine::test::LegibilityOptions options;
        options.within = window;
        const engine::test::LegibilityReport report = engine::test::checkLegibility(scene_, options);
        EXPECT_TRUE(report.ok()) << name << " at " << GetParam().width << "x" << GetParam().height << ":\n" << report.text();
    }
    // Checks that the node can be tapped before tapping it. The ASSERT returns from this helper,
    // not from the calling test.
    void tapped(const engine::Node* node) {
        engine::test::LegibilityReport report;
        engine::test::checkTappable(node, report);
        EXPECT_TRUE(report.ok()) << report.text();
        ASSERT_TRUE(engine::test::tap(node));
    }
    // Returns the window with its own type and doesn't wait for its animation; the tests call
    // shoot() first, which does.
    template <class W>
    W* open(W* w) {
        stage_->addChild(w, 10000);
        return w;
    }

    std::unique_ptr<engine::test::Harness> harness_;
    engine::Scene* scene_ = nullptr;
    engine::Layer* stage_ = nullptr;
    std::string dir_;
    ScratchFiles scratch_;
};

}  // namespace

// The world tab needs no tap, as the window opens on it.
TEST_P(SocialScreens, ChatWindow) {
    ChatLayer* chat = open(ChatLayer::create());
    shoot("chat-world", chat);
    tapped(chat->tabs()->cards()[ChatLayer::kSystemTab].card);
    shoot("chat-system", chat);
}

TEST_P(SocialScreens, MailWindow) {
    MailLayer* mail = open(MailLayer::create());
    shoot("mail-system", mail);
    ChooseItem* gift = mail->systemPage()->rowOf(0);
    ASSERT_NE(gift, nullptr);
    tapped(gift->normalPicture());
    // Proves that the tap on row 0 opened the gift and not the other system mail.
    ASSERT_EQ(mail->systemPage()->attachmentKind(0), 30001);
    shoot("mail-system-gift", mail);
    tapped(mail->tabs()->cards()[MailLayer::kPlayerTab].card);
    shoot("mail-player", mail);
    tapped(mail->playerPage()->replyButton());
    // Setting the text doesn't go through the keyboard, so the return handler is called by hand,
    // as if typing had ended.
    mail->writePage()->contentBox()->setText("Tonight at eight?");
    mail->writePage()->editBoxReturn(mail->writePage()->contentBox());
    shoot("mail-write", mail);
}

// One long walk through the window: each pop-up must be closed before the next tap can reach the
// tabs or rows under it.
TEST_P(SocialScreens, FriendsWindow) {
    FriendLayer* f = open(FriendLayer::create());
    shoot("friends", f);
    tapped(f->cellOf(FriendLayer::kFriendsTab, 0));
    shoot("friends-menu", f->actionMenu());
    // A touch in the screen corner, outside the menu, dismisses it.
    engine::test::tapAt(engine::Vec2(4, 4));
    harness_->stepFrames(2);
    ASSERT_EQ(f->actionMenu(), nullptr);
    tapped(f->moodButton());
    shoot("friends-moods", f->moodChooser());
    // Mood buttons are numbered upwards from kFirstMood, so this is the third.
    tapped(f->popupButton(FriendLayer::kFirstMood + 2));
    tapped(f->tabs()->cards()[FriendLayer::kRecommendTab].card);
    shoot("friends-recommended", f);
    tapped(f->tabs()->cards()[FriendLayer::kRequestsTab].card);
    shoot("friends-requests", f);
    // A friend's detail, as its answer shows it.
    tapped(f->tabs()->cards()[FriendLayer::kFriendsTab].card);
    // Posted by hand in place of a server reply. Friend 501 is the one whose seats fillPlayer
    // filled.
    FriendDetail* d = new FriendDetail();
    d->setId(501);
    d->setType(0);
    // Observers are found by this exact string, so its spelling has to stay. The card is expected
    // as soon as post() returns.
    engine::NotificationCenter::instance().post("NOTIFICATIONFRINEDDETAILRESULT", d);
    // Gives up the reference that new created.
    d->release();
    ASSERT_NE(f->detailCard(), nullptr);
    shoot("friends-detail", f->detailCard());
    tapped(f->popupButton(FriendLayer::kCloseDetail));
    tapped(f->cellOf(FriendLayer::kFriendsTab, 1));
    // Removing asks first; the test ends with the question still open, so friend 502 or 503 stays
    // in the list.
    tapped(f->popupButton(FriendLayer::kRemove));
    PopupWindow* ask = engine::test::findByType<PopupWindow>(f);
    ASSERT_NE(ask, nullptr);
    shoot("friends-remove", ask);
}

INSTANTIATE_TEST_SUITE_P(Shapes, SocialScreens, ::testing::Values(Shape{1706, 960}, Shape{1280, 960}),
                         [](const ::testing::TestParamInfo<Shape>& info) {
                             // Names the runs by size, as in
                             // Shapes/SocialScreens.ChatWindow/1706x960; gtest accepts letters,
                             // digits and underscores here.
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });
