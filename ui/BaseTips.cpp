/*
 * Builds the frame, title and icon that tip cards share and offers helpers for filling a card.
 * Create picks the concrete card by item type, init lays the three parts out at the default
 * height, and layoutCard places them again once the real height is known. Any of the three can be
 * null when its creation fails, so later steps test them before use. A touch that ends outside the
 * frame removes the card.
 */
#include "ui/BaseTips.h"

#include "data/DataDispatcher.h"
#include "engine/Sprite.h"
#include "ui/EquipBaseTips.h"
#include "ui/ItemBaseTips.h"
#include "ui/ItemLayer.h"
#include "ui/PetBaseTips.h"
#include "util/ResourcePaths.h"

using namespace engine;

namespace {
constexpr const char* kFont = "DroidSansFallback1.ttf";
constexpr int kDefaultTitle = 10645;
}  // namespace

BaseTips* BaseTips::Create(tagItemData* item) {
    if (!item) return nullptr;
    switch (item->Type) {
    case 1: return EquipBaseTips::CreateWidthEquip(item);
    // The pet card is built from the pet's own record; the item only supplies the PetID used to
    // look it up.
    case 4: return PetBaseTips::CreateWidthPetData(dataDispatcher.GetPetData(item->PetID));
    case 2:
    case 3:
    case 5: return ItemBaseTips::CreateWidthItemData(item);
    default: return nullptr;
    }
}

std::string BaseTips::text(int id) { return dataDispatcher.GetStringData(id); }

bool BaseTips::init() {
    if (!TouchDispatcherLayer::Init(true, true, 0)) return false;
    frame_ = NineSliceSprite::create(res::ui2_general_tipsBorder_png);
    setContentSize(Size(kWidth, kHeight));
    if (frame_) {
        frame_->setPreferredSize(Size(kWidth, kHeight));
        frame_->setPosition(Vec2(kWidth / 2, kHeight / 2));
        addChild(frame_);
    }
    title_ = Label::create(text(kDefaultTitle), kFont, 40);
    if (title_) {
        title_->setAnchorPoint(Vec2(0.5f, 1));
        title_->setPosition(Vec2(kWidth * 0.5f, kHeight - 50));
        addChild(title_, 1);
    }
    icon_ = ItemLayer::Create(res::frame_itemIcon10frameProp1_png, ItemBackgroundNormal, ItemBorder2);
    if (icon_) {
        // Makes setPosition place the anchor point, here the top right corner, so the icon grows
        // to the left and down from it.
        icon_->ignoreAnchorPointForPosition(false);
        icon_->setAnchorPoint(Vec2(1, 1));
        const float titleH = title_ ? title_->getContentSize().height : 0;
        // The icon hangs 20 below the title: with a title 48 high its top is at 420 - 50 - 48 - 20
        // = 302 and its right edge at 600.
        icon_->setPosition(Vec2(kWidth - 40, kHeight - 50 - titleH - 20));
        addChild(icon_, 1);
    }
    return true;
}

// Repeats init's geometry for another height; at 600 the title's top moves to 550. Rows, texts and
// separators already added keep their y, which counts from the bottom edge.
void BaseTips::layoutCard(float height) {
    setContentSize(Size(kWidth, height));
    if (frame_) {
        frame_->setPreferredSize(Size(kWidth, height));
        frame_->setPosition(Vec2(kWidth / 2, height / 2));
    }
    const float titleY = height - 50;
    if (title_) title_->setPosition(Vec2(kWidth / 2, titleY));
    if (icon_) icon_->setPosition(Vec2(600, titleY - (title_ ? title_->getContentSize().height : 0) - 20));
}

Label* BaseTips::addRow(const std::string& label, const std::string& value, float y) {
    Label* row = Label::create(label, kFont, 30);
    if (!row) return nullptr;
    row->setColor(Color3B(0, 0, 0));
    row->setAnchorPoint(Vec2(0, 1));
    row->setPosition(Vec2(40, y));
    if (Label* v = Label::create(value, kFont, 30)) {
        v->setColor(Color3B(0, 0, 0));
        v->setAnchorPoint(Vec2(0, 0.5f));
        // The value is a child of the row, so 140 counts from the row's left edge and lands at x
        // 180 on the card.
        v->setPosition(Vec2(140, row->getContentSize().height * 0.5f));
        row->addChild(v);
    }
    addChild(row, 1);
    return row;
}

Label* BaseTips::addText(const std::string& s, float width, float x, float y, const Color3B& colour) {
    // A positive width wraps the text at that width and lets the height grow; zero or less leaves
    // it unwrapped.
    Label* l = width > 0 ? Label::create(s, kFont, 30, Size(width, 0), TextHAlignment::Left) : Label::create(s, kFont, 30);
    if (!l) return nullptr;
    l->setColor(colour);
    l->setAnchorPoint(Vec2(0, 1));
    l->setPosition(Vec2(x, y));
    addChild(l, 1);
    return l;
}

Node* BaseTips::addSeparator(float y) {
    Sprite* s = Sprite::create(res::ui2_general_GCutoff3_png);
    if (!s) return nullptr;
    s->setPosition(Vec2(kWidth / 2, y));
    addChild(s, 1);
    return s;
}

void BaseTips::setIcon(const std::string& icon) {
    if (icon_ && !icon.empty()) icon_->setFrontBg(icon);
}

void BaseTips::touchEnded(Touch* touch) {
    if (!frame_ || !frame_->getParent()) return;
    // boundingBox is in the coordinates of the frame's parent, so the touch point is converted to
    // that space before the test.
    const Vec2 p = frame_->getParent()->convertToNodeSpace(touch->getLocation());
    if (frame_->boundingBox().containsPoint(p)) return;
    RefPtr<BaseTips> keep(this);   // alive until this handler returns
    removeFromParentAndCleanup(true);
}
