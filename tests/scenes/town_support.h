#pragma once
// Headless fixture for the player-info panel and its dialogs: manual clock at 1706 x 960, the
// build's sample resources and tables, a private writable folder (the account file), the host
// fake, and the local account and game servers on loopback when a test starts them. Network
// waits step whole frames until a condition holds (bounded in real time).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/DesktopHost.h"
#include "data/DataDispatcher.h"
#include "data/FileOp.h"
#include "data/UserLocalData.h"
#include "engine/EditBox.h"
#include "engine/HostBridge.h"
#include "engine/Label.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/UserDefault.h"
#include "engine/testing/Legibility.h"
#include "engine/testing/TestSupport.h"
#include "net/HttpClient.h"
#include "net/NetDispatcher.h"
#include "support/GameServerProcess.h"
#include "support/HttpServerProcess.h"
#include "support/ScratchFiles.h"
#include "ui/BaseLayer.h"
#include "ui/MessageLayer.h"
#include "ui/StretchButton.h"
#include "ui/TouchDispatcherLayer.h"
#include "util/SoundManager.h"
#include "util/TextureManager2.h"

namespace towntest {

using engine::Node;
using engine::Vec2;

// The scene below the windows: a layer that stands for the hub.
class Below : public engine::Layer {
public:
    const char* typeName() const override { return "Below"; }
};

class Title : public engine::Layer {
public:
    const char* typeName() const override { return "Title"; }
};

class TownTest : public ::testing::Test {
protected:
    // Frame size in pixels, and the design size with it.
    virtual engine::Size frameSize() const { return engine::Size(1706, 960); }

    void SetUp() override {
        harnessOwner_ = std::make_unique<engine::test::Harness>(frameSize(), frameSize());
        harness_ = harnessOwner_.get();
        const std::vector<std::string> paths{std::string(BUILD_DIR) + "/res/", std::string(SOURCE_DIR) + "/res/"};
        scratch_.begin("town-windows", &paths);
        // No account server unless a test starts one.
        engine::UserDefault::instance().setStringForKey(kAccountServerHostKey, "127.0.0.1");
        engine::UserDefault::instance().setIntegerForKey(kAccountServerPortKey, testing_support::closedLoopbackPort());
        dataDispatcher.LoadGameData();
        auto host = fakeHostWithGameMethods();
        host_ = host.get();
        engine::HostBridge::instance().setHost(std::move(host));
        savedTitle_ = BaseLayer::getTitleSceneFactory();
        BaseLayer::setTitleSceneFactory([] {
            engine::Scene* s = engine::Scene::create();
            s->addChild(engine::createWith<Title>());
            return s;
        });

        userLocalData.initData();
        userLocalData.savedAccount = "tester";
        userLocalData.savedPassword = "secret1";
        userLocalData.serverAddress = "127.0.0.1";
        userLocalData.serverPort = "8073";
        userLocalData.serverName = "Local";
        userLocalData.nickname = "Wanderer";
        userLocalData.email = "";
        userLocalData.accountSwitchState = 0;
        userLocalData.vActiveSwitch.clear();
        userLocalData.messageBoxShown = false;
        MessageLayer::isShowMessage = false;
        soundWas_ = SoundManager::GetSoundOpen();
        effectWas_ = SoundManager::GetEffectOpen();

        scene_ = harness_->run(engine::Scene::create());
        below_ = engine::createWith<Below>();
        scene_->addChild(below_);
        harness_->stepFrames(1);
    }

    void TearDown() override {
        harness_->stepFrames(1);
        engine::Director::instance().reset();
        netDispatcher.closeSocket();
        for (int i = 0; i < 100 && netDispatcher.linkState() != -1; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        netDispatcher.initData();
        BaseLayer::setTitleSceneFactory(savedTitle_);
        engine::Director::instance().runMainThreadQueue();
        SoundManager::SetSoundOpen(soundWas_);
        SoundManager::SetEffectOpen(effectWas_);
        engine::HostBridge::instance().setHost(nullptr);
        dataDispatcher.releaseEngineResources();
        engine::SpriteFrameCache::instance().removeSpriteFrames();
        engine::TextureCache::instance().removeAllTextures();
        scratch_.restore();
        harness_ = nullptr;
        harnessOwner_.reset();
    }

    // The account server the dialogs' own HTTP clients talk to.
    void useAccountServer(const testing_support::HttpServerProcess& http) {
        engine::UserDefault::instance().setIntegerForKey(kAccountServerPortKey, http.port());
    }
    // The game server, connected; its link is pumped by stepUntil.
    bool connectGameServer(const testing_support::GameServerProcess& game) {
        netDispatcher.initData();
        netDispatcher.ConnectTo("127.0.0.1", game.portText());
        pumpLink_ = true;
        return stepUntil([] { return netDispatcher.linkState() == 2; });
    }

    // Adds a window over the scene and lets its opening animation end.
    template <class T>
    T* open(T* window, int z = 1000) {
        if (!window) return nullptr;
        below_->addChild(window, z);
        harness_->advance(0.3);
        return window;
    }

    // Steps frames (pausing briefly for the network threads) until done() or the deadline.
    bool stepUntil(const std::function<bool()>& done, double seconds = 10) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            harness_->stepFrames(1);
            if (pumpLink_) netDispatcher.RunDispatcher();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // Taps an edit box, deletes what it holds and types into it, as a player would.
    static void type(engine::EditBox* box, const std::string& text) {
        ASSERT_NE(box, nullptr);
        engine::test::tap(box);
        ASSERT_TRUE(box->isEditing());
        for (int guard = 0; guard < 256 && !box->getText().empty(); ++guard) engine::EditBox::routeBackspace();
        engine::EditBox::routeTextInput(text);
        box->closeKeyboard();
    }

    // The toast on show on a node, or "".
    static std::string toastOn(const Node* parent) {
        const Node* back = parent ? parent->getChildByTag(TouchDispatcherLayer::kToastBackgroundTag) : nullptr;
        if (!back) return "";
        for (const Node* c : back->getChildren())
            if (auto* l = dynamic_cast<const engine::Label*>(c)) return l->getString();
        return "";
    }
    static std::string text(int id) { return dataDispatcher.GetStringData(id); }

    static StretchButton* buttonTagged(Node* root, int tag) {
        std::vector<StretchButton*> all;
        engine::test::findAllByType(root, all);
        for (StretchButton* b : all)
            if (b->getButtonTag() == tag) return b;
        return nullptr;
    }
    engine::Scene* running() const { return engine::Director::instance().getRunningScene(); }

    std::unique_ptr<engine::test::Harness> harnessOwner_;
    engine::test::Harness* harness_ = nullptr;
    engine::Scene* scene_ = nullptr;
    Below* below_ = nullptr;
    engine::FakeHost* host_ = nullptr;
    bool pumpLink_ = false;

private:
    ScratchFiles scratch_;
    bool soundWas_ = true, effectWas_ = true;
    std::function<engine::Scene*()> savedTitle_;
};

}  // namespace towntest
