/*
 * Launches the application object on test surfaces of several sizes and checks what a launch, a
 * trip to the background and a recreated graphics surface leave in the director, the audio engine,
 * the data tables and the account fields. A Harness comes before the GameApplication in each test,
 * and applicationDidFinishLaunching runs before the checks, which read the director it configured.
 * The fixture points file lookups at the source tree's res directory and writes at a temporary
 * one, then puts the previous settings back, because FileUtils is one shared instance.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/GameApplication.h"
#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "engine/AudioEngine.h"
#include "engine/FileUtils.h"
#include "engine/ShaderCache.h"
#include "engine/UserDefault.h"
#include "engine/testing/TestSupport.h"
#include "scenes/entry/UpdateScene.h"

namespace {
// Search paths on the sample tables and a private writable directory while a test runs.
class AppFixture : public ::testing::Test {
protected:
    void SetUp() override {
        auto& files = engine::FileUtils::instance();
        savedPaths_ = files.searchPaths();
        savedWritable_ = files.writablePath();
        // mkdtemp writes the unique name over the six X characters in place, so the pattern has to
        // be an array and not a pointer to a literal.
        char pattern[] = "/tmp/app-XXXXXX";
        writable_ = mkdtemp(pattern) ? pattern : "/tmp";
        files.setWritablePath(writable_);
        files.setSearchPaths({std::string(SOURCE_DIR) + "/res"});
    }
    void TearDown() override {
        auto& files = engine::FileUtils::instance();
        files.setSearchPaths(savedPaths_);
        files.setWritablePath(savedWritable_);
        // With an error_code the removal reports a failure through ec and does not throw out of
        // TearDown.
        std::error_code ec;
        std::filesystem::remove_all(writable_, ec);
    }

private:
    std::vector<std::string> savedPaths_;
    std::string savedWritable_, writable_;
};
}  // namespace

TEST_F(AppFixture, LaunchSetsUpTheEngineAndRunsTheFirstScene) {
    engine::test::Harness harness(engine::Size(1280, 720));
    GameApplication app;
    EXPECT_EQ(engine::Application::sharedApplication(), &app);
    EXPECT_TRUE(app.applicationDidFinishLaunching());
    harness.stepFrames(1);

    auto& director = engine::Director::instance();
    EXPECT_DOUBLE_EQ(director.getAnimationInterval(), 1.0 / 60);
    // The design height stays 960 and the width follows the surface's shape: 1280 / 720 x 960 =
    // 1706.67.
    EXPECT_NEAR(director.getWinSize().width, 1706.67f, 0.01f);
    EXPECT_FLOAT_EQ(director.getWinSize().height, 960.0f);
    ASSERT_NE(director.getRunningScene(), nullptr);
    EXPECT_NE(engine::test::findByType<UpdateScene>(director.getRunningScene()), nullptr);
    EXPECT_FALSE(dataDispatcher.GetStringData(10108).empty());   // texts ready for the first scene
    EXPECT_TRUE(dataDispatcher.chapterTable.empty());            // the other tables wait for table loading
}

TEST_F(AppFixture, DesignWidthFollowsTheSurface) {
    struct Case { float w, h, designWidth; };
    const Case cases[] = {{1280, 720, 1706.6666f}, {960, 640, 1440}, {1024, 768, 1280}, {960, 960, 960},
                          {720, 1280, 540}};
    for (const auto& c : cases) {
        engine::test::Harness harness(engine::Size(c.w, c.h));
        GameApplication app;
        app.applicationDidFinishLaunching();
        const engine::Size design = engine::Director::instance().getWinSize();
        EXPECT_NEAR(design.width, c.designWidth, 0.01f) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(design.height, 960.0f);
        // The scale is the surface height over 960: a height of 720 gives 0.75, one of 1280 gives
        // 1.33.
        EXPECT_NEAR(engine::Director::instance().view().getScaleX(), c.h / 960, 1e-4) << c.w << "x" << c.h;
    }
}

TEST_F(AppFixture, BackgroundAndForeground) {
    engine::test::Harness harness(engine::Size(960, 640));
    GameApplication app;
    app.applicationDidFinishLaunching();
    auto& director = engine::Director::instance();
    auto& audio = engine::AudioEngine::instance();
    auto& settings = engine::UserDefault::instance();

    struct Case { bool musicOn; const char* savedAccount; };
    const Case cases[] = {{false, ""}, {true, "alice"}};
    for (const auto& c : cases) {
        settings.setBoolForKey("issoundopen", c.musicOn);
        audio.playBackgroundMusic("music/none.mp3", true);
        // These differ from both saved pairs, so the checks below show that going to the
        // background replaced them.
        userLocalData.account = "typed";
        userLocalData.password = "secret";
        userLocalData.savedAccount = c.savedAccount;
        userLocalData.savedPassword = c.savedAccount;

        app.applicationDidEnterBackground();
        EXPECT_FALSE(director.isAnimating());
        EXPECT_TRUE(audio.isBackgroundMusicPaused()) << "paused whatever the switch says";
        EXPECT_EQ(userLocalData.account, c.savedAccount);   // an empty saved pair empties the one in use
        EXPECT_EQ(userLocalData.password, c.savedAccount);

        app.applicationWillEnterForeground();
        EXPECT_TRUE(director.isAnimating());
        // Coming back resumes the track only with the switch on; with it off the track stays
        // paused and is not stopped.
        EXPECT_EQ(audio.isBackgroundMusicPlaying(), c.musicOn);
        EXPECT_EQ(audio.isBackgroundMusicPaused(), !c.musicOn);
    }
    audio.stopBackgroundMusic();
}

TEST_F(AppFixture, RecreatedSurfaceKeepsTheSceneAndAnnouncesItself) {
    engine::test::Harness harness(engine::Size(960, 640));
    GameApplication app;
    app.applicationDidFinishLaunching();
    harness.stepFrames(1);
    engine::Scene* running = engine::Director::instance().getRunningScene();
    // Has to exist before the surface is recreated, or the announcement could go out uncounted.
    engine::test::NotificationRecorder recorder;
    // The shader cache is shared by the process, so the test compares with the count taken here
    // and not with a fixed number.
    const unsigned reloads = engine::ShaderCache::instance().reloadVersion();
    GameApplication::graphicsContextRecreated();
    EXPECT_EQ(engine::ShaderCache::instance().reloadVersion(), reloads + 1);
    harness.stepFrames(1);
    EXPECT_EQ(engine::Director::instance().getRunningScene(), running);
    EXPECT_EQ(recorder.count("event_come_to_foreground"), 1u);
}
