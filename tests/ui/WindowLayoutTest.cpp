// Rows of a window table become the nodes they describe, at their places, with their tags and texts.
#include <string>
#include <vector>

#include "engine/Label.h"
#include "engine/Sprite.h"
#include "kit_fixture.h"
#include "engine/SpriteFrameCache.h"
#include "ui/SpriteButton.h"
#include "ui/StretchButton.h"
#include "ui/WindowLayout.h"
#include "util/ResourcePaths.h"

using engine::Node;
using engine::Size;
using engine::Vec2;
using kit::LayoutRow;

namespace {

// kTitleTag becomes a node tag, found with getChildByTag. kCloseTag is a button tag, reported to
// the delegate, and leaves the node's own tag unset.
constexpr int kTitleTag = 11, kCloseTag = 3;

// The table a window would hold, here on a frame of 720 x 545.
constexpr LayoutRow kRows[] = {
    LayoutRow::nineSlice(res::ui2_general_GOuterFrame_png, {0, 0}, {300, 200}).from(0.5f, 0.5f),
    LayoutRow::picture(res::ui2_character_chrCurAccount_png, {236, 418}).anchor(1, 0.5f).tag(kTitleTag),
    LayoutRow::label(10665, {360, 300}, 30),
    LayoutRow::label("typed here", {10, 20}, 24).anchor(0, 0).z(1),
    LayoutRow::button(res::ui2_general_btnGExecute_png, {-6, -6}, kCloseTag).from(1, 1).caption(
        res::ui2_character_chrOK_png).z(2),
    LayoutRow::picture(res::frame_itemIcon10frameProp1_png, {5, 5}),   // no such file: an empty sprite
};

// Pairs with the row of the same index in kRows, so a row added or moved there needs the same
// change here.
struct Expected {
    const char* type;
    Vec2 position;
    Vec2 anchor;   // checked where the row gives one
    bool checkAnchor;
    int tag;
    int z;
    const char* text;   // labels; null: the string table's text 10665
};
// A position is the parent's size times the from() fractions, plus the row's offset: 720 * 0.5 and
// 545 * 0.5 give (360, 272.5), and 720 - 6 and 545 - 6 give (714, 539) for the button. Rows
// without from() keep their coordinates as written.
const Expected kExpected[] = {
    {"NineSliceSprite", {360, 272.5f}, {}, false, engine::kInvalidTag, 0, ""},
    {"Sprite", {236, 418}, {1, 0.5f}, true, kTitleTag, 0, ""},
    {"Label", {360, 300}, {}, false, engine::kInvalidTag, 0, nullptr},
    {"Label", {10, 20}, {0, 0}, true, engine::kInvalidTag, 1, "typed here"},
    {"StretchButton", {714, 539}, {}, false, engine::kInvalidTag, 2, ""},
    {"Sprite", {5, 5}, {}, false, engine::kInvalidTag, 0, ""},
};

struct Taps : StretchButtonDelgate {
    std::vector<int> tags;
    void StrectButtonTouchEnded(int tag, Node*) override { tags.push_back(tag); }
};

class WindowLayout : public KitTest {
protected:
    // The parent has its size before any row is built, because from() places a row by fractions of
    // that size.
    Node* frame() {
        Node* f = Node::create();
        f->setContentSize(Size(720, 545));
        return show(f);
    }
};

TEST_F(WindowLayout, RowsGiveTheirNodesInOrder) {
    // Stops the build when the tables differ in length, since one index runs through both.
    static_assert(sizeof kRows / sizeof kRows[0] == sizeof kExpected / sizeof kExpected[0]);
    Node* parent = frame();
    Taps taps;
    const std::vector<Node*> nodes = kit::buildLayout(parent, kRows, &taps);
    ASSERT_EQ(nodes.size(), std::size(kRows));
    for (size_t i = 0; i < nodes.size(); ++i) {
        SCOPED_TRACE(i);
        const Expected& e = kExpected[i];
        Node* n = nodes[i];
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->getParent(), parent);
        EXPECT_STREQ(n->typeName(), e.type);
        EXPECT_EQ(n->getPosition(), e.position);
        if (e.checkAnchor) {
            EXPECT_EQ(n->getAnchorPoint(), e.anchor);
        }
        EXPECT_EQ(n->getTag(), e.tag);
        EXPECT_EQ(n->getZOrder(), e.z);
        // Only labels have their text compared; the empty strings of the other entries are not
        // read.
        if (auto* label = dynamic_cast<engine::Label*>(n)) {
            EXPECT_EQ(label->getString(), e.text ? std::string(e.text) : dataDispatcher.GetStringData(10665));
        }
    }
    EXPECT_EQ(nodes[0]->getContentSize(), Size(300, 200));
    EXPECT_EQ(parent->getChildByTag(kTitleTag), nodes[1]);

    auto* close = dynamic_cast<StretchButton*>(nodes[4]);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->getButtonTag(), kCloseTag);
    ASSERT_NE(close->getCaptionContainer(), nullptr);
    EXPECT_EQ(close->getCaptionContainer()->getChildrenCount(), 1u) << "the caption picture";
    // show() stepped its frame before these nodes existed, so one more passes with them in the
    // tree before the touch is sent.
    harness_.stepFrames(1);
    ASSERT_TRUE(engine::test::tap(close));
    EXPECT_EQ(taps.tags, std::vector<int>{kCloseTag});
}

TEST_F(WindowLayout, FramesOfALoadedSheetAndTheirButtons) {
    // Loaded before any row is built, because frame rows find their picture by name among the
    // frames already loaded.
    engine::SpriteFrameCache::instance().addSpriteFramesWithFile(res::ui2_PrimaryCity_mainCity0_plist);
    struct Case {
        LayoutRow row;
        const char* type;
        bool visible;
        float scale;
        bool pictured;   // shows the frame (else an empty stand-in node)
    };
    // The last two rows name a picture file that is no frame of the sheet: the frame row still
    // gives a Sprite, but of zero width, while the button row gives a plain Node instead of a
    // SpriteButton.
    const Case cases[] = {
        {LayoutRow::frame(res::frame_taskBtn_png, {100, 100}).scale(1.5f).hidden(), "Sprite", false, 1.5f, true},
        {LayoutRow::frameButton(res::frame_btnChat_png, {300, 200}, 33), "SpriteButton", true, 1, true},
        {LayoutRow::frame(res::ui2_character_chrOK_png, {5, 5}), "Sprite", true, 1, false},   // a file, no frame
        {LayoutRow::frameButton(res::ui2_character_chrOK_png, {9, 9}, 4), "Node", true, 1, false},
    };
    Node* parent = frame();
    struct SpriteTaps : SpriteButtonDelegate {
        std::vector<int> tags;
        void SpriteButtonTouchEnded(int tag, engine::Sprite*) override { tags.push_back(tag); }
    } taps;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Takes the address of a single row with a count of 1, so each case is built and checked
        // alone.
        const std::vector<Node*> nodes = kit::buildLayout(parent, &c.row, 1, nullptr, &taps);
        ASSERT_EQ(nodes.size(), 1u);
        EXPECT_STREQ(nodes[0]->typeName(), c.type);
        EXPECT_EQ(nodes[0]->isVisible(), c.visible);
        EXPECT_FLOAT_EQ(nodes[0]->getScale(), c.scale);
        EXPECT_EQ(nodes[0]->getContentSize().width > 0, c.pictured);
    }
    harness_.stepFrames(1);
    std::vector<SpriteButton*> buttons;
    engine::test::findAllByType(parent, buttons);
    // All four rows share this parent, yet only the one whose frame was found became a
    // SpriteButton, so buttons[0] is the row with tag 33.
    ASSERT_EQ(buttons.size(), 1u);
    ASSERT_TRUE(engine::test::tap(buttons[0]));
    EXPECT_EQ(taps.tags, std::vector<int>{33});
}

TEST_F(WindowLayout, NoParentBuildsNothing) {
    EXPECT_TRUE(kit::buildLayout(nullptr, kRows).empty());
}

}  // namespace
