// The player-info panel and its dialogs drawn by the GL backend on an offscreen surface at the
// two screen shapes: each window (and the boxes over it) is saved as a PNG under the build
// directory for a look, and passes the legibility check.
#include <filesystem>

#include "engine/GlRenderer.h"
#include "engine/Screenshot.h"
#include "scenes/town/About.h"
#include "scenes/town/BindingEmail.h"
#include "scenes/town/CDKLayer.h"
#include "scenes/town/ChangePassword.h"
#include "scenes/town/HelpTips.h"
#include "scenes/town/PlayerInfo.h"
#include "scenes/town/PopBoxLayer.h"
#include "scenes/town/UpGradeLayer.h"
#include "town_support.h"
#include "ui/PopupWindow.h"

using namespace towntest;

namespace {
// Draws the town windows with the GL renderer at 1706 x 960 and 1280 x 960, saving pictures and
// checking that text is legible and buttons can be tapped. Shape is the test parameter: it sizes
// the harness, picks the GL context and names the output folder. A test opens a window, brings it
// into a state by typing and tapping, then calls shoot() for a checked picture or snap() for an
// unchecked one. The password and mail tests also start a local account server and must select it
// before they open the dialog.
struct Shape {
    int width, height;
};

class TownScreens : public TownTest, public ::testing::WithParamInterface<Shape> {
protected:
    // TownTest::SetUp() asks for this when it builds the harness and uses it as both frame and
    // design size, so one design unit is one pixel at either shape.
    engine::Size frameSize() const override { return engine::Size(GetParam().width, GetParam().height); }
    void SetUp() override {
        TownTest::SetUp();
        // Kept to the end of the run, in storage that outlives the exit handlers.
        static engine::OffscreenGlContext* contexts[2] = {nullptr, nullptr};
        // Slot 1 belongs to the 1280 shape and slot 0 to any other width. A third shape would
        // share slot 0 and get a context of the wrong size, so it needs its own slot.
        auto& context = contexts[GetParam().width == 1280 ? 1 : 0];
        // Created by the first test of a shape and reused by the later ones; release() hands
        // ownership to the static pointer.
        if (!context) context = engine::OffscreenGlContext::create(GetParam().width, GetParam().height).release();
        ASSERT_NE(context, nullptr) << "offscreen GL context";
        // The context must be current before the renderer is made, since GL calls act on the
        // current context.
        context->makeCurrent();
        engine::Director::instance().setRenderer(engine::makeGlRenderer());
        dir_ = std::string(BUILD_DIR) + "/town-shots/" + std::to_string(GetParam().width) + "x" +
               std::to_string(GetParam().height) + "/";
        // Creates missing parent folders as well and accepts a folder that is already there.
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        // The base drops the scene and the textures while the GL renderer is still in place; only
        // afterwards is the renderer removed.
        TownTest::TearDown();
        engine::Director::instance().setRenderer(nullptr);
    }
    // Draws a frame and saves it (a toast that passes over a window is only looked at).
    void snap(const std::string& name) {
        // One frame brings the latest changes onto the surface before it is read back. It also
        // moves the clock, so running animations advance a little.
        harness_->stepFrames(1);
        EXPECT_TRUE(engine::saveScreenshot(dir_ + name + ".png")) << name;
    }
    // The same, and checks what the window shows.
    void shoot(const std::string& name, const Node* window) {
        snap(name);
        engine::test::LegibilityOptions only;
        // The check starts from the running scene but is confined to this window, so what lies
        // beneath it does not count.
        only.within = window;
        const engine::test::LegibilityReport report = engine::test::checkLegibility(running(), only);
        EXPECT_TRUE(report.ok()) << name << " at " << GetParam().width << "x" << GetParam().height << ":\n"
                                 << report.text();
    }
    // Checks that the button can be reached before tapping it. A failed ASSERT leaves only this
    // helper, so the calling test carries on with its next line.
    void tapChecked(const Node* button) {
        engine::test::LegibilityReport report;
        engine::test::checkTappable(button, report);
        EXPECT_TRUE(report.ok()) << report.text();
        ASSERT_TRUE(engine::test::tap(button));
    }
    // Ends in a slash; snap() appends the name and ".png", giving for example
    // town-shots/1280x960/player-info.png below the build directory.
    std::string dir_;
};
}  // namespace

TEST_P(TownScreens, PlayerInfoWithEveryButton) {
    // Puts the gift-code button on the panel, which the loop over the tags below expects.
    userLocalData.vActiveSwitch = {1};
    userLocalData.gold = 123456789;
    userLocalData.melee = 99999;
    userLocalData.nickname = "Wanderer";
    // Brings up the music switch's off mark for the picture; TearDown() restores the setting.
    SoundManager::SetSoundOpen(false);
    PlayerInfo* panel = open(PlayerInfo::create());
    shoot("player-info", panel);
    // Relies on the tags from kClose to kNotices being consecutive, with a button for each. A tag
    // outside that range is not checked here.
    for (int tag = PlayerInfo::kClose; tag <= PlayerInfo::kNotices; ++tag) {
        engine::test::LegibilityReport report;
        engine::test::checkTappable(panel->button(tag), report);
        EXPECT_TRUE(report.ok()) << tag << ": " << report.text();
    }
}

TEST_P(TownScreens, PasswordChangeAndItsConfirmation) {
    // The same account and password that TownTest::SetUp() stores as the saved login.
    testing_support::HttpServerProcess http({"--account", "tester:secret1"});
    ASSERT_TRUE(http.ok());
    useAccountServer(http);
    ChangePassword* d = open(ChangePassword::create());
    shoot("password", d);
    type(d->box(ChangePassword::kOld), "secret1");
    // The old password is right and both new entries agree, so the refusal rests on "abc" itself.
    type(d->box(ChangePassword::kNew), "abc");
    type(d->box(ChangePassword::kRepeat), "abc");
    tapChecked(buttonTagged(d, ChangePassword::kConfirm));
    harness_->advance(0.5);   // the toast has risen
    snap("password-refused");
    harness_->advance(2.5);   // and gone
    shoot("password-filled", d);
    // type() empties a box before it writes, so this replaces "abc" instead of adding to it.
    type(d->box(ChangePassword::kNew), "newpass12");
    type(d->box(ChangePassword::kRepeat), "newpass12");
    tapChecked(buttonTagged(d, ChangePassword::kConfirm));
    // The box appears only after the server has answered, so frames are stepped until it is there.
    ASSERT_TRUE(stepUntil([&] { return d->panel()->getChildByTag(ChangePassword::kPopBoxTag) != nullptr; }));
    Node* box = d->panel()->getChildByTag(ChangePassword::kPopBoxTag);
    shoot("password-changed", box);
    tapChecked(static_cast<PopBoxLayer*>(box)->okButton());
}

TEST_P(TownScreens, MailBindingQuestionAndConfirmation) {
    testing_support::HttpServerProcess http({"--account", "tester:secret1"});
    ASSERT_TRUE(http.ok());
    useAccountServer(http);
    BindingEmail* d = open(BindingEmail::create());
    shoot("mail", d);
    type(d->mailBox(), "first.last@example.com");
    tapChecked(d->confirmButton());
    // The question is there right after the tap, with no waiting for the network; the cast also
    // checks that the tagged child is the expected kind of window.
    auto* question = dynamic_cast<PopupWindow*>(d->getChildByTag(BindingEmail::kQuestionTag));
    ASSERT_NE(question, nullptr);
    shoot("mail-question", question);
    tapChecked(question->getFirstButton());
    ASSERT_TRUE(stepUntil([&] { return d->getChildByTag(BindingEmail::kPopBoxTag) != nullptr; }));
    shoot("mail-bound", d->getChildByTag(BindingEmail::kPopBoxTag));
    tapChecked(static_cast<PopBoxLayer*>(d->getChildByTag(BindingEmail::kPopBoxTag))->okButton());
    // The dialog outlives its confirmation box, so d can be drawn once more with the address now
    // bound.
    shoot("mail-read-only", d);
}

TEST_P(TownScreens, GiftCodeHelpAndAbout) {
    CDKLayer* cdk = open(CDKLayer::create());
    shoot("gift-code", cdk);
    // The code box was left empty, so the tap brings a toast and the test needs no account server.
    tapChecked(buttonTagged(cdk, CDKLayer::kRedeem));
    harness_->advance(0.5);
    snap("gift-code-empty");
    // Each window is taken away before the next opens, so they do not cover one another in the
    // pictures.
    cdk->removeFromParent();

    HelpTips* help = open(HelpTips::create());
    shoot("help", help);
    tapChecked(buttonTagged(help->table(), 2));
    shoot("help-fusion", help);
    help->removeFromParent();

    About* about = open(About::create());
    shoot("about", about);
}

TEST_P(TownScreens, LevelUpAndNewFeature) {
    userLocalData.lastLevel = 24;
    userLocalData.level = 25;
    // Arguments are the new level, then the previous one. Without an opening at 25 the second
    // popup below would have nothing to announce.
    ASSERT_NE(UpGradeLayer::announcedFeature(25, 24), 0) << "the sample table opens a guided feature at 25";
    UpGradeLayer* levelUp = open(UpGradeLayer::createUpGrade(UpGradeLayer::kLevelUp));
    harness_->advance(1.5);   // every part has popped in
    shoot("level-up", levelUp);
    levelUp->removeFromParent();
    UpGradeLayer* feature = open(UpGradeLayer::createUpGrade(UpGradeLayer::kNewFeature));
    harness_->advance(1.5);
    shoot("new-feature", feature);
    tapChecked(buttonTagged(feature, UpGradeLayer::kClose));
    // A static that outlives the popup; left set, it would carry the announced feature into later
    // tests.
    UpGradeLayer::m_tagBuild = 0;
}

INSTANTIATE_TEST_SUITE_P(Shapes, TownScreens, ::testing::Values(Shape{1706, 960}, Shape{1280, 960}),
                         [](const ::testing::TestParamInfo<Shape>& i) {
                             // Gives names such as 1280x960. The test framework accepts only
                             // letters, digits and underscores here.
                             return std::to_string(i.param.width) + "x" + std::to_string(i.param.height);
                         });
