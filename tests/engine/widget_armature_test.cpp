/*
 * Tests skeletal animation from its JSON description to the drawn pose: parsing, keyframe
 * evaluation, the file manager and a playing armature. The fixture registers two sprite frames and
 * the walker description in shared managers, creates the armature from them and logs its movement
 * and frame events as strings, which tests compare as one ordered list. Registration has to come
 * before creation, and TearDown takes the entries out again for the next test. The tests without
 * the fixture call the parser directly, or load files in the background and step frames until the
 * callbacks have come.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Armature.h"
#include "engine/ArmatureDataManager.h"
#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/testing/TestSupport.h"

using namespace engine;

namespace {

// 10 frames per second, so 0.1 s is one movement frame.
const char* kWalker = R"({
  "frameRate": 10,
  "armatures": [{
    "name": "walker",
    "bones": [
      {"name": "body", "displays": ["w_a.png", "w_b.png"]},
      {"name": "arm", "parent": "body", "x": 5, "y": 5, "displays": ["w_a.png"]}
    ],
    "movements": [
      {"name": "walk", "duration": 10, "loop": true,
       "bones": [
         {"name": "body", "frames": [{"frame": 0, "x": 0, "opacity": 255}, {"frame": 10, "x": 100, "opacity": 55}]},
         {"name": "arm", "frames": [{"frame": 0, "rotation": 0}, {"frame": 4, "rotation": 40, "tween": false},
                                    {"frame": 8, "rotation": 80, "display": -1}]}
       ],
       "events": [{"frame": 7, "name": "step2"}, {"frame": 2, "name": "step", "bone": "arm"}]},
      {"name": "jump", "duration": 5, "loop": false,
       "bones": [{"name": "body", "frames": [{"frame": 0, "y": 0, "display": 1}, {"frame": 5, "y": 50, "event": "land"}]}]}
    ]
  }]
})";

std::string writeTemp(const std::string& name, const std::string& text) {
    std::string path = ::testing::TempDir() + name;
    // EXPECT and not ASSERT, because a failing ASSERT returns without a value and so cannot be
    // used in a function that returns a string.
    EXPECT_TRUE(FileUtils::instance().writeFile(path, text));
    return path;
}

class ArmatureTest : public ::testing::Test {
protected:
    void SetUp() override {
        Image img;
        img.width = 32;
        img.height = 16;
        img.rgba.assign(32 * 16 * 4, 255);
        Texture2D* tex = TextureCache::instance().addImage(img, "widget-armature-sheet");
        ASSERT_NE(tex, nullptr);
        // The names must match the "displays" in the description. The size counts too: the content
        // size test works from drawings of 20x10.
        SpriteFrameCache::instance().addSpriteFrame(SpriteFrame::createWithTexture(tex, Rect(0, 0, 20, 10)), "w_a.png");
        SpriteFrameCache::instance().addSpriteFrame(SpriteFrame::createWithTexture(tex, Rect(0, 0, 8, 8)), "w_b.png");
        json = writeTemp("walker.ExportJson", kWalker);
        ASSERT_TRUE(ArmatureDataManager::instance().addArmatureFileInfo("", "", json));
        armature = Armature::create("walker");
        ASSERT_NE(armature, nullptr);
        armature->setMovementListener([this](Armature*, Armature::MovementEventType t, const std::string& m) {
            // Indexed by the value of the event type, so the order must follow the enum: 0 start,
            // 1 complete, 2 loop.
            const char* kinds[] = {"start", "complete", "loop"};
            log.push_back(std::string(kinds[static_cast<int>(t)]) + ":" + m);
        });
        armature->setFrameEventListener([this](Bone* bone, const std::string& e, int, int) {
            // An event with no bone comes with a null pointer and is logged bare, as "step2". One
            // that names a bone gets it appended, as "step@arm".
            log.push_back(e + (bone ? "@" + bone->getName() : std::string()));
        });
        harness.runNode(armature);
        // Nothing is playing yet, so this frame adds nothing to the log and tests find it empty.
        harness.stepFrames(1);
    }
    void TearDown() override {
        ArmatureDataManager::instance().removeAll();
        SpriteFrameCache::instance().removeSpriteFrameByName("w_a.png");
        SpriteFrameCache::instance().removeSpriteFrameByName("w_b.png");
    }
    // Members are destroyed in reverse order, so this must stay declared ahead of the harness: the
    // listeners write to it through this.
    std::vector<std::string> log;   // outlives the harness's teardown
    test::Harness harness;
    std::string json;
    // Not owned here; the pointer is good for as long as the harness keeps the node.
    Armature* armature = nullptr;
};

TEST(ArmatureKeyframes, PoseAtChosenInstants) {
    std::vector<ArmatureData> parsed;
    std::string error;
    ASSERT_TRUE(parseArmatureJson(kWalker, parsed, error)) << error;
    const ArmatureData& a = parsed.at(0);
    const MovementData* walk = a.movement("walk");
    ASSERT_NE(walk, nullptr);
    // Bones keep the order of the description, body first and arm second.
    const BonePose& bodyRest = a.bones[0].rest;
    const BonePose& armRest = a.bones[1].rest;
    // The pose expected at one instant. For the body, frame 2.5 is a quarter of the way from
    // keyframe 0 to keyframe 10, so x is 0.25 * 100 = 25 and opacity 255 - 0.25 * 200 = 205. The
    // arm's keyframes give no x, so its 5 comes from the rest pose.
    struct Case { const char* bone; float frame; float x, rotation; int opacity, display; };
    const Case cases[] = {
        {"body", 0, 0, 0, 255, 0},
        {"body", 2.5f, 25, 0, 205, 0},
        {"body", 10, 100, 0, 55, 0},
        {"body", 12, 100, 0, 55, 0},      // after the last keyframe: held
        {"arm", 2, 5, 20, 255, 0},        // tweened from 0 to 40
        {"arm", 6, 5, 40, 255, 0},        // "tween": false holds until frame 8
        {"arm", 8, 5, 80, 255, -1},       // display -1 hides the drawing
    };
    for (const auto& c : cases) {
        bool body = std::string(c.bone) == "body";
        // The track is dereferenced without a check, so each bone named in the cases must have one
        // in "walk".
        BonePose p = evaluateTrack(*walk->track(c.bone), body ? bodyRest : armRest, c.frame);
        EXPECT_NEAR(p.x, c.x, 1e-4) << c.bone << " @" << c.frame;
        EXPECT_NEAR(p.rotation, c.rotation, 1e-4) << c.bone << " @" << c.frame;
        EXPECT_EQ(p.opacity, c.opacity) << c.bone << " @" << c.frame;
        EXPECT_EQ(p.display, c.display) << c.bone << " @" << c.frame;
        EXPECT_EQ(p.y, body ? 0 : 5) << c.bone << " @" << c.frame;   // untouched fields keep the rest pose
    }
}

TEST_F(ArmatureTest, PlayingMovesTheBonesOnTheClock) {
    ASSERT_TRUE(armature->play("walk"));
    harness.advance(0.25);   // 2.5 frames
    Bone* body = armature->getBone("body");
    Bone* arm = armature->getBone("arm");
    // Both bones reach 25, but by different sums: the body is 2.5 / 10 of the way to 100, the arm
    // 2.5 / 4 of the way to 40.
    EXPECT_NEAR(body->getPositionX(), 25, 0.01);
    EXPECT_NEAR(arm->getRotation(), 25, 0.01);
    harness.advance(0.6);    // frame 8.5: the arm's drawing is hidden
    EXPECT_EQ(arm->getDisplay(), nullptr);
    EXPECT_NE(body->getDisplay(), nullptr);
    EXPECT_EQ(body->getDisplayIndex(), 0);
}

TEST_F(ArmatureTest, FrameEventsAndLoopEndsFireOncePerPassInOrder) {
    armature->play("walk");
    harness.advance(2.05);   // two passes and a little
    // 2.05 s is 20.5 frames, two passes of 10 and half a frame more, so the third pass has not
    // reached its first event at frame 2. The description lists the event at frame 7 first; what
    // counts is the order of the frames.
    EXPECT_EQ(log, (std::vector<std::string>{"start:walk", "step@arm", "step2", "loop:walk", "step@arm", "step2",
                                             "loop:walk"}));
}

TEST_F(ArmatureTest, OneShotMovementCompletesOnceAndHoldsItsLastFrame) {
    armature->play("jump");
    harness.advance(0.2);
    EXPECT_EQ(armature->getBone("body")->getDisplayIndex(), 1);   // shown from the first keyframe on
    // The movement is 5 frames long and ends at 0.5 s, inside this step. The further second after
    // it would show a second "complete".
    harness.advance(0.8);
    harness.advance(1.0);
    // "land" sits on the very last frame and must still be delivered, ahead of the completion.
    EXPECT_EQ(log, (std::vector<std::string>{"start:jump", "land@body", "complete:jump"}));
    EXPECT_FALSE(armature->isPlaying());
    EXPECT_TRUE(armature->isComplete());
    EXPECT_NEAR(armature->getBone("body")->getPositionY(), 50, 1e-4);
    EXPECT_EQ(armature->getBone("body")->getDisplayIndex(), 0);   // the last keyframe names none: the rest pose's
}

TEST_F(ArmatureTest, PlayByIndexWithLoopAndDurationOverrides) {
    // The second argument is a length in frames, and -1 keeps the movement's own. With 5 frames,
    // passes end at 0.5 s and 1.0 s of the 1.2 s played.
    ASSERT_TRUE(armature->playByIndex(1, -1, 1));   // "jump", forced to loop
    harness.advance(1.2);
    EXPECT_EQ(log, (std::vector<std::string>{"start:jump", "land@body", "loop:jump", "land@body", "loop:jump"}));

    log.clear();
    ASSERT_TRUE(armature->playByIndex(0, -1, 0));   // "walk", forced to play once
    // Three times the length of "walk", so a movement that went on looping would show in the log.
    harness.advance(3.0);
    EXPECT_EQ(log, (std::vector<std::string>{"start:walk", "step@arm", "step2", "complete:walk"}));

    log.clear();
    ASSERT_TRUE(armature->playByIndex(0, 20));      // one pass stretched to 20 frames
    harness.advance(1.0);
    // One second is 10 frames of a pass stretched to 20, so half of it is done. currentFrame()
    // counts in the movement's own 10 frames, which gives 5.
    EXPECT_NEAR(armature->currentFrame(), 5, 0.01);

    // The description has two movements, so 0 and 1 are the only valid indices.
    EXPECT_FALSE(armature->playByIndex(2));
    EXPECT_FALSE(armature->playByIndex(-1));
    EXPECT_FALSE(armature->play("fly"));
    EXPECT_EQ(armature->currentMovement(), "walk");   // a failed play changes nothing
}

TEST_F(ArmatureTest, SpeedScaleStopAndFirstFrame) {
    armature->setSpeedScale(2);
    armature->play("walk");
    harness.advance(0.25);
    // 0.25 s at double speed is 0.5 s of movement, or 5 frames.
    EXPECT_NEAR(armature->currentFrame(), 5, 0.01);
    armature->stop();
    harness.advance(1.0);
    EXPECT_NEAR(armature->currentFrame(), 5, 0.01);

    // Poses the armature without playing it. The body takes display 1 and height 0 from the first
    // keyframe of "jump", and a second on the clock moves nothing.
    ASSERT_TRUE(armature->showFirstFrame("jump"));
    harness.advance(1.0);
    EXPECT_FALSE(armature->isPlaying());
    EXPECT_EQ(armature->getBone("body")->getDisplayIndex(), 1);
    EXPECT_NEAR(armature->getBone("body")->getPositionY(), 0, 1e-4);
    // Stopped at frame 5, "walk" had passed its event at frame 2 but not the one at 7.
    // showFirstFrame() adds no start event of its own.
    EXPECT_EQ(log, (std::vector<std::string>{"start:walk", "step@arm"}));
}

TEST_F(ArmatureTest, ListenerThatPlaysAnotherMovementDropsTheRestOfThePass) {
    // Replaces the fixture's listener, so events are logged here without the bone's name.
    armature->setFrameEventListener([this](Bone*, const std::string& e, int, int) {
        log.push_back(e);
        if (e == "step") armature->play("jump");
    });
    armature->play("walk");
    harness.stepFrame(0.75);   // one long frame: "step2" falls into it too
    harness.stepFrame(0.01);
    // 0.75 s is 7.5 frames, past the events at both 2 and 7. The first one switches to "jump", and
    // from then on the event at 7 belongs to a movement that is no longer playing. "step" precedes
    // "start:jump" because the listener logs before it calls play().
    EXPECT_EQ(log, (std::vector<std::string>{"start:walk", "step", "start:jump"}));
}

TEST_F(ArmatureTest, OpacityAndColourCascadeToTheDrawings) {
    armature->play("walk");
    harness.advance(0.5);     // body keyframe opacity 155
    armature->setOpacity(128);
    armature->setColor(Color3B(255, 0, 0));
    Sprite* drawing = armature->getBone("body")->getDisplay();
    ASSERT_NE(drawing, nullptr);
    // Opacities multiply on a scale of 0 to 255: 128 * 155 / 255 is 77 in whole numbers, and the
    // slack of 1 allows for another way of rounding.
    EXPECT_NEAR(drawing->getDisplayedOpacity(), 128 * 155 / 255, 1);
    EXPECT_EQ(drawing->getDisplayedColor(), Color3B(255, 0, 0));
}

TEST_F(ArmatureTest, ContentSizeIsTheDrawnBoxAndMirroringKeepsIt) {
    // body 20x10 centred at (0,0), arm 20x10 centred at (5,5): box (-10,-5)..(15,10)
    EXPECT_NEAR(armature->getContentSize().width, 25, 1e-3);
    EXPECT_NEAR(armature->getContentSize().height, 15, 1e-3);
    armature->setAnchorPoint(Vec2(0.5f, 0));
    armature->setPosition(100, 100);
    Rect before = armature->getBoundingBox();
    // The flip is about the anchor, which lies at half the width, so the box lands on itself. With
    // the anchor at one side the box would move across.
    armature->setScaleX(-1);
    Rect after = armature->getBoundingBox();
    EXPECT_NEAR(before.midX(), after.midX(), 1e-3);
    // The width stays positive under a negative scale.
    EXPECT_NEAR(after.size.width, 25, 1e-3);
}

TEST_F(ArmatureTest, RemovedFileKeepsLiveArmaturesButMakesNoNewOnes) {
    armature->play("walk");
    // The manager forgets the description here, while the playing armature must go on moving its
    // bones from the same data.
    ArmatureDataManager::instance().removeArmatureFileInfo(json);
    EXPECT_FALSE(ArmatureDataManager::instance().hasArmature("walker"));
    EXPECT_EQ(Armature::create("walker"), nullptr);
    harness.advance(0.25);
    EXPECT_NEAR(armature->getBone("body")->getPositionX(), 25, 0.01);
    ArmatureDataManager::instance().removeArmatureFileInfo(json);   // twice: nothing
    ArmatureDataManager::instance().removeArmatureFileInfo("never-loaded.ExportJson");
}

TEST(ArmatureJson, BrokenDescriptionsFailOrAreMended) {
    // ok tells whether parsing succeeds. A broken structure fails, while odd values inside a sound
    // one are mended, and the result is checked field by field below.
    struct Case { const char* what; std::string json; bool ok; };
    const Case cases[] = {
        {"not JSON", "{\"armatures\": [", false},
        {"no armatures", "{}", false},
        {"empty list", "{\"armatures\": []}", false},
        {"wrong types", "{\"armatures\": [{\"name\": 5}]}", false},
        {"armature without bones", "{\"armatures\": [{\"name\": \"x\"}]}", true},
        {"odd values", R"({"armatures": [{"name": "x", "frameRate": -3,
            "bones": [{"name": "b", "parent": "ghost", "displays": ["f.png"], "display": 7, "x": "left"},
                      {"name": "b"}],
            "movements": [{"name": "m", "duration": -5, "bones": [
                {"name": "b", "frames": [{"frame": 9, "display": 4}, {"frame": -2, "x": 1}, {"frame": 9, "x": 3}]},
                {"name": "nobody", "frames": [{"frame": 0}]}]},
              {"name": "m", "duration": 1}]}]})", true},
    };
    for (const auto& c : cases) {
        std::vector<ArmatureData> out;
        std::string error;
        EXPECT_EQ(parseArmatureJson(c.json, out, error), c.ok) << c.what;
    }
    std::vector<ArmatureData> out;
    std::string error;
    // 5 is the position of the "odd values" case, so a case put in ahead of it would shift this
    // index.
    ASSERT_TRUE(parseArmatureJson(cases[5].json, out, error));
    const ArmatureData& a = out[0];
    // A frame rate of -3 is not usable and gives way to 60.
    EXPECT_EQ(a.frameRate, 60);
    ASSERT_EQ(a.bones.size(), 1u);          // the repeated bone is dropped
    EXPECT_EQ(a.bones[0].parent, "");       // unknown parent: hangs from the armature
    EXPECT_EQ(a.bones[0].rest.display, -1); // out-of-range display shows nothing
    // "left" is not a number, so x falls back to 0 and the bone is kept.
    EXPECT_EQ(a.bones[0].rest.x, 0);
    ASSERT_EQ(a.movements.size(), 1u);      // the first movement of a name wins
    const MovementData& m = a.movements[0];
    // The negative duration becomes 0. The second "m" has a duration of 1, so this also shows
    // which of the two was kept.
    EXPECT_EQ(m.duration, 0);
    // The track for "nobody" is dropped, as no bone has that name.
    ASSERT_EQ(m.tracks.size(), 1u);
    // Three keyframes become two: the one at -2 is moved up to 0 and comes first, and the two at 9
    // become one.
    ASSERT_EQ(m.tracks[0].frames.size(), 2u);
    EXPECT_EQ(m.tracks[0].frames[0].frame, 0);
    EXPECT_EQ(m.tracks[0].frames[1].frame, 9);
    EXPECT_EQ(m.tracks[0].frames[1].pose.x, 3);        // the later keyframe on a frame wins
    // The keyframe that wins names no display, and the rest pose it falls back on already has -1.
    EXPECT_EQ(m.tracks[0].frames[1].pose.display, -1);
}

TEST(ArmatureAsync, OneMainThreadCallbackPerFile) {
    test::Harness harness;
    Image img;
    img.width = img.height = 4;
    // 4 * 4 pixels of 4 bytes each make 64.
    img.rgba.assign(64, 200);
    std::string png = ::testing::TempDir() + "walker-async.png";
    ASSERT_TRUE(savePng(png, 4, 4, img.rgba.data()));
    std::string a = writeTemp("async-a.ExportJson", kWalker);
    std::string b = writeTemp("async-b.ExportJson", "{ broken");
    std::vector<float> shares;
    // Both callbacks hold shares by reference, so they must have run before the test returns.
    ArmatureDataManager::instance().addArmatureFileInfoAsync(png, "", a, [&](float s) { shares.push_back(s); });
    ArmatureDataManager::instance().addArmatureFileInfoAsync("", "", b, [&](float s) { shares.push_back(s); });
    // Waiting for the loads is not enough by itself; frames are stepped as well so that the main
    // thread can run the callbacks. The limit of 100 rounds turns a missing callback into a
    // failure instead of an endless loop.
    for (int i = 0; i < 100 && shares.size() < 2; ++i) {
        TextureCache::instance().waitForAsyncLoads();
        harness.stepFrames(1);
    }
    // A few more frames give a surplus callback the chance to show up before the count is checked.
    harness.stepFrames(3);
    ASSERT_EQ(shares.size(), 2u);
    // The value passed is the share of the work done, so it reaches 1 with the last file and is
    // lower before that.
    EXPECT_FLOAT_EQ(shares.back(), 1.0f);
    EXPECT_LT(shares.front(), 1.0f);
    EXPECT_TRUE(ArmatureDataManager::instance().hasArmature("walker"));
    EXPECT_FALSE(ArmatureDataManager::instance().isFileLoaded(b));   // a broken file still gets its callback
    EXPECT_EQ(ArmatureDataManager::instance().pendingAsyncLoads(), 0);
    // There is no fixture to tidy up here, so the shared managers are cleared by hand.
    ArmatureDataManager::instance().removeAll();
    TextureCache::instance().removeTextureForKey(TextureCache::instance().keyForPath(png));
}

}  // namespace
