#pragma once
// Stand-in for the town hub until the hub itself is built: a scene of this class that
// pumps the server link and names itself.
#include "engine/Layer.h"

class PrimaryCity : public engine::Layer {
public:
    static engine::Scene* scene();
    static PrimaryCity* create();
    bool init() override;
    const char* typeName() const override { return "PrimaryCity"; }

    void Dispatcher(float dt);

    static constexpr int kNameLabelTag = 1;
};
