#include "scenes/battle/LevelScene.h"

#include "engine/Director.h"
#include "engine/Label.h"
#include "net/NetDispatcher.h"

int LevelScene::selectFlag = 0;
int LevelScene::selectChapterId = 0;

engine::Scene* LevelScene::scene() { return scene(-1, -1, -1); }

engine::Scene* LevelScene::scene(int bigMapId, int group, int difficulty) {
    engine::Scene* s = engine::Scene::create();
    if (LevelScene* layer = create(bigMapId, group, difficulty)) s->addChild(layer);
    return s;
}

LevelScene* LevelScene::create(int bigMapId, int group, int difficulty) {
    return engine::createWith<LevelScene>(bigMapId, group, difficulty);
}

bool LevelScene::init(int bigMapId, int group, int difficulty) {
    if (!engine::Layer::init()) return false;
    bigMapId_ = bigMapId;
    group_ = group;
    difficulty_ = difficulty;
    schedule(&LevelScene::Dispatcher, 0.1f);
    engine::Size win = engine::Director::instance().getWinSize();
    engine::Label* name = engine::Label::create("LevelScene", "DroidSansFallback1.ttf", 40);
    name->setPosition(win.width / 2, win.height / 2);
    addChild(name, 0, kNameLabelTag);
    return true;
}

void LevelScene::Dispatcher(float) { netDispatcher.RunDispatcher(); }
