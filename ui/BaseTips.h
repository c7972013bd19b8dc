#pragma once
// A small modal card that explains an item, a pet or a piece of equipment; it closes itself
// when a touch ends outside its frame.
#include <string>

#include "data/ConfigRecords.h"
#include "engine/Label.h"
#include "engine/NineSliceSprite.h"
#include "ui/TouchDispatcherLayer.h"

class ItemLayer;

class BaseTips : public TouchDispatcherLayer {
public:
    static constexpr float kWidth = 640;
    static constexpr float kHeight = 420;

    // By the item's Type: 1 equipment, 4 the pet of its PetID, 2, 3 and 5 an item; else null.
    static BaseTips* Create(tagItemData* item);

    bool init() override;
    const char* typeName() const override { return "BaseTips"; }
    bool touchBegan(engine::Touch* touch) override { return true; }
    void touchMoved(engine::Touch* touch) override {}
    void touchEnded(engine::Touch* touch) override;

    engine::NineSliceSprite* frame() const { return frame_; }
    engine::Label* title() const { return title_; }
    ItemLayer* icon() const { return icon_; }

protected:
    // The layout every kind shares, once the final height is known.
    void layoutCard(float height);
    // A row label at (40, y) with its value as a child; both black, size 30.
    engine::Label* addRow(const std::string& text, const std::string& value, float y);
    engine::Label* addText(const std::string& text, float width, float x, float y,
                           const engine::Color3B& colour = engine::Color3B(0, 0, 0));
    engine::Node* addSeparator(float y);
    void setIcon(const std::string& icon);
    static std::string text(int id);

    engine::NineSliceSprite* frame_ = nullptr;
    engine::Label* title_ = nullptr;
    ItemLayer* icon_ = nullptr;
};
