#pragma once
// One seat cell of the formation editor (311 by 230). Its user object is the seated pet's
// unique id as decimal text, or an empty text for an empty seat. A tap on it shows the seated
// pet's tip.
#include "engine/Layer.h"

class FormationLayer;

class TipsPPLayer : public engine::Layer {
public:
    static constexpr float kWidth = 311, kHeight = 230;
    static TipsPPLayer* create();
    bool init() override;
    const char* typeName() const override { return "TipsPPLayer"; }
    void SetFormationLayer(FormationLayer* owner) { owner_ = owner; }

    void registerWithTouchDispatcher() override;
    bool touchBegan(engine::Touch* touch) override;
    void touchEnded(engine::Touch* touch) override;

    // The seated pet's unique id (0 for an empty seat or a text that is no id).
    unsigned seatedUid() const;
    void setSeatedUid(unsigned uid);

private:
    bool contains(const engine::Vec2& world) const;
    FormationLayer* owner_ = nullptr;
    engine::Vec2 down_;
};
