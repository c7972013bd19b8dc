/*
 * Checks the node tree: drawing order, tags, enter and exit, transforms, window sizes, cascading
 * colour, reference counts and the test finders. Drawn nodes append their names to the global
 * g_order as they are drawn, entered or exited, and a test compares that list with the expected
 * sequence; the fixture empties it before each test. Enter and exit come about by hanging a branch
 * under a scene started through harness.run() and taking it off again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/testing/TestSupport.h"

using namespace engine;

namespace {

std::vector<std::string> g_order;

struct Drawn : Node {
    std::string name;
    // Leaves the first reference to the autorelease pool, so a caller that wants to keep the node
    // past the pool's draining needs a reference of its own.
    static Drawn* make(const std::string& n) {
        auto* d = new Drawn();
        d->name = n;
        d->autorelease();
        return d;
    }
    void draw(Renderer&) override { g_order.push_back(name); }
    void onEnter() override {
        // Recorded before the base call, which is what enters the children, so a parent comes
        // before its child in the list. onExit keeps the same order.
        g_order.push_back(name + ".enter");
        Node::onEnter();
    }
    void onExit() override {
        g_order.push_back(name + ".exit");
        Node::onExit();
    }
};

class NodeTest : public ::testing::Test {
protected:
    void SetUp() override { g_order.clear(); }
    test::Harness harness;
};

// A child with negative z is drawn before its parent and the others after it, so root comes
// second. Equal z falls back to the order of adding, which puts z1a before z1b. No scene is
// needed: visit() is called on the root directly.
TEST_F(NodeTest, DrawsByZThenInsertionAndSkipsHiddenBranches) {
    Drawn* root = Drawn::make("root");
    Drawn* z1a = Drawn::make("z1a");
    root->addChild(z1a, 1);
    root->addChild(Drawn::make("back"), -1);
    root->addChild(Drawn::make("z1b"), 1);
    root->addChild(Drawn::make("z0"), 0);
    Drawn* hidden = Drawn::make("hidden");
    hidden->addChild(Drawn::make("underHidden"));
    hidden->setVisible(false);
    root->addChild(hidden, 2);
    NullRenderer r;
    root->visit(r);
    EXPECT_EQ(g_order, (std::vector<std::string>{"back", "root", "z0", "z1a", "z1b"}));

    g_order.clear();
    root->reorderChild(z1a, 1);  // same z again: now last among z 1
    root->visit(r);
    EXPECT_EQ(g_order, (std::vector<std::string>{"back", "root", "z0", "z1b", "z1a"}));
}

TEST_F(NodeTest, TagsFirstMatchWins) {
    Node* root = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    root->addChild(a, 0, 5);
    root->addChild(b, 0, 5);
    EXPECT_EQ(root->getChildByTag(5), a);
    EXPECT_EQ(root->getChildByTag(6), nullptr);
    root->removeChildByTag(5);
    EXPECT_EQ(root->getChildByTag(5), b);
}

TEST_F(NodeTest, EnterAndExitReachTheWholeBranchOnce) {
    Scene* scene = harness.run(Scene::create());
    Drawn* parent = Drawn::make("p");
    parent->addChild(Drawn::make("c"));
    scene->addChild(parent);
    EXPECT_TRUE(parent->isRunning());
    EXPECT_TRUE(parent->getChildren()[0]->isRunning());
    parent->removeFromParent();
    EXPECT_EQ(g_order, (std::vector<std::string>{"p.enter", "c.enter", "p.exit", "c.exit"}));
}

TEST_F(NodeTest, TransformsAnchorAndConversions) {
    Node* parent = Node::create();
    parent->setPosition(100, 100);
    parent->setScale(2);
    Node* child = Node::create();
    child->setContentSize(Size(10, 20));
    child->setAnchorPoint(Vec2(0.5f, 0.5f));
    child->setPosition(5, 5);
    parent->addChild(child);

    // The anchor is at (5, 10) inside the 10 by 20 child and sits on position (5, 5), so the
    // bottom-left corner lies at (0, -5) in the parent's space.
    Rect box = child->boundingBox();
    EXPECT_FLOAT_EQ(box.minX(), 0);
    EXPECT_FLOAT_EQ(box.minY(), -5);
    EXPECT_FLOAT_EQ(box.size.width, 10);

    Vec2 world = child->convertToWorldSpace(Vec2(0, 0));  // child's bottom-left corner
    EXPECT_FLOAT_EQ(world.x, 100 + 2 * 0);
    EXPECT_FLOAT_EQ(world.y, 100 + 2 * -5);
    Vec2 back = child->convertToNodeSpace(world);
    EXPECT_NEAR(back.x, 0, 1e-4);
    EXPECT_NEAR(back.y, 0, 1e-4);
    EXPECT_TRUE(child->containsWorldPoint(test::centreOf(child)));

    child->ignoreAnchorPointForPosition(true);  // position is the bottom-left again
    EXPECT_FLOAT_EQ(child->boundingBox().minX(), 5);

    child->ignoreAnchorPointForPosition(false);
    child->setRotation(90);  // clockwise
    // AR points are measured from the anchor. After a quarter turn clockwise, one unit to the
    // right points down, and the parent's scale makes it two units long: (0, -2).
    Vec2 right = child->convertToWorldSpaceAR(Vec2(1, 0));
    Vec2 centre = child->convertToWorldSpaceAR(Vec2(0, 0));
    EXPECT_NEAR(right.x - centre.x, 0, 1e-4);
    EXPECT_NEAR(right.y - centre.y, -2, 1e-4);
}

TEST_F(NodeTest, LayersAndScenesAreWindowSized) {
    Layer* layer = Layer::create();
    Size win = Director::instance().getWinSize();
    EXPECT_EQ(layer->getContentSize(), win);
    EXPECT_TRUE(layer->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(layer->boundingBox().origin, Vec2(0, 0));
    EXPECT_EQ(Scene::create()->getContentSize(), win);
}

TEST_F(NodeTest, OpacityAndColourCascadeWhereEnabled) {
    Layer* layer = Layer::create();
    Node* child = Node::create();
    layer->addChild(child);
    layer->setOpacity(128);
    // The displayed value takes in the parent's, 255 * 128 / 255 = 128, while the child's own
    // opacity stays 255.
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    EXPECT_EQ(child->getOpacity(), 255);
    layer->setColor(Color3B(255, 0, 0));
    EXPECT_EQ(child->getDisplayedColor(), Color3B(255, 0, 0));

    Node* plain = Node::create();
    Node* inner = Node::create();
    plain->addChild(inner);
    plain->setOpacity(10);
    EXPECT_EQ(inner->getDisplayedOpacity(), 255);

    LayerColor* dim = LayerColor::create(Color4B(0, 0, 0, 150));
    Node* content = Node::create();
    dim->addChild(content);
    EXPECT_EQ(dim->getOpacity(), 150);
    EXPECT_EQ(content->getDisplayedOpacity(), 255) << "a dimming layer does not dim its content";
}

TEST_F(NodeTest, UserObjectIsRetained) {
    Node* n = Node::create();
    RefPtr<Node> obj(Node::create());
    n->setUserObject(obj.get());
    EXPECT_EQ(obj->referenceCount(), 3u);  // the pool's, ours and the node's
    n->setUserObject(nullptr);
    EXPECT_EQ(obj->referenceCount(), 2u);
}

TEST_F(NodeTest, FindersAndDump) {
    Scene* scene = harness.run(Scene::create());
    Node* a = Node::create();
    a->setTag(1);
    Layer* b = Layer::create();
    b->setTag(2);
    a->addChild(b);
    scene->addChild(a);
    EXPECT_EQ(test::findByTagPath(scene, {1, 2}), b);
    EXPECT_EQ(test::findByTag(scene, 2), b);
    EXPECT_EQ(test::findByType<Layer>(scene), b);
    EXPECT_EQ(test::findByTypeName(scene, "Layer"), b);
    std::string dump = test::dumpTree(scene);
    // The dump indents two spaces per level, so Node follows Scene at two and Layer at four.
    EXPECT_NE(dump.find("Scene pos=(0,0) size=(960,640) visible=1\n  Node tag=1"), std::string::npos) << dump;
    EXPECT_NE(dump.find("\n    Layer tag=2"), std::string::npos) << dump;
}

}  // namespace
