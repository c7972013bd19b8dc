#pragma once
// The resource update scene against the local HTTP server: a private writable
// directory, a folder of "packaged" files, and frame stepping until a condition holds.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "data/DataDispatcher.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/UserDefault.h"
#include "engine/testing/TestSupport.h"
#include "net/HttpClient.h"
#include "net/Md5.h"
#include "scenes/entry/LoadCsvSence.h"
#include "scenes/entry/UpdateScene.h"
#include "support/HttpServerProcess.h"
#include "util/MTNotificationQueue.h"

namespace updatetest {

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string md5Of(const std::string& bytes) { return md5FromBuffer(bytes.data(), bytes.size()); }

// One record of an update list as the server writes it.
inline std::string listLine(const std::string& name, const std::string& bytes) {
    return name + "," + md5Of(bytes) + "," + std::to_string(bytes.size()) + "\r\n";
}

class UpdateSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/petcards-update-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
        writable = root + "/writable/";
        packaged = root + "/packaged/";
        std::filesystem::create_directories(writable);
        std::filesystem::create_directories(packaged);

        auto& files = engine::FileUtils::instance();
        savedPaths_ = files.searchPaths();
        savedWritable_ = files.writablePath();
        files.setWritablePath(writable);
        files.setSearchPaths({packaged, std::string(BUILD_DIR) + "/res", std::string(SOURCE_DIR) + "/res"});
        engine::UserDefault::instance().reload();
        dataDispatcher.LoadStringData();
        engine::setLogSink([this](const std::string& line) { logLines.push_back(line); });
        // Whatever an earlier test left queued must not reach this one's scene.
        MTNotificationQueue::sharedInstance()->postNotifications();
        harness = std::make_unique<engine::test::Harness>(engine::Size(960, 640));
    }

    void TearDown() override {
        scene_.reset();
        harness.reset();  // the update scene leaves and waits for its worker
        MTNotificationQueue::sharedInstance()->postNotifications();
        engine::setLogSink(nullptr);
        auto& files = engine::FileUtils::instance();
        files.setSearchPaths(savedPaths_);
        files.setWritablePath(savedWritable_);
        engine::UserDefault::instance().reload();
        engine::SpriteFrameCache::instance().removeSpriteFrames();
        engine::TextureCache::instance().removeAllTextures();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }

    // Points the update server setting at port (in this test's writable settings).
    void useServerPort(int port) {
        engine::UserDefault::instance().setStringForKey(kAccountServerHostKey, "127.0.0.1");
        engine::UserDefault::instance().setIntegerForKey(kAccountServerPortKey, port);
    }

    // Runs a new update scene and keeps its layer for inspection after it has left.
    UpdateScene* start() {
        engine::Scene* s = UpdateScene::scene();
        scene_ = engine::RefPtr<UpdateScene>(engine::test::findByType<UpdateScene>(s));
        harness->run(s);
        harness->stepFrames(1);
        return scene_.get();
    }
    UpdateScene* scene() const { return scene_.get(); }

    // Frames of 1/60 s on the manual clock until done() holds; the real servers and the
    // worker get a moment between frames. Bounded in real time.
    bool stepUntil(const std::function<bool()>& done, double seconds = 20) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            harness->stepFrames(1);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }

    engine::Scene* running() const { return engine::Director::instance().getRunningScene(); }
    bool tableLoadingRuns() const { return engine::test::findByType<LoadCsvSence>(running()) != nullptr; }
    bool infoHas(const std::string& text) const {
        return scene() && !text.empty() && scene()->infoText().find(text) != std::string::npos;
    }
    bool waitsForTap() const { return infoHas(dataDispatcher.GetStringData(10211)); }
    void tapScreen() { engine::test::tapAt(engine::Vec2(480, 320)); }

    // Requests the server saw for fileName (GET and HEAD).
    static int requestsFor(const testing_support::HttpServerProcess& server, const std::string& fileName) {
        int n = 0;
        const std::string needle = "\"query\": \"fileName=" + fileName + "\"";
        for (const auto& line : server.requestLog())
            if (line.find(needle) != std::string::npos) ++n;
        return n;
    }
    bool logMentions(const std::string& text) const {
        for (const auto& l : logLines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }

    std::string root, writable, packaged;
    std::vector<std::string> logLines;
    std::unique_ptr<engine::test::Harness> harness;

private:
    engine::RefPtr<UpdateScene> scene_;
    std::vector<std::string> savedPaths_;
    std::string savedWritable_;
};

}  // namespace updatetest
