// The title scene against the host fake and the local servers.
#include "login_support.h"

#include "scenes/entry/ChangeServer.h"
#include "scenes/entry/LoginLayer.h"
#include "scenes/entry/LoginScene.h"
#include "scenes/entry/NoticeWebLayer.h"

using namespace logintest;
using testing_support::GameServerProcess;
using testing_support::HttpServerProcess;

namespace {

// The fixture owns both servers as members, and gtest runs TearDown before it destroys the
// fixture. The director is therefore reset and the socket closed while the servers are still
// alive.
class TitleScene : public LoginTest {
protected:
    // Starts both servers, runs the title scene and waits for the link and the server list.
    LoginScene* start(int channelState = 0, std::vector<std::string> httpArgs = {}) {
        // Both servers come up before the scene, because the ports they listen on have to be known
        // first. useAccountServer then replaces the closed port that SetUp stored, and
        // useGameServer fills in the address the scene connects to.
        http_ = std::make_unique<HttpServerProcess>(httpArgs);
        GameServerProcess::Options o;
        o.scenarioJson = scenario(channelState);
        game_ = std::make_unique<GameServerProcess>(o);
        EXPECT_TRUE(http_->ok());
        EXPECT_TRUE(game_->started());
        useAccountServer(*http_);
        useGameServer(*game_);
        harness_.run(LoginScene::scene());
        harness_.stepFrames(1);
        LoginScene* scene = find<LoginScene>();
        // The scene is returned even when the link fails to reach state 2 within stepUntil's ten
        // seconds. ASSERT macros need a void function, so the checks in here are EXPECT and
        // callers test the pointer themselves.
        EXPECT_TRUE(stepUntil([] { return netDispatcher.linkState() == 2; }));
        return scene;
    }
    // The intro runs to its event, the logo rises 2 s; then the notice page opens.
    void revealEnterButton(LoginScene* scene) {
        ASSERT_TRUE(stepUntil([&] { return scene->getEnterButton()->isVisible(); }, 20));
    }
    // Needs the notice page to be open already, so tests call revealEnterButton first. The tap
    // empties the layer but the layer itself stays in place, which is why the check is on its
    // child count and not on getInstance().
    void closeNotice() {
        NoticeWebLayer* notice = NoticeWebLayer::getInstance();
        ASSERT_NE(notice, nullptr);
        harness_.advance(0.3);   // the window's opening animation
        StretchButton* close = engine::test::findByType<StretchButton>(notice);
        ASSERT_NE(close, nullptr);
        ASSERT_TRUE(engine::test::tap(close));
        EXPECT_EQ(notice->getChildrenCount(), 0u);
    }

    // Null until start() fills them. The account-switch test creates both itself, because there
    // the link must be up before the scene exists.
    std::unique_ptr<HttpServerProcess> http_;
    std::unique_ptr<GameServerProcess> game_;
};

TEST_F(TitleScene, EnterButtonAppearsOnlyAfterTheIntroEventAndTheLogoRise) {
    LoginScene* scene = start();
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->getTitleArmature(), nullptr);
    StretchButton* enter = scene->getEnterButton();
    // Read before the intro ends, this is the base for the rise: the logo must finish exactly its
    // own content height above it.
    const float logoY = scene->getLogo()->getPositionY();
    EXPECT_FALSE(enter->isVisible());

    // The intro armature's event comes at the end of its first pass (1 s), the rise takes 2 s.
    bool fired = false;
    // The test's listener takes the place of the scene's and hands each event on to onFrameEvent.
    // Without that call the logo would not rise and the button would stay hidden. The flag stays
    // true once set, so a later event cannot clear it.
    scene->getTitleArmature()->setFrameEventListener([&](engine::Bone* b, const std::string& e, int ef, int cf) {
        fired = fired || e == "loginover";
        scene->onFrameEvent(b, e, ef, cf);
    });
    ASSERT_TRUE(stepUntil([&] { return fired; }));
    EXPECT_FALSE(enter->isVisible());
    // The two advances bracket the rise of 2 s: at 1.9 s the button must still be hidden, at 1.9 +
    // 0.2 = 2.1 s it must show.
    harness_.advance(1.9);
    EXPECT_FALSE(enter->isVisible());
    harness_.advance(0.2);
    EXPECT_TRUE(enter->isVisible());
    EXPECT_FLOAT_EQ(scene->getLogo()->getPositionY(), logoY + scene->getLogo()->getContentSize().height);

    // Later passes fire the event again; the logo rises once.
    harness_.advance(2.5);
    // The extra 2.5 s cover at least two more passes of the one-second intro. A rise started again
    // by one of them would leave the logo above logoY plus one height.
    EXPECT_FLOAT_EQ(scene->getLogo()->getPositionY(), logoY + scene->getLogo()->getContentSize().height);

    // The main notice page opens with the button: the host is asked to lay its view over the frame.
    ASSERT_NE(NoticeWebLayer::getInstance(), nullptr);
    const auto shown = host_->callsOf("FunShowNoticeUrlInfo");
    ASSERT_EQ(shown.size(), 1u);
    // The port is the one this run's server listens on, so a match shows that the address is built
    // from the stored account server settings.
    EXPECT_EQ(shown[0].args.at(4).asString(), "http://127.0.0.1:" + std::to_string(http_->port()) +
                                                  "/VastelServer/loadFile?fileName=/notice/notice_main.php");
}

TEST_F(TitleScene, EnterSendsTheChannelCheckAndAnOpenChannelStartsThePlatformLogin) {
    // Set before the scene starts, as this name is expected further down in the channel check.
    userLocalData.savedNickname = "Mira";
    LoginScene* scene = start(0);
    revealEnterButton(scene);
    // An open notice page takes the touches, so it has to be emptied before the enter button can
    // be tapped.
    closeNotice();
    EXPECT_EQ(host_->count("ToRemoveNoticeUrl"), 1u);

    StretchButton* enter = scene->getEnterButton();
    ASSERT_TRUE(engine::test::tap(enter));
    // The button is gray from the tap until the channel's answer arrives, and the last check of
    // this test sees it released again.
    EXPECT_TRUE(enter->isGray());
    ASSERT_TRUE(game_->waitForRequests(1));
    auto checks = requestsOf(*game_, 21103);
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_TRUE(checks[0].sizeOk);
    // field() adds the 6 bytes that precede the payload, so offset 2 is byte 8 of the frame. The
    // layout is contiguous: 2 + 10 = 12 is where the 50-byte name starts, and 12 + 50 = 62 is
    // where the port starts.
    EXPECT_EQ(field(checks[0], 2, 10), "862");
    EXPECT_EQ(field(checks[0], 12, 50), "Mira");
    const auto& b = checks[0].bytes;
    // The port is two bytes, low byte first: 8073 is 0x1F89 and travels as 0x89, 0x1F. The shift
    // binds tighter than the bitwise or, so only the second byte is moved up.
    EXPECT_EQ(int(b[6 + 62] | b[6 + 63] << 8), game_->port() & 0xffff);

    ASSERT_TRUE(stepUntil([&] { return host_->count("Sdk_Login") == 1; }));
    EXPECT_FALSE(enter->isGray());
}

TEST_F(TitleScene, AClosedChannelShowsTheNoticeTextInABoxThatOkRemoves) {
    LoginScene* scene = start(1, {"--notice-text", "Closed until noon"});
    revealEnterButton(scene);
    closeNotice();
    ASSERT_TRUE(engine::test::tap(scene->getEnterButton()));
    ASSERT_TRUE(stepUntil([&] { return scene->getMessageBox() != nullptr; }));
    MessageLayer* box = scene->getMessageBox();
    EXPECT_EQ(box->getTag(), LoginScene::kMessageBox);
    EXPECT_EQ(box->getZOrder(), LoginScene::kMessageZ);
    EXPECT_EQ(box->getLabel()->getString(), "Closed until noon");
    // SetUp left this at 0, so the 2 was set while the closed channel was being handled.
    EXPECT_EQ(userLocalData.hasClosedNotice, 2);
    EXPECT_FALSE(scene->getEnterButton()->isGray());
    EXPECT_EQ(host_->count("Sdk_Login"), 0u);

    // Its OK removes it; the scene's record of it goes too, and no second box follows.
    ASSERT_TRUE(engine::test::tap(box->getOkButton()));
    harness_.stepFrames(7);
    // The pointer and the tag are checked separately: the scene must forget the box as well as
    // drop the node, or its pointer would refer to a removed box.
    EXPECT_EQ(scene->getMessageBox(), nullptr);
    EXPECT_EQ(scene->getChildByTag(LoginScene::kMessageBox), nullptr);
}

TEST_F(TitleScene, APlatformIdBecomesTheLoginKeyAndOpensTheServerChoice) {
    // The id is the last of three prepared results, so the scene has to keep asking the host until
    // it gets there.
    host_->setResults("getSid", {engine::HostValue::string(""), engine::HostValue::string(""),
                                 engine::HostValue::string("P7731")});
    LoginScene* scene = start();
    ASSERT_TRUE(stepUntil([&] { return scene->isTokenReceived(); }));
    harness_.stepFrames(1);

    const auto zelk = host_->callsOf("Zelk_login");
    ASSERT_EQ(zelk.size(), 1u);
    // The login key is the platform id with "862" appended: "P7731" gives "P7731862". The key is
    // kept as platformUser, while account and password hold the plain id.
    EXPECT_EQ(zelk[0].args.at(0).asString(), "P7731862");
    EXPECT_EQ(userLocalData.platformUser, "P7731862");
    EXPECT_EQ(userLocalData.account, "P7731");
    EXPECT_EQ(userLocalData.password, "P7731");
    EXPECT_EQ(userLocalData.vTokenVerify, (std::vector<std::string>{"1", "P7731", "P7731", "end"}));
    ChangeServer* choice = find<ChangeServer>();
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->getWhere(), 1);
    EXPECT_EQ(choice->getZOrder(), LoginScene::kChangeServerZ);
    // The login came before the intro ended: no notice page is opened over the choice.
    EXPECT_FALSE(scene->willShowNotices());
}

TEST_F(TitleScene, ClosingTheServerChoiceResetsThePlatformLoginAndTheNextIdIsTakenOver) {
    host_->setResult("getSid", engine::HostValue::string("first"));
    LoginScene* scene = start();
    ASSERT_TRUE(stepUntil([&] { return find<ChangeServer>() != nullptr; }));
    ChangeServer* choice = find<ChangeServer>();
    harness_.advance(0.3);
    // The new id is in place before the choice is closed. Otherwise the scene's next question to
    // the host would be answered with "first" again.
    host_->setResult("getSid", engine::HostValue::string("second"));
    choice->StrectButtonTouchEnded(ChangeServer::kClose, nullptr);
    EXPECT_EQ(host_->count("set_sid"), 1u);
    // The first call came from "first", so a count of 2 means that the reset let the second id
    // through. Its key is read at index 1.
    ASSERT_TRUE(stepUntil([&] { return host_->count("Zelk_login") == 2; }));
    EXPECT_EQ(host_->callsOf("Zelk_login")[1].args.at(0).asString(), "second862");
    EXPECT_EQ(scene->getPlatformId(), "second");
}

TEST_F(TitleScene, AnUnverifiedRecordShowsText18031) {
    LoginScene* scene = start();
    // The record has the same four-part shape as the one a platform login stores, but starts with
    // "0" where an accepted one has "1". The box must be there as soon as sdkloginpass returns,
    // since no frame is stepped in between.
    userLocalData.vTokenVerify = {"0", "x", "x", "end"};
    scene->sdkloginpass(engine::Payload());
    ASSERT_NE(scene->getMessageBox(), nullptr);
    EXPECT_EQ(scene->getMessageBox()->getLabel()->getString(), dataDispatcher.GetStringData(18031));
    EXPECT_EQ(host_->count("Zelk_login"), 0u);
}

TEST_F(TitleScene, AMessageBoxEmptiesTheNoticePageAndRemovesTheHostsView) {
    LoginScene* scene = start();
    revealEnterButton(scene);
    NoticeWebLayer* notice = NoticeWebLayer::getInstance();
    ASSERT_NE(notice, nullptr);
    ASSERT_TRUE(notice->isPageShown());
    // An empty record is refused with a message box too, which makes this a short way to open one
    // over the notice page.
    userLocalData.vTokenVerify.clear();
    scene->sdkloginpass(engine::Payload());   // opens a message box
    harness_.stepFrames(1);
    EXPECT_EQ(notice->getChildrenCount(), 0u);
    EXPECT_EQ(host_->count("ToRemoveNoticeUrl"), 1u);
    // The emptied layer no longer takes touches: the box's OK works.
    ASSERT_TRUE(engine::test::tap(scene->getMessageBox()->getOkButton()));
    harness_.stepFrames(1);
    EXPECT_EQ(scene->getMessageBox(), nullptr);
}

TEST_F(TitleScene, LeavingTheTitleWithTheNoticeOpenRemovesTheHostsView) {
    LoginScene* scene = start();
    revealEnterButton(scene);
    ASSERT_NE(NoticeWebLayer::getInstance(), nullptr);
    EXPECT_EQ(host_->count("ToRemoveNoticeUrl"), 0u);
    harness_.run(engine::Scene::create());
    // The frames let the old scene go. Its notice layer then has to remove the host's view and
    // clear the instance, or getInstance() would still hand out a layer of the scene that was
    // left.
    harness_.stepFrames(2);
    EXPECT_EQ(host_->count("ToRemoveNoticeUrl"), 1u);
    EXPECT_EQ(NoticeWebLayer::getInstance(), nullptr);
}

TEST_F(TitleScene, AnHttpFailureShowsToast915AndResetsTheChoice) {
    LoginScene* scene = start();
    // Grayed by hand, as after a tap. The failure must release it and also reset the platform
    // login through set_sid, just as closing the server choice does.
    scene->getEnterButton()->SetGray(true);
    post(kNotifyHttpNetError);
    EXPECT_FALSE(scene->getEnterButton()->isGray());
    EXPECT_NE(scene->getChildByTag(TouchDispatcherLayer::kToastBackgroundTag), nullptr);
    EXPECT_EQ(host_->count("set_sid"), 1u);
}

TEST_F(TitleScene, FinishedInputPlaysItsFeedback) {
    LoginScene* scene = start();
    // All later counts are relative to this one. Payload 1 adds one flyer and payload 2 adds two
    // ears, hence before + 3, while payload 7 adds nothing.
    const size_t before = scene->getChildrenCount();
    engine::NotificationCenter::instance().post("NOTIFICATIONACCOUNTINPUTFINISH", engine::Payload::integer(1));
    std::vector<engine::Armature*> armatures;
    engine::test::findAllByType(scene, armatures);
    bool flying = false;
    for (auto* a : armatures) flying = flying || a->getName() == "loginFly";
    EXPECT_TRUE(flying);
    engine::NotificationCenter::instance().post("NOTIFICATIONACCOUNTINPUTFINISH", engine::Payload::integer(2));
    EXPECT_EQ(scene->getChildrenCount(), before + 3);   // the flyer and two ears
    engine::NotificationCenter::instance().post("NOTIFICATIONACCOUNTINPUTFINISH", engine::Payload::integer(7));
    EXPECT_EQ(scene->getChildrenCount(), before + 3);
    harness_.advance(3.2);   // the ears are back out after 0.9 s, the flyer across after 3 s
    // An open notice page is a child of the scene as well, so it is taken off before the
    // comparison.
    const size_t notice = NoticeWebLayer::getInstance() ? 1 : 0;   // the intro may have ended meanwhile
    EXPECT_EQ(scene->getChildrenCount() - notice, before);
}

TEST_F(TitleScene, AfterAnAccountSwitchTheIdArrivesWithoutReconnectOrNotices) {
    // The first scene connects; the switched one must keep that link.
    userLocalData.accountSwitchState = 2;
    host_->setResult("getSid", engine::HostValue::string("swapped"));
    http_ = std::make_unique<HttpServerProcess>();
    GameServerProcess::Options o;
    o.scenarioJson = scenario(0);
    game_ = std::make_unique<GameServerProcess>(o);
    useAccountServer(*http_);
    useGameServer(*game_);
    // start() is not used here because it runs the scene before the link is up. This test connects
    // first, so the scene finds a link already in state 2.
    netDispatcher.Connect();
    ASSERT_TRUE(stepUntil([] { return netDispatcher.linkState() == 2; }));
    harness_.run(LoginScene::scene());
    harness_.stepFrames(1);
    LoginScene* scene = find<LoginScene>();
    EXPECT_FALSE(scene->willShowNotices());
    // The id sends the channel check at once; an open channel passes the login straight on.
    ASSERT_TRUE(stepUntil([&] { return find<ChangeServer>() != nullptr; }));
    EXPECT_EQ(requestsOf(*game_, 21103).size(), 1u);
    // The id is already known after the switch, so the open channel must not ask the host for
    // another platform login.
    EXPECT_EQ(host_->count("Sdk_Login"), 0u);
    EXPECT_EQ(host_->callsOf("Zelk_login").at(0).args.at(0).asString(), "swapped862");
}

}  // namespace
