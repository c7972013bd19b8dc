#include "app/GameApplication.h"

#include "app/ScreenFactories.h"
#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "engine/NotificationCenter.h"
#include "engine/ShaderCache.h"
#include "engine/TextureCache.h"
#include "scenes/entry/UpdateScene.h"
#include "util/GlobalEntity.h"
#include "util/SoundManager.h"

GameApplication::~GameApplication() { dataDispatcher.releaseEngineResources(); }

bool GameApplication::applicationDidFinishLaunching() {
    registerScreenFactories();
    engine::TextureCache::setPvrPremultipliedAlpha(true);
    auto& director = engine::Director::instance();
    // The view belongs to the director from the start; the host has set its frame size.
    director.setAnimationInterval(kFrameInterval);
    director.setProjection2D();
    GlobalEntity::SetDisplayLeftRight();
    dataDispatcher.LoadStringData();   // texts for the first scene
    director.runWithScene(UpdateScene::scene());
    return true;
}

void GameApplication::applicationDidEnterBackground() {
    engine::Director::instance().stopAnimation();
    SoundManager::PauseBackSound();   // also when music is switched off
    // The pair of the last successful login replaces whatever was being typed.
    userLocalData.account = userLocalData.savedAccount;
    userLocalData.password = userLocalData.savedPassword;
}

void GameApplication::applicationWillEnterForeground() {
    engine::Director::instance().startAnimation();
    if (SoundManager::GetSoundOpen()) SoundManager::ResumeBackSound();
}

void GameApplication::graphicsContextRecreated() {
    engine::ShaderCache::instance().reloadDefaultShaders();
    engine::TextureCache::instance().reloadAllTextures();
    engine::NotificationCenter::instance().post(kComeToForeground);
}
