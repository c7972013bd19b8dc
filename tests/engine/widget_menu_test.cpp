/*
 * Drives menus with simulated touches to check which item a press selects, when a release fires
 * its callback, and how a swallowing layer competes with a menu for the same touch. Items made by
 * the fixture append their name to activated when they fire, so the tests read that list to see
 * what was triggered. Competition is settled by touch priority, where the lower number is asked
 * first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Image.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/testing/TestSupport.h"

using namespace engine;

namespace {

Node* box(float w, float h) {
    Node* n = Node::create();
    n->setContentSize(Size(w, h));
    return n;
}

// What a scene's busy lock puts up: claims every touch at -120 and swallows it.
struct Blocker : Layer {
    bool touchBegan(Touch*) override { return true; }
    static Blocker* make() {
        auto* b = new Blocker();
        b->init();
        b->autorelease();
        b->setTouchMode(TouchMode::OneByOne);
        b->setTouchPriority(-120);
        b->setSwallowsTouches(true);
        // Enabled last, so the layer registers with its mode, priority and swallowing already set.
        b->setTouchEnabled(true);
        return b;
    }
};

class MenuTest : public ::testing::Test {
protected:
    MenuItemSprite* item(const std::string& name, Vec2 at) {
        // Three separate nodes of equal size let a test tell the states apart by pointer. The name
        // is captured by value because the reference parameter is gone by the time the callback
        // runs.
        auto* i = MenuItemSprite::create(box(100, 40), box(100, 40), box(100, 40),
                                         [this, name](Node*) { activated.push_back(name); });
        i->setPosition(at);
        return i;
    }
    std::vector<std::string> activated;
    test::Harness harness;
};

TEST_F(MenuTest, BusyBlockerAtMinus120CoversAMenuAtTheDefaultPriority) {
    auto* scene = Scene::create();
    auto* menu = Menu::create({item("a", Vec2(200, 200))});
    scene->addChild(menu);
    // Added after the menu, directly over the same point: its claim at -120 swallows the tap
    // before the menu is offered it.
    scene->addChild(Blocker::make());
    harness.run(scene);
    harness.stepFrames(1);
    test::tapAt(Vec2(200, 200));
    EXPECT_TRUE(activated.empty());
}

TEST_F(MenuTest, MenuWithAPriorityBelowTheBlockerStillWorks) {
    auto* scene = Scene::create();
    scene->addChild(Blocker::make());
    // -128 is lower than -120, so the menu is asked first and claims the tap although the blocker
    // is also on the scene.
    scene->addChild(Menu::create({item("a", Vec2(200, 200))}, -128));
    harness.run(scene);
    harness.stepFrames(1);
    test::tapAt(Vec2(200, 200));
    EXPECT_EQ(activated, (std::vector<std::string>{"a"}));
}

// One touch can pass the selection from item to item, and what counts is where it is released.
// Letting go away from both items fires nothing, even though both were highlighted on the way.
TEST_F(MenuTest, ItemsShowTheirStateAndActivateOnReleaseOverThem) {
    MenuItemSprite* a = item("a", Vec2(200, 200));
    MenuItemSprite* b = item("b", Vec2(200, 300));
    auto* menu = Menu::create({a, b});
    harness.runNode(menu);
    harness.stepFrames(1);

    auto& touch = Director::instance().touchDispatcher();
    touch.touchDown(0, Vec2(200, 200));
    EXPECT_EQ(a->shownImage(), a->getSelectedImage());
    touch.touchMove(0, Vec2(200, 300));   // slides onto b
    EXPECT_EQ(a->shownImage(), a->getNormalImage());
    EXPECT_EQ(b->shownImage(), b->getSelectedImage());
    touch.touchMove(0, Vec2(600, 600));   // off every item
    touch.touchUp(0, Vec2(600, 600));
    EXPECT_TRUE(activated.empty());

    // A disabled item changes its picture at once and ignores the tap, so of the two taps below
    // just the one on a is recorded.
    b->setEnabled(false);
    EXPECT_EQ(b->shownImage(), b->getDisabledImage());
    test::tapAt(Vec2(200, 300));
    test::tapAt(Vec2(200, 200));
    EXPECT_EQ(activated, (std::vector<std::string>{"a"}));

    menu->setEnabled(false);
    test::tapAt(Vec2(200, 200));
    EXPECT_EQ(activated.size(), 1u);
    // The menu is still disabled here, so its flag blocks touches but not a direct call.
    a->activate();   // programmatic activation goes through the same callback
    EXPECT_EQ(activated.size(), 2u);
}

TEST_F(MenuTest, ToggleCyclesItsItemsBeforeTheCallback) {
    std::vector<unsigned> seen;
    auto* off = MenuItemSprite::create(box(60, 60), nullptr);
    auto* on = MenuItemSprite::create(box(60, 60), nullptr);
    // Declared before the lambda and captured by reference, because the callback needs the pointer
    // that create() has yet to return.
    MenuItemToggle* toggle = nullptr;
    toggle = MenuItemToggle::create({off, on}, [&](Node*) { seen.push_back(toggle->getSelectedIndex()); });
    toggle->setPosition(100, 100);
    harness.runNode(Menu::create({toggle}));
    harness.stepFrames(1);
    test::tapAt(Vec2(100, 100));
    test::tapAt(Vec2(100, 100));
    test::tapAt(Vec2(100, 100));
    // The index starts at 0 and moves before the callback runs, so the three taps report 1, then 0
    // after wrapping past the second item, then 1.
    EXPECT_EQ(seen, (std::vector<unsigned>{1, 0, 1}));
    EXPECT_EQ(toggle->selectedItem(), on);
    toggle->setSelectedIndex(7);   // out of range: back to the first
    EXPECT_EQ(toggle->getSelectedIndex(), 0u);
}

TEST_F(MenuTest, ImageItemsFromFilesAndAMissingFile) {
    // Four bytes for each of the 30 by 20 pixels, 2400 in total.
    std::vector<uint8_t> px(30 * 20 * 4, 255);
    std::string png = ::testing::TempDir() + "menu-item.png";
    ASSERT_TRUE(savePng(png, 30, 20, px.data()));
    MenuItemImage* i = MenuItemImage::create(png, png, [this](Node*) { activated.push_back("img"); });
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->getContentSize(), Size(30, 20));
    // A missing file gives no item at all, so callers have to check the result for null.
    EXPECT_EQ(MenuItemImage::create(::testing::TempDir() + "no-such-picture.png", ""), nullptr);
}

}  // namespace
