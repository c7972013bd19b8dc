// The knapsack, the equipment screen's two tabs, their lists and dialogs and the reward bag drawn
// by the GL backend offscreen at two screen shapes: each is saved as a PNG under the build
// directory for a look and passes the legibility check.
#include <filesystem>

#include "bag_support.h"
#include "engine/GlRenderer.h"
#include "engine/Screenshot.h"
#include "scenes/economy/TreasureBagShow.h"
#include "scenes/pets/CountDialog.h"
#include "scenes/pets/KnapsackLayer.h"
#include "ui/TouchDispatcherLayer.h"

using namespace bagtest;
using engine::Size;

namespace {

// Walks the knapsack, reward bag and equipment screens through their main states and photographs
// each one with the real GL renderer. The fixture builds a player with pets and items, and shoot
// then draws, saves a picture and runs the legibility check on the window in front. Each test runs
// once per screen shape, and the shape sets the harness size, the GL context and the output
// directory. The contexts outlive the single tests, while the renderer is set and cleared around
// each one.
struct Shape {
    int width, height;
};

class BagScreens : public BagTest, public ::testing::WithParamInterface<Shape> {
protected:
    // BagTest::SetUp asks for this when it builds the harness, so the design size and the screen
    // size both follow the shape under test.
    Size screenSize() const override { return Size(GetParam().width, GetParam().height); }

    // The base fixture comes first, because it creates the harness that the renderer is then
    // attached to.
    void SetUp() override {
        BagTest::SetUp();
        static engine::OffscreenGlContext* contexts[2] = {nullptr, nullptr};
        // One context per shape, made on first use and kept for the rest of the process. The slot
        // is chosen by the width 1280 alone, so a third shape needs a slot of its own or it would
        // draw into a context of another size.
        auto& context = contexts[GetParam().width == 1280 ? 1 : 0];
        if (!context) context = engine::OffscreenGlContext::create(GetParam().width, GetParam().height).release();
        ASSERT_NE(context, nullptr) << "offscreen GL context";
        // GL calls act on the current context, so it has to be current before the renderer is
        // made.
        context->makeCurrent();
        engine::Director::instance().setRenderer(engine::makeGlRenderer());
        dir_ = std::string(BUILD_DIR) + "/bag-shots/" + std::to_string(GetParam().width) + "x" +
               std::to_string(GetParam().height) + "/";
        std::error_code ec;
        // The error code form does not throw; a directory that could not be made shows up as a
        // failed screenshot.
        std::filesystem::create_directories(dir_, ec);
        addPet(1001, 1, 20);
        addPet(1002, 2, 15);
        // Reads as record 2001 of item 10101, one piece, worn by pet 1001, at plus 3 with 400
        // experience. Records without a wearer lie loose in the bag.
        addItem(2001, 10101, 1, 1001, 3, 400);
        addItem(2002, 20001, 5);
        addItem(2003, 30004, 2);
        addItem(2101, 10202, 1, 0, 2, 100);
        addItem(2102, 10102);
        addItem(2103, 10203, 1, 1002, 1, 90);
        addItem(2104, 10301);
        addItem(2105, 50201, 6);
        addItem(2106, 100, 3);
        addItem(2107, 41001, 3);
    }
    // The scene and textures are released while the GL renderer is still set; only then is it
    // taken away.
    void TearDown() override {
        BagTest::TearDown();
        engine::Director::instance().setRenderer(nullptr);
    }

    // The window on show: the topmost modal window that has children.
    const engine::Node* windowOnShow() const {
        std::vector<TouchDispatcherLayer*> windows;
        engine::test::findAllByType(running(), windows);
        const engine::Node* top = nullptr;
        // The last match wins, since the search lists nodes in drawing order, so a dialog is
        // chosen over the window beneath it.
        for (TouchDispatcherLayer* w : windows)
            if (w->isModal() && w->isVisible() && w->isRunning() && w->getChildrenCount() > 0) top = w;
        return top;
    }
    // Draws a frame, saves it and checks what the window on show (or the given node) shows.
    void shoot(const std::string& name, const engine::Node* within = nullptr) {
        harness_->stepFrames(2);
        // The picture is saved before the check, so a legibility failure can be looked at.
        EXPECT_TRUE(engine::saveScreenshot(dir_ + name + ".png")) << name;
        engine::test::LegibilityOptions options;
        options.within = within ? within : windowOnShow();
        const engine::test::LegibilityReport report = engine::test::checkLegibility(running(), options);
        EXPECT_TRUE(report.ok()) << name << " at " << GetParam().width << "x" << GetParam().height << ":\n"
                                 << report.text();
    }

    std::string dir_;
};

}  // namespace

TEST_P(BagScreens, KnapsackItsCountDialogAndTheRewardBag) {
    KnapsackLayer* bag = open(KnapsackLayer::Create(0));
    ASSERT_NE(bag, nullptr);
    shoot("knapsack");
    for (int tab = 1; tab < KnapsackLayer::kTabCount; ++tab) {
        bag->tabs()->SetSelected(tab);
        shoot("knapsack-tab" + std::to_string(tab));
    }
    // Back to the first tab, whose list and grid are used next.
    bag->tabs()->SetSelected(0);
    // The stones (a stack of five) are the seventh record of the first tab.
    const auto& list = bag->list(0);
    // The position is searched for by record id, so a change in sorting does not select another
    // item.
    int stones = -1;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].id == 2002) stones = int(i);
    ASSERT_GE(stones, 0);
    // The grid has four columns: index 6 gives column 6 % 4 = 2 and row 6 / 4 = 1. The handler is
    // called directly, so it needs both the cell and the index.
    bag->TouchAtIndex(bag->grid(0), bag->grid(0)->GetCellLayer(Vec2(float(stones % 4), float(stones / 4))), stones);
    ASSERT_TRUE(tap(bag->sellButton()));
    advance(0.3);
    ASSERT_NE(bag->countDialog(), nullptr);
    shoot("knapsack-count");

    userLocalData.mapBagItem = {{20002u, 3}, {30001u, 1}};
    // 2104 and 1002 are the record ids given in SetUp, so the reward bag can find the equipment
    // and the pet.
    userLocalData.mapBagEquip = {{2104u, 1}};
    userLocalData.mapBagPet = {{1002u, 1}};
    // Closes the count dialog through the knapsack's own button handler, so that it does not stand
    // over the reward bag.
    bag->StrectButtonTouchEnded(CountDialog::kClose, nullptr);
    TreasureBag* treasure = TreasureBag::getInstance();
    ASSERT_EQ(treasure->getParent(), bag);
    treasure->Show();
    advance(1.0);
    ASSERT_NE(treasure->popup(), nullptr);
    // The popup is passed explicitly, so the check is held to it whatever windowOnShow would
    // choose.
    shoot("reward-bag", treasure->popup());
}

TEST_P(BagScreens, EquipmentScreenItsTabsAndTheirLists) {
    StrengthenEquipmentLayer* screen = open(StrengthenEquipmentLayer::create());
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(StrengthenEquipmentLayer::tableSelectIndex, 0);
    shoot("strengthen");

    StrengthenLayer* tab = StrengthenEquipmentLayer::strengthenLayer;
    ASSERT_NE(tab, nullptr);
    ASSERT_TRUE(tap(StrengthenLayer::vecPropAddItems.at(0)));
    advance(0.4);
    PropSwallowedList* list = engine::test::findByType<PropSwallowedList>(screen);
    ASSERT_NE(list, nullptr);
    // Two rows are chosen without taps, and one frame then lets the list catch up before the
    // picture.
    list->toggleRow(0);
    list->toggleRow(1);
    harness_->stepFrames(1);
    shoot("swallow-list");
    // Confirming carries the choice back to the strengthen tab, whose preview is the next picture.
    ASSERT_TRUE(tap(list->okButton()));
    advance(0.4);
    shoot("strengthen-preview");

    screen->tabs()->SetSelected(StrengthenEquipmentLayer::kSynthesisTab);
    shoot("synthesis");
    ASSERT_TRUE(tap(screen->synthesizeButton()));
    advance(0.3);
    ASSERT_NE(screen->quantityPopup(), nullptr);
    shoot("synthesis-quantity");
}

INSTANTIATE_TEST_SUITE_P(Shapes, BagScreens, ::testing::Values(Shape{1706, 960}, Shape{1280, 960}),
                         [](const ::testing::TestParamInfo<Shape>& info) {
                             // Names each run by its shape, such as 1280x960. GoogleTest accepts
                             // only letters, digits and underscores here, and the names must
                             // differ.
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });
