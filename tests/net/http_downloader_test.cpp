/*
 * Runs HttpDownloader against a local server process and checks the files it leaves, the sizes it
 * reports, the names it refuses and how it ends when the server stalls. Written blocks put
 * "download" notices into the shared MTNotificationQueue, which drainDownloadNotices flushes on
 * the test's own thread. DownLoad judges only the transfer; whether the content is right shows
 * when md5FromFile is compared with the digest in the server's update list.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/Log.h"
#include "engine/NotificationCenter.h"
#include "net/HttpDownloader.h"
#include "net/Md5.h"
#include "support/HttpServerProcess.h"
#include "util/LoadStruct.h"
#include "util/MTNotificationQueue.h"

namespace fs = std::filesystem;
using testing_support::HttpServerProcess;

namespace {

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The bytes run 7, 38, 69 and so on modulo 256. As 31 is odd, all 256 values occur within 256
// steps, so a text-mode write or a stop at a zero byte would show.
std::string patterned(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += static_cast<char>((i * 31 + 7) % 256);
    return s;
}

// A fresh directory that stands for the writable directory; ends in "/".
struct TargetDir {
    TargetDir() {
        // mkdtemp writes the final name over the X's, so this has to be a local array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/download-test-XXXXXX";
        path = std::string(mkdtemp(tmpl)) + "/";
    }
    // This overload reports a failure through e and throws no filesystem_error, which would end
    // the program from a destructor.
    ~TargetDir() { std::error_code e; fs::remove_all(path, e); }
    std::string path;
};

std::string url(const HttpServerProcess& s, const std::string& name) {
    return s.baseUrl() + "/VastelServer/getFile?fileName=" + name;
}

// The update list as the server publishes it: name -> md5.
std::map<std::string, std::string> serverList(const HttpServerProcess& s, const TargetDir& dir) {
    HttpDownloader d;
    EXPECT_TRUE(d.DownLoad(url(s, "netUpdateList.csv"), dir.path, "netUpdateList.csv"));
    std::map<std::string, std::string> out;
    std::string text = readFile(dir.path + "netUpdateList.csv");
    // Takes one line per round and erases it with its two end bytes, so each search starts at the
    // front. A tail without a line end is left out.
    for (size_t pos; (pos = text.find("\r\n")) != std::string::npos; text.erase(0, pos + 2)) {
        const std::string line = text.substr(0, pos);
        const size_t a = line.find(','), b = line.find(',', a + 1);
        // For "x.csv,AB12,9" a is 5 and b is 10, which gives the name x.csv and the 4 characters
        // AB12.
        out[line.substr(0, a)] = line.substr(a + 1, b - a - 1);
    }
    return out;
}

// "download" notices delivered on this thread by draining the main-thread queue.
struct Progress { int total, done; };

// The observer exists only around the flush, so notices delivered at other times are not
// collected. The address of the local token serves as its identity.
std::vector<Progress> drainDownloadNotices() {
    std::vector<Progress> seen;
    int token;
    engine::NotificationCenter::instance().addObserver(&token, "download", [&seen](const engine::Payload& p) {
        if (auto* ls = p.as<LoadStruct>()) seen.push_back({ls->total, ls->done});
    });
    MTNotificationQueue::sharedInstance()->postNotifications(0);
    engine::NotificationCenter::instance().removeObserver(&token, "download");
    return seen;
}

}  // namespace

class Downloader : public testing::Test {
protected:
    void SetUp() override {
        MTNotificationQueue::sharedInstance();  // first use on the main thread
        // Notices left in the queue by an earlier test would be counted in this one, so they are
        // drained and dropped.
        drainDownloadNotices();
    }
};

TEST_F(Downloader, DownloadsIntoTheFileWithProgressAndMatchingDigest) {
    HttpServerProcess server;
    ASSERT_TRUE(server.ok());
    const std::string bytes = patterned(200000);
    server.addUpdateFile("pet/card.png", bytes);
    TargetDir dir;
    fs::create_directories(dir.path + "pet");

    bool ok = false;
    int length = 0;
    std::thread worker([&] {  // as the update scene's worker does
        HttpDownloader d;
        ok = d.DownLoad(url(server, "pet/card.png"), dir.path, "pet/card.png");
        length = d.downloadLength();
    });
    // After the join, ok and length can be read without a lock, and the worker can add no more
    // notices.
    worker.join();
    ASSERT_TRUE(ok);
    EXPECT_EQ(length, 200000);
    EXPECT_EQ(readFile(dir.path + "pet/card.png"), bytes);

    const auto notices = drainDownloadNotices();
    ASSERT_FALSE(notices.empty());
    long sum = 0;
    // done is the size of one block and not a running sum, so a listener has to add the blocks up
    // itself.
    for (const auto& n : notices) {
        EXPECT_EQ(n.total, 0);
        EXPECT_GT(n.done, 0);
        sum += n.done;
    }
    EXPECT_EQ(sum, 200000);  // every byte written is reported once

    // serverList comes after the drain because it downloads a file itself and would queue further
    // notices.
    EXPECT_EQ(md5FromFile(dir.path + "pet/card.png"), serverList(server, dir)["pet/card.png"]);
}

// A damaged file passes DownLoad; only the comparison of digests finds the damage.
TEST_F(Downloader, CorruptedTransferFailsTheDigestCheck) {
    HttpServerProcess server({"--fault", "md5-mismatch"});
    ASSERT_TRUE(server.ok());
    server.addUpdateFile("table.csv", "ID,Name\r\n1,Alpha\r\n");
    TargetDir dir;
    const auto list = serverList(server, dir);
    HttpDownloader d;
    ASSERT_TRUE(d.DownLoad(url(server, "table.csv"), dir.path, "table.csv"));  // the transfer itself is fine
    // Two lines of 9 bytes each, so the size is right and could not reveal the fault.
    EXPECT_EQ(fs::file_size(dir.path + "table.csv"), 18u);
    EXPECT_NE(md5FromFile(dir.path + "table.csv"), list.at("table.csv"));
}

// 0 is a valid size, that of an empty file; -1 stands for a failed request, be it a missing file
// or a status 500.
TEST_F(Downloader, SizeComesFromTheHeadRequest) {
    HttpServerProcess server({"--fault", "status=500@/VastelServer/getFile?fileName=broken"});
    ASSERT_TRUE(server.ok());
    server.addUpdateFile("a.bin", patterned(12345));
    server.addUpdateFile("empty.bin", "");
    server.addUpdateFile("broken.bin", "x");
    HttpDownloader d;
    struct Case { std::string name; int length; };
    const Case cases[] = {{"a.bin", 12345}, {"empty.bin", 0}, {"missing.bin", -1}, {"broken.bin", -1}};
    for (const auto& c : cases) EXPECT_EQ(d.GetDownloadFileLenth(url(server, c.name)), c.length) << c.name;
    // Only HEAD requests went out.
    for (const auto& line : server.requestLog()) EXPECT_NE(line.find("\"HEAD\""), std::string::npos) << line;
}

// An empty file left behind could pass for a finished download.
TEST_F(Downloader, MissingFileIsNotCreated) {
    HttpServerProcess server;
    ASSERT_TRUE(server.ok());
    TargetDir dir;
    HttpDownloader d;
    EXPECT_FALSE(d.DownLoad(url(server, "nothing.png"), dir.path, "nothing.png"));
    EXPECT_EQ(d.downloadLength(), 0);
    EXPECT_FALSE(fs::exists(dir.path + "nothing.png"));
}

// Only a whole part of two dots is refused, so a..b.txt passes while sub/.. does not. A backslash,
// a line break, a leading or closing slash and an empty name are refused as well.
TEST_F(Downloader, NamesLeavingTheDirectoryAreRefused) {
    struct Case { const char* name; bool safe; };
    const Case cases[] = {
        {"a.txt", true}, {"ui2/general/GBg.png", true}, {"a..b.txt", true}, {".hidden", true},
        {"", false}, {"/etc/passwd", false}, {"../escape.txt", false}, {"sub/../../up.txt", false},
        {"..", false}, {"sub/..", false}, {"sub\\back.txt", false}, {"dir/", false},
        {"line\nbreak", false},
    };
    for (const auto& c : cases) EXPECT_EQ(HttpDownloader::isSafeRelativeName(c.name), c.safe) << c.name;
}

TEST_F(Downloader, EscapingNamesFromTheServerListAreRefusedAndLogged) {
    HttpServerProcess server({"--fault", "escape-names"});
    ASSERT_TRUE(server.ok());
    TargetDir outer;
    // The target lies one level below the scratch directory, so a name that climbs out lands in
    // outer, where it can be looked for and is removed with it.
    const std::string dir = outer.path + "inner/";
    // With sub in place, a path such as sub/../../up.txt would resolve on disk, so the refusal
    // cannot come from a missing directory.
    fs::create_directories(dir + "sub");
    const auto list = serverList(server, TargetDir());
    std::vector<std::string> logs;
    engine::setLogSink([&logs](const std::string& line) { logs.push_back(line); });
    int refused = 0;
    for (const auto& [name, md5] : list) {
        HttpDownloader d;
        if (!d.DownLoad(url(server, name), dir, name)) ++refused;
    }
    engine::setLogSink(nullptr);
    EXPECT_EQ(refused, 4);
    EXPECT_EQ(logs.size(), 4u);
    EXPECT_FALSE(fs::exists(outer.path + "escape.txt"));
    EXPECT_FALSE(fs::exists(outer.path + "up.txt"));
    // Nothing was asked for the refused names: only the list's HEAD and GET went out.
    for (const auto& line : server.requestLog())
        EXPECT_NE(line.find("fileName=netUpdateList.csv"), std::string::npos) << line;
}

TEST_F(Downloader, StalledTransferEndsAtItsTimeout) {
    HttpServerProcess server({"--fault", "stall@/VastelServer/getFile?fileName=slow"});
    ASSERT_TRUE(server.ok());
    server.addUpdateFile("slow.bin", patterned(50000));
    TargetDir dir;
    HttpDownloader d;
    d.setTimeouts(2, 1);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(d.DownLoad(url(server, "slow.bin"), dir.path, "slow.bin"));
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(took, 6);  // bounded by the time-out, not by the server
    // This is not the number of bytes received, since the file below holds at most 25000.
    EXPECT_EQ(d.downloadLength(), 50001);
    EXPECT_LE(fs::file_size(dir.path + "slow.bin"), 25000u);  // what arrived stays for the caller to delete
}

// Neither address yields a reply, so, unlike after the stalled transfer, no file may appear.
TEST_F(Downloader, SilentOrAbsentServerFails) {
    HttpServerProcess silent({"--fault", "silent"});
    ASSERT_TRUE(silent.ok());
    const std::string closed = "http://127.0.0.1:" + std::to_string(testing_support::closedLoopbackPort());
    TargetDir dir;
    for (const std::string& base : {silent.baseUrl(), closed}) {
        HttpDownloader d;
        d.setTimeouts(2, 1);
        EXPECT_FALSE(d.DownLoad(base + "/VastelServer/getFile?fileName=a.bin", dir.path, "a.bin")) << base;
        EXPECT_FALSE(fs::exists(dir.path + "a.bin")) << base;
    }
}

TEST_F(Downloader, EachWrittenBlockIsReportedWithItsByteCount) {
    TargetDir dir;
    const std::string path = dir.path + "blocks.bin";
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // The sink may take 40000 bytes. 16384 + 16384 + 100 makes 32868; another 16384 would make
    // 49252, so the last call writes nothing.
    HttpDownloader::FileSink sink{f, 40000};
    std::string block = patterned(16384);
    EXPECT_EQ(HttpDownloader::WriteFunc(block.data(), 1, 16384, &sink), 16384u);
    EXPECT_EQ(HttpDownloader::WriteFunc(block.data(), 1, 16384, &sink), 16384u);
    EXPECT_EQ(HttpDownloader::WriteFunc(block.data(), 100, 1, &sink), 100u);  // bytes, whatever the item size
    EXPECT_EQ(HttpDownloader::WriteFunc(block.data(), 1, 16384, &sink), 0u);   // beyond the announced size
    std::fclose(f);
    EXPECT_EQ(fs::file_size(path), 32868u);
    const auto notices = drainDownloadNotices();
    // The refused fourth block posts no notice.
    ASSERT_EQ(notices.size(), 3u);
    EXPECT_EQ(notices[0].done, 16384);
    EXPECT_EQ(notices[1].done, 16384);
    EXPECT_EQ(notices[2].done, 100);
}

TEST_F(Downloader, ShortWriteIsReportedAsWritten) {
    FILE* full = std::fopen("/dev/full", "wb");
    if (!full) GTEST_SKIP() << "no /dev/full";
    // Without a buffer the write reaches the device and fails at once; otherwise the error could
    // stay hidden until fclose.
    std::setvbuf(full, nullptr, _IONBF, 0);
    // The limit of 1048576 bytes is far above the block, so the 0 comes from the failed write and
    // not from the size check.
    HttpDownloader::FileSink sink{full, 1 << 20};
    std::string block = patterned(16384);
    EXPECT_EQ(HttpDownloader::WriteFunc(block.data(), 1, block.size(), &sink), 0u);  // curl then fails the transfer
    std::fclose(full);
    const auto notices = drainDownloadNotices();
    // A failed write still posts its notice, unlike a block refused for its size.
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].done, 0);
}
