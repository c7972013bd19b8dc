#include "scenes/entry/UpdateScene.h"

#include "engine/Ref.h"

engine::Scene* UpdateScene::scene() {
    engine::Scene* scene = engine::Scene::create();
    if (!scene) return nullptr;
    if (UpdateScene* layer = create()) scene->addChild(layer);
    return scene;
}

UpdateScene* UpdateScene::create() { return engine::createWith<UpdateScene>(); }

bool UpdateScene::init() {
    if (!Layer::init()) return false;
    engine::LayerColor* background = engine::LayerColor::create(engine::Color4B(16, 24, 40, 255));
    if (background) addChild(background);
    return true;
}
