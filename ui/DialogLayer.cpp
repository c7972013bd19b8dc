/*
 * Builds a dialog whose title, text and action caption follow its type and whose height follows
 * its text. Init creates the parts, measures the label and only then sets the final sizes and
 * positions. Button presses arrive in StrectButtonTouchEnded: OK just removes the dialog, while
 * the action button removes it and opens what belongs to the type. That is a BuyDialog for
 * vitality and, for the other three, a node from a factory registered through setScreenFactory.
 */
#include "ui/DialogLayer.h"

#include "data/DataDispatcher.h"
#include "engine/Director.h"
#include "engine/NineSliceSprite.h"
#include "ui/BuyDialog.h"
#include "ui/StretchButton.h"
#include "util/GlobalEntity.h"
#include "util/ResourcePaths.h"

using namespace engine;

namespace {
constexpr int kFirstText = 10665;

struct Look { const res::Path* title; const res::Path* caption; };
// Indexed by lookOf, so the rows must stay in the order of the DialogType values; the text ids
// counted from kFirstText follow the same order.
const Look kLooks[] = {
    {&res::ui2_character_chrTiliLackTitle_png, &res::ui2_character_chrBuyTiliBtn_png},
    {&res::ui2_character_chrPetFullTitle_png, &res::ui2_character_chrPetFusionBtn_png},
    {&res::ui2_character_chrEquipFullTitle_png, &res::ui2_character_chrEnhanceEquipeBtn_png},
    {&res::ui2_character_chrBagFullTitle_png, &res::ui2_character_chrAddBagBtn_png},
};

int lookOf(DialogType t) { return (t >= 0 && t <= 3) ? static_cast<int>(t) : 0; }   // others look like type 0

// The screens the action button opens sit above the kit; the application registers them.
std::function<Node*()>* screenFactories() {
    // Made on first use and shared by all dialogs. An entry stays empty until a factory is
    // registered for its type.
    static std::function<Node*()> factories[4];
    return factories;
}

StretchButton* makeButton(int tag, const std::string& caption, StretchButtonDelgate* delegate) {
    StretchButton* b = StretchButton::create();
    // A button without its background is given up, while a missing caption only leaves it blank.
    if (!b || !b->initWithBackground(res::ui2_general_btnGExecute_png, res::ui2_general_btnGExecute_png, tag)) return nullptr;
    if (Sprite* c = Sprite::create(caption)) b->AddBackgroundCenter(c);
    b->SetDelegate(delegate);
    return b;
}
}  // namespace

DialogLayer* DialogLayer::CreateDialogLayer(DialogType type) {
    return engine::createWith<DialogLayer>(type);
}

std::string DialogLayer::getLineString(std::string text) {
    // The separator is two characters, a backslash and the letter n, as they stand in the text
    // data. Each one becomes a real line break, and text without any comes back unchanged.
    const std::vector<std::string> pieces = split(std::move(text), "\\n");
    std::string out;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (i) out += '\n';
        out += pieces[i];
    }
    return out;
}

bool DialogLayer::init(DialogType type) {
    if (!TouchDispatcherLayer::Init(true, true, 0)) return false;
    type_ = type;
    const Look& look = kLooks[lookOf(type)];
    setContentSize(Size(740, 500));

    NineSliceSprite* background = NineSliceSprite::create(res::ui2_general_bgPopupFrame2_png);
    if (background) addChild(background, 0);
    NineSliceSprite* outer = NineSliceSprite::create(res::ui2_general_GPopupOuterFrame_png);
    if (outer) {
        outer->setPreferredSize(Size(740, 500));
        addChild(outer, 2);
    }
    NineSliceSprite* textFrame = NineSliceSprite::create(res::ui2_general_frameChrPopup_png);
    if (textFrame) {
        textFrame->setAnchorPoint(Vec2(0.5f, 1));
        if (outer) outer->addChild(textFrame);
        else addChild(textFrame, 2);
    }
    namePlate_ = Sprite::create(res::ui2_general_GNamePlate_png);
    if (namePlate_) {
        namePlate_->setAnchorPoint(Vec2(0.5f, 1));
        addChild(namePlate_, 2);
        title_ = Sprite::create(*look.title);
        if (title_) {
            title_->setPosition(Vec2(namePlate_->getContentSize().width / 2, namePlate_->getContentSize().height / 2));
            namePlate_->addChild(title_);
        }
    }

    // Both buttons are made here but added only at the end, once the height of the text has fixed
    // their position.
    StretchButton* action = makeButton(kActionButton, *look.caption, this);
    StretchButton* ok = makeButton(kOkButton, res::ui2_character_chrOK_png, this);

    // Type 2 gives text 10667; a type outside 0 to 3 gives 10665, in step with its title and
    // caption.
    const int textId = kFirstText + lookOf(type);
    text_ = Label::create(getLineString(dataDispatcher.GetStringData(textId)), "DroidSansFallback1.ttf", 40,
                          Size(560, 0), TextHAlignment::Left, TextVAlignment::Top);
    const float labelH = text_ ? text_->getContentSize().height : 0;
    if (textFrame) {
        // Leaves 20 above and below the text: a label 190 high gets a frame of 230, with the label
        // centred at (295, 115).
        textFrame->setPreferredSize(Size(590, labelH + 40));
        if (text_) {
            text_->setPosition(Vec2(295, (labelH + 40) / 2));
            textFrame->addChild(text_);
        }
    }

    // How far the text frame departs from 230 high, with the fraction cut off. A label of 250
    // gives 60 and a dialog 560 high; one of 110 gives -80 and 420.
    const float n = static_cast<float>(static_cast<int>(labelH + 40 - 230));
    const Size size(740, n + 500);
    setContentSize(size);
    if (outer) {
        outer->setPreferredSize(size);
        outer->setPosition(Vec2(size.width / 2, size.height / 2));
    }
    if (background) {
        background->setPreferredSize(Size(636, n + 416));
        background->setPosition(Vec2(size.width / 2, size.height / 2));
    }
    if (namePlate_) namePlate_->setPosition(Vec2(size.width * 0.5f, size.height - 40));
    float buttonY = size.height - 110 - 50;
    if (textFrame) {
        textFrame->setPosition(Vec2((outer ? outer->getContentSize().width : size.width) * 0.5f, size.height - 110));
        // The buttons sit 50 below the text frame. As the dialog grows with the text, this comes
        // out at about 110 from the bottom for any text height.
        buttonY = textFrame->getPositionY() - textFrame->getContentSize().height - 50;
    }
    if (action) {
        action->setPosition(Vec2(size.width * 0.25f, buttonY));
        addChild(action, 3);
    }
    if (ok) {
        ok->setPosition(Vec2(size.width * 0.75f, buttonY));
        addChild(ok, 3);
    }
    return true;
}

void DialogLayer::setScreenFactory(DialogType type, std::function<Node*()> factory) {
    // The range test keeps the index inside the array and ignores other types, including vitality,
    // which needs no factory. A second registration replaces the first.
    if (type >= DialogPetHouseFull && type <= DialogKnapsackFull) screenFactories()[type] = std::move(factory);
}

void DialogLayer::StrectButtonTouchEnded(int tag, Node*) {
    if (tag == kOkButton) {
        RefPtr<DialogLayer> keep(this);
        removeFromParentAndCleanup(true);
        return;
    }
    if (tag != kActionButton) return;
    RefPtr<DialogLayer> keep(this);
    // The screen that holds the node the dialog was added to; a short chain opens nothing.
    Node* screen = getParent() ? getParent()->getParent() : nullptr;
    // The screen was looked up first because the parent link is gone after this call; keep lets
    // type_ be read below.
    removeFromParentAndCleanup(true);
    if (!screen) return;
    switch (type_) {
    case DialogVitality:
        if (BuyDialog* buy = BuyDialog::Create(50, 50, 3)) {
            const Size win = Director::instance().getWinSize();
            buy->ignoreAnchorPointForPosition(false);
            buy->setAnchorPoint(Vec2(0.5f, 0.5f));
            buy->setPosition(Vec2(win.width / 2, win.height / 2));
            // Its own delegate, so that OK reaches BuyDialog's RightClick and sends the purchase.
            buy->setDelegate(buy);
            screen->addChild(buy, 0);
        }
        break;
    case DialogPetHouseFull:
    case DialogEquipmentFull:
    case DialogKnapsackFull:
        // An empty entry tests false, so a type without a factory opens nothing and the dialog
        // simply closes.
        if (const auto& make = screenFactories()[type_]) {
            if (Node* s = make()) screen->addChild(s, kOpenedScreenZ);
        }
        break;
    default: break;
    }
}
