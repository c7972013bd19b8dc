/*
 * Runs the table-loading scene on a harness that steps frames by hand, and checks in what order
 * the logo, the load notifications and the title scene appear. It also checks that account fields
 * and texts come from the files present at that moment. The tests start the scene directly through
 * the fixture or reach it through the update scene, then step until titleRuns() holds. Player
 * state and tables are globals shared between tests, so the fixture resets them around each one.
 */
#include "update_support.h"

#include "data/FileOp.h"
#include "data/UserLocalData.h"

using namespace updatetest;
using testing_support::HttpServerProcess;

namespace {

class LoadCsvSenceTest : public UpdateSceneTest {
protected:
    void SetUp() override {
        UpdateSceneTest::SetUp();
        userLocalData.account.clear();
        userLocalData.password.clear();
        userLocalData.serverAddress.clear();
        userLocalData.serverPort.clear();
        userLocalData.serverName.clear();
        userLocalData.savedNickname.clear();
    }
    // The tables are released before the texts are loaded again, so a downloaded row such as 99001
    // does not reach a later test.
    void TearDown() override {
        UpdateSceneTest::TearDown();
        dataDispatcher.releaseEngineResources();
        dataDispatcher.LoadStringData();  // the packaged texts again
    }

    // The layer is looked up before the scene runs and held in layer_, so the returned pointer
    // stays valid after the title has replaced the scene.
    LoadCsvSence* runTableLoading() {
        engine::Scene* s = LoadCsvSence::scene();
        layer_ = engine::RefPtr<LoadCsvSence>(engine::test::findByType<LoadCsvSence>(s));
        harness->run(s);
        harness->stepFrames(1);
        return layer_.get();
    }
    // The title is recognised by exclusion: a scene runs and is neither the table loading nor the
    // update.
    bool titleRuns() const {
        engine::Scene* r = running();
        return r && !tableLoadingRuns() && !engine::test::findByType<UpdateScene>(r);
    }

    engine::RefPtr<LoadCsvSence> layer_;
};

}  // namespace

TEST_F(LoadCsvSenceTest, LogoStaysUntilTheTablesAreLoadedThenTheTitleFollows) {
    engine::test::NotificationRecorder posts;
    LoadCsvSence* layer = runTableLoading();
    ASSERT_NE(layer, nullptr);
    EXPECT_NE(layer->getChildByTag(LoadCsvSence::kLogoTag), nullptr);

    harness->stepFrames(4);  // under 0.1 s: the logo is drawn, nothing is loaded yet
    EXPECT_EQ(posts.count(kNotifyCsvLoadFinish), 0u);
    EXPECT_TRUE(tableLoadingRuns());

    // With the frame stepped in runTableLoading(), five have passed; four more make nine, by which
    // the whole load must be done.
    harness->stepFrames(4);
    EXPECT_EQ(posts.count(kNotifyCsvLoadFinish), 1u);
    EXPECT_EQ(posts.count("NOTIFICATIONCSVLOADPERCENT"), 4u);
    EXPECT_FALSE(dataDispatcher.chapterTable.empty());
    harness->stepFrames(1);
    EXPECT_TRUE(titleRuns());
    EXPECT_NE(engine::test::findByTypeName(running(), "LoginScene"), nullptr);
    EXPECT_TRUE(static_cast<bool>(BaseLayer::getTitleSceneFactory()));  // the boxes' way back

    // Nothing of the scene is left behind: no observer, no second load.
    auto& center = engine::NotificationCenter::instance();
    EXPECT_FALSE(center.isObserving(layer, kNotifyCsvLoadFinish));
    EXPECT_FALSE(center.isObserving(layer, "NOTIFICATIONDISCONNECT"));
    // A further second gives a leftover timer the chance to fire; the counts must not move.
    harness->advance(1.0);
    EXPECT_EQ(posts.count(kNotifyCsvLoadFinish), 1u);
    EXPECT_EQ(posts.count("NOTIFICATIONCSVLOADPERCENT"), 4u);
}

TEST_F(LoadCsvSenceTest, AccountFileIsReadIntoThePlayerState) {
    // The file has to exist before the scene runs, because the scene reads it while loading.
    ASSERT_TRUE(FileOp::writeFile(FileOp::accountFilePath(), "tester", "secret1", "127.0.0.1", "8073", "Local",
                                  "Nick"));
    runTableLoading();
    ASSERT_TRUE(stepUntil([&] { return titleRuns(); }));
    EXPECT_EQ(userLocalData.savedAccount, "tester");
    EXPECT_EQ(userLocalData.savedPassword, "secret1");
    EXPECT_EQ(userLocalData.serverPort, "8073");
    EXPECT_EQ(userLocalData.serverName, "Local");
    EXPECT_EQ(userLocalData.savedNickname, "Nick");
}

TEST_F(LoadCsvSenceTest, WithoutAnAccountFileTheFieldsStayEmpty) {
    runTableLoading();
    ASSERT_TRUE(stepUntil([&] { return titleRuns(); }));
    EXPECT_EQ(userLocalData.account, "");
    EXPECT_EQ(userLocalData.password, "");
    EXPECT_EQ(userLocalData.serverAddress, "");
    EXPECT_EQ(userLocalData.serverName, "");
}

TEST_F(LoadCsvSenceTest, UpdateThenTablesFromTheDownloadedCopiesThenTitle) {
    HttpServerProcess server;
    ASSERT_TRUE(server.ok());
    const std::string packagedTexts = readFile(std::string(SOURCE_DIR) + "/res/language.csv");
    ASSERT_FALSE(packagedTexts.empty());
    // The added row marks the served copy: its text can be found later only if the tables were
    // read from the download.
    server.addUpdateFile("language.csv", packagedTexts + "99001,下载的文字,downloaded text\n");
    useServerPort(server.port());

    start();
    ASSERT_TRUE(stepUntil([&] { return tableLoadingRuns(); }));
    EXPECT_FALSE(scene()->isWorkerRunning());
    ASSERT_TRUE(stepUntil([&] { return titleRuns(); }));
    EXPECT_EQ(dataDispatcher.GetStringData(99001), "下载的文字");
    EXPECT_EQ(readFile(writable + "localUpdateList.csv"), readFile(writable + "netUpdateList.csv"));
}
