#pragma once
// The one-row selection frame of a stage cell: cap, stretched middle, centre piece, middle, cap.
#include "engine/Layer.h"

class ChoiceBorder : public engine::Layer {
public:
    static ChoiceBorder* Create(int width1, int width2);
    bool init() override { return engine::Layer::init(); }
    bool init(int width1, int width2);
    const char* typeName() const override { return "ChoiceBorder"; }
};
