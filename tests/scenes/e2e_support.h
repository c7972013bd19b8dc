#pragma once
// The real application object from launch to the hub, headless on the manual clock, against
// the local account and game servers. The platform login is the host fake: "Sdk_Login" logs
// in at once and "getSid" answers the platform id from then on, as a phone's login would.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/DesktopHost.h"
#include "app/GameApplication.h"
#include "data/DataDispatcher.h"
#include "data/FileOp.h"
#include "data/UserLocalData.h"
#include "engine/ArmatureDataManager.h"
#include "engine/AudioEngine.h"
#include "engine/FileUtils.h"
#include "engine/HostBridge.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/Transition.h"
#include "engine/UserDefault.h"
#include "engine/testing/TestSupport.h"
#include "net/HttpClient.h"
#include "net/NetDispatcher.h"
#include "scenes/entry/ChangeServer.h"
#include "scenes/entry/LoadCsvSence.h"
#include "scenes/entry/LoadScene.h"
#include "scenes/entry/LoginScene.h"
#include "scenes/entry/NoticeWebLayer.h"
#include "scenes/entry/SelectHeadProtrait.h"
#include "scenes/entry/SelectPet.h"
#include "scenes/entry/ServerListItem.h"
#include "scenes/entry/UpdateScene.h"
#include "scenes/town/PrimaryCity.h"
#include "support/GameServerProcess.h"
#include "support/HttpServerProcess.h"
#include "support/ScratchFiles.h"
#include "ui/MessageLayer.h"
#include "ui/StretchButton.h"
#include "util/MTNotificationQueue.h"
#include "util/TextureManager2.h"

namespace e2e {

using testing_support::GameServerProcess;
using testing_support::HttpServerProcess;

inline std::string scenarioPath(const char* name) {
    return std::string(SOURCE_DIR) + "/tools/gameserver/scenarios/" + name;
}

constexpr const char* kPlatformId = "31415926";

class Session : public ::testing::Test {
protected:
    // Frame size in pixels; the game picks its design size from it.
    virtual engine::Size frameSize() const { return engine::Size(1706, 960); }

    void SetUp() override {
        const std::vector<std::string> paths{std::string(BUILD_DIR) + "/res/", std::string(SOURCE_DIR) + "/res/"};
        scratch_.begin("e2e-session", &paths);
        writable_ = scratch_.path();

        auto host = fakeHostWithGameMethods();
        host->setHandler("Sdk_Login", [this](const engine::HostArgs&) {
            platformLoggedIn_ = true;
            return engine::HostValue::none();
        });
        host->setHandler("getSid", [this](const engine::HostArgs&) {
            return engine::HostValue::string(platformLoggedIn_ ? kPlatformId : "");
        });
        host->setHandler("set_sid", [this](const engine::HostArgs&) {
            platformLoggedIn_ = false;
            return engine::HostValue::none();
        });
        host_ = host.get();
        engine::HostBridge::instance().setHost(std::move(host));

        // A link event left by an earlier test (a refused connect, a lost link) must not reach
        // this session's title scene.
        netDispatcher.closeSocket();
        for (int i = 0; i < 100 && netDispatcher.linkState() != -1; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        for (int i = 0; i < 50; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            netDispatcher.RunDispatcher();
        }
        netDispatcher.initData();

        userLocalData.initData();
        userLocalData.account.clear();
        userLocalData.password.clear();
        userLocalData.savedAccount.clear();
        userLocalData.savedPassword.clear();
        userLocalData.serverAddress.clear();
        userLocalData.serverPort.clear();
        userLocalData.serverName.clear();
        userLocalData.savedNickname.clear();
        userLocalData.platformUser.clear();
        userLocalData.vServerInfo.clear();
        userLocalData.vTokenVerify.clear();
        userLocalData.accountSwitchState = 0;
        userLocalData.hasClosedNotice = 0;
        userLocalData.messageBoxShown = false;
        MessageLayer::isShowMessage = false;
        LoadScene::isLogined = false;
        LoadScene::isFirstEntryGame = false;
        TextureManager2::SharedTextureManager()->resetForTest();
        netDispatcher.setReplyClock(nullptr);
        MTNotificationQueue::sharedInstance()->postNotifications();
        harness_ = std::make_unique<engine::test::Harness>(frameSize(), frameSize());
    }

    void TearDown() override {
        engine::Director::instance().reset();
        netDispatcher.closeSocket();
        game_.reset();
        known_.reset();
        http_.reset();
        for (int i = 0; i < 100 && netDispatcher.linkState() != -1; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        netDispatcher.initData();
        engine::TextureCache::instance().waitForAsyncLoads();
        engine::Director::instance().runMainThreadQueue();
        MTNotificationQueue::sharedInstance()->postNotifications();
        app_.reset();   // releases what the tables hold in the caches
        harness_.reset();
        TextureManager2::SharedTextureManager()->resetForTest();
        engine::HostBridge::instance().setHost(nullptr);
        engine::ArmatureDataManager::instance().removeAll();
        engine::SpriteFrameCache::instance().removeSpriteFrames();
        engine::TextureCache::instance().removeAllTextures();
        engine::AudioEngine::instance().stopAllEffects();
        engine::AudioEngine::instance().stopBackgroundMusic();
        userLocalData.messageBoxShown = false;
        MessageLayer::isShowMessage = false;
        scratch_.restore();
    }

    // Both servers; the account server lists the game server, and the account file of an
    // earlier session names it (the title scene connects there before any choice).
    // lifetime: seconds the game server lives (a long tour on a loaded machine needs more).
    void startServers(const char* scenario, double lifetime = 600) {
        GameServerProcess::Options o;
        o.scenarioPath = scenarioPath(scenario);
        o.lifetime = lifetime;
        game_ = std::make_unique<GameServerProcess>(o);
        ASSERT_TRUE(game_->started());
        http_ = std::make_unique<HttpServerProcess>(std::vector<std::string>{"--game-port", game_->portText()});
        ASSERT_TRUE(http_->ok());
        auto& settings = engine::UserDefault::instance();
        settings.setStringForKey(kAccountServerHostKey, "127.0.0.1");
        settings.setIntegerForKey(kAccountServerPortKey, http_->port());
        ASSERT_TRUE(FileOp::writeFile(FileOp::accountFilePath(), kPlatformId, kPlatformId, "127.0.0.1",
                                      game_->portText(), "Local", ""));
    }

    void launch() {
        app_ = std::make_unique<GameApplication>();
        ASSERT_TRUE(app_->applicationDidFinishLaunching());
        harness_->stepFrames(1);
    }

    // Frames of 1/60 s (with a moment for the network threads between them) until done()
    // holds; bounded in real time.
    // A wall-clock bound: GL frames under the sanitizers on a loaded machine are slow.
    bool stepUntil(const std::function<bool()>& done, double seconds = 90) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            harness_->stepFrames(1);
            afterFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    void steady(double seconds) {
        for (int i = 0; i < int(seconds * 60); ++i) {
            harness_->stepFrames(1);
            afterFrame();
        }
    }
    virtual void afterFrame() {}
    // A window inside a scene is on show and settled (screenshots).
    virtual void onScreen(const char*) {}
    // The flow is about to tap this button.
    virtual void onTap(const engine::Node*) {}
    bool tapButton(const engine::Node* button) {
        if (!button) return false;
        onTap(button);
        return engine::test::tap(button);
    }

    engine::Scene* running() const { return engine::Director::instance().getRunningScene(); }
    bool fading() const { return dynamic_cast<engine::TransitionScene*>(running()) != nullptr; }
    template <class T>
    T* find() const {
        return fading() ? nullptr : engine::test::findByType<T>(running());
    }

    // Launch -> update -> tables -> title with its enter button.
    LoginScene* toTitle() {
        launch();
        EXPECT_NE(find<UpdateScene>(), nullptr);
        if (!stepUntil([&] { return find<LoadCsvSence>() != nullptr; })) {
            ADD_FAILURE() << "no table loading\n" << engine::test::dumpTree(running());
            return nullptr;
        }
        LoginScene* title = nullptr;
        if (!stepUntil([&] {
                title = find<LoginScene>();
                return title && title->getEnterButton()->isVisible() && netDispatcher.linkState() == 2;
            })) {
            ADD_FAILURE() << "no title with its enter button\n" << engine::test::dumpTree(running());
            return nullptr;
        }
        // The notice page opens over the title after the intro; the player closes it.
        NoticeWebLayer* notice = NoticeWebLayer::getInstance();
        if (!notice) {
            ADD_FAILURE() << "no notice page";
            return nullptr;
        }
        steady(0.4);   // its opening animation
        onScreen("notice");
        StretchButton* close = engine::test::findByType<StretchButton>(notice);
        if (!close || !tapButton(close)) {
            ADD_FAILURE() << "the notice page cannot be closed";
            return nullptr;
        }
        return title;
    }

    // Enter -> channel check -> platform login -> server choice -> first server confirmed.
    bool chooseServer(LoginScene* title) {
        if (!tapButton(title->getEnterButton())) return false;
        ChangeServer* choice = nullptr;
        if (!stepUntil([&] {
                choice = find<ChangeServer>();
                return choice && choice->itemAt(0) && !userLocalData.vServerInfo.empty();
            })) {
            ADD_FAILURE() << "no server choice\n" << engine::test::dumpTree(running());
            return false;
        }
        steady(0.4);   // the window's opening animation
        onScreen("server-choice");
        if (!tapButton(choice->itemAt(0))) return false;
        std::vector<StretchButton*> buttons;
        engine::test::findAllByType(choice, buttons);
        for (StretchButton* b : buttons)
            if (b->getButtonTag() == ChangeServer::kConfirm) return tapButton(b);
        ADD_FAILURE() << "no confirm button";
        return false;
    }

    // A bound for a stuck chain only: the hub loads its sheets and armatures for real, slowly on a loaded machine.
    bool hubReached(double seconds = 120) {
        return stepUntil([&] { return find<PrimaryCity>() != nullptr; }, seconds);
    }

    std::vector<int> requestTypes(const GameServerProcess& server) const {
        std::vector<int> out;
        for (const auto& r : server.requests()) out.push_back(r.type);
        return out;
    }

    std::unique_ptr<engine::test::Harness> harness_;
    std::unique_ptr<GameApplication> app_;
    std::unique_ptr<GameServerProcess> game_, known_;
    std::unique_ptr<HttpServerProcess> http_;
    engine::FakeHost* host_ = nullptr;
    bool platformLoggedIn_ = false;
    std::string writable_;

private:
    ScratchFiles scratch_;
};

}  // namespace e2e
