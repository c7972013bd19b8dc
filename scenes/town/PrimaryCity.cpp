#include "scenes/town/PrimaryCity.h"

#include "engine/Director.h"
#include "engine/Label.h"
#include "net/NetDispatcher.h"

engine::Scene* PrimaryCity::scene() {
    engine::Scene* s = engine::Scene::create();
    if (PrimaryCity* layer = create()) s->addChild(layer);
    return s;
}

PrimaryCity* PrimaryCity::create() { return engine::createWith<PrimaryCity>(); }

bool PrimaryCity::init() {
    if (!engine::Layer::init()) return false;
    schedule(&PrimaryCity::Dispatcher, 0.1f);
    engine::Size win = engine::Director::instance().getWinSize();
    engine::Label* name = engine::Label::create("PrimaryCity", "DroidSansFallback1.ttf", 40);
    name->setPosition(win.width / 2, win.height / 2);
    addChild(name, 0, kNameLabelTag);
    return true;
}

void PrimaryCity::Dispatcher(float) { netDispatcher.RunDispatcher(); }
