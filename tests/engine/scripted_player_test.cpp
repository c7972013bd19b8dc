// The scripted player on a small game of two scenes and a window, on the manual clock.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "engine/testing/ScriptedPlayer.h"
#include "engine/testing/TestSupport.h"

using namespace engine;

namespace {

constexpr float W = 960, H = 640;

Sprite* picture(float w, float h) {
    // Each byte is 200, alpha included, so these pictures are a slightly transparent grey.
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4, 200);
    return Sprite::createWithTexture(Texture2D::create(int(w), int(h), std::move(rgba), false));
}

MenuItemSprite* button(Vec2 at, std::function<void()> pressed) {
    // The lambda keeps its own copy of pressed, which lives as long as the item does. The node
    // argument is dropped, so callers can pass plain closures.
    MenuItemSprite* b = MenuItemSprite::create(picture(120, 50), picture(120, 50), [pressed](Node*) { pressed(); });
    b->setPosition(at);
    return b;
}

// A window over the title: takes every touch its button leaves. Closing it badly empties it
// and leaves it where it was, still taking touches.
struct NoticeWindow : Layer {
    bool closeBadly = false;
    MenuItemSprite* close = nullptr;
    static NoticeWindow* make(bool badly) {
        auto* w = new NoticeWindow();
        w->init();
        w->autorelease();
        w->closeBadly = badly;
        w->addChild(picture(500, 300));
        // The picture is the only child at this point, so index 0 is sure to be it.
        w->getChildren()[0]->setPosition(W / 2, H / 2);
        // w is captured as a bare pointer. The button belongs to the window's own tree, so a
        // counted reference here would form a cycle and keep the window alive for good.
        w->close = button(Vec2(W / 2, H / 2 - 100), [w] {
            if (w->closeBadly) w->removeAllChildren();
            else w->removeFromParent();
        });
        // The menu must be offered a touch before the window is, since the window takes whatever
        // it is offered and the button could then not be pressed.
        w->addChild(Menu::create({w->close}, -1));
        w->setTouchMode(TouchMode::OneByOne);
        // A touch taken by the window must not go on to the title's buttons beneath it.
        w->setSwallowsTouches(true);
        w->setTouchEnabled(true);
        return w;
    }
    bool touchBegan(Touch*) override { return true; }
};

// The goal, with a button of its own that a tour may press before the run ends.
struct GoalLayer : Layer {
    MenuItemSprite* wave = nullptr;
    int waves = 0;
    bool init() override {
        Layer::init();
        wave = button(Vec2(W / 2, 100), [this] { ++waves; });
        addChild(Menu::create({wave}));
        return true;
    }
};

struct TitleLayer : Layer {
    MenuItemSprite* open = nullptr;
    MenuItemSprite* go = nullptr;
    static TitleLayer* make(bool badWindow) {
        auto* t = new TitleLayer();
        t->init();
        t->autorelease();
        t->open = button(Vec2(200, 100), [t, badWindow] { t->addChild(NoticeWindow::make(badWindow), 10); });
        // Captures nothing from the title, whose scene is replaced by this very press.
        t->go = button(Vec2(700, 100), [] {
            Scene* s = Scene::create();
            auto* g = new GoalLayer();
            g->init();
            g->autorelease();
            s->addChild(g);
            Director::instance().replaceScene(s);
        });
        t->addChild(Menu::create({t->open, t->go}));
        return t;
    }
};

// What play() hands back, copied out as plain values because the game and the player end with that
// call. The tests expect code 0 for a goal reached and 1 for a player that got stuck.
struct Outcome {
    int code = -1;
    std::string outcome;
    std::vector<std::string> taken, problems;
};

// Steps: open the window, close it (unless `leaveOpen`), go to the goal; with `tour`, wave
// there (and a step whose target never shows is passed by).
Outcome play(bool badWindow, bool leaveOpen, bool tour = false) {
    // Harness, scene and player are all local, so each call plays a new game from the start.
    test::Harness harness{Size(W, H), Size(W, H)};
    Scene* scene = Scene::create();
    TitleLayer* title = TitleLayer::make(badWindow);
    scene->addChild(title);
    harness.run(scene);

    test::ScriptedPlayer::Options o;
    o.goal = "GoalLayer";
    o.stuckSeconds = 5;
    o.log = [](const std::string&) {};
    o.windowOf = [](Scene* s) -> Node* {
        NoticeWindow* w = test::findByType<NoticeWindow>(s);
        // An emptied window counts as no window. After a bad close the player therefore moves on
        // to the next step, and its message says "no window" although the layer is still in the
        // scene.
        return w && w->getChildrenCount() ? w : nullptr;
    };
    // Each step names its scene, its window and itself, and has a function that finds the node to
    // tap, or nullptr if there is none. The title's steps hold a bare pointer to it, so they may
    // be asked for a node only while the title scene is up.
    std::vector<test::PlayerStep> steps = {
        {"TitleLayer", "", "open the notice", [title](Scene*, Node*) -> Node* { return title->open; }},
        {"TitleLayer", "NoticeWindow", "close the notice",
         [leaveOpen](Scene*, Node* w) -> Node* { return leaveOpen ? nullptr : static_cast<NoticeWindow*>(w)->close; }},
        {"TitleLayer", "", "go on", [title](Scene*, Node*) -> Node* { return title->go; }},
    };
    if (tour) {
        steps.push_back({"GoalLayer", "", "wave", [](Scene* s, Node*) -> Node* {
                             // Searched for when the step is tried, because the goal layer does
                             // not exist yet while the steps are being put together.
                             GoalLayer* g = test::findByType<GoalLayer>(s);
                             return g ? g->wave : nullptr;
                         }});
        // This step can never be taken. The run must still end with code 0 and leave it out of the
        // steps taken.
        steps.push_back({"GoalLayer", "", "press what is not there", [](Scene*, Node*) -> Node* { return nullptr; }});
    }
    test::ScriptedPlayer player(o, steps);
    // The limit is 3600 frames, a minute at 60 frames a second. That is well above the 5 seconds
    // for being stuck, so the player should end the loop by itself.
    for (int frame = 0; frame < 60 * 60 && !player.finished(); ++frame) {
        harness.stepFrames(1);
        // Comes after the step, so the player judges the frame just made and sees the effect of a
        // tap after a later step.
        player.afterFrame();
    }
    Outcome r;
    r.code = player.exitCode();
    r.outcome = player.outcome();
    r.taken = player.stepsTaken();
    for (const auto& report : player.failures())
        for (const auto& issue : report.issues) r.problems.push_back(issue.rule);
    return r;
}

}  // namespace

TEST(ScriptedPlayer, GoesThroughTheWindowToTheGoal) {
    const Outcome r = play(false, false);
    EXPECT_EQ(r.code, 0) << r.outcome;
    EXPECT_EQ(r.taken, (std::vector<std::string>{"open the notice", "close the notice", "go on"}));
    EXPECT_NE(r.outcome.find("reached GoalLayer"), std::string::npos) << r.outcome;
    EXPECT_TRUE(r.problems.empty());
}

TEST(ScriptedPlayer, TakesTheGoalsOwnStepsBeforeItEnds) {
    const Outcome r = play(false, false, true);
    EXPECT_EQ(r.code, 0) << r.outcome;
    EXPECT_EQ(r.taken, (std::vector<std::string>{"open the notice", "close the notice", "go on", "wave"}));
    // Three taps on the title and its window and one wave make 4. The step without a target is not
    // counted.
    EXPECT_NE(r.outcome.find("reached GoalLayer after 4 taps"), std::string::npos) << r.outcome;
}

TEST(ScriptedPlayer, NamesTheSceneAndWindowItIsStuckOn) {
    // The window opens, but the closing step finds no node to tap, so the player has nowhere to go
    // from there.
    const Outcome r = play(false, true);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.taken, std::vector<std::string>{"open the notice"});
    EXPECT_NE(r.outcome.find("stuck on scene TitleLayer, window NoticeWindow"), std::string::npos) << r.outcome;
}

TEST(ScriptedPlayer, AWindowThatLeavesItsTouchesBehindIsNamed) {
    const Outcome r = play(true, false);
    EXPECT_EQ(r.problems, std::vector<std::string>{"touch left behind"});
    // What it left takes the tap that should lead on.
    EXPECT_EQ(r.code, 1) << r.outcome;
    // "go on" counts as taken because it was tapped, though the emptied window got the touch and
    // the scene did not change.
    EXPECT_EQ(r.taken.size(), 3u);
    EXPECT_NE(r.outcome.find("stuck on scene TitleLayer, no window"), std::string::npos) << r.outcome;
}
