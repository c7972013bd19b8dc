/*
 * Turns a table of layout rows into nodes attached to one parent. buildLayout walks the rows in
 * order, gets a node for each from makeNode, sets its anchor, scale, visibility and position, and
 * then adds it to the parent. One node is pushed per row, so result index i belongs to row i.
 */
#include "ui/WindowLayout.h"

#include <string>

#include "data/DataDispatcher.h"
#include "engine/Label.h"
#include "engine/SpriteFrameCache.h"
#include "ui/KitParts.h"
#include "ui/SpriteButton.h"
#include "ui/StretchButton.h"

using namespace engine;

namespace kit {

namespace {

Node* makeNode(const LayoutRow& row, StretchButtonDelgate* delegate, SpriteButtonDelegate* spriteDelegate) {
    switch (row.kind) {
    case LayoutRow::Kind::Picture: return picture(*row.file);
    case LayoutRow::Kind::NineSlice:
        // One positive dimension is enough to select the sized form; a size of {0, 0} keeps the
        // picture's own.
        return row.size.width > 0 || row.size.height > 0 ? nineSlice(*row.file, row.size) : nineSlice(*row.file);
    case LayoutRow::Kind::Label: {
        // A non-null text wins over textId, even when it is an empty string.
        const std::string text = row.text ? std::string(row.text) : dataDispatcher.GetStringData(row.textId);
        if (Label* l = Label::create(text, row.fontName ? row.fontName : kFont1, row.fontSize)) return l;
        return Node::create();
    }
    case LayoutRow::Kind::Button: {
        StretchButton* button = StretchButton::create();
        button->initWithBackground(*row.file, *row.file, row.tagValue);
        if (row.captionPicture) {
            Sprite* caption = picture(*row.captionPicture);
            button->AddBackgroundCenter(caption);
            // The rise is added to the position the caption has after centring, so this must
            // follow AddBackgroundCenter.
            caption->setPositionY(caption->getPositionY() + row.captionRise);
        }
        if (delegate) button->SetDelegate(delegate);
        return button;
    }
    case LayoutRow::Kind::Frame:
        if (SpriteFrameCache::instance().spriteFrameByName(*row.file)) {
            if (Sprite* s = Sprite::createWithSpriteFrameName(*row.file)) return s;
        }
        // The fallback is still a Sprite, so a caller may cast this row's node to Sprite* whether
        // or not the frame was found.
        return Sprite::create();
    case LayoutRow::Kind::FrameButton:
        if (SpriteFrameCache::instance().spriteFrameByName(*row.file)) {
            if (SpriteButton* b = SpriteButton::createWithFrameName(*row.file, row.tagValue)) {
                if (spriteDelegate) b->SetDelegate(spriteDelegate);
                return b;
            }
        }
        return Node::create();
    }
    return Node::create();
}

}  // namespace

std::vector<Node*> buildLayout(Node* parent, const LayoutRow* rows, size_t count, StretchButtonDelgate* delegate,
                               SpriteButtonDelegate* spriteDelegate) {
    std::vector<Node*> nodes;
    // Without a parent the result is empty, so callers must not index it by row in that case.
    if (!parent) return nodes;
    nodes.reserve(count);
    const Size box = parent->getContentSize();
    for (size_t i = 0; i < count; ++i) {
        const LayoutRow& row = rows[i];
        Node* node = makeNode(row, delegate, spriteDelegate);
        if (row.hasAnchor) node->setAnchorPoint(row.anchorPoint);
        if (row.scaleValue != 1) node->setScale(row.scaleValue);
        node->setVisible(row.visible);
        // With a 720 x 545 parent, at {-6, -6} and fraction (1, 1) give (714, 539).
        node->setPosition(row.at.x + row.fraction.x * box.width, row.at.y + row.fraction.y * box.height);
        const bool isButton = row.kind == LayoutRow::Kind::Button || row.kind == LayoutRow::Kind::FrameButton;
        // A button already received the row's tag when it was created, so its node is added with
        // the tag it has now.
        parent->addChild(node, row.zOrder, isButton ? node->getTag() : row.tagValue);
        nodes.push_back(node);
    }
    return nodes;
}

}  // namespace kit
