#pragma once
// Headless fixture for the scene base, windows, boxes and buttons: manual clock, the build's
// sample resources and the string table, a private writable folder, a stand-in title scene,
// and small probes that record what reaches them through the real touch dispatcher.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "engine/FileUtils.h"
#include "engine/NotificationCenter.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/testing/TestSupport.h"
#include "ui/BaseLayer.h"
#include "ui/Delegates.h"
#include "ui/MessageLayer.h"
#include "ui/StretchButton.h"
#include "ui/TouchDispatcherLayerTop.h"
#include "util/ResourcePaths.h"

namespace uitest {

using engine::Vec2;

// Stands in for the title scene until the entry flow registers its own.
class TitleStandIn : public engine::Layer {
public:
    static engine::Scene* scene() {
        engine::Scene* s = engine::Scene::create();
        s->addChild(engine::createWith<TitleStandIn>());
        return s;
    }
    const char* typeName() const override { return "TitleStandIn"; }
};

// A scene built on the base layer, with nothing of its own.
class PlainScene : public BaseLayer {
public:
    static PlainScene* create() { return engine::createWith<PlainScene>(); }
    static engine::Scene* scene(PlainScene** layer = nullptr) {
        engine::Scene* s = engine::Scene::create();
        PlainScene* l = create();
        s->addChild(l);
        if (layer) *layer = l;
        return s;
    }
    const char* typeName() const override { return "PlainScene"; }
};

// A full-screen touch delegate at a priority: what "lies below" a widget.
class Probe : public engine::Layer {
public:
    static Probe* create(int priority, bool swallows = true) {
        Probe* p = engine::createWith<Probe>();
        p->priority_ = priority;
        p->swallowsTouches_ = swallows;
        return p;
    }
    void onEnter() override {
        engine::Layer::onEnter();
        engine::Director::instance().touchDispatcher().addTargetedDelegate(this, priority_, swallowsTouches_);
    }
    void onExit() override {
        engine::Director::instance().touchDispatcher().removeDelegate(static_cast<engine::TargetedTouchDelegate*>(this));
        engine::Layer::onExit();
    }
    bool touchBegan(engine::Touch*) override {
        ++began;
        return true;
    }
    void touchEnded(engine::Touch*) override { ++ended; }
    int began = 0, ended = 0;

private:
    int priority_ = 0;
    bool swallowsTouches_ = true;
};

// Records every delegate call as "name:tag".
struct CallLog : StretchButtonDelgate, SpriteButtonDelegate, PopUpButtonDelgate, ExtSpriteDelegate {
    void StrectButtonTouchEnded(int tag, engine::Node*) override { calls.push_back("ended:" + std::to_string(tag)); }
    void SpriteButtonTouchEnded(int tag, engine::Sprite*) override { calls.push_back("sprite:" + std::to_string(tag)); }
    void SelectChange(int tag, bool on) override {
        calls.push_back("select:" + std::to_string(tag) + (on ? ":true" : ":false"));
    }
    std::vector<std::string> calls;
};

class SceneKitTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& files = engine::FileUtils::instance();
        savedPaths_ = files.searchPaths();
        savedWritable_ = files.writablePath();
        char pattern[] = "/tmp/ui-kit-XXXXXX";
        writable_ = mkdtemp(pattern) ? pattern : "/tmp";
        files.setWritablePath(writable_ + "/");
        files.setSearchPaths({std::string(BUILD_DIR) + "/res/", std::string(SOURCE_DIR) + "/res/"});
        dataDispatcher.LoadStringData();
        userLocalData.messageBoxShown = false;
        MessageLayer::isShowMessage = false;
        savedTitle_ = BaseLayer::getTitleSceneFactory();
        BaseLayer::setTitleSceneFactory([] { return TitleStandIn::scene(); });
    }
    void TearDown() override {
        harness_.stepFrames(1);
        engine::Director::instance().reset();
        BaseLayer::setTitleSceneFactory(savedTitle_);
        TouchDispatcherLayerTop::setClickRect(engine::Rect());
        engine::SpriteFrameCache::instance().removeSpriteFrames();
        engine::TextureCache::instance().removeAllTextures();
        auto& files = engine::FileUtils::instance();
        files.setSearchPaths(savedPaths_);
        files.setWritablePath(savedWritable_);
        std::error_code ec;
        std::filesystem::remove_all(writable_, ec);
    }

    // Runs a new scene built on the base layer and lets it come on stage.
    PlainScene* runBaseScene() {
        PlainScene* layer = nullptr;
        harness_.run(PlainScene::scene(&layer));
        harness_.stepFrames(1);
        return layer;
    }
    // A button at priority 0 reporting to the log, at a world point of the layer.
    StretchButton* addButton(engine::Node* parent, const Vec2& at, int tag, CallLog& log, int z = 0) {
        StretchButton* b = StretchButton::create();
        b->initWithBackground(res::ui2_general_btnGExecute_png, res::ui2_general_btnGExecute_png, tag);
        b->setPosition(at);
        b->SetDelegate(&log);
        parent->addChild(b, z);
        return b;
    }
    static void post(const char* name, int value) {
        engine::NotificationCenter::instance().post(name, engine::Payload::integer(value));
    }
    static void post(const char* name) { engine::NotificationCenter::instance().post(name); }
    engine::Scene* running() const { return engine::Director::instance().getRunningScene(); }

    engine::test::Harness harness_;
    std::string writable_;

private:
    std::vector<std::string> savedPaths_;
    std::string savedWritable_;
    std::function<engine::Scene*()> savedTitle_;
};

}  // namespace uitest
