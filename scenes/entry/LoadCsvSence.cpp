/*
 * Shows a logo, then reads the game tables and the account file on the main thread and moves on to
 * the title scene. onEnter schedules the delayed load and observes its finish; loadCsvFunc does
 * the reading and posts that finish, and loadFinishFunc changes the scene.
 */
#include "scenes/entry/LoadCsvSence.h"

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "engine/Director.h"
#include "engine/Sprite.h"
#include "scenes/entry/LoginScene.h"

namespace {

constexpr const char* kLogo = "tovralogo.png";

}  // namespace

engine::Scene* LoadCsvSence::scene() {
    engine::Scene* scene = engine::Scene::create();
    if (!scene) return nullptr;
    LoadCsvSence* layer = create();
    if (!layer) return nullptr;
    // A logo that cannot be created is skipped; loading goes on without it.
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
    // Caches are purged before LoginScene is built, so that nothing the new scene has just loaded
    // is thrown away with them.
    director.purgeCachedData();
    // From here on every way back (disconnect and kick boxes, account switches) leads to the title.
    BaseLayer::setTitleSceneFactory(&LoginScene::scene);
    if (engine::Scene* next = LoginScene::scene()) director.replaceScene(next);
}
