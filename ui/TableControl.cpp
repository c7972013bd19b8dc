/*
 * Keeps a row of cards over one content area and decides which card is in front. Cards are built
 * during setup, and a card's index in cards_ is also the tag of its button and of its layer. A
 * button's SelectChange and a caller's SetSelected both end in SetSelect, which swaps pictures,
 * layers and z-order and tells the delegate about the old and the new card. The current_ pointer
 * and its companions mirror the selected record, so the old card can be put back before the new
 * one is raised.
 */
#include "ui/TableControl.h"

#include "engine/NineSliceSprite.h"
#include "ui/PopUpButton.h"

using namespace engine;

TableControl* TableControl::create() { return createWith<TableControl>(); }

bool TableControl::init() {
    if (!Layer::init()) return false;
    delegate_ = nullptr;
    cards_.clear();
    nextZ_ = kFirstCardZ;
    x_ = 0;
    selected_ = -1;
    count_ = 0;
    return true;
}

bool TableControl::initWithBackground(int x0, int contentBottom, int gap, const Size& contentSize,
                                      const std::string& backgroundFile, const std::vector<TabPictures>& cards) {
    NineSliceSprite* background = NineSliceSprite::create(backgroundFile);
    if (!background) return false;
    background->setPreferredSize(contentSize);
    x_ = static_cast<float>(x0);
    contentSize_ = background->getContentSize();
    gap_ = gap;
    contentBottom_ = contentBottom;
    ignoreAnchorPointForPosition(false);
    setContentSize(Size(contentSize_.width, contentSize_.height));

    for (const auto& pair : cards) addCard(pair.first, pair.second);
    SetSelect(0);

    background->setAnchorPoint(Vec2(0, 1));
    background->setPosition(Vec2(0, contentBottom_ + contentSize_.height));
    addChild(background, kBackgroundZ);
    return true;
}

// A card that cannot be built returns before count_ moves, so the indexes stay dense: if the
// second of three fails, the third gets index 1.
void TableControl::addCard(const std::string& normal, const std::string& selected) {
    PopUpButton* card = PopUpButton::create();
    if (!card || !card->initWithBackground(normal, selected, count_)) return;
    card->SetDelegate(this);
    const Size cs = card->getContentSize();
    // The strip is as high as card and content together: 80 over 600 gives 680, where the card's
    // top edge goes.
    setContentSize(Size(contentSize_.width, cs.height + contentSize_.height));
    card->setAnchorPoint(Vec2(0, 1));
    card->setPosition(Vec2(x_, getContentSize().height));   // cards hang from the strip's top edge
    // With x0 10, cards 100 wide and a gap of 5, the cards start at 10, 115 and 220.
    x_ += cs.width + gap_;
    cardHeight_ = cs.height;

    LayerColor* layer = LayerColor::create(Color4B(0, 0, 0, 0), contentSize_.width, contentSize_.height);
    layer->ignoreAnchorPointForPosition(false);
    layer->setAnchorPoint(Vec2(0, 1));
    layer->setPosition(Vec2(0, contentBottom_ + contentSize_.height));
    layer->setTag(count_);
    layer->setVisible(false);

    addChild(card, nextZ_);
    addChild(layer, kContentZ);
    tagTableObject record;
    record.card = card;
    record.contentLayer = layer;
    record.enabled = true;
    record.zOrder = nextZ_;
    cards_.push_back(record);
    // Counts down from 100, so earlier cards overlap later ones and unselected cards lie under the
    // background at 101.
    --nextZ_;
    ++count_;
}

void TableControl::SetTableCardEnabled(int card, bool enabled) {
    if (!valid(card)) return;
    cards_[card].enabled = enabled;
    cards_[card].card->setEnabled(enabled);
}

void TableControl::SetSelected(int card) {
    if (!valid(card)) return;
    if (cards_[card].enabled) cards_[card].card->SetSelected(true);
    SetSelect(card);
}

void TableControl::SetSelect(int index) {
    if (!valid(index)) return;
    tagTableObject& next = cards_[index];
    // A disabled card leaves the selection as it is; only the delegate hears of the attempt.
    if (!next.enabled) {
        if (delegate_) delegate_->TouchDisabledCard(index);
        return;
    }
    // Selecting the current card again skips this block but still reports SelectCardChange below.
    if (current_ && current_ != next.card) {
        const int old = selected_;
        current_->SetSelected(false);
        if (currentLayer_) {
            currentLayer_->setVisible(false);
            currentLayer_->setTouchEnabled(false);
        }
        // Back to its own z-order under the background; at 102 it would stay level with the new
        // card.
        reorderChild(current_, currentZ_);
        if (delegate_) delegate_->UnselectCardChange(old, currentContent_);
    }
    selected_ = index;
    next.card->SetSelected(true);
    current_ = next.card;
    reorderChild(current_, kSelectedCardZ);
    currentLayer_ = next.contentLayer;
    currentContent_ = next.content;
    currentZ_ = next.zOrder;
    currentLayer_->setVisible(true);
    currentLayer_->setTouchEnabled(true);
    if (delegate_) delegate_->SelectCardChange(index, currentContent_);
}

void TableControl::SetCardContent(int card, Node* node, int x) {
    if (!valid(card) || !node) return;
    node->setAnchorPoint(Vec2(0, 0.5f));
    node->setPosition(Vec2(static_cast<float>(x), cardHeight_ / 2));
    cards_[card].card->addChild(node);
}

void TableControl::SetContent(int card, Node* node) {
    if (!valid(card) || !node) return;
    cards_[card].contentLayer->addChild(node, kContentZ);
    cards_[card].content = node;
    // currentContent_ is a copy of the record's pointer; without this the delegate would be handed
    // the former node.
    if (card == selected_) currentContent_ = node;
}

Node* TableControl::GetContent(int card) const { return valid(card) ? cards_[card].content : nullptr; }
