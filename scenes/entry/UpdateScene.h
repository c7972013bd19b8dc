#pragma once
// Stand-in for the resource update scene: a plain coloured scene with the factory the
// launch calls, until the real one is built.
#include "engine/Layer.h"

class UpdateScene : public engine::Layer {
public:
    static engine::Scene* scene();
    static UpdateScene* create();
    bool init() override;
    const char* typeName() const override { return "UpdateScene"; }
};
