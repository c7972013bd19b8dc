#include "scenes/battle/WarScene.h"

#include "engine/Director.h"
#include "engine/Label.h"
#include "net/NetDispatcher.h"

engine::Scene* WarScene::scene() {
    engine::Scene* s = engine::Scene::create();
    if (WarScene* layer = create()) s->addChild(layer);
    return s;
}

WarScene* WarScene::create() { return engine::createWith<WarScene>(); }

bool WarScene::init() {
    if (!engine::Layer::init()) return false;
    schedule(&WarScene::Dispatcher, 0.1f);
    engine::Size win = engine::Director::instance().getWinSize();
    engine::Label* name = engine::Label::create("WarScene", "DroidSansFallback1.ttf", 40);
    name->setPosition(win.width / 2, win.height / 2);
    addChild(name, 0, kNameLabelTag);
    return true;
}

void WarScene::Dispatcher(float) { netDispatcher.RunDispatcher(); }
