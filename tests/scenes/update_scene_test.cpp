/*
 * Runs the update scene frame by frame against a real local HTTP server process and checks the
 * message, the requests made and the files left behind. The scene first asks for list.md5; if that
 * differs from the digest of its local list, it fetches netUpdateList.csv, downloads what changed
 * through a worker, records each finished file, and ends by handing over to the table loading
 * scene. A failure shows a message and waits for a tap, which repeats the step that failed. The
 * server port and any local files must be set before start(), because the scene begins its
 * requests as soon as it runs.
 */
#include "update_support.h"

#include "engine/ProgressTimer.h"

using namespace updatetest;
using testing_support::HttpServerProcess;

namespace {
// Looks the message up by id in the loaded string table, so the expectations follow the table's
// wording.
std::string text(int id) { return dataDispatcher.GetStringData(id); }
}  // namespace

TEST_F(UpdateSceneTest, ScreenShowsTheStatusAndAnEmptyBar) {
    HttpServerProcess server({"--fault", "silent"});
    ASSERT_TRUE(server.ok());
    useServerPort(server.port());
    UpdateScene* s = start();
    ASSERT_NE(s, nullptr);
    // start() has stepped a single frame and the server gives no answer, so this is still the
    // first status with nothing downloaded.
    EXPECT_EQ(s->infoText(), text(10201));
    auto* bar = engine::test::findByType<engine::ProgressTimer>(s);
    ASSERT_NE(bar, nullptr);
    EXPECT_FLOAT_EQ(bar->getPercentage(), 0);
    EXPECT_FLOAT_EQ(bar->getPosition().y, 150);
    EXPECT_EQ(bar->getTag(), 1);
    // Downloaded files come first in the search paths.
    ASSERT_FALSE(engine::FileUtils::instance().searchPaths().empty());
    // With the writable folder in front, a downloaded file hides a packaged one of the same name.
    EXPECT_EQ(engine::FileUtils::instance().searchPaths().front(), writable);
}

TEST_F(UpdateSceneTest, NothingToUpdateWhenTheDigestsMatch) {
    HttpServerProcess server;
    ASSERT_TRUE(server.ok());
    server.addUpdateFile("a.txt", "alpha");
    useServerPort(server.port());
    // A local list that is byte for byte the server's list.
    writeFile(writable + "localUpdateList.csv", listLine("a.txt", "alpha"));

    start();
    ASSERT_TRUE(stepUntil([&] { return tableLoadingRuns(); }));
    EXPECT_EQ(scene()->infoText(), text(10200));
    EXPECT_EQ(requestsFor(server, "list.md5"), 1);
    EXPECT_EQ(requestsFor(server, "netUpdateList.csv"), 0);
    EXPECT_EQ(requestsFor(server, "a.txt"), 0);
}

TEST_F(UpdateSceneTest, SameFilesInAnotherListFormNeedNoDownload) {
    HttpServerProcess server;
    ASSERT_TRUE(server.ok());
    server.addUpdateFile("a.txt", "alpha");
    useServerPort(server.port());
    // Appended two-field records: other bytes, so the digest differs, but the files agree.
    writeFile(writable + "localUpdateList.csv", "a.txt," + md5Of("alpha") + "\r\n");

    start();
    ASSERT_TRUE(stepUntil([&] { return tableLoadingRuns(); }));
    EXPECT_EQ(requestsFor(server, "netUpdateList.csv"), 1);
    EXPECT_EQ(requestsFor(server, "a.txt"), 0);
    // The local list now has the server's three-field form although no file was fetched. Without
    // that rewrite the digest would differ again at each start and the list would be fetched each
    // time.
    EXPECT_EQ(readFile(writable + "localUpdateList.csv"), listLine("a.txt", "alpha"));
    EXPECT_FALSE(scene()->isWorkerRunning());
}

TEST_F(UpdateSceneTest, ChangedFileIsDownloadedCheckedRecordedAndShadowsThePackagedOne) {
    HttpServerProcess server;
    ASSERT_TRUE(server.ok());
    server.addUpdateFile("tables/x.csv", "new rows");
    server.addUpdateFile("keep.txt", "kept");
    useServerPort(server.port());
    // The same name exists in the package with other content, so reading it before and after the
    // update shows which copy wins.
    writeFile(packaged + "tables/x.csv", "old rows");
    writeFile(writable + "keep.txt", "kept");
    writeFile(writable + "gone.txt", "no longer listed");
    writeFile(root + "/victim.txt", "outside");
    // Three local records: one that matches the server, one the server no longer lists, and one
    // whose path leaves the folder. The last must not be treated as stale, or the cleanup would
    // delete victim.txt outside the writable folder.
    writeFile(writable + "localUpdateList.csv", "keep.txt," + md5Of("kept") + "\r\n" + "gone.txt," +
                                                    md5Of("no longer listed") + "\r\n" + "../victim.txt,X\r\n");
    ASSERT_EQ(engine::FileUtils::instance().getFileData("tables/x.csv").value_or(""), "old rows");

    start();
    ASSERT_TRUE(stepUntil([&] { return tableLoadingRuns(); }));
    UpdateScene* s = scene();
    EXPECT_EQ(s->infoText(), text(10202));
    EXPECT_FALSE(s->isWorkerRunning());
    // Only tables/x.csv differs. Its content "new rows" is 8 bytes, which is both the total and
    // the amount received, and nextIndex() equals the list length once all files are done.
    ASSERT_EQ(s->downloadList().size(), 1u);
    EXPECT_EQ(s->nextIndex(), 1);
    EXPECT_EQ(s->downloadedBytes(), 8);
    EXPECT_EQ(s->totalBytes(), 8);
    EXPECT_FLOAT_EQ(s->progressPercent(), 100);
    EXPECT_EQ(requestsFor(server, "keep.txt"), 0);

    EXPECT_EQ(readFile(writable + "tables/x.csv"), "new rows");
    // Data arrives under a temporary name ending in .download, which must be gone once the file
    // has its real name.
    EXPECT_FALSE(std::filesystem::exists(writable + "tables/x.csv.download"));
    // After the whole update the local list is the server's list.
    EXPECT_EQ(readFile(writable + "localUpdateList.csv"), readFile(writable + "netUpdateList.csv"));
    EXPECT_EQ(readFile(writable + "localUpdateList.csv"), listLine("keep.txt", "kept") + listLine("tables/x.csv", "new rows"));
    // The file the new list dropped is gone; nothing outside the folder was touched.
    EXPECT_FALSE(std::filesystem::exists(writable + "gone.txt"));
    EXPECT_TRUE(std::filesystem::exists(writable + "keep.txt"));
    EXPECT_EQ(readFile(root + "/victim.txt"), "outside");
    // The downloaded copy is found first.
    auto& files = engine::FileUtils::instance();
    EXPECT_EQ(files.fullPathForFilename("tables/x.csv"), writable + "tables/x.csv");
    EXPECT_EQ(files.getFileData("tables/x.csv").value_or(""), "new rows");
}

TEST_F(UpdateSceneTest, NextStartFindsNothingToDownload) {
    HttpServerProcess server;
    ASSERT_TRUE(server.ok());
    server.addUpdateFile("a.txt", "alpha");
    server.addUpdateFile("sub/b.txt", "beta");
    useServerPort(server.port());

    start();
    ASSERT_TRUE(stepUntil([&] { return tableLoadingRuns(); }));
    EXPECT_EQ(requestsFor(server, "sub/b.txt"), 2);  // HEAD and GET
    // A fresh harness stands for a restart of the program. The writable folder and the server
    // stay, so the second run meets the files and the local list left by the first.
    harness = std::make_unique<engine::test::Harness>(engine::Size(960, 640));

    start();
    ASSERT_TRUE(stepUntil([&] { return tableLoadingRuns(); }));
    EXPECT_EQ(scene()->infoText(), text(10200));
    // The server's log spans both runs: the list was fetched in the first only, while list.md5 was
    // asked for once in each.
    EXPECT_EQ(requestsFor(server, "netUpdateList.csv"), 1);
    EXPECT_EQ(requestsFor(server, "list.md5"), 2);
}

TEST_F(UpdateSceneTest, EmptyFilesOnlyGiveAZeroTotalWithoutDividingByIt) {
    HttpServerProcess server;
    ASSERT_TRUE(server.ok());
    server.addUpdateFile("empty.txt", "");
    useServerPort(server.port());

    start();
    ASSERT_TRUE(stepUntil([&] { return tableLoadingRuns(); }));
    EXPECT_EQ(scene()->totalBytes(), 0);
    // The total is 0 bytes, so a plain received / total would be 0 / 0. The scene reports 100
    // percent instead.
    EXPECT_FLOAT_EQ(scene()->progressPercent(), 100);
    EXPECT_TRUE(std::filesystem::exists(writable + "empty.txt"));
    EXPECT_EQ(readFile(writable + "localUpdateList.csv"), listLine("empty.txt", ""));
}

TEST_F(UpdateSceneTest, DigestMismatchIsShownNotRecordedAndATapRetries) {
    // The port is chosen up front because a second server has to come up later on the same one;
    // the scene keeps the port it was given.
    const int port = testing_support::closedLoopbackPort();
    auto faulty = std::make_unique<HttpServerProcess>(std::vector<std::string>{"--port", std::to_string(port),
                                                                               "--fault", "md5-mismatch"});
    ASSERT_TRUE(faulty->ok());
    ASSERT_EQ(faulty->port(), port);
    faulty->addUpdateFile("a.txt", "alpha-bytes");
    useServerPort(port);
    // A packaged copy of the same name shows whether rejected bytes ever get in front of it.
    writeFile(packaged + "a.txt", "packaged");

    start();
    ASSERT_TRUE(stepUntil([&] { return waitsForTap(); }));
    UpdateScene* s = scene();
    EXPECT_TRUE(infoHas("a.txt"));
    EXPECT_TRUE(infoHas(text(10210)));
    // The message can appear before the worker has finished, so the counters are read only after
    // it has stopped.
    EXPECT_TRUE(stepUntil([&] { return !s->isWorkerRunning(); }));
    // The index stays on the failed file, which is what makes a tap try that file again. The 11
    // bytes of "alpha-bytes" count as received even though their digest was rejected.
    EXPECT_EQ(s->nextIndex(), 0);
    EXPECT_EQ(s->downloadedBytes(), 11);
    // Not recorded, and the broken bytes never shadow the packaged file.
    EXPECT_EQ(readFile(writable + "localUpdateList.csv").find("a.txt"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(writable + "a.txt"));
    EXPECT_FALSE(std::filesystem::exists(writable + "a.txt.download"));
    EXPECT_EQ(engine::FileUtils::instance().getFileData("a.txt").value_or(""), "packaged");

    // A tap tries the same file again; the byte count starts over rather than doubling.
    const std::string failed = s->infoText();
    tapScreen();
    // Each try costs a HEAD and a GET, so four requests mean that the second try has been made.
    // Waiting for the message alone could be satisfied by the one still on screen from the first
    // failure.
    ASSERT_TRUE(stepUntil([&] { return requestsFor(*faulty, "a.txt") >= 4 && waitsForTap() && !s->isWorkerRunning(); }));
    EXPECT_EQ(s->downloadedBytes(), 11);
    EXPECT_FLOAT_EQ(s->progressPercent(), 100);
    EXPECT_FALSE(tableLoadingRuns());

    // The server mends its file: the next tap completes the update.
    faulty.reset();
    HttpServerProcess good({"--port", std::to_string(port)});
    ASSERT_TRUE(good.ok());
    good.addUpdateFile("a.txt", "alpha-bytes");
    tapScreen();
    ASSERT_TRUE(stepUntil([&] { return tableLoadingRuns(); }));
    EXPECT_EQ(readFile(writable + "a.txt"), "alpha-bytes");
    // Still 11 after three tries, so the bytes of the failed ones were taken back.
    EXPECT_EQ(s->downloadedBytes(), 11);
    EXPECT_EQ(readFile(writable + "localUpdateList.csv"), listLine("a.txt", "alpha-bytes"));
}

TEST_F(UpdateSceneTest, FailureAtTheThirdFileKeepsTheFirstTwoAndATapResumes) {
    const int port = testing_support::closedLoopbackPort();
    // Only c.txt gets the 404; the files before it download normally, so the failure falls in the
    // middle of the list.
    auto first = std::make_unique<HttpServerProcess>(std::vector<std::string>{
        "--port", std::to_string(port), "--fault", "status=404@/VastelServer/getFile?fileName=c.txt"});
    ASSERT_TRUE(first->ok());
    for (const char* n : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"}) first->addUpdateFile(n, std::string(n) + "!");
    useServerPort(port);

    start();
    ASSERT_TRUE(stepUntil([&] { return waitsForTap() && !scene()->isWorkerRunning(); }));
    UpdateScene* s = scene();
    EXPECT_TRUE(infoHas("c.txt"));
    EXPECT_TRUE(infoHas(text(10206)));
    // Two files are done, so the index points at c.txt, counted from 0.
    EXPECT_EQ(s->nextIndex(), 2);
    // Finished files are recorded one by one as two-field lines, not at the end of the run. That
    // record is what survives if the update never completes.
    EXPECT_EQ(readFile(writable + "localUpdateList.csv"),
              "a.txt," + md5Of("a.txt!") + "\r\nb.txt," + md5Of("b.txt!") + "\r\n");

    first.reset();
    HttpServerProcess second({"--port", std::to_string(port)});
    ASSERT_TRUE(second.ok());
    for (const char* n : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"}) second.addUpdateFile(n, std::string(n) + "!");
    tapScreen();
    ASSERT_TRUE(stepUntil([&] { return tableLoadingRuns(); }));
    EXPECT_EQ(requestsFor(second, "a.txt"), 0);  // resumed at the third file
    EXPECT_EQ(requestsFor(second, "c.txt"), 2);
    EXPECT_EQ(s->downloadedBytes(), s->totalBytes());
    // After the last file the short records give way to the server's full list.
    EXPECT_EQ(readFile(writable + "localUpdateList.csv"), readFile(writable + "netUpdateList.csv"));
}

TEST_F(UpdateSceneTest, NamesThatLeaveTheFolderAreRefused) {
    HttpServerProcess server({"--fault", "escape-names"});
    ASSERT_TRUE(server.ok());
    server.addUpdateFile("fine.txt", "fine");
    useServerPort(server.port());
    // This path lies outside the test's own folder and may already exist on the machine. Its
    // absence is checked below only if it was absent before.
    const bool absoluteExisted = std::filesystem::exists("/tmp/absolute.txt");

    start();
    ASSERT_TRUE(stepUntil([&] { return tableLoadingRuns(); }));
    // The bad names are dropped while the list is read, so they never enter the download list and
    // no request is made for them.
    ASSERT_EQ(scene()->downloadList().size(), 1u);
    EXPECT_EQ(scene()->downloadList()[0].name, "fine.txt");
    EXPECT_EQ(readFile(writable + "fine.txt"), "fine");
    for (const char* name : {"../escape.txt", "/tmp/absolute.txt", "sub\\back.txt", "sub/../../up.txt"}) {
        EXPECT_EQ(requestsFor(server, name), 0) << name;
        EXPECT_TRUE(logMentions(std::string("refused the file name \"") + name)) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(root + "/escape.txt"));
    EXPECT_FALSE(std::filesystem::exists(root + "/up.txt"));
    // Two of the refused names begin with "sub", so a folder of that name would mean a path had
    // been prepared before its check.
    EXPECT_FALSE(std::filesystem::exists(writable + "sub"));
    if (!absoluteExisted) {
        EXPECT_FALSE(std::filesystem::exists("/tmp/absolute.txt"));
    }
}

TEST_F(UpdateSceneTest, ServerDownShowsTheMessageAndATapRetries) {
    const int port = testing_support::closedLoopbackPort();
    useServerPort(port);

    start();
    ASSERT_TRUE(stepUntil([&] { return waitsForTap(); }));
    // The screen joins two strings: the reason and the prompt to tap. waitsForTap() looks for the
    // prompt only, so it works for any reason.
    EXPECT_EQ(scene()->infoText(), text(10204) + text(10211));
    // A tap while nothing answers only asks again.
    tapScreen();
    ASSERT_TRUE(stepUntil([&] { return waitsForTap(); }));
    EXPECT_FALSE(tableLoadingRuns());

    HttpServerProcess server({"--port", std::to_string(port)});
    ASSERT_TRUE(server.ok());
    server.addUpdateFile("a.txt", "alpha");
    tapScreen();
    ASSERT_TRUE(stepUntil([&] { return tableLoadingRuns(); }));
    // The earlier tries found nobody listening, so this server sees just the one made after the
    // last tap.
    EXPECT_EQ(requestsFor(server, "list.md5"), 1);
    EXPECT_EQ(readFile(writable + "a.txt"), "alpha");
}

TEST_F(UpdateSceneTest, ServerListRequestFailureRetriesTheList) {
    // Only the list itself fails; list.md5 is answered, so the scene gets as far as the second
    // request.
    HttpServerProcess server({"--fault", "status=500@/VastelServer/getFile?fileName=netUpdateList.csv"});
    ASSERT_TRUE(server.ok());
    server.addUpdateFile("a.txt", "alpha");
    useServerPort(server.port());

    start();
    ASSERT_TRUE(stepUntil([&] { return waitsForTap(); }));
    EXPECT_EQ(scene()->infoText(), text(10204) + text(10211));
    tapScreen();
    // The count has to reach 2 as well, because the message from the first failure already
    // satisfies waitsForTap().
    ASSERT_TRUE(stepUntil([&] { return requestsFor(server, "netUpdateList.csv") == 2 && waitsForTap(); }));
    EXPECT_EQ(requestsFor(server, "list.md5"), 1);  // the list is asked again, not the digest
}
