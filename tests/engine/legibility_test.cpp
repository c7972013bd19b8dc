// The legibility check on small scenes, each with one fault or none.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/NineSliceSprite.h"
#include "engine/ProgressTimer.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/testing/Legibility.h"
#include "engine/testing/TestSupport.h"

using namespace engine;

namespace {

constexpr float W = 960, H = 640;

// A picture of one colour (a dark orange unless given); `hole` leaves a transparent middle (a frame).
Texture2D* picture(int w, int h, bool hole = false, Color3B colour = Color3B(200, 120, 40)) {
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The border is a fifth of each side in whole pixels. A 100x100 frame has a border of
            // 20 (x below 20 or from 80 on) and a clear middle of 60x60.
            const bool edge = x < w / 5 || x >= w - w / 5 || y < h / 5 || y >= h - h / 5;
            uint8_t* p = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
            p[0] = colour.r, p[1] = colour.g, p[2] = colour.b;
            // Alpha alone marks the hole; the clear pixels carry the colour too.
            p[3] = (!hole || edge) ? 255 : 0;
        }
    return Texture2D::create(w, h, std::move(rgba), false);
}

Sprite* sprite(int w, int h, Vec2 at, bool hole = false, Color3B colour = Color3B(200, 120, 40)) {
    Sprite* s = Sprite::createWithTexture(picture(w, h, hole, colour));
    s->setPosition(at);
    return s;
}

Label* text(const char* t, Vec2 at) {
    Label* l = Label::create(t, "DroidSansFallback1.ttf", 30);
    l->setPosition(at);
    return l;
}

// One small scene and the verdict expected for it. The rules are compared as a whole list, so an
// extra or repeated report fails a case just as a missing one does.
struct Case {
    const char* name;
    std::function<void(Scene*)> build;
    std::vector<std::string> rules;   // what the check reports, in order
};

// Keeps the order and the repeats of the issues, which the comparisons rely on.
std::vector<std::string> rulesOf(const test::LegibilityReport& r) {
    std::vector<std::string> out;
    for (const auto& i : r.issues) out.push_back(i.rule);
    return out;
}

class Legibility : public ::testing::Test {
protected:
    // gtest builds a new fixture, and with it a new harness, for each test. The cases inside one
    // test share it.
    test::Harness harness{Size(W, H), Size(W, H)};
};

}  // namespace

TEST_F(Legibility, EachFaultIsNamedAndACleanSceneHasNone) {
    const Case cases[] = {
        {"clean: a text on a panel, a button picture, a framed icon",
         [](Scene* s) {
             Sprite* panel = sprite(400, 200, Vec2(W / 2, H / 2));
             // A child's position counts from its parent's lower left corner, so (200, 100) is the
             // middle of the 400x200 panel.
             panel->addChild(text("Hello", Vec2(200, 100)));
             s->addChild(panel);
             // The 50x50 icon fits in the 60x60 clear middle of the 100x100 frame that is drawn
             // over it, so neither rule about covered things applies.
             s->addChild(sprite(50, 50, Vec2(300, 100)));
             s->addChild(sprite(100, 100, Vec2(300, 100), true));   // a frame around the icon below it
         },
         {}},
        {"a text off the screen", [](Scene* s) { s->addChild(text("Far away", Vec2(W - 10, H / 2))); },
         {"text off screen"}},
        {"a text under an opaque picture drawn after it",
         [](Scene* s) {
             s->addChild(text("Hidden", Vec2(300, 300)));
             s->addChild(sprite(200, 80, Vec2(300, 300)));
         },
         {"text covered"}},
        {"a text under the transparent middle of a frame is seen",
         [](Scene* s) {
             // Borders of 80 and 60 leave a clear middle of 240x180 in this frame, and the text
             // lies within it.
             s->addChild(text("Seen", Vec2(300, 300)));
             s->addChild(sprite(400, 300, Vec2(300, 300), true));
         },
         {}},
        {"a sprite with no picture", [](Scene* s) { s->addChild(Sprite::create()); }, {"no picture"}},
        {"a white text on a white panel",
         [](Scene* s) {
             // The label keeps its default colour, and this panel is nearly white. The text is on
             // the screen and uncovered, so contrast is the one thing left to report.
             Sprite* panel = sprite(400, 200, Vec2(W / 2, H / 2), false, Color3B(245, 236, 214));
             panel->addChild(text("Pale", Vec2(200, 100)));
             s->addChild(panel);
         },
         {"text hard to read"}},
        {"an empty holder given a size is no missing picture",
         [](Scene* s) {
             // A bare Sprite::create() was reported in an earlier case. The content size set on
             // the next line is what makes this one pass as a holder.
             Sprite* holder = Sprite::create();
             holder->setContentSize(Size(100, 40));
             s->addChild(holder);
         },
         {}},
        {"a text overflowing the plate it is written on",
         [](Scene* s) {
             // The text is centred on the plate and well inside the screen. Its 18 characters at
             // size 30 are wider than the 60 pixels of the plate, and that is the fault.
             Sprite* plate = sprite(60, 40, Vec2(W / 2, H / 2));
             plate->addChild(text("A long server name", Vec2(30, 20)));
             s->addChild(plate);
         },
         {"text off its picture"}},
        {"a bar above its frame",
         [](Scene* s) {
             Sprite* frame = sprite(400, 40, Vec2(W / 2, 100));
             ProgressTimer* bar = ProgressTimer::create(sprite(380, 30, Vec2()));
             // With the anchor in its lower left corner, the 30 high bar spans heights 86 to 116
             // in the frame's coordinates, while the frame itself ends at 40.
             bar->setAnchorPoint(Vec2(0, 0));
             bar->setPosition(10, 86);
             frame->addChild(bar);
             s->addChild(frame);
         },
         {"bar off its picture"}},
        {"a picture half off the left edge", [](Scene* s) { s->addChild(sprite(200, 100, Vec2(0, H / 2))); },
         {"cut by the edge"}},
        {"a background larger than the screen is not cut",
         [](Scene* s) { s->addChild(sprite(int(W) + 300, int(H), Vec2(W / 2, H / 2))); }, {}},
        {"a picture buried under a bigger one drawn after it",
         [](Scene* s) {
             // The 60x60 picture lies wholly inside the opaque 120x120 one at the same centre. The
             // icon in the first case is seen through a hole, but here there is none.
             s->addChild(sprite(60, 60, Vec2(500, 300)));
             s->addChild(sprite(120, 120, Vec2(500, 300)));
         },
         {"hidden"}},
        {"a text scrolled out of its view is not shown, so not checked",
         [](Scene* s) {
             ScrollView* view = ScrollView::create(Size(200, 100));
             view->setPosition(100, 100);
             // With the container unscrolled, height 400 in it would be about 500 on the screen,
             // still below 640. It is the 100 high view that cuts the text off, not the screen
             // edge.
             view->getContainer()->addChild(text("Gone", Vec2(100, 400)));
             s->addChild(view);
         },
         {}},
    };
    for (const auto& c : cases) {
        Scene* scene = Scene::create();
        c.build(scene);
        // Each scene takes the place of the one before in the shared harness, and one frame is
        // stepped before the check looks at it.
        harness.run(scene);
        harness.stepFrames(1);
        const test::LegibilityReport report = test::checkLegibility(scene);
        EXPECT_EQ(rulesOf(report), c.rules) << c.name << "\n" << report.text();
    }
}

TEST_F(Legibility, AWindowIsCheckedAloneAndTheReportNamesTheNode) {
    Scene* scene = Scene::create();
    scene->addChild(text("Under the window", Vec2(W / 2, H / 2)));   // covered by the window's panel: expected
    Layer* window = Layer::create();
    Sprite* panel = sprite(600, 400, Vec2(W / 2, H / 2));
    // The panel spans 180 to 780 across the screen and the text is centred 10 short of its right
    // edge. It therefore runs off the panel but stays on the screen, which gives a single issue.
    panel->addChild(text("Off", Vec2(590, 200)));
    window->addChild(panel);
    scene->addChild(window);
    harness.run(scene);
    harness.stepFrames(1);

    // Without options the text under the window is reported as well. This shows that the
    // restriction below is what leaves it out.
    EXPECT_EQ(rulesOf(test::checkLegibility(scene)), (std::vector<std::string>{"text covered", "text off its picture"}));
    test::LegibilityOptions only;
    only.within = window;
    const test::LegibilityReport report = test::checkLegibility(scene, only);
    ASSERT_EQ(rulesOf(report), std::vector<std::string>{"text off its picture"});
    EXPECT_NE(report.issues[0].node.find("Label \"Off\""), std::string::npos) << report.text();
    EXPECT_NE(report.issues[0].node.find("Sprite"), std::string::npos) << "its parent is named";
    // rfind with position 0 can match at the very start only, so this tests for a prefix.
    EXPECT_EQ(report.text().rfind("Scene: text off its picture", 0), 0u) << report.text();
}

TEST_F(Legibility, TappableButtonsAndTouchesLeftBehind) {
    // Something a closed window left in the scene: it takes every touch.
    struct Swallower : Layer {
        bool touchBegan(Touch*) override { return true; }
    };
    Scene* scene = Scene::create();
    Sprite* inside = sprite(100, 50, Vec2(200, 200));
    // Centred at 940, the 100 wide picture spans 890 to 990 and passes the screen's edge at 960.
    Sprite* past = sprite(100, 50, Vec2(W - 20, 200));
    scene->addChild(inside);
    scene->addChild(past);
    harness.run(scene);
    harness.stepFrames(1);

    test::LegibilityReport report;
    test::checkTappable(inside, report);
    EXPECT_TRUE(report.ok()) << report.text();
    // Issues are added to the same report. It was still empty after the first call, so the one
    // entry found below comes from this call.
    test::checkTappable(past, report);
    EXPECT_EQ(rulesOf(report), std::vector<std::string>{"button off screen"});

    const Vec2 point(W / 2, H / 2);
    // The baseline has to be taken before the swallower is added, because the check below compares
    // who took the touch then and now.
    const Node* before = test::probeTouch(point);
    EXPECT_EQ(before, nullptr) << "nothing takes a touch in an empty scene";
    auto* left = new Swallower();
    left->init();
    left->autorelease();
    left->setTouchMode(Layer::TouchMode::OneByOne);
    left->setTouchEnabled(true);
    scene->addChild(left);
    const Node* now = test::probeTouch(point);
    EXPECT_EQ(now, left);
    test::LegibilityReport after;
    // Nobody took the touch before and the layer takes it now; that change is what gets reported.
    test::checkTouchReturned(point, before, now, after);
    EXPECT_EQ(rulesOf(after), std::vector<std::string>{"touch left behind"});
    EXPECT_TRUE(test::probeTouch(point) == left) << "a probe leaves no finger down";
}
