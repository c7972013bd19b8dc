// The task window (both tabs and the finished-task popup), the achievements, the shop (both
// tabs) and the buy dialog drawn by the GL backend on an offscreen surface at the two screen
// shapes: each is saved as a PNG under the build directory and passes the legibility check.
#include <filesystem>

#include "economy_support.h"
#include "engine/GlRenderer.h"
#include "engine/Screenshot.h"
#include "engine/testing/Legibility.h"
#include "net/messages/TaskShopNotifications.h"
#include "scenes/economy/AchievementTask.h"
#include "scenes/economy/EveryDayTask.h"
#include "scenes/economy/MallBuyLayer.h"
#include "scenes/economy/TMallLayer.h"
#include "scenes/economy/TMallPropLayer.h"
#include "scenes/economy/TaskLayer.h"

using namespace economy;
using engine::Size;

namespace {

// Draws the economy windows with a real GL renderer, once for each Shape in the list at the end.
// The fixture passes the Shape to the harness through screen(), makes a GL context current, fills
// the player's tasks and offers, and starts the game server. A test then opens a window on the
// host layer, lets its animation settle and calls shoot(), which saves the frame and checks its
// text. Renderer, player data and server must be in place before a window is opened.
struct Shape {
    int width, height;
};

// The player of the default scenario's task list and shops.
void fillPlayer() {
    auto& tasks = userLocalData.mapUserTask;
    // The arguments are id, class, target and progress: (2, 1, 5, 3) is a class 1 task at 3 of 5,
    // and (10, 3, 3, 3) has reached its target.
    for (const tagUserTask& t : {userTask(1, 1, 1, 1), userTask(2, 1, 5, 3), userTask(8, 2, 3, 2), userTask(16, 1, 1, 0),
                                 userTask(17, 1, 1, 0), userTask(18, 2, 1, 1), userTask(10, 3, 3, 3),
                                 userTask(11, 3, 2, 1), userTask(19, 3, 1, 0), userTask(20, 3, 1, 0),
                                 userTask(4, 4, 1, 0), userTask(6, 4, 20, 7), userTask(21, 4, 10, 10),
                                 userTask(22, 4, 1, 1), userTask(23, 4, 5, 2)})
        tasks[static_cast<unsigned>(t.taskId)] = t;
    userLocalData.dailyTaskOwned = 4;
    tagUserShopData props;
    props.shopType = 1;
    for (int i = 0; i < 8; ++i) props.offer[i].storeId = static_cast<uint32_t>(17 + i);
    // Overwrites the 24 the loop put in the last slot, so the offers are 17 to 23 and then 99957.
    props.offer[7].storeId = 99957;
    props.offer[1].bought = 1;
    props.refreshPrice = 20;
    props.refreshMax = 10;
    tagUserShopData honor;
    honor.shopType = 2;
    for (int i = 0; i < 8; ++i) honor.offer[i].storeId = static_cast<uint32_t>(101 + i);
    honor.refreshPrice = 50;
    userLocalData.mapUserShopData[1] = props;
    userLocalData.mapUserShopData[2] = honor;
    userLocalData.diamond = 123456;
}

class EconomyScreens : public EconomyTest, public ::testing::WithParamInterface<Shape> {
protected:
    // The base SetUp calls this when it builds the harness, so the size is settled before the GL
    // context is made.
    Size screen() const override { return Size(GetParam().width, GetParam().height); }

    void SetUp() override {
        EconomyTest::SetUp();
        // One context per shape, made by the first test that needs it and kept for the rest of the
        // run: release() gives up ownership, so no fixture destroys it. Width 1280 takes slot 1
        // and any other width slot 0, so a new shape needs a slot of its own.
        static engine::OffscreenGlContext* contexts[2] = {nullptr, nullptr};
        auto& context = contexts[GetParam().width == 1280 ? 1 : 0];
        if (!context) context = engine::OffscreenGlContext::create(GetParam().width, GetParam().height).release();
        ASSERT_NE(context, nullptr) << "offscreen GL context";
        // Comes before the renderer is made, because GL calls go to the current context and an
        // earlier test may have left the other shape's context current.
        context->makeCurrent();
        engine::Director::instance().setRenderer(engine::makeGlRenderer());
        dir_ = std::string(BUILD_DIR) + "/economy-shots/" + std::to_string(GetParam().width) + "x" +
               std::to_string(GetParam().height) + "/";
        std::error_code ec;
        std::filesystem::create_directories(dir_, ec);
        // Has to follow the base SetUp, which resets userLocalData and would wipe these tasks and
        // offers.
        fillPlayer();
        // The shop asks the local game server for its offers.
        ASSERT_TRUE(startServer(defaultScenario()));
    }
    void TearDown() override {
        // The base goes first, so the scene and the cached textures are dropped while the GL
        // renderer is still set.
        EconomyTest::TearDown();
        engine::Director::instance().setRenderer(nullptr);
    }

    // Draws a frame, saves it and checks what the window shows.
    void shoot(const char* name, const engine::Node* window) {
        harness_->stepFrames(1);
        // EXPECT lets a failed picture be reported while the test goes on to its next one.
        EXPECT_TRUE(engine::saveScreenshot(dir_ + name + ".png")) << name;
        engine::test::LegibilityOptions options;
        options.within = window;
        const engine::test::LegibilityReport report = engine::test::checkLegibility(running(), options);
        EXPECT_TRUE(report.ok()) << name << " at " << GetParam().width << "x" << GetParam().height << ":\n"
                                 << report.text();
    }

    std::string dir_;
};

TEST_P(EconomyScreens, TaskWindowBothTabs) {
    TaskLayer* window = open(TaskLayer::create());
    ASSERT_NE(window, nullptr);
    settle(1.0);   // the finished badges pop in
    shoot("task-story", window);
    window->tabs()->SetSelected(TaskLayer::kDailyTab);
    settle(1.0);
    shoot("task-daily", window);
}

TEST_P(EconomyScreens, FinishedTaskPopup) {
    TaskLayer* popup = open(TaskLayer::createWithTaskID(16));
    ASSERT_NE(popup, nullptr);
    settle(0.5);
    shoot("task-popup", popup);
}

TEST_P(EconomyScreens, Achievements) {
    AchievementTask* window = open(AchievementTask::create());
    ASSERT_NE(window, nullptr);
    shoot("achievements", window);
}

TEST_P(EconomyScreens, ShopBothTabsAndBuyDialog) {
    TMallLayer* shop = open(TMallLayer::create());
    ASSERT_NE(shop, nullptr);
    // Waits for both grids, since the second tab is shot later with no further wait for the
    // server.
    ASSERT_TRUE(stepUntil([&] { return shop->grid(1) && shop->grid(2); }));
    settle(0.5);
    shoot("shop-props", shop);
    shop->tabs()->SetSelected(TMallLayer::kSecondCard);
    settle(0.5);
    shoot("shop-honour", shop);

    MallBuyLayer* dialog = MallBuyLayer::create();
    // Item 103 lies in the range 101 to 108 that fillPlayer gives the second shop.
    ASSERT_TRUE(dialog->InitWithData(dataDispatcher.storeTable.at(103)));
    shop->addChild(dialog, TMallLayer::kWindowZ);
    settle(0.5);
    shoot("buy-dialog", dialog);
}

INSTANTIATE_TEST_SUITE_P(Shapes, EconomyScreens, ::testing::Values(Shape{1706, 960}, Shape{1280, 960}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
