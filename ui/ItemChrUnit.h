/*
 * Holds the values of one notice line and pointers to the nodes that show them. After create,
 * InitWithItemID builds the parts from an id, a number and a type; size and background colour can
 * be changed later and act at once, and fadePartsTo animates the finished parts.
 */
#pragma once
// One line of the acquired-item notices: "<gain> <name>  x <number>" on a name plate.
#include <string>

#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Sprite.h"

class ItemChrUnit : public engine::LayerColor {
public:
    static ItemChrUnit* create();
    bool init() override;
    const char* typeName() const override { return "ItemChrUnit"; }

    // type: 0 item, 1 pet, 2 gold, 3 diamonds (4 a third kind of currency text).
    void InitWithItemID(int id, unsigned number, int type);

    virtual engine::Label* getNameLabel() const { return nameLabel_; }
    // Changes only the pointer that later calls such as fadePartsTo use; the node tree stays as it
    // is.
    virtual void setNameLabel(engine::Label* l) { nameLabel_ = l; }
    virtual engine::Label* getCountLabel() const { return countLabel_; }
    virtual void setCountLabel(engine::Label* l) { countLabel_ = l; }
    virtual int getItemID() const { return itemId_; }
    virtual unsigned getItemNum() const { return itemNum_; }
    virtual int getItemType() const { return itemType_; }
    virtual engine::Size getLayerSize() const { return layerSize_; }
    virtual std::string getFontName() const { return fontName_; }
    virtual float getFontSize() const { return fontSize_; }
    virtual engine::Color3B getNameColor() const { return nameColor_; }
    virtual engine::Color3B getCountColor() const { return countColor_; }
    virtual engine::Color4B getBackColor() const { return backColor_; }

    // Also puts the plate back in the middle of the new size.
    void setLayerSize(const engine::Size& size);
    void setNameColor(const engine::Color3B& c) { nameColor_ = c; }
    // Read when InitWithItemID creates the count label, so it has to be set before that call.
    void setCountColor(const engine::Color3B& c) { countColor_ = c; }
    void setBackColor(const engine::Color4B& c);

    // Fades the name, the count and the background together.
    void fadePartsTo(float seconds, uint8_t opacity);
    engine::Sprite* background() const { return background_; }

private:
    // Plain pointers: the node tree keeps the labels alive, and they are null until InitWithItemID
    // runs.
    engine::Label* nameLabel_ = nullptr;
    engine::Label* countLabel_ = nullptr;
    int itemId_ = 0;
    unsigned itemNum_ = 0;
    int itemType_ = 0;
    // InitWithItemID replaces this with the plate's size.
    engine::Size layerSize_{300, 40};
    std::string fontName_ = "DroidSansFallback1.ttf";
    float fontSize_ = 30;
    // InitWithItemID overwrites this with the quality colour, or with white.
    engine::Color3B nameColor_{255, 255, 255};
    engine::Color3B countColor_{255, 255, 255};
    engine::Color4B backColor_{180, 180, 180, 0};
    engine::Sprite* background_ = nullptr;
};
