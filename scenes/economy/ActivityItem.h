#pragma once
// The item icon of a tier row; a tap on it (not a drag) opens the item's tip in the activity
// centre.
#include "engine/Layer.h"

class ItemLayer;

class ActivityItem : public engine::Layer {
public:
    static ActivityItem* create();
    bool init() override;
    const char* typeName() const override { return "ActivityItem"; }

    bool InitWithID(unsigned itemId);
    void setNum(int count);

    bool touchBegan(engine::Touch* touch) override;
    void touchMoved(engine::Touch* touch) override;
    void touchEnded(engine::Touch* touch) override;

    unsigned itemId() const { return itemId_; }
    ItemLayer* icon() const { return icon_; }

private:
    bool inside(engine::Touch* touch) const;

    unsigned itemId_ = 0;
    bool touchValid_ = true;
    ItemLayer* icon_ = nullptr;
};
