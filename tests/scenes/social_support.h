#pragma once
// Headless fixture for the chat, mail and friends windows: a returning player logs in through
// the loading scene against the local game server (a scenario the test may change), then the
// windows open over a stage that drains the link every 0.1 s, on the manual clock. The stage is
// either plain (touches reach the windows while a request is pending) or built on the scene base
// (its busy blocker holds touches while a request is pending).
#include <string>

#include "loadscene_support.h"
#include "scenes/town/ChatLayer.h"
#include "scenes/town/FriendLayer.h"
#include "scenes/town/MailLayer.h"
#include "scenes/town/MailViewLayer.h"
#include "scenes/town/MailWriteLayer.h"
#include "scenes/town/PopUpLayer.h"
#include "scenes/town/PrimaryCity.h"
#include "ui/BaseLayer.h"
#include "ui/PopUpButton.h"
#include "ui/TouchDispatcherLayer.h"
#include "ui/TouchDispatcherLayerTop.h"

namespace socialtest {

using engine::Vec2;
using testing_support::GameServerProcess;

// Where the windows open: drains the link like the hub does.
class Stage : public engine::Layer {
public:
    static Stage* create() { return engine::createWith<Stage>(); }
    bool init() override {
        if (!engine::Layer::init()) return false;
        schedule(&Stage::Dispatcher, 0.1f);
        return true;
    }
    void Dispatcher(float) { netDispatcher.RunDispatcher(); }
    const char* typeName() const override { return "SocialStage"; }
};

class BusyStage : public BaseLayer {
public:
    static BusyStage* create() { return engine::createWith<BusyStage>(); }
    bool init() override {
        if (!BaseLayer::init()) return false;
        schedule(&BusyStage::Dispatcher, 0.1f);
        return true;
    }
    void Dispatcher(float) { netDispatcher.RunDispatcher(); }
    const char* typeName() const override { return "SocialBusyStage"; }
};

// The device clock of the player state, driven by the test.
inline int64_t& deviceSeconds() {
    static int64_t now = 0;
    return now;
}
inline int64_t deviceClock() { return deviceSeconds(); }

class SocialTest : public loadtest::LoadSceneTest {
protected:
    void SetUp() override {
        LoadSceneTest::SetUp();
        ChatLayer::isShield = false;
    }
    void TearDown() override {
        endSession(server_);
        LoadSceneTest::TearDown();
        UserLocalData::setLocalClock(nullptr);
        ChatLayer::isShield = false;
    }

    // Logs in with the scenario, then runs a stage of the kind asked with the link quiet.
    engine::Node* login(const nlohmann::json& scenario, bool busyStage = false) {
        server_ = startServer(scenario);
        if (!server_->started()) return nullptr;
        harness_.run(LoadScene::scene(0, false));
        if (!stepUntil([&] { return showing<PrimaryCity>() && !showing<LoadScene>(); }, 40)) {
            ADD_FAILURE() << "no hub\n" << engine::test::dumpTree(running());
            return nullptr;
        }
        if (!quiet()) return nullptr;
        engine::Scene* scene = engine::Scene::create();
        engine::Node* stage = busyStage ? static_cast<engine::Node*>(BusyStage::create()) : Stage::create();
        scene->addChild(stage);
        harness_.run(scene);
        harness_.stepFrames(2);
        stage_ = stage;
        return stage;
    }
    engine::Node* login() { return login(loadtest::scenarioJson("default.json")); }

    // Frames until no reply is awaited (bounded in real time).
    bool quiet(double seconds = 15) {
        const bool ok = stepUntil([&] { return !netDispatcher.isReplyAwaited(); }, seconds);
        if (!ok) ADD_FAILURE() << "the link stays busy";
        harness_.stepFrames(7);   // the stage's next drain
        return ok;
    }
    // Waits for the server to log n requests of a type, then for the answers to be drained.
    bool served(int type, size_t n = 1) {
        const bool got = stepUntil([&] { return countOf(requestTypes(*server_), type) >= n; }, 15);
        if (!got) ADD_FAILURE() << "the server never got request " << type;
        return got && quiet();
    }
    size_t sent(int type) const { return countOf(requestTypes(*server_), type); }
    // The payload bytes of the last request of a type (empty when none).
    std::vector<uint8_t> lastRequest(int type) const {
        std::vector<uint8_t> out;
        for (const auto& r : server_->requests())
            if (r.type == type) out = r.bytes;
        return out;
    }
    // A request's text field at a frame offset.
    static std::string textAt(const std::vector<uint8_t>& frame, size_t offset, size_t width) {
        std::string s;
        for (size_t i = offset; i < frame.size() && i < offset + width && frame[i]; ++i) s += char(frame[i]);
        return s;
    }

    template <class W>
    W* open(W* window) {
        if (!window || !stage_) return nullptr;
        stage_->addChild(window, 10000);
        harness_.advance(0.3);   // the opening animation
        return window;
    }
    void animate() { harness_.advance(0.3); }

    // The text of the toast on a node, or "" when none shows.
    static std::string toastOn(engine::Node* parent) {
        engine::Node* back = parent ? parent->getChildByTag(TouchDispatcherLayer::kToastBackgroundTag) : nullptr;
        if (!back) return "";
        auto* label = engine::test::findByType<engine::Label>(back);
        return label ? label->getString() : "";
    }
    static std::string text(int id) { return dataDispatcher.GetStringData(id); }
    // Types into an edit box as the keyboard would.
    static void type(engine::EditBox* box, const std::string& s) {
        box->openKeyboard();
        box->setText("");
        box->insertText(s);
        box->pressReturn();
    }
    // Drives the player state's device clock from the test from now on.
    static void setDeviceClock(int64_t seconds) {
        deviceSeconds() = seconds;
        UserLocalData::setLocalClock(&deviceClock);
    }

    std::unique_ptr<GameServerProcess> server_;
    engine::Node* stage_ = nullptr;
};

}  // namespace socialtest
