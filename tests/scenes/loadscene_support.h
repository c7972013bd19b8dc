#pragma once
// Headless fixture for the loading scene and the new player's screens: manual clock, the
// build's sample resources and tables, a private writable folder, the host fake and the local
// game server. Network waits step whole frames, pausing briefly for the socket thread, until
// a condition holds or a real-time bound passes.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/DesktopHost.h"
#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "engine/ArmatureDataManager.h"
#include "engine/FileUtils.h"
#include "engine/HostBridge.h"
#include "engine/NotificationCenter.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/UserDefault.h"
#include "engine/testing/TestSupport.h"
#include "net/HttpClient.h"
#include "net/NetDispatcher.h"
#include "scenes/entry/LoadScene.h"
#include "scenes/entry/LoginScene.h"
#include "support/GameServerProcess.h"
#include "support/HttpServerProcess.h"
#include "support/ScratchFiles.h"
#include "ui/MessageLayer.h"
#include "ui/StretchButton.h"
#include "util/LoadStruct.h"
#include "util/MTNotificationQueue.h"
#include "util/TextureManager2.h"

namespace loadtest {

using testing_support::GameServerProcess;

inline std::string scenarioPath(const char* name) {
    return std::string(SOURCE_DIR) + "/tools/gameserver/scenarios/" + name;
}

// A scenario file as JSON, to be changed by a test and handed to the server as text.
inline nlohmann::json scenarioJson(const char* name) {
    std::ifstream in(scenarioPath(name));
    return nlohmann::json::parse(in);
}

// The whole login chain of a returning player with one big chapter, in order.
inline std::vector<int> returningChain() {
    return {20101, 20120, 20140, 20180, 20200, 20248, 20300, 20920, 20301, 20340, 20500, 20540,
            20580, 20240, 20800, 20900, 20512, 20960, 20970, 20930, 20940, 20950, 20208, 20700};
}

// The hub asks for the record of the double-vitality activity as it is built.
constexpr int kHubArrivalRequest = 21204;

// The chain, then the hub's own request.
inline std::vector<int> returningChainToTheHub() {
    std::vector<int> out = returningChain();
    out.push_back(kHubArrivalRequest);
    return out;
}

class LoadSceneTest : public ::testing::Test {
protected:
    LoadSceneTest() = default;
    // A test of one screen shape plays in a window of that size.
    explicit LoadSceneTest(engine::Size frame) : harness_{frame, frame} {}
    void SetUp() override {
        const std::vector<std::string> paths = searchPaths();
        scratch_.begin("load-scene", &paths);
        writable_ = scratch_.path();
        // No account server unless a test starts one: a fetch the scenes make on their own must
        // not reach whatever listens on the default port of the machine.
        engine::UserDefault::instance().setStringForKey(kAccountServerHostKey, "127.0.0.1");
        engine::UserDefault::instance().setIntegerForKey(kAccountServerPortKey, testing_support::closedLoopbackPort());
        dataDispatcher.LoadGameData();
        engine::HostBridge::instance().setHost(fakeHostWithGameMethods());

        UserLocalData& u = userLocalData;
        u.initData();
        u.account = u.password = "4711";
        u.savedAccount = u.savedPassword = "";
        u.platformUser = "4711862";
        u.serverAddress = "127.0.0.1";
        u.serverName = "Local";
        u.serverPort.clear();
        u.savedNickname.clear();
        u.messageBoxShown = false;
        MessageLayer::isShowMessage = false;
        LoadScene::isLogined = false;
        LoadScene::isFirstEntryGame = false;
        TextureManager2::SharedTextureManager()->resetForTest();
        TextureManager2::SharedTextureManager()->SetScene(JUMPSCENE_PRIMARYCITY);
        netDispatcher.setReplyClock(nullptr);
        // A link left by an earlier test must not hand its last events to this one.
        std::unique_ptr<GameServerProcess> none;
        endSession(none);
    }

    void TearDown() override {
        harness_.stepFrames(1);
        std::unique_ptr<GameServerProcess> none;
        endSession(none);
        netDispatcher.initData();
        netDispatcher.setReplyClock(nullptr);
        engine::TextureCache::instance().waitForAsyncLoads();
        engine::Director::instance().runMainThreadQueue();
        MTNotificationQueue::sharedInstance()->postNotifications();
        TextureManager2::SharedTextureManager()->resetForTest();
        engine::HostBridge::instance().setHost(nullptr);
        dataDispatcher.releaseEngineResources();
        engine::ArmatureDataManager::instance().removeAll();
        engine::SpriteFrameCache::instance().removeSpriteFrames();
        engine::TextureCache::instance().removeAllTextures();
        scratch_.restore();
    }

    virtual std::vector<std::string> searchPaths() const {
        return {std::string(BUILD_DIR) + "/res/", std::string(SOURCE_DIR) + "/res/"};
    }

    std::unique_ptr<GameServerProcess> startServer(const GameServerProcess::Options& options) {
        auto server = std::make_unique<GameServerProcess>(options);
        if (server->started()) userLocalData.serverPort = server->portText();
        return server;
    }
    std::unique_ptr<GameServerProcess> startServer(const char* scenarioFile) {
        GameServerProcess::Options options;
        options.scenarioPath = scenarioPath(scenarioFile);
        return startServer(options);
    }
    std::unique_ptr<GameServerProcess> startServer(const nlohmann::json& scenario) {
        GameServerProcess::Options options;
        options.scenarioJson = scenario.dump();
        return startServer(options);
    }

    // Steps frames (pausing briefly for the network threads) until done() or the deadline.
    bool stepUntil(const std::function<bool()>& done, double seconds = 15) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            harness_.stepFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // Ends the scenes, the link and the server, and lets the socket thread's last link events
    // drain, so that a stale "lost" event never reaches the next connection.
    void endSession(std::unique_ptr<GameServerProcess>& server) {
        engine::Director::instance().reset();
        netDispatcher.closeSocket();
        server.reset();
        for (int i = 0; i < 100 && netDispatcher.linkState() != -1; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        for (int i = 0; i < 100; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
            netDispatcher.RunDispatcher();
        }
        userLocalData.messageBoxShown = false;
        MessageLayer::isShowMessage = false;
    }

    engine::Scene* running() const { return engine::Director::instance().getRunningScene(); }
    template <class T>
    T* find() const {
        return engine::test::findByType<T>(running());
    }
    template <class T>
    bool showing() const {
        return find<T>() != nullptr;
    }
    MessageLayer* box(int tag) const {
        std::vector<MessageLayer*> boxes;
        engine::test::findAllByType<MessageLayer>(running(), boxes);
        for (MessageLayer* b : boxes)
            if (b->getTag() == tag) return b;
        return nullptr;
    }
    // The request types the server received, in order.
    static std::vector<int> requestTypes(const GameServerProcess& server) {
        std::vector<int> out;
        for (const auto& r : server.requests()) out.push_back(r.type);
        return out;
    }
    // The hub's request is sent as it is built; the server logs it a moment later.
    bool hubAsked(const GameServerProcess& server, size_t times = 1) {
        return stepUntil([&] { return countOf(requestTypes(server), kHubArrivalRequest) >= times; }, 5);
    }
    static size_t countOf(const std::vector<int>& types, int type) {
        size_t n = 0;
        for (int t : types) n += t == type;
        return n;
    }
    static int le32(const std::vector<uint8_t>& b, size_t off) {
        if (b.size() < off + 4) return -1;
        return static_cast<int32_t>(b[off] | (b[off + 1] << 8) | (b[off + 2] << 16) | (uint32_t(b[off + 3]) << 24));
    }
    static int le16(const std::vector<uint8_t>& b, size_t off) {
        if (b.size() < off + 2) return -1;
        return static_cast<int16_t>(b[off] | (b[off + 1] << 8));
    }

    engine::test::Harness harness_{engine::Size(1280, 960), engine::Size(1280, 960)};
    std::string writable_;

private:
    ScratchFiles scratch_;
};

}  // namespace loadtest
