#pragma once
// Headless fixture for the task window, the achievements and the shop: the manual clock, the
// build's sample resources and tables, a player of level 18 with VIP 2, and a scene the
// windows open on (built on the base layer, pumping the server link as the hub does). Tests
// that talk to the local game server connect the link to it; waits are bounded.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "engine/FileUtils.h"
#include "engine/NotificationCenter.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/testing/TestSupport.h"
#include "net/NetDispatcher.h"
#include "net/ResultObjects.h"
#include "scenes/battle/LevelScene.h"
#include "scenes/economy/TaskLayer.h"
#include "scenes/town/PrimaryCity.h"
#include "support/GameServerProcess.h"
#include "support/ScratchFiles.h"
#include "ui/BaseLayer.h"
#include "ui/MessageLayer.h"
#include "ui/StretchButton.h"
#include "ui/TouchDispatcherLayerTop.h"
#include "util/TextureManager2.h"

namespace economy {

using testing_support::GameServerProcess;

// The scene under the windows: the base layer's blocker and boxes, and the link's pump.
class HostLayer : public BaseLayer {
public:
    static engine::Scene* scene(HostLayer** layer) {
        engine::Scene* s = engine::Scene::create();
        HostLayer* l = engine::createWith<HostLayer>();
        s->addChild(l);
        *layer = l;
        return s;
    }
    bool init() override {
        if (!BaseLayer::init()) return false;
        schedule(&HostLayer::pump, 0.1f);
        return true;
    }
    void pump(float) { netDispatcher.RunDispatcher(); }
    const char* typeName() const override { return "HostLayer"; }
};

inline tagUserTask userTask(int id, int kind, int target, int progress) {
    tagUserTask t;
    t.taskId = id;
    t.taskClass = static_cast<int16_t>(kind);
    t.target = target;
    t.progress = progress;
    return t;
}

inline StretchButton* buttonTagged(engine::Node* root, int tag) {
    std::vector<StretchButton*> all;
    engine::test::findAllByType(root, all);
    for (StretchButton* b : all)
        if (b->getButtonTag() == tag && b->isRunning()) return b;
    return nullptr;
}

// The text of every label under a node, for "a toast with this text is on show".
inline bool showsText(engine::Node* root, const std::string& text) {
    return engine::test::dumpTree(root).find(text) != std::string::npos;
}

class EconomyTest : public ::testing::Test {
protected:
    virtual engine::Size screen() const { return engine::Size(1280, 960); }

    void SetUp() override {
        const std::vector<std::string> paths{std::string(BUILD_DIR) + "/res/", std::string(SOURCE_DIR) + "/res/"};
        scratch_.begin("economy", &paths);
        harness_ = std::make_unique<engine::test::Harness>(screen(), screen());
        dataDispatcher.LoadGameData();
        netDispatcher.closeSocket();
        drainLink();
        netDispatcher.initData();
        userLocalData.initData();
        UserLocalData& u = userLocalData;
        u.level = 18;
        u.vip = 2;
        u.vipExperience = 1000;
        u.gold = 12500;
        u.diamond = 340;
        u.honor = 75;
        u.guideNode = 10;
        u.messageBoxShown = false;
        MessageLayer::isShowMessage = false;
        resetStatics();
        TextureManager2::SharedTextureManager()->resetForTest();
        harness_->run(HostLayer::scene(&host_));
        harness_->stepFrames(1);
    }

    void TearDown() override {
        engine::Director::instance().reset();
        netDispatcher.closeSocket();
        server_.reset();
        drainLink();
        netDispatcher.initData();
        userLocalData.initData();
        userLocalData.taskLayerShown = false;
        resetStatics();
        UserLocalData::setLocalClock(nullptr);
        TouchDispatcherLayerTop::setClickRect(engine::Rect());
        TextureManager2::SharedTextureManager()->resetForTest();
        harness_.reset();
        dataDispatcher.releaseEngineResources();
        engine::SpriteFrameCache::instance().removeSpriteFrames();
        engine::TextureCache::instance().removeAllTextures();
        scratch_.restore();
    }

    static void resetStatics() {
        TaskLayer::isPoping = false;
        TaskLayer::selectTaskId = 0;
        TaskLayer::isPriCityCreate = true;
        LevelScene::selectFlag = 0;
        LevelScene::selectChapterId = 0;
        PrimaryCity::buildNode = 100;
    }

    static void drainLink() {
        for (int i = 0; i < 100 && netDispatcher.linkState() != -1; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        for (int i = 0; i < 30; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            netDispatcher.RunDispatcher();
        }
    }

    // Adds a window to the host at z 10000 and lets its opening animation end.
    template <class T>
    T* open(T* window) {
        if (!window) return nullptr;
        host_->addChild(window, 10000);
        harness_->advance(0.3);
        return window;
    }
    void settle(double seconds = 0.3) { harness_->advance(seconds); }

    // The reply of a commit, as the link posts it.
    static void postCommitResult(int taskId, int result) {
        engine::RefPtr<TaskResult> r(new TaskResult());
        r->release();   // the RefPtr holds the only reference
        r->setTaskId(taskId);
        r->setResult(result);
        engine::NotificationCenter::instance().post("NOTIFICATIONCOMMITTASKRESULT", r.get());
    }

    // ---- the local game server
    bool startServer(const nlohmann::json& scenario) {
        GameServerProcess::Options o;
        o.scenarioJson = scenario.dump();
        server_ = std::make_unique<GameServerProcess>(o);
        if (!server_->started()) return false;
        netDispatcher.ConnectTo("127.0.0.1", server_->portText());
        return stepUntil([] { return netDispatcher.linkState() == 2; });
    }
    static nlohmann::json defaultScenario() {
        std::ifstream in(std::string(SOURCE_DIR) + "/tools/gameserver/scenarios/default.json");
        return nlohmann::json::parse(in);
    }
    bool stepUntil(const std::function<bool()>& done, double seconds = 15) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            harness_->stepFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // The requests of one type the server received, whole frames.
    std::vector<std::vector<uint8_t>> requestsOf(int type) const {
        std::vector<std::vector<uint8_t>> out;
        if (!server_) return out;
        for (const auto& r : server_->requests())
            if (r.type == type) out.push_back(r.bytes);
        return out;
    }
    bool waitForRequest(int type, size_t count = 1) {
        return stepUntil([&] { return requestsOf(type).size() >= count; });
    }
    static int le32(const std::vector<uint8_t>& b, size_t off) {
        if (b.size() < off + 4) return -1;
        return static_cast<int32_t>(b[off] | (b[off + 1] << 8) | (b[off + 2] << 16) | (uint32_t(b[off + 3]) << 24));
    }
    static int le16(const std::vector<uint8_t>& b, size_t off) {
        if (b.size() < off + 2) return -1;
        return static_cast<int16_t>(b[off] | (b[off + 1] << 8));
    }

    engine::Scene* running() const { return engine::Director::instance().getRunningScene(); }

    std::unique_ptr<engine::test::Harness> harness_;
    HostLayer* host_ = nullptr;
    std::unique_ptr<GameServerProcess> server_;

private:
    ScratchFiles scratch_;
};

}  // namespace economy
