// The four buttons: what each claims, what it reports, its press scale and its grey state.
#include "engine/ArmatureDataManager.h"
#include "engine/Image.h"
#include "engine/ShaderCache.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "scene_kit_support.h"
#include "ui/ExtSprite.h"
#include "ui/GraySprite.h"
#include "ui/PopUpButton.h"
#include "ui/SpriteButton.h"

using namespace uitest;
using engine::test::dragBetween;
using engine::test::tap;
using engine::test::tapAt;

namespace {

// Puts a counting probe beneath the buttons under test. below->began tells whether a touch was
// swallowed (unchanged) or went on (one more), and the log tells what a button reported, so
// together they separate claiming, swallowing and reporting.
class Buttons : public SceneKitTest {
protected:
    void SetUp() override {
        SceneKitTest::SetUp();
        layer = runBaseScene();
        below = Probe::create(0);
        layer->addChild(below);   // registered first: asked after every button
    }
    // Adds a button with tag 42, so a report from it reads "ended:42". Each call adds another one;
    // a test that needs several in turn has to remove the earlier ones.
    StretchButton* stretch(bool allowTouch, const Vec2& at = Vec2(300, 300)) {
        StretchButton* b = StretchButton::Create(allowTouch);
        b->initWithBackground(res::ui2_general_btnGExecute_png, res::ui2_general_btnGExecute2_png, 42);
        b->setPosition(at);
        b->SetDelegate(&log);
        layer->addChild(b);
        return b;
    }
    PlainScene* layer = nullptr;
    Probe* below = nullptr;
    CallLog log;
};

TEST_F(Buttons, StretchButtonClaimsAsItsAllowTouchSays) {
    struct Case { bool allowTouch; bool reported; int belowHears; };
    // The probe hears the touch in both cases but for different reasons: with allowTouch the
    // button claims a touch that began outside and lets it pass on, without it the button does not
    // claim it. Just the first reports the release inside.
    const Case cases[] = {{true, true, 1}, {false, false, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.allowTouch);
        log.calls.clear();
        below->began = 0;
        StretchButton* b = stretch(c.allowTouch);
        // 50 units to the right of the button at half its height, so the drag begins clearly
        // outside.
        const Vec2 away(b->boundingBox().maxX() + 50, b->boundingBox().midY());
        dragBetween(away, b->getPosition());   // begins outside, ends inside
        EXPECT_EQ(!log.calls.empty(), c.reported);
        EXPECT_FALSE(b->isSelected());
        EXPECT_EQ(below->began, c.belowHears);   // claimed without swallowing, or not claimed
        // Otherwise this button would still be there to answer the next case's drag.
        b->removeFromParent();
    }
}

TEST_F(Buttons, StretchButtonReportsOnlyAReleaseInside) {
    StretchButton* b = stretch(false);
    auto& touches = engine::Director::instance().touchDispatcher();
    // Pressing and releasing are sent separately because the state in between is what is checked.
    touches.touchDown(0, b->getPosition());
    EXPECT_TRUE(b->isSelected());
    EXPECT_TRUE(b->getPressedPicture()->isVisible());
    EXPECT_FALSE(b->getNormalPicture()->isVisible());
    // The button stands around (300, 300), so this release is off it: the pictures swap back and
    // nothing is reported.
    touches.touchUp(0, Vec2(5, 5));
    EXPECT_FALSE(b->isSelected());
    EXPECT_TRUE(b->getNormalPicture()->isVisible());
    EXPECT_TRUE(log.calls.empty());
    EXPECT_EQ(below->began, 0);   // swallowed where it began

    tap(b);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"ended:42"}));
}

TEST_F(Buttons, StretchButtonPressScaleTimeline) {
    StretchButton* b = stretch(false);
    // At rest all three parts stand at 0.9; a press takes the pressed picture and the caption to
    // 1.0.
    EXPECT_FLOAT_EQ(b->getPressedPicture()->getScale(), 0.9f);
    EXPECT_FLOAT_EQ(b->getCaptionContainer()->getScale(), 0.9f);
    EXPECT_FLOAT_EQ(b->getNormalPicture()->getScale(), 0.9f);
    auto& touches = engine::Director::instance().touchDispatcher();
    touches.touchDown(0, b->getPosition());
    // The press takes 0.05 s: half way through it the scale is 0.9 + 0.1 / 2 = 0.95, and after
    // 0.075 s it is finished.
    harness_.advance(0.025);
    EXPECT_NEAR(b->getPressedPicture()->getScale(), 0.95f, 0.02f);
    harness_.advance(0.05);
    EXPECT_FLOAT_EQ(b->getPressedPicture()->getScale(), 1.0f);
    EXPECT_FLOAT_EQ(b->getCaptionContainer()->getScale(), 1.0f);
    EXPECT_FLOAT_EQ(b->getNormalPicture()->getScale(), 0.9f);   // the normal picture never pops
    touches.touchUp(0, b->getPosition());
    // Twice the length of the press action, so the way back to 0.9 is over before the exact
    // comparison.
    harness_.advance(0.1);
    EXPECT_FLOAT_EQ(b->getPressedPicture()->getScale(), 0.9f);

    // Two presses inside 0.05 s: the last press action decides.
    touches.touchDown(0, b->getPosition());
    // One frame is too short for the first press to finish, so the release and the second press
    // arrive while it is still scaling.
    harness_.stepFrames(1);
    touches.touchUp(0, b->getPosition());
    touches.touchDown(0, b->getPosition());
    harness_.advance(0.2);
    // A shrink left over from the release in between would have drawn the picture back to 0.9.
    EXPECT_FLOAT_EQ(b->getPressedPicture()->getScale(), 1.0f);
    EXPECT_EQ(b->getPressedPicture()->numberOfRunningActions(), 0u);
    touches.touchUp(0, b->getPosition());
}

TEST_F(Buttons, StretchButtonWithoutPressEffectStillReports) {
    StretchButton* b = stretch(false);
    // Switches off both the picture swap and the scaling; claiming the touch and reporting it
    // stay.
    b->SetActionEnable(false);
    auto& touches = engine::Director::instance().touchDispatcher();
    touches.touchDown(0, b->getPosition());
    harness_.advance(0.1);
    EXPECT_FALSE(b->getPressedPicture()->isVisible());
    EXPECT_FLOAT_EQ(b->getPressedPicture()->getScale(), 0.9f);
    touches.touchUp(0, b->getPosition());
    EXPECT_EQ(log.calls.size(), 1u);
}

TEST_F(Buttons, AGreyStretchButtonIgnoresTouchesUntilUngreyed) {
    StretchButton* b = stretch(false);
    harness_.stepFrames(1);
    b->SetGray(true);
    EXPECT_TRUE(b->isGray());
    // Grey reaches both pictures and also disables the button, so a caller need not call
    // SetEnabled as well.
    EXPECT_TRUE(b->getNormalPicture()->isGray());
    EXPECT_TRUE(b->getPressedPicture()->isGray());
    EXPECT_FALSE(b->GetEnabled());
    tap(b);
    EXPECT_TRUE(log.calls.empty());
    EXPECT_EQ(below->began, 1);   // the touch went on to what lies below

    b->SetGray(false);
    EXPECT_FALSE(b->getNormalPicture()->isGray());
    EXPECT_TRUE(b->GetEnabled());
    tap(b);
    EXPECT_EQ(log.calls.size(), 1u);
    // Still 1: the button is enabled again and swallowed the second tap.
    EXPECT_EQ(below->began, 1);

    // Disabling works without grey too: the log stays at the one call.
    b->SetEnabled(false);
    tap(b);
    EXPECT_EQ(log.calls.size(), 1u);
}

TEST_F(Buttons, StretchButtonCaptionsAndHiddenButtons) {
    StretchButton* b = stretch(false);
    engine::Sprite* caption = engine::Sprite::create(res::ui2_character_chrOK_png);
    ASSERT_NE(caption, nullptr);
    b->AddBackgroundCenter(caption);
    // The caption goes into the container that scales with a press, not onto the button itself,
    // and is centred across the button's width.
    EXPECT_EQ(caption->getParent(), b->getCaptionContainer());
    EXPECT_FLOAT_EQ(caption->getPositionX(), b->getContentSize().width / 2);
    b->setVisible(false);
    // Aimed at the place where the hidden button stands; the touch passes through to the probe.
    tap(b);
    EXPECT_TRUE(log.calls.empty());
    EXPECT_EQ(below->began, 1);
    // Without a parent a button is never hit.
    StretchButton* loose = StretchButton::create();
    loose->initWithBackground(res::ui2_general_btnGExecute_png, res::ui2_general_btnGExecute_png, 1);
    // A failed init leaves the width at 0, even on a button that has been initialised before.
    EXPECT_FALSE(loose->initWithBackground("no/such.png", "no/such.png", 1));
    EXPECT_FLOAT_EQ(loose->getContentSize().width, 0);
}

// Registers a whole picture under a frame name, so that buttons can be made by frame name without
// loading a sheet.
class FrameButtons : public Buttons {
protected:
    void SetUp() override {
        Buttons::SetUp();
        engine::Texture2D* tex = engine::TextureCache::instance().addImage(res::ui2_general_btnGExecute_png);
        ASSERT_NE(tex, nullptr);
        const engine::Size s = tex->getContentSize();
        engine::SpriteFrameCache::instance().addSpriteFrame(
            engine::SpriteFrame::createWithTexture(tex, engine::Rect(0, 0, s.width, s.height)), "kitButtonFrame.png");
    }
};

TEST_F(FrameButtons, SpriteButtonScalesWhenMadeFromAFileOrWhenAskedTo) {
    struct Case { bool fromFile; bool makeScalable; float rest, held; };
    // A button made from a file scales by itself; one made from a frame stays at 1.0 until
    // setScalable(true). All are at 1.0 while held, so it is the resting scale that tells them
    // apart.
    const Case cases[] = {{true, false, 0.9f, 1.0f}, {false, false, 1.0f, 1.0f}, {false, true, 0.9f, 1.0f}};
    int tag = 0;
    for (const auto& c : cases) {
        // Taken before the tag is raised: a failure marked 0 belongs to the button with tag 1.
        SCOPED_TRACE(tag);
        // One branch runs per case, so the tag goes up by one each time although ++ is written
        // twice.
        SpriteButton* b = c.fromFile ? SpriteButton::createWithSprite(res::ui2_general_btnGExecute_png, ++tag)
                                     : SpriteButton::createWithFrameName("kitButtonFrame.png", ++tag);
        ASSERT_NE(b, nullptr);
        if (c.makeScalable) b->setScalable(true);
        b->SetDelegate(&log);
        b->setPosition(480, 320);
        layer->addChild(b);
        EXPECT_FLOAT_EQ(b->getScale(), c.rest);
        auto& touches = engine::Director::instance().touchDispatcher();
        touches.touchDown(0, Vec2(480, 320));
        // Lets the scaling finish, so that the value can be compared exactly; the same wait
        // follows the release.
        harness_.advance(0.1);
        EXPECT_FLOAT_EQ(b->getScale(), c.held);
        touches.touchUp(0, Vec2(480, 320));
        harness_.advance(0.1);
        EXPECT_FLOAT_EQ(b->getScale(), c.rest);
        EXPECT_EQ(log.calls.back(), "sprite:" + std::to_string(tag));
        b->removeFromParent();
    }
    // An unknown frame name gives no button instead of an empty one.
    EXPECT_EQ(SpriteButton::createWithFrameName("missing.png", 1), nullptr);
}

TEST_F(FrameButtons, SpriteButtonReportsOnlyWhenTheTouchBeganAndEndedInside) {
    SpriteButton* b = SpriteButton::createWithSprite(res::ui2_general_btnGExecute_png, 3);
    b->SetDelegate(&log);
    b->setPosition(480, 320);
    layer->addChild(b);
    // The two halves of a tap on their own: first a start inside with the release outside, then
    // the reverse. The first is swallowed, so the probe hears just the second.
    dragBetween(Vec2(480, 320), Vec2(5, 5));
    dragBetween(Vec2(5, 5), Vec2(480, 320));
    EXPECT_TRUE(log.calls.empty());
    EXPECT_EQ(below->began, 1);   // the touch that began outside
    // Changing the picture keeps tag, delegate and touch area working: the tap still reports 3.
    b->SetSpriteButtonDisplayFrame(engine::SpriteFrameCache::instance().spriteFrameByName("kitButtonFrame.png"));
    tapAt(Vec2(480, 320));
    EXPECT_EQ(log.calls, (std::vector<std::string>{"sprite:3"}));
}

TEST_F(Buttons, PopUpButtonSelectsAndAlwaysTellsItsStrip) {
    PopUpButton* b = PopUpButton::create();
    ASSERT_TRUE(b->initWithBackground(res::ui2_general_btnGExecute_png, res::ui2_general_btnGExecute2_png, 6));
    b->SetDelegate(&log);
    b->setPosition(480, 320);
    layer->addChild(b);
    EXPECT_FALSE(b->getSelectedPicture()->isVisible());

    tapAt(Vec2(480, 320));
    EXPECT_TRUE(b->isSelected());
    EXPECT_TRUE(b->getSelectedPicture()->isVisible());
    EXPECT_FALSE(b->getNormalPicture()->isVisible());
    b->SetSelected(false);
    // Disabled, the button no longer becomes selected, but its delegate is still told; that is the
    // second entry in the log below.
    b->setEnabled(false);
    tapAt(Vec2(480, 320));
    EXPECT_FALSE(b->isSelected());
    // The first entry says false although the button ended up selected, so the flag must not be
    // read as the state after the tap.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"select:6:false", "select:6:false"}));
    // Outside: claimed (not swallowed) and nothing else.
    tapAt(Vec2(5, 5));
    EXPECT_EQ(log.calls.size(), 2u);
    // All three taps reached the probe, also the two on the button itself: it does not swallow
    // what it claims.
    EXPECT_EQ(below->began, 3);
}

// An armature whose one picture is opaque on its left half and transparent on its right.
class ArmatureButton : public Buttons {
protected:
    void SetUp() override {
        Buttons::SetUp();
        engine::Image img;
        img.width = 40;
        img.height = 20;
        // All bytes 0 make every pixel transparent; the loop then fills columns 0 to 19 of the 40.
        img.rgba.assign(40 * 20 * 4, 0);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                // Four bytes a pixel, row after row: pixel (19, 19) starts at (19 * 40 + 19) * 4 =
                // 3116.
                uint8_t* p = &img.rgba[(size_t(y) * 40 + size_t(x)) * 4];
                p[0] = 200, p[1] = 40, p[2] = 40, p[3] = 255;
            }
        engine::Texture2D* tex = engine::TextureCache::instance().addImage(img, "kit-door-picture");
        ASSERT_NE(tex, nullptr);
        engine::SpriteFrameCache::instance().addSpriteFrame(
            engine::SpriteFrame::createWithTexture(tex, engine::Rect(0, 0, 40, 20)), "kitDoor.png");
        json = writable_ + "/kitDoor.ExportJson";
        // The bone shows the frame registered above by its name. Its two key frames carry no
        // offset, so the picture keeps its place while the movement plays and a tap on a given
        // pixel means the same at each moment.
        ASSERT_TRUE(engine::FileUtils::instance().writeFile(json, R"({"frameRate": 10, "armatures": [{
            "name": "kitDoor", "bones": [{"name": "body", "displays": ["kitDoor.png"]}],
            "movements": [{"name": "stand", "duration": 2, "loop": true,
                           "bones": [{"name": "body", "frames": [{"frame": 0}, {"frame": 2}]}]}]}]})"));
        ASSERT_TRUE(engine::ArmatureDataManager::instance().addArmatureFileInfo("", "", json));
    }
    void TearDown() override {
        // The manager is shared by all tests, so the armature is taken out again before the base
        // class cleans up.
        engine::ArmatureDataManager::instance().removeAll();
        Buttons::TearDown();
    }
    // Makes a button with tag 11 at (400, 100); press turns on the growing while held. The check
    // is an EXPECT because an ASSERT cannot be used in a function that returns a value.
    ExtSprite* door(bool press) {
        ExtSprite* b = ExtSprite::create();
        EXPECT_TRUE(b->initWithArmature("kitDoor", 11, press));
        b->setDelegate(&log);
        b->setPosition(400, 100);
        layer->addChild(b);
        harness_.stepFrames(1);
        return b;
    }
    std::string json;
};

TEST_F(ArmatureButton, ExtSpriteTakesOnlyTouchesOnItsOpaquePixels) {
    ExtSprite* b = door(false);
    ASSERT_NE(b->getArmature(), nullptr);
    EXPECT_TRUE(b->getArmature()->isPlaying());
    // The armature stands on the button's position, centred: x 380..420, y 100..120.
    tapAt(Vec2(390, 110));   // opaque
    EXPECT_EQ(log.calls, (std::vector<std::string>{"ended:11"}));
    EXPECT_EQ(below->began, 0);
    // The left half, x 380 to 400, is opaque, so 390 hits and 410 does not, though both lie inside
    // the 40 wide box. The missed touch goes on to the probe.
    tapAt(Vec2(410, 110));   // transparent, inside the drawing's box
    EXPECT_EQ(log.calls.size(), 1u);
    EXPECT_EQ(below->began, 1);
    // Begins on the picture, ends off it: claimed, not reported.
    dragBetween(Vec2(390, 110), Vec2(410, 110));
    EXPECT_EQ(log.calls.size(), 1u);
    // Unchanged: where the touch began decides who gets it, so ending on a transparent pixel does
    // not hand it on.
    EXPECT_EQ(below->began, 1);
    b->setDelegate(nullptr);
    tapAt(Vec2(390, 110));   // without a delegate it claims nothing
    EXPECT_EQ(below->began, 2);
}

TEST_F(ArmatureButton, ExtSpritePressGrowsTheArmatureWhileHeld) {
    ExtSprite* b = door(true);
    EXPECT_FLOAT_EQ(b->getArmature()->getScale(), 0.9f);
    auto& touches = engine::Director::instance().touchDispatcher();
    touches.touchDown(0, Vec2(390, 110));
    // No time is advanced in between: the armature changes scale at once, unlike the timed press
    // of StretchButton.
    EXPECT_FLOAT_EQ(b->getArmature()->getScale(), 1.0f);
    touches.touchUp(0, Vec2(390, 110));
    EXPECT_FLOAT_EQ(b->getArmature()->getScale(), 0.9f);
    EXPECT_EQ(log.calls.size(), 1u);
    EXPECT_FLOAT_EQ(b->getScale(), 1.0f);   // the pixel test leaves the button as it was
    EXPECT_FLOAT_EQ(b->getPositionX(), 400);
    ExtSprite* none = ExtSprite::create();
    // An armature name that was not loaded makes the init fail and report false.
    EXPECT_FALSE(none->initWithArmature("noSuchArmature", 1, false));
}

}  // namespace
