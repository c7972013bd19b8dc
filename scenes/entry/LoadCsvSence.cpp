#include "scenes/entry/LoadCsvSence.h"

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "engine/Director.h"
#include "engine/Sprite.h"

#if __has_include("scenes/entry/LoginScene.h")
#include "scenes/entry/LoginScene.h"
#define HAVE_LOGIN_SCENE 1
#endif

namespace {

constexpr const char* kLogo = "tovralogo.png";

engine::Scene* titleScene() {
#ifdef HAVE_LOGIN_SCENE
    return LoginScene::scene();
#else
    // Until the title scene is in the tree: an empty scene, so the flow can be followed.
    return engine::Scene::create();
#endif
}

}  // namespace

engine::Scene* LoadCsvSence::scene() {
    engine::Scene* scene = engine::Scene::create();
    if (!scene) return nullptr;
    LoadCsvSence* layer = create();
    if (!layer) return nullptr;
    if (engine::Sprite* logo = engine::Sprite::create(kLogo)) {
        const engine::Size win = engine::Director::instance().getWinSize();
        logo->setPosition(win.width / 2, win.height / 2);
        layer->addChild(logo, 0, kLogoTag);
    }
    scene->addChild(layer);
    return scene;
}

LoadCsvSence* LoadCsvSence::create() { return engine::createWith<LoadCsvSence>(); }

bool LoadCsvSence::init() { return BaseLayer::init(); }

void LoadCsvSence::onEnter() {
    scheduleOnce(&LoadCsvSence::loadCsvFunc, kLoadDelay);
    engine::NotificationCenter::instance().addObserver(this, kNotifyCsvLoadFinish, &LoadCsvSence::loadFinishFunc);
    BaseLayer::onEnter();
}

void LoadCsvSence::onExit() {
    engine::NotificationCenter::instance().removeAllObservers(this);
    unschedule(&LoadCsvSence::loadCsvFunc);
    BaseLayer::onExit();
}

void LoadCsvSence::loadCsvFunc(float) {
    dataDispatcher.LoadGameData();
    userLocalData.parseUserFileData();
    engine::NotificationCenter::instance().post(kNotifyCsvLoadFinish);
}

void LoadCsvSence::loadFinishFunc(const engine::Payload&) {
    auto& director = engine::Director::instance();
    director.purgeCachedData();
    if (engine::Scene* next = titleScene()) director.replaceScene(next);
}
