/*
 * Builds a notice line as a small tree: the plate, a holder at its centre, the name in the holder
 * and the count hanging on the name. The holder gets its width once both texts are measured, which
 * centres the pair on the plate. Fades go to the plate and the two labels one by one, while the
 * layer's own colour stays a separate setting.
 */
#include "ui/ItemChrUnit.h"

#include "data/DataDispatcher.h"
#include "engine/Actions.h"
#include "ui/ItemChrShow.h"
#include "util/FormatText.h"
#include "util/ResourcePaths.h"

using namespace engine;

namespace {
enum TextId { kGoldText = 12000, kDiamondText = 12001, kOtherCurrencyText = 12002, kGainText = 12003, kCountText = 12004 };
}

ItemChrUnit* ItemChrUnit::create() {
    return engine::createWith<ItemChrUnit>();
}

bool ItemChrUnit::init() {
    if (!LayerColor::initWithColor(Color4B(180, 180, 180, 0))) return false;
    layerSize_ = Size(300, 40);
    setContentSize(layerSize_);
    // Layers ignore their anchor by default; with this off, the position given by the owner is the
    // middle of the line.
    ignoreAnchorPointForPosition(false);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setOpacity(0);
    return true;
}

void ItemChrUnit::InitWithItemID(int id, unsigned number, int type) {
    itemId_ = id;
    itemNum_ = number;
    itemType_ = type;

    background_ = Sprite::create(res::ui2_general_GResNameBk_png);
    // An empty sprite stands in for a missing plate, as the code below uses background_ without a
    // test.
    if (!background_) background_ = Sprite::create();
    layerSize_ = background_->getContentSize();
    addChild(background_);

    Node* holder = Node::create();
    holder->setAnchorPoint(Vec2(0.5f, 0.5f));
    holder->setPosition(Vec2(background_->getContentSize().width * 0.5f, background_->getContentSize().height * 0.5f));
    background_->addChild(holder);

    std::string what;
    Color3B nameColour(255, 255, 255);
    switch (type) {
    case 0:
        if (const tagItemData* item = dataDispatcher.GetItems(id)) {
            what = item->Name;
            // The colour map is filled by ItemChrShow::init. A quality without an entry leaves the
            // name white, as do pets and currencies.
            auto it = ItemChrShow::ms_mapColor.find(item->Quality);
            if (it != ItemChrShow::ms_mapColor.end()) nameColour = it->second;
        }
        break;
    case 1:
        if (const tagPetData* pet = dataDispatcher.GetPetData(id)) what = pet->Name;
        break;
    case 2: what = dataDispatcher.GetStringData(kGoldText); break;
    case 3: what = dataDispatcher.GetStringData(kDiamondText); break;
    case 4: what = dataDispatcher.GetStringData(kOtherCurrencyText); break;
    default: break;
    }
    nameColor_ = nameColour;
    nameLabel_ = Label::create(dataDispatcher.GetStringData(kGainText) + "  " + what, fontName_, fontSize_);
    countLabel_ = Label::create(FormatText(" %s %u", dataDispatcher.GetStringData(kCountText), number), fontName_, fontSize_);
    if (nameLabel_) {
        nameLabel_->setAnchorPoint(Vec2(0, 0));
        nameLabel_->setPosition(Vec2(0, 0));
        nameLabel_->setColor(nameColour);
        holder->addChild(nameLabel_);
    }
    const float nameW = nameLabel_ ? nameLabel_->getContentSize().width : 0;
    const float nameH = nameLabel_ ? nameLabel_->getContentSize().height : 0;
    float countW = 0;
    if (countLabel_) {
        countLabel_->setAnchorPoint(Vec2(0, 0));
        // The name sits at the holder's origin, so this x is right under either parent. Without a
        // name it is 0.
        countLabel_->setPosition(Vec2(nameW, 0));
        countLabel_->setColor(countColor_);
        countW = countLabel_->getContentSize().width;
        if (nameLabel_) nameLabel_->addChild(countLabel_);
        else holder->addChild(countLabel_);
    }
    // A name 180 wide and a count 60 wide make a holder of 240, so the text starts 120 left of the
    // plate's centre.
    holder->setContentSize(Size(nameW + countW, nameH));
    setLayerSize(layerSize_);
    setBackColor(backColor_);
}

// The plate is moved, not scaled: at 300 x 40 its centre goes to (150, 20).
void ItemChrUnit::setLayerSize(const Size& size) {
    layerSize_ = size;
    setContentSize(size);
    if (background_) background_->setPosition(Vec2(size.width * 0.5f, size.height * 0.5f));
}

// Alpha becomes the layer's own opacity, so the default of 0 hides the fill and leaves only the
// plate and texts.
void ItemChrUnit::setBackColor(const Color4B& c) {
    backColor_ = c;
    setColor(Color3B(c.r, c.g, c.b));
    setOpacity(c.a);
}

// An action can run on one target only, so each part gets a new one. Parts that were not created
// are skipped.
void ItemChrUnit::fadePartsTo(float seconds, uint8_t opacity) {
    Node* parts[] = {nameLabel_, countLabel_, background_};
    for (Node* p : parts)
        if (p) p->runAction(FadeTo::create(seconds, opacity));
}
