#pragma once
// The detail plates of the formation editor's seats: per seat its element, level (coloured by
// grade) and career, in six cells laid out like the seats.
#include "engine/Label.h"
#include "engine/Layer.h"

class FormationLayer;

class FormationDetail : public engine::Layer {
public:
    enum Tag { kPlateTag = 2000, kCareerTag = 2001, kLevelTag = 2002, kElementTag = 2003 };
    static FormationDetail* createWithSize(const engine::Size& size, FormationLayer* owner);
    bool init(const engine::Size& size, FormationLayer* owner);
    using engine::Layer::init;
    const char* typeName() const override { return "FormationDetail"; }

    void ShowDetail();
    void ShowAtIdx(int seatLayer, unsigned petUid);
    void CleanDetail();
    // Making it visible refreshes it first.
    void setVisible(bool visible) override;

    engine::Node* cell(int seatLayer) const;
    engine::Label* levelLabel(int seatLayer) const;

private:
    FormationLayer* owner_ = nullptr;
};
