// The desktop host as the game sets it up: one platform id, made once and kept in the
// writable directory, that the platform login hands to the title scene; "exit_game" ends the
// loop; screenshots are named by scene and order.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "app/DesktopHost.h"
#include "app/DesktopPlatformId.h"
#include "app/SceneShots.h"
#include "engine/FileUtils.h"
#include "engine/HostBridge.h"
#include "engine/UserDefault.h"
#include "engine/testing/TestSupport.h"
#include "support/ScratchFiles.h"

namespace {

struct TitleLayer : engine::Layer {};

class DesktopHostSetup : public ::testing::Test {
protected:
    void SetUp() override {
        scratch_.begin("e2e-host");
        writable_ = scratch_.path();
    }
    void TearDown() override {
        engine::Director::instance().reset();
        engine::HostBridge::instance().setHost(nullptr);
        scratch_.restore();
    }
    ScratchFiles scratch_;
    std::string writable_;
};

}  // namespace

TEST_F(DesktopHostSetup, PlatformIdIsMadeOnceAndKeptAcrossRuns) {
    const std::string first = ensureDesktopPlatformId();
    ASSERT_EQ(first.size(), 9u);
    EXPECT_NE(first[0], '0');
    EXPECT_EQ(first.find_first_not_of("0123456789"), std::string::npos);
    EXPECT_EQ(ensureDesktopPlatformId(), first);

    // The next run reads the settings file again.
    engine::UserDefault::instance().reload();
    EXPECT_EQ(engine::UserDefault::instance().getStringForKey(kHostPlatformIdKey), first);
    EXPECT_EQ(ensureDesktopPlatformId(), first);

    // An emptied setting gets a new id.
    engine::UserDefault::instance().setStringForKey(kHostPlatformIdKey, "");
    EXPECT_FALSE(ensureDesktopPlatformId().empty());
}

TEST_F(DesktopHostSetup, FreshIdsDiffer) {
    std::set<std::string> ids;
    for (int i = 0; i < 20; ++i) ids.insert(makeDesktopPlatformId());
    EXPECT_GT(ids.size(), 15u);
}

TEST_F(DesktopHostSetup, PlatformLoginAnswersTheKeptIdAndExitGameEndsTheLoop) {
    const std::string id = ensureDesktopPlatformId();
    auto& bridge = engine::HostBridge::instance();
    bridge.setHost(std::make_unique<DesktopHost>());
    EXPECT_EQ(bridge.callString("getSid"), "");   // nothing before the platform login
    bridge.call("Sdk_Login");
    EXPECT_EQ(bridge.callString("getSid"), id);
    bridge.call("set_sid");
    EXPECT_EQ(bridge.callString("getSid"), "");

    engine::test::Harness harness;
    harness.run(engine::Scene::create());
    harness.stepFrames(1);
    EXPECT_FALSE(engine::Director::instance().isEnded());
    bridge.call("exit_game");
    EXPECT_TRUE(engine::Director::instance().isEnded());
}

TEST_F(DesktopHostSetup, ScreenshotsAreNamedByTheScenesOwnLayer) {
    engine::Scene* plain = engine::Scene::create();
    EXPECT_EQ(SceneShots::sceneName(plain), "Scene");
    plain->addChild(engine::Layer::create());
    EXPECT_EQ(SceneShots::sceneName(plain), "Scene");
    EXPECT_EQ(SceneShots::sceneName(nullptr), "None");
    engine::test::Harness harness;
    engine::Scene* title = engine::Scene::create();
    title->addChild(engine::Layer::create());
    title->addChild(engine::createWith<TitleLayer>());
    EXPECT_EQ(SceneShots::sceneName(title), "TitleLayer");
}
