#pragma once
// The vertical separator between the pet detail's columns: a top piece, a bottom piece and a
// middle piece stretched between them. As wide as the top piece.
#include "engine/Layer.h"

class PartitionLayer : public engine::Layer {
public:
    static PartitionLayer* Create(float height);
    bool init(float height);
    using engine::Layer::init;
    const char* typeName() const override { return "PartitionLayer"; }
};
