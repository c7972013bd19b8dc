#pragma once
// Stand-in for the battle scene until the battle itself is built: a scene of this class that
// pumps the server link and names itself.
#include "engine/Layer.h"

class WarScene : public engine::Layer {
public:
    static engine::Scene* scene();
    static WarScene* create();
    bool init() override;
    const char* typeName() const override { return "WarScene"; }

    void Dispatcher(float dt);

    static constexpr int kNameLabelTag = 1;
};
