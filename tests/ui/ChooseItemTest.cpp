/*
 * Checks how choosable rows answer touches: which delegate calls a tap produces, which row of a
 * group ends up selected, and when a touch stops counting as a choice. The fixture's rows report
 * to one shared log, one letter per call, so comparing the string checks both the calls and their
 * order. A test clears the log before the next touch it wants to judge.
 */
#include "engine/Label.h"
#include "kit_fixture.h"
#include "ui/MailChooseItem.h"
#include "ui/TaskChooseItem.h"
#include "util/ResourcePaths.h"

using namespace engine;

namespace {
struct Calls : ChooseItemDelegate {
    std::string log;
    void ItemTouchBegan(ChooseItem*) override { log += "b"; }
    void ItemTouchMoved(ChooseItem*) override { log += "m"; }
    void ItemTouchEnded(ChooseItem*) override { log += "e"; }
};
}  // namespace

class Rows : public KitTest {
protected:
    MailChooseItem* row(int group, float y) {
        MailChooseItem* r = MailChooseItem::createWithStateAndRecver(Sprite::create(res::ui2_general_GCellFrame_png),
                                                                     Label::create("mail", "DroidSansFallback1.ttf", 20),
                                                                     group);
        r->setAnchorPoint(Vec2(0, 0));
        r->setPosition(Vec2(0, y));
        r->SetDelegate(&calls);
        return r;
    }
    Calls calls;
};

TEST_F(Rows, GroupsSelectApart) {
    MailChooseItem* a1 = row(1, 0);
    MailChooseItem* a2 = row(1, 150);
    TaskChooseItem* b1 = TaskChooseItem::createWithTypeAndName(nullptr, nullptr, 2);
    ASSERT_NE(b1, nullptr);
    b1->setAnchorPoint(Vec2(0, 0));
    b1->setPosition(Vec2(0, 300));
    for (Node* n : {static_cast<Node*>(a1), static_cast<Node*>(a2), static_cast<Node*>(b1)}) scene_->addChild(n);
    harness_.stepFrames(1);
    // The argument 0 does not mean "off": the row counts as selected afterwards. This gives group
    // 2 a selection that the taps in group 1 must leave standing.
    b1->SetSelected(0);
    EXPECT_TRUE(b1->isSelected());

    ASSERT_TRUE(test::tap(a1));
    EXPECT_EQ(calls.log, "be");
    EXPECT_TRUE(a1->isSelected());
    EXPECT_FALSE(a1->normalPicture()->isVisible());
    EXPECT_TRUE(a1->selectedPicture()->isVisible());
    EXPECT_TRUE(b1->isSelected()) << "another group is left alone";

    calls.log.clear();
    // Both rows were made with group 1, so choosing a2 deselects a1 and brings its normal picture
    // back.
    test::tap(a2);
    EXPECT_TRUE(a2->isSelected());
    EXPECT_FALSE(a1->isSelected());
    EXPECT_TRUE(a1->normalPicture()->isVisible());

    calls.log.clear();
    test::tap(a2);   // the selected row again: began only, no choice
    EXPECT_EQ(calls.log, "b");
    EXPECT_TRUE(a2->isSelected());
}

TEST_F(Rows, ALeavingTouchDoesNotChoose) {
    MailChooseItem* r = show(row(1, 0));
    const Vec2 c = test::centreOf(r);
    auto& touches = Director::instance().touchDispatcher();
    touches.touchDown(0, c);
    // Two moves and a lift follow the "b", yet the log gains a single "m": coming back to the
    // centre does not revive the touch, so there is no "e" and no selection.
    touches.touchMove(0, Vec2(c.x, c.y + 400));
    touches.touchMove(0, c);
    touches.touchUp(0, c);
    EXPECT_EQ(calls.log, "bm");
    EXPECT_FALSE(r->isSelected());
    calls.log.clear();
    test::tap(r);   // re-armed for the next touch
    EXPECT_EQ(calls.log, "be");
    EXPECT_TRUE(r->isSelected());
}

TEST_F(Rows, SelfConsciousRowSelectsItselfOnce) {
    MailChooseItem* r = row(1, 0);
    r->SetSelfConscious(true, 3);
    show(r);
    EXPECT_EQ(calls.log, "bme");
    EXPECT_TRUE(r->isSelected());
    // The extra reference keeps the row alive between leaving the scene and being shown again.
    r->retain();
    r->removeFromParent();
    harness_.stepFrames(1);
    calls.log.clear();
    show(r);
    r->release();
    EXPECT_EQ(calls.log, "");
}
