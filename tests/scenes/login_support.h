#pragma once
// Headless fixture for the title flow: manual clock, the build's sample resources and the
// string table, a private writable folder, the host fake, and the local account and game
// servers on loopback. Network waits step whole frames until a condition holds (bounded).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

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
#include "support/GameServerProcess.h"
#include "support/HttpServerProcess.h"
#include "support/ScratchFiles.h"
#include "ui/BaseLayer.h"
#include "ui/MessageLayer.h"
#include "ui/StretchButton.h"

namespace logintest {

using engine::Vec2;

inline tagServerInfo server(int id, const char* name, const char* ip = "127.0.0.1", int port = 8073,
                            char state = 'g', const char* status = "g") {
    tagServerInfo s;
    s.id = id;
    s.name = name;
    s.ip = ip;
    s.port = port;
    s.state = state;
    s.status = status;
    return s;
}

// Game-server scenario: the channel check answers `channelState`, the registration `registerResult`.
inline std::string scenario(int channelState, int registerResult = 1) {
    return std::string("{\"replies\": {") + "\"21103\": [{\"type\": 21104, \"fields\": {\"state\": " +
           std::to_string(channelState) + "}}], " + "\"20110\": [{\"type\": 20111, \"fields\": {\"result\": " +
           std::to_string(registerResult) + "}}]}}";
}

class LoginTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::vector<std::string> paths{std::string(BUILD_DIR) + "/res/", std::string(SOURCE_DIR) + "/res/"};
        scratch_.begin("login-scene", &paths);
        writable_ = scratch_.path();
        // No account server unless a test starts one: a fetch the scenes make on their own must
        // not reach whatever listens on the default port of the machine.
        engine::UserDefault::instance().setStringForKey(kAccountServerHostKey, "127.0.0.1");
        engine::UserDefault::instance().setIntegerForKey(kAccountServerPortKey, testing_support::closedLoopbackPort());
        dataDispatcher.LoadStringData();

        auto host = fakeHostWithGameMethods();
        host_ = host.get();
        engine::HostBridge::instance().setHost(std::move(host));

        userLocalData.account.clear();
        userLocalData.password.clear();
        userLocalData.serverAddress.clear();
        userLocalData.serverName.clear();
        userLocalData.serverPort.clear();
        userLocalData.savedNickname.clear();
        userLocalData.savedAccount.clear();
        userLocalData.vServerInfo.clear();
        userLocalData.vTokenVerify.clear();
        userLocalData.vNoticeReceive.clear();
        userLocalData.platformUser.clear();
        userLocalData.hasClosedNotice = 0;
        userLocalData.closedNoticeText.clear();
        userLocalData.accountSwitchState = 0;
        userLocalData.messageBoxShown = false;
        MessageLayer::isShowMessage = false;
    }

    void TearDown() override {
        harness_.stepFrames(1);
        engine::Director::instance().reset();
        netDispatcher.closeSocket();
        netDispatcher.initData();
        engine::HostBridge::instance().setHost(nullptr);
        engine::SpriteFrameCache::instance().removeSpriteFrames();
        engine::TextureCache::instance().removeAllTextures();
        scratch_.restore();
    }

    // The account server the windows' own HTTP clients talk to.
    void useAccountServer(const testing_support::HttpServerProcess& http) {
        engine::UserDefault::instance().setStringForKey(kAccountServerHostKey, "127.0.0.1");
        engine::UserDefault::instance().setIntegerForKey(kAccountServerPortKey, http.port());
    }
    // The chosen game server, as the title scene connects to it.
    void useGameServer(const testing_support::GameServerProcess& game) {
        userLocalData.serverAddress = "127.0.0.1";
        userLocalData.serverPort = game.portText();
        userLocalData.serverName = "Local";
    }

    // Steps frames (pausing briefly for the network threads) until done() or the deadline.
    bool stepUntil(const std::function<bool()>& done, double seconds = 10) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            harness_.stepFrames(1);
            if (pumpLink_) netDispatcher.RunDispatcher();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    static void post(const char* name) { engine::NotificationCenter::instance().post(name); }
    engine::Scene* running() const { return engine::Director::instance().getRunningScene(); }
    template <class T>
    T* find() const {
        return engine::test::findByType<T>(running());
    }
    // The requests of one type the game server received.
    static std::vector<testing_support::GameServerProcess::Request> requestsOf(
        const testing_support::GameServerProcess& game, int type) {
        std::vector<testing_support::GameServerProcess::Request> out;
        for (auto& r : game.requests())
            if (r.type == type) out.push_back(r);
        return out;
    }
    // A fixed-width text field of a request frame (offsets from the frame's payload start at 6).
    static std::string field(const testing_support::GameServerProcess::Request& r, size_t offset, size_t width) {
        std::string s;
        for (size_t i = 6 + offset; i < 6 + offset + width && i < r.bytes.size() && r.bytes[i]; ++i)
            s += char(r.bytes[i]);
        return s;
    }

    engine::test::Harness harness_{engine::Size(1280, 960), engine::Size(1280, 960)};
    engine::FakeHost* host_ = nullptr;
    std::string writable_;
    bool pumpLink_ = false;   // windows without their scene: run the link's dispatch here

private:
    ScratchFiles scratch_;
};

}  // namespace logintest
