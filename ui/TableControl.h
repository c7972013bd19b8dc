#pragma once
// A tab strip: a row of tab cards over one content area; each card owns a content layer shown
// only while the card is selected; cards can be disabled.
#include <string>
#include <utility>
#include <vector>

#include "engine/Layer.h"
#include "ui/Delegates.h"

class PopUpButton;

class TableControlDelgate {
public:
    virtual ~TableControlDelgate() = default;
    virtual void UnselectCardChange(int card, engine::Node* content) {}
    virtual void SelectCardChange(int card, engine::Node* content) {}
    virtual void TouchDisabledCard(int card) {}
};

struct tagTableObject {
    PopUpButton* card = nullptr;
    engine::LayerColor* contentLayer = nullptr;   // its node tag is the card index
    engine::Node* content = nullptr;              // set by SetContent
    bool enabled = true;
    int zOrder = 0;                               // the card's own z-order
};

// One card's (normal, selected) pictures.
using TabPictures = std::pair<std::string, std::string>;

class TableControl : public engine::Layer, public TableControlDelgate, public PopUpButtonDelgate {
public:
    static constexpr int kFirstCardZ = 100;
    static constexpr int kBackgroundZ = 101;
    static constexpr int kSelectedCardZ = 102;
    static constexpr int kContentZ = 103;

    static TableControl* create();
    bool init() override;
    const char* typeName() const override { return "TableControl"; }

    // False when the background picture is missing; a card whose pictures are missing is left out.
    bool initWithBackground(int x0, int contentBottom, int gap, const engine::Size& contentSize,
                            const std::string& backgroundFile, const std::vector<TabPictures>& cards);
    void SetDelegate(TableControlDelgate* d) { delegate_ = d; }
    void SetTableCardEnabled(int card, bool enabled);
    void SetSelected(int card);
    void SetCardContent(int card, engine::Node* node, int x);
    void SetContent(int card, engine::Node* node);
    engine::Node* GetContent(int card) const;

    void SelectChange(int tag, bool) override { SetSelect(tag); }

    int selectedIndex() const { return selected_; }
    int cardCount() const { return count_; }
    const std::vector<tagTableObject>& cards() const { return cards_; }

private:
    void addCard(const std::string& normal, const std::string& selected);
    void SetSelect(int index);
    bool valid(int card) const { return card >= 0 && card < static_cast<int>(cards_.size()); }

    std::vector<tagTableObject> cards_;
    TableControlDelgate* delegate_ = nullptr;
    engine::Size contentSize_;
    PopUpButton* current_ = nullptr;
    engine::LayerColor* currentLayer_ = nullptr;
    engine::Node* currentContent_ = nullptr;
    int currentZ_ = 0;
    int gap_ = 0;
    int contentBottom_ = 0;
    float x_ = 0;
    float cardHeight_ = 0;
    int selected_ = -1;
    int count_ = 0;
    int nextZ_ = kFirstCardZ;
};
