/*
 * Builds and runs the tab where the player feeds chosen items into one piece of equipment to raise
 * its level. The selection lives in PropSwallowedList::vectorChosenEquip; showPreview turns it
 * into experience, a price and a predicted level, and showAttribute draws the result. Pressing the
 * button leads through StrectButtonTouchEnded and swallow to a network request. The reply reaches
 * propSwallow, which on success plays ShowEffect, and finishEffect then empties the selection and
 * redraws from the player's updated state. Much of the state is static or global, so the order in
 * which these steps clear and refill it matters.
 */
#include "scenes/pets/StrengthenLayer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/CharMapLabel.h"
#include "engine/Director.h"
#include "engine/Menu.h"
#include "engine/ProgressTimer.h"
#include "engine/SpriteFrameCache.h"
#include "net/NetDispatcher.h"
#include "net/messages/PetItemNotifications.h"
#include "scenes/pets/ChoosePet.h"
#include "scenes/pets/ChooseProp.h"
#include "scenes/pets/EquipOrderings.h"
#include "scenes/pets/ItemIcons.h"
#include "scenes/pets/PropSwallowedList.h"
#include "scenes/pets/StrengthenEquipmentLayer.h"
#include "ui/ItemLayer.h"
#include "ui/KitParts.h"
#include "ui/PopupWindow.h"
#include "ui/StretchButton.h"
#include "ui/WindowLayout.h"
#include "util/FormatText.h"
#include "util/ResourcePaths.h"
#include "util/SoundManager.h"
#include "util/TextureManager2.h"

using namespace engine;

// Highest level the equipment may reach; levelsOf clamps to it. At its initial 0 an item of level
// 0 already counts as being at the cap, so the real cap has to be set before showAttribute runs.
int beSwallowedMaxStrengthenLevel = 0;
// Price of the current selection. showPreview sets it, showCurrentState and swallow zero it, and
// the button press compares it with the player's gold.
int64_t g_gold = 0;
// While this is false the tick box does nothing and gives no message.
bool canSellectCheck = false;
// While this is false showPreview keeps the button grey whatever is selected. finishEffect sets it
// again according to whether the equipment is still below the cap.
bool canSwallow = false;
// Picture of the equipment, a child of attributeFrame_. showAttribute hangs its panel on this
// node's parent and draws nothing when there is no such parent.
ItemLayer* g_strengthenItem = nullptr;
// The panel built by the latest showAttribute. The next call removes that node and replaces it, so
// don't hold on to a copy of the pointer.
Node* g_propInfoLayer = nullptr;

tagUserItem StrengthenLayer::mCurSelEquip;
// Bar fill, 0 to 100, from which the next animation starts. It has to keep the old value until
// showAttribute has started that animation.
float StrengthenLayer::percent1 = 0;
// Written by showAttribute and read by touchEnded, so it is as recent as the last redraw of the
// panel.
bool StrengthenLayer::strengthen_level_max = false;
bool StrengthenLayer::isChooseBlueProp = false;
Node* StrengthenLayer::iconCheck = nullptr;
StretchButton* StrengthenLayer::btnSwallow = nullptr;
// Borrowed pointers to the slots, which are children of the tab.
std::vector<ItemLayer*> StrengthenLayer::vecPropAddItems;

namespace {
using kit::LayoutRow;

constexpr Size kTab(1220, 795);
constexpr Size kRight(990, 750);
constexpr Size kLeft(165, 750);
constexpr Size kAttributeFrame(670, 270);
constexpr float kSlotX[StrengthenLayer::kSlots] = {465, 625, 785, 945};
constexpr float kSlotY = 300;
constexpr float kPanelFont = 35;
const Color3B kInk(255, 246, 222);
const Color3B kYellow(255, 255, 0);
constexpr float kBarScale = 0.787952f;
constexpr int kEffectZ = 1000;
constexpr int kPopupZ = 2000;

const res::Path* const kSheets[][2] = {
    {&res::effect_uiEffect_strengthen0_plist, &res::effect_uiEffect_strengthen0_png},
    {&res::effect_uiEffect_StrengthEffect0_plist, &res::effect_uiEffect_StrengthEffect0_png},
    {&res::effect_uiEffect_ExpProgress0_plist, &res::effect_uiEffect_ExpProgress0_png},
};

// On the tab; the index of a row is the index of its node.
enum Row { kRightRow = 0, kLeftRow };
constexpr LayoutRow kRows[] = {
    LayoutRow::nineSlice(res::ui2_general_GColorBg_png, {195, 15}, kRight).anchor(0, 0),
    LayoutRow::nineSlice(res::ui2_general_GColorBg2_png, {15, 15}, kLeft).anchor(0, 0),
};
// On the right panel.
enum RightRow { kFrameRow = 0, kSwallowRow = 3 };
// The two pictures in between are not needed again, so RightRow names just rows 0 and 3. Inserting
// a row before the button means changing kSwallowRow too, because init casts that node to
// StretchButton.
constexpr LayoutRow kRightRows[] = {
    LayoutRow::nineSlice(res::ui2_general_frameAttr_png, {160, 450}, kAttributeFrame).anchor(0, 0),
    LayoutRow::picture(res::ui2_character_chrChooseSwallowedEquip_png, {495, 405}),
    LayoutRow::picture(res::ui2_character_chrChooseEquipDownBlue_png, {170, 60}).anchor(0, 0.5f),
    LayoutRow::button(res::ui2_general_btnGExecute_png, {-130, 60}, StrengthenLayer::kSwallowButton)
        .from(1, 0).caption(res::ui2_character_chrSwallow_png),
};
constexpr Vec2 kCheckAt(120, 60);
constexpr Vec2 kEquipAt(55, 105);

std::string textOf(int id) { return dataDispatcher.GetStringData(id); }

Label* label(const std::string& s, float size, const Color3B& colour = kInk) {
    Label* l = Label::create(s, kit::kFont1, size);
    if (l) l->setColor(colour);
    return l;
}

// The equipment being strengthened as the player's state has it now.
const tagUserItem* chosenEquipment() {
    // An id of 0 means nothing is chosen. The lookup can also find no item, so callers test the
    // result for null.
    if (ChooseProp::beStrengthenPropId == 0) return nullptr;
    return userLocalData.GetUserItemById(ChooseProp::beStrengthenPropId);
}

// The equipment's level at its present experience and after a gain, with both level numbers held
// at or below the cap.
struct LevelState {
    tagItemAttributeValue now;
    tagItemAttributeValue next;
    int level = 0;
    int nextLevel = 0;
};

LevelState levelsOf(const tagUserItem& item, int64_t gained) {
    LevelState s;
    const int cap = beSwallowedMaxStrengthenLevel;
    const int64_t own = static_cast<int64_t>(item.experience);
    userLocalData.getItemLevel(own, item.id, s.now, cap);
    // The room left is compared first because adding could overflow: with own = 100 and gained =
    // INT64_MAX the total stays at INT64_MAX instead of wrapping.
    const int64_t total = gained > INT64_MAX - own ? INT64_MAX : own + gained;
    userLocalData.getItemLevel(total, item.id, s.next, cap);
    s.level = std::min(s.now.level, cap);
    s.nextLevel = std::min(s.next.level, cap);
    return s;
}

// Progress inside the present level: levelExp 30 of levelSpan 120 gives 25. A span of zero or less
// gives 0, which also avoids the division, and an excess stops at 100.
float percentOf(const tagItemAttributeValue& v) {
    if (v.levelSpan <= 0 || v.levelExp <= 0) return 0;
    return std::min(100.0f, static_cast<float>(v.levelExp) / static_cast<float>(v.levelSpan) * 100);
}

// The pointers refer to the caller's vector and last only until it grows, shrinks or is cleared.
std::vector<tagUserItem*> pointersTo(std::vector<tagUserItem>& items) {
    std::vector<tagUserItem*> out;
    for (tagUserItem& i : items) out.push_back(&i);
    return out;
}

Color3B gradeColour(int grade) {
    static const Color3B kColours[] = {Color3B(255, 255, 255), Color3B(0, 238, 102), Color3B(136, 221, 255),
                                       Color3B(255, 34, 238),  Color3B(255, 238, 34), Color3B(255, 68, 17)};
    // Grades count from 1, so grade 3 takes entry 2. A grade outside 1 to 6 is shown in white.
    return grade >= 1 && grade <= 6 ? kColours[grade - 1] : kColours[0];
}

// Pieces of text one after another from x, on a line at y.
struct Piece {
    std::string text;
    Color3B colour = kInk;
    bool blinks = false;
};
void addLine(Node* panel, float x, float y, const std::vector<Piece>& pieces) {
    for (const Piece& p : pieces) {
        Label* l = label(p.text, kPanelFont, p.colour);
        if (!l) continue;
        l->setAnchorPoint(Vec2(0, 0.5f));
        l->setPosition(x, y);
        if (p.blinks) l->runAction(RepeatForever::create(Blink::create(1, 1)));
        panel->addChild(l);
        // Moves on by the width just drawn plus a gap of 6: a piece 40 wide at x = 410 puts the
        // next one at 456. A label that could not be created takes no room.
        x += l->getContentSize().width + 6;
    }
}

// Both ends are included, so 0 to 8 asks for nine frames. Names not in the cache are skipped, and
// null comes back when none was found.
Animation* framesOf(const char* format, int first, int last, float delay) {
    std::vector<SpriteFrame*> frames;
    for (int i = first; i <= last; ++i)
        if (SpriteFrame* f = SpriteFrameCache::instance().spriteFrameByName(FormatText(format, i))) frames.push_back(f);
    return frames.empty() ? nullptr : Animation::createWithSpriteFrames(frames, delay);
}

Sprite* animatedSprite(const char* format, int first, int last, float delay, bool loop) {
    Animation* animation = framesOf(format, first, last, delay);
    // Without frames the result is an empty sprite rather than null, so callers can still position
    // it and run the timed sequences that carry the effect forward.
    Sprite* s = animation ? Sprite::createWithSpriteFrame(animation->frameAt(0))
                          : Sprite::create();
    if (animation) {
        Animate* animate = Animate::create(animation);
        if (loop) s->runAction(RepeatForever::create(animate));
        else s->runAction(animate);
    }
    return s;
}
}  // namespace

// ---------------------------------------------------------------- building

StrengthenLayer* StrengthenLayer::create() { return engine::createWith<StrengthenLayer>(); }

bool StrengthenLayer::init() {
    if (!Layer::init()) return false;
    setContentSize(kTab);
    const std::vector<Node*> rows = kit::buildLayout(this, kRows);
    rightPanel_ = rows[kRightRow];
    leftPanel_ = rows[kLeftRow];

    vecPropAddItems.clear();
    for (int i = 0; i < kSlots; ++i) {
        // The frame drawn over the picture: an empty slot's plus badge stands inside it.
        ItemLayer* slot = ItemLayer::Create(res::frame_itemAdd_png, ItemBackgroundNormal, ItemBorder1);
        if (!slot) continue;
        // Makes the anchor count, so kSlotX and kSlotY give the centre of the slot.
        slot->ignoreAnchorPointForPosition(false);
        slot->setAnchorPoint(Vec2(0.5f, 0.5f));
        slot->setPosition(kSlotX[i], kSlotY);
        Node* plate = kit::nineSlice(res::ui2_general_GChrTipsFloor_png, Size(110, 40));
        plate->setPosition(slot->getContentSize().width / 2, -30);
        // The slot's index is part of the tag, which is how resetSlots and showPreview find the
        // plate again.
        slot->addChild(plate, 1, kSlotFrameTag + i);
        // Slots are added to the tab itself, not to rightPanel_, so touchBegan can compare their
        // bounding boxes with a point in the tab's own space.
        addChild(slot, 2);
        vecPropAddItems.push_back(slot);
    }

    const std::vector<Node*> right = kit::buildLayout(rightPanel_, kRightRows, this);
    attributeFrame_ = right[kFrameRow];
    attributeFrame_->setOpacity(150);
    // btnSwallow is static and a later tab overwrites it. ownSwallow_ remembers this tab's button,
    // so the destructor can tell whether the statics still belong to it.
    btnSwallow = ownSwallow_ = static_cast<StretchButton*>(right[kSwallowRow]);
    btnSwallow->SetGray(true);

    g_strengthenItem = itemicons::createEmpty();
    if (g_strengthenItem) {
        g_strengthenItem->setPosition(kEquipAt);
        attributeFrame_->addChild(g_strengthenItem, 1);
    }

    auto* box = MenuItemImage::create(res::ui2_general_GFrameCheck_png, res::ui2_general_GFrameCheck_png,
                                      [this](Node*) { callFuncForMenuChoose(); });
    Menu* menu = Menu::create({box});
    menu->setPosition(0, 0);
    box->setPosition(kCheckAt);
    rightPanel_->addChild(menu, 1);
    checkBox_ = box;
    // The tick is a separate sprite above the box; the box looks the same in both states, and
    // showing or hiding this sprite is what marks the choice.
    Sprite* tick = kit::picture(res::ui2_general_iconCheck_png);
    tick->setPosition(kCheckAt);
    tick->setVisible(isChooseBlueProp);
    rightPanel_->addChild(tick, 2);
    iconCheck = tick;

    setTouchPriority(0);
    setSwallowsTouches(false);
    setTouchMode(TouchMode::OneByOne);
    setTouchEnabled(true);

    // Last: choosing its first row shows that equipment on everything above.
    column_ = ChoosePet::create();
    if (column_) {
        column_->setPosition(kLeft.width / 2, kLeft.height / 2);
        leftPanel_->addChild(column_);
    }
    return true;
}

StrengthenLayer::~StrengthenLayer() {
    // A tab built after this one keeps its own parts.
    if (btnSwallow != ownSwallow_) return;
    // Just the shared pointers and values are reset here. The nodes belong to the scene tree and
    // go with it.
    vecPropAddItems.clear();
    iconCheck = nullptr;
    btnSwallow = nullptr;
    g_strengthenItem = nullptr;
    g_propInfoLayer = nullptr;
    isChooseBlueProp = false;
    mCurSelEquip = tagUserItem();
}

// The observer and the sprite sheets are held only while the tab is on stage, and onExit gives
// both back. A strengthening result that arrives off stage is therefore not handled here.
void StrengthenLayer::onEnter() {
    Layer::onEnter();
    NotificationCenter::instance().addObserver(this, PetItemNotification::kItemStrengthenResult,
                                               &StrengthenLayer::propSwallow);
    for (const auto& sheet : kSheets) SpriteFrameCache::instance().addSpriteFramesWithFile(*sheet[0], *sheet[1]);
}

void StrengthenLayer::onExit() {
    NotificationCenter::instance().removeAllObservers(this);
    Layer::onExit();
    for (const auto& sheet : kSheets) SpriteFrameCache::instance().removeSpriteFramesFromFile(*sheet[0]);
    // Comes after the frames have left the cache, so that textures in use only through them can be
    // released as well.
    TextureManager2::SharedTextureManager()->removeUnusedRes();
}

// The index is ignored: touches are switched for the whole tab at once.
void StrengthenLayer::ToSetTouchEnableByIndex(bool enabled, int) { setTouchEnabled(enabled); }

// Can be null when mainLayer_ is unset and the tab has no parent, so callers check before adding a
// popup or warning.
Node* StrengthenLayer::topParent() const { return mainLayer_ ? mainLayer_ : getParent(); }

// ---------------------------------------------------------------- slots and the list

bool StrengthenLayer::touchBegan(Touch* touch) {
    touchedSlot_ = -1;
    // A tab hidden through one of its ancestors must not claim the touch, so the whole chain of
    // parents is checked and not just this node.
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    const Vec2 at = convertToNodeSpace(touch->getLocation());
    for (size_t i = 0; i < vecPropAddItems.size(); ++i)
        if (vecPropAddItems[i]->boundingBox().containsPoint(at)) {
            touchedSlot_ = int(i);
            return true;
        }
    return false;
}

void StrengthenLayer::touchEnded(Touch* touch) {
    // The slot is copied and the member cleared before the early returns, so a touch that leads
    // nowhere leaves nothing behind for the next one.
    const int slot = touchedSlot_;
    touchedSlot_ = -1;
    // Touches may have been switched off between press and release, so the setting is checked
    // again here.
    if (slot < 0 || size_t(slot) >= vecPropAddItems.size() || !isTouchEnabled()) return;
    // The finger has to lift over the slot it pressed; sliding off cancels the tap.
    if (!vecPropAddItems[size_t(slot)]->boundingBox().containsPoint(convertToNodeSpace(touch->getLocation()))) return;
    if (ChooseProp::beStrengthenPropId == 0) return;
    Node* screen = topParent();
    // Equipment at the cap can take no more experience, so a warning appears in place of the list.
    if (strengthen_level_max) {
        if (screen) {
            const Size s = screen->getContentSize();
            TouchDispatcherLayer::SShowWarning(screen, textOf(kTextAtCap), 50, kit::kFont1, 35,
                                               Vec2(s.width / 2, s.height / 2), Color3B(255, 255, 255),
                                               Vec2(0.5f, 0.5f));
        }
        return;
    }
    Node* holder = StrengthenEquipmentLayer::outerFrame ? StrengthenEquipmentLayer::outerFrame : screen;
    if (!holder) return;
    // Copied before the list is created, so that it starts from the selection the slots are
    // showing.
    PropSwallowedList::vectorChosen = PropSwallowedList::vectorChosenEquip;
    PropSwallowedList* list = PropSwallowedList::create();
    if (!list) return;
    // Laid out in the window's space, wherever the frame stands.
    list->setPosition(holder->convertToNodeSpace(Vec2(0, 0)));
    holder->addChild(list, kPopupZ);
}

void StrengthenLayer::resetSlots() {
    for (size_t i = 0; i < vecPropAddItems.size(); ++i) {
        ItemLayer* slot = vecPropAddItems[i];
        slot->setFrontBg(res::frame_itemAdd_png);
        slot->showQuality(false);
        // The plate stays and just the "+N" label on it is removed. Without this, showPreview
        // would stack new labels over the old ones.
        if (Node* plate = slot->getChildByTag(kSlotFrameTag + int(i)))
            if (Node* old = plate->getChildByTag(kSlotLabelTag + int(i))) old->removeFromParentAndCleanup(true);
    }
}

// ---------------------------------------------------------------- the preview

void StrengthenLayer::showCurrentState() {
    // Both totals are zeroed before the null check, so no old price remains when no equipment is
    // chosen.
    PropSwallowedList::allBeSwalllowedExp = 0;
    g_gold = 0;
    const tagUserItem* item = chosenEquipment();
    if (!item) return;
    const LevelState s = levelsOf(*item, 0);
    // Level and value are passed twice and the gain is 0, so the panel shows plain figures with no
    // arrow.
    showAttribute(s.now.needExp, s.level, s.level, s.now.value1, s.now.value1, 0, s.now.attributeType1, percent1,
                  false, false, false, item->petUid);
    if (btnSwallow) btnSwallow->SetGray(true);
}

// Recounts everything from vectorChosenEquip, so it can be called again after any change to the
// selection and also after a refused request. It redraws the slots even when no equipment is
// chosen.
void StrengthenLayer::showPreview() {
    std::vector<tagUserItem>& chosen = PropSwallowedList::vectorChosenEquip;
    tagItemExpInfo sum;
    std::vector<int64_t> perItem;
    userLocalData.getItemExp(pointersTo(chosen), sum, perItem);
    PropSwallowedList::allBeSwalllowedExp = sum.experience;
    g_gold = sum.gold;

    resetSlots();
    // Items beyond the number of slots get no picture, yet their experience and gold are already
    // in the sums.
    for (size_t i = 0; i < chosen.size() && i < vecPropAddItems.size(); ++i) {
        ItemLayer* slot = vecPropAddItems[i];
        if (const tagItemData* row = dataDispatcher.GetItems(chosen[i].itemId)) itemicons::show(slot, row);
        if (Node* plate = slot->getChildByTag(kSlotFrameTag + int(i)))
            if (Label* gain = label(FormatText("+%lld", static_cast<long long>(i < perItem.size() ? perItem[i] : 0)),
                                    30)) {
                gain->setPosition(plate->getContentSize().width / 2, plate->getContentSize().height / 2);
                plate->addChild(gain, 1, kSlotLabelTag + int(i));
            }
    }

    const tagUserItem* item = chosenEquipment();
    if (!item) {
        if (btnSwallow) btnSwallow->SetGray(true);
        return;
    }
    const LevelState s = levelsOf(*item, sum.experience);
    const bool any = !chosen.empty();
    // The bar keeps the present fill, percent1; the gain appears in the predicted level, the
    // predicted value and the blinking amount.
    showAttribute(s.now.needExp, s.level, s.nextLevel, s.now.value1, s.next.value1, sum.experience,
                  s.now.attributeType1, percent1, any, false, false, item->petUid);
    // Grey when nothing is selected, when the equipment is at the cap, when the price exceeds the
    // player's gold, or when canSwallow is off. A price equal to the gold leaves the button lit.
    const bool grey = !any || s.level >= beSwallowedMaxStrengthenLevel || sum.gold > int64_t(userLocalData.gold) ||
                      !canSwallow;
    if (btnSwallow) btnSwallow->SetGray(grey);
}

// Gives the VIP level of the first table row, in table order, with a non-zero AkeyUpgrade. With no
// such row INT_MAX makes the VIP test fail, leaving the player's level as the other way in.
int StrengthenLayer::autoFillVip() {
    for (const auto& [key, row] : dataDispatcher.vipTable)
        if (row.AkeyUpgrade != 0) return row.VIP;
    return INT_MAX;
}

void StrengthenLayer::callFuncForMenuChoose() {
    const int required = autoFillVip();
    // Either a high enough VIP level or the feature being open at the player's level is enough;
    // the refusal needs both to fail.
    if (userLocalData.vip < required &&
        !dataDispatcher.isOpen(static_cast<OpenLevel>(kAutoFillFeature), userLocalData.level)) {
        const tagOpenLevelData* open = dataDispatcher.getOpenLevel(static_cast<OpenLevel>(kAutoFillFeature));
        if (Node* screen = topParent()) {
            const Size s = screen->getContentSize();
            // INT_MAX means that no row grants the feature, so 0 is printed in its place, as it is
            // for a missing open-level row.
            TouchDispatcherLayer::SShowWarning(
                screen, FormatText(textOf(kTextVipGate), required == INT_MAX ? 0 : required, open ? open->Level : 0),
                50, kit::kFont1, 35, Vec2(s.width / 2, s.height - 200), Color3B(255, 255, 255), Vec2(0.5f, 0.5f));
        }
        return;
    }
    if (!canSellectCheck) return;
    isChooseBlueProp = !isChooseBlueProp;
    if (iconCheck) iconCheck->setVisible(isChooseBlueProp);
    // Ticking and unticking both start from an empty selection, so items picked by hand are
    // dropped as well.
    PropSwallowedList::vectorChosenEquip.clear();
    PropSwallowedList::vectorChosen.clear();
    PropSwallowedList::vecIndex.clear();
    resetSlots();
    if (!isChooseBlueProp) return showCurrentState();

    const std::vector<tagUserItem> rows = PropSwallowedList::candidates(ChooseProp::beStrengthenPropId);
    for (size_t i = 0; i < rows.size() && PropSwallowedList::vectorChosenEquip.size() < size_t(PropSwallowedList::kMaxChosen);
         ++i) {
        const tagItemData* row = dataDispatcher.GetItems(rows[i].itemId);
        // Only qualities 1 and 2 are filled in automatically; rows without item data are passed
        // over.
        if (!row || (row->Quality != 1 && row->Quality != 2)) continue;
        PropSwallowedList::vectorChosenEquip.push_back(rows[i]);
        // Stores the position in the candidate list, not in the selection: candidates of quality
        // 3, 1 and 2 give the indexes 1 and 2.
        PropSwallowedList::vecIndex.push_back(int(i));
    }
    PropSwallowedList::vectorChosen = PropSwallowedList::vectorChosenEquip;
    if (PropSwallowedList::vectorChosenEquip.empty()) return showCurrentState();
    showPreview();
}

// ---------------------------------------------------------------- swallowing

void StrengthenLayer::StrectButtonTouchEnded(int tag, Node*) {
    if (tag != kSwallowButton) return;
    // The price is checked at the press itself, against the gold the player has now, which may
    // differ from when the preview was drawn.
    if (g_gold > int64_t(userLocalData.gold)) {
        TouchDispatcherLayer::SShowWarning(btnSwallow, textOf(kTextNoGold), 50, kit::kFont1, 35, Vec2(116, 100),
                                           Color3B(255, 255, 255), Vec2(0.5f, 0.5f));
        return;
    }
    // One item of quality 3, 4 or 5 in the selection is enough to ask for confirmation before it
    // is used up.
    bool precious = false;
    for (const tagUserItem& item : PropSwallowedList::vectorChosenEquip)
        if (const tagItemData* row = dataDispatcher.GetItems(item.itemId))
            if (row->Quality >= 3 && row->Quality <= 5) precious = true;
    // The level has to be noted before the request goes out. When the reply is handled, the
    // player's state is read for the new level, and propSwallow compares the two.
    if (const tagUserItem* item = chosenEquipment()) {
        const LevelState s = levelsOf(*item, 0);
        levelBefore_ = s.level;
        valueBefore_ = s.now.value1;
    }
    if (!precious) return swallow();
    PopupWindow* popup = PopupWindow::create();
    if (!popup) return;
    popup->InitWithYesNo(res::ui2_general_btnGExecute_png, res::ui2_character_chrYes_png, res::ui2_character_chrNo_png);
    popup->SetString(textOf(kTextConfirm));
    popup->SetDelegate(this);
    if (Node* screen = topParent()) screen->addChild(popup, kPopupZ, kConfirmPopup);
}

void StrengthenLayer::OnPopupYesClicked(PopupWindow* window) {
    // The tag is read before the base handler runs, since that call deals with the window and it
    // may not be usable afterwards. The refusal popup has the same delegate, so the tag tells the
    // two apart.
    const int tag = window ? window->getTag() : 0;
    PopupWindowDelegate::OnPopupYesClicked(window);
    if (tag == kConfirmPopup) swallow();
}

void StrengthenLayer::swallow() {
    std::map<unsigned, unsigned> table;   // in ascending unique id
    // Repeated entries with one id are merged: an id selected three times is sent once with a
    // count of 3.
    for (const tagUserItem& item : PropSwallowedList::vectorChosenEquip) ++table[static_cast<unsigned>(item.id)];
    lastRequest_.assign(table.begin(), table.end());
    unsigned uids[50] = {};
    unsigned counts[50] = {};
    int n = 0;
    for (const auto& [uid, units] : table) {
        // Keeps the index inside the two arrays of 50.
        if (n >= 50) break;
        uids[n] = uid;
        counts[n] = units;
        ++n;
    }
    netDispatcher.ItemStrengthen(ChooseProp::beStrengthenPropId, n, uids, counts);
    // Only the totals are cleared. The selection itself must survive until the reply, because
    // ShowEffect takes the number of balls from it and a refusal rebuilds the totals from it.
    PropSwallowedList::allBeSwalllowedExp = 0;
    g_gold = 0;
}

void StrengthenLayer::propSwallow(const Payload& payload) {
    const int status = payload.asStatus(-1);
    if (status != 0) {
        PopupWindow* popup = PopupWindow::create();
        if (popup) {
            popup->InitWithOK(res::ui2_general_btnGExecute_png, res::ui2_character_chrOK_png);
            popup->SetString(textOf(kTextRefused));
            popup->SetDelegate(this);
            if (Node* screen = topParent()) screen->addChild(popup, kPopupZ, kRefusedPopup);
        }
        // The selection stays: its experience and gold are counted again, so the gold check of
        // the next press sees what it would cost.
        showPreview();
        return;
    }
    PropSwallowedList::vecIndex.clear();
    // Starting from the old level means that no level-up is played if the equipment can't be found
    // any more.
    int newLevel = levelBefore_;
    if (const tagUserItem* item = chosenEquipment()) {
        mCurSelEquip = *item;
        // Detects a level-up only if the player's state already holds the new experience when this
        // notification arrives.
        newLevel = levelsOf(*item, 0).level;
    }
    SoundManager::PlayEffect(res::music_sound_7_mp3);
    ShowEffect(levelBefore_, newLevel);
    if (btnSwallow) btnSwallow->SetGray(true);
    isChooseBlueProp = false;
    if (iconCheck) iconCheck->setVisible(false);
}

// ---------------------------------------------------------------- the flight

void StrengthenLayer::ShowEffect(int oldLevel, int newLevel) {
    // An effect still running is dropped together with its balls and their pending callbacks
    // before a new one begins.
    if (effect_) effect_->removeFromParentAndCleanup(true);
    TouchDispatcherLayer* blocker = TouchDispatcherLayer::Create(true, true, 0);
    if (!blocker) return;
    addChild(blocker, kEffectZ);
    effect_ = blocker;
    effectEnded_ = false;
    levelUp_ = oldLevel != newLevel;
    // One ball for each selected item, up to the number of slots.
    const int balls = static_cast<int>(std::min<size_t>(PropSwallowedList::vectorChosenEquip.size(), kSlots));
    // Both counters start equal; onFlightArrived recognises the first landing by that.
    ballsLaunched_ = balls;
    ballsInAir_ = balls;
    Vec2 target(520, 680);
    if (g_strengthenItem && g_strengthenItem->getParent()) {
        const Size s = g_strengthenItem->getContentSize();
        // The picture sits inside attributeFrame_, so its centre goes through world space to
        // become a point in the tab's space. The fixed target above serves when there is no
        // picture.
        target = convertToNodeSpace(g_strengthenItem->convertToWorldSpace(Vec2(s.width / 2, s.height / 2)));
    }
    for (int i = 0; i < balls; ++i) {
        Sprite* ball = animatedSprite("strengthenEffect%d.png", 0, 8, 0.1f, true);
        ball->setPosition(520 + 160.0f * i, 340);
        ball->setScale(0.01f);
        blocker->addChild(ball, 1);
        // The steps add up to about 2.72 seconds and are the same for each ball, so they land
        // together. Ball 2 starts at x = 840 and drifts to 850 before flying to the target.
        ball->runAction(Sequence::create(ScaleTo::create(0.01f, 1), DelayTime::create(1),
                                         MoveTo::create(0.2f, Vec2(490 + 180.0f * i, 300)), MoveTo::create(1, target),
                                         DelayTime::create(0.5f), ScaleTo::create(0.01f, 0.01f),
                                         CallFuncN::create([this](Node* n) { onFlightArrived(n); })));
    }
    // With no balls there is no landing to trigger the ending, so it is started directly.
    if (balls == 0) finishEffect();
}

void StrengthenLayer::onFlightArrived(Node* ball) {
    // Must be read before the decrement: with three balls the first landing sees 3 == 3, the
    // second 2 against 3.
    const bool first = ballsInAir_ == ballsLaunched_;
    --ballsInAir_;
    // The position is saved first because removing the ball may destroy it.
    const Vec2 at = ball->getPosition();
    ball->removeFromParentAndCleanup(true);
    if (!effect_) return;
    if (levelUp_) {
        // On a level-up the first landing starts the single burst and the other balls just vanish.
        if (!first) return;
        Sprite* burst = animatedSprite("Strengthen%d.png", 0, 10, 0.1f, false);
        burst->setPosition(at);
        effect_->addChild(burst, 2);
        // The wait of 1.1 seconds matches the burst's eleven frames of 0.1 seconds.
        burst->runAction(Sequence::create(DelayTime::create(1.1f), CallFunc::create([this] { finishEffect(); }),
                                          RemoveSelf::create()));
        return;
    }
    // Without a level-up the last ball to land ends the flight.
    if (ballsInAir_ <= 0) finishEffect();
}

// effectEnded_ lets the ending run once per effect, even if it is asked for again while the shine
// is playing.
void StrengthenLayer::finishEffect() {
    if (effectEnded_ || !effect_) return;
    effectEnded_ = true;
    Sprite* shine = animatedSprite("exp17000%d.png", 1, 5, 0.2f, false);
    Vec2 at(750, 575);
    if (attributeFrame_) at = convertToNodeSpace(attributeFrame_->convertToWorldSpace(Vec2(395, 110)));
    shine->setPosition(at);
    effect_->addChild(shine, 3);
    // One second covers the shine's five frames of 0.2 seconds; the real figures are drawn after
    // that.
    shine->runAction(Sequence::create(DelayTime::create(1.0f), CallFunc::create([this] {
                                          if (effect_) effect_->removeFromParentAndCleanup(true);
                                          effect_ = nullptr;
                                          const tagUserItem* item = chosenEquipment();
                                          // The used items leave the selection here and not in
                                          // propSwallow, so the slots keep their pictures while
                                          // the balls fly.
                                          PropSwallowedList::vectorChosenEquip.clear();
                                          PropSwallowedList::vectorChosen.clear();
                                          resetSlots();
                                          if (!item) return;
                                          mCurSelEquip = *item;
                                          const LevelState s = levelsOf(*item, 0);
                                          const float percent =
                                              s.level < beSwallowedMaxStrengthenLevel ? percentOf(s.now) : 0;
                                          showAttribute(s.now.needExp, s.level, s.level, s.now.value1, s.now.value1, 0,
                                                        s.now.attributeType1, percent, false, true, levelUp_,
                                                        item->petUid);
                                          // Updated after showAttribute, which has just used the
                                          // old value as the start of the bar's movement. Swapping
                                          // the two would leave the bar nothing to animate.
                                          percent1 = percent;
                                          canSwallow = s.level < beSwallowedMaxStrengthenLevel;
                                      })));
}

// ---------------------------------------------------------------- the attribute panel

std::string StrengthenLayer::getTypeValue(int type) {
    // Types 1 to 28 map to consecutive text ids after kTextAttributeBase; another type gives an
    // empty name.
    return type >= 1 && type <= 28 ? textOf(kTextAttributeBase + type) : std::string();
}

// Rebuilds the whole panel on each call rather than updating labels. showNext adds the predicted
// figures, animate moves the bar from percent1 to percent, and levelUp makes that movement pass
// through a full bar.
void StrengthenLayer::showAttribute(int64_t stillNeeded, int level, int nextLevel, int value, int nextValue,
                                    int64_t gained, int attributeType, float percent, bool showNext, bool animate,
                                    bool levelUp, int wearerPetUid) {
    if (!g_strengthenItem || !g_strengthenItem->getParent()) return;
    Node* parent = g_strengthenItem->getParent();
    if (Node* old = parent->getChildByTag(kPanelTag)) old->removeFromParentAndCleanup(true);
    Node* panel = Node::create();
    parent->addChild(panel, 2, kPanelTag);
    g_propInfoLayer = panel;

    const int cap = beSwallowedMaxStrengthenLevel;
    const bool belowCap = level < cap;
    const std::string arrow = textOf(kTextArrow);
    addLine(panel, 220, 215, {{textOf(kTextStillNeeded)}});
    addLine(panel, 410, 215, {{FormatText("%lld", static_cast<long long>(std::max<int64_t>(0, stillNeeded)))}});

    addLine(panel, 220, 165, {{textOf(kTextLevel)}});
    // A side effect that touchEnded relies on: drawing the panel also records whether the
    // equipment is at the cap.
    strengthen_level_max = !belowCap;
    if (showNext && belowCap) {
        // For level 4, predicted level 6 and cap 10 this reads 4, the arrow, a yellow 6, then
        // (10). At the cap the other branch prints 10(Max).
        addLine(panel, 410, 165,
                {{FormatText("%d", level)}, {arrow}, {FormatText("%d", nextLevel), kYellow}, {FormatText("(%d)", cap)}});
    } else {
        addLine(panel, 410, 165, {{belowCap ? FormatText("%d", level) : FormatText("%d(Max)", level)}});
    }

    addLine(panel, 220, 115, {{getTypeValue(attributeType)}});
    if (showNext) {
        if (belowCap) addLine(panel, 410, 115, {{FormatText("%d", value)}, {arrow}, {FormatText("%d", nextValue), kYellow, true}});
        else addLine(panel, 410, 115, {{"Max"}});
    } else {
        addLine(panel, 410, 115, {{FormatText("%d", value)}});
    }

    addLine(panel, 220, 65, {{textOf(kTextWearer)}});
    // Stays at the nobody text when the pet id is 0, and also when the pet or its data row isn't
    // found.
    Piece wearer{textOf(kTextNobody)};
    if (wearerPetUid != 0)
        if (const tagUserPet* pet = userLocalData.GetUserPetById(wearerPetUid))
            if (const tagPetData* row = dataDispatcher.GetPetData(pet->petId)) wearer = Piece{row->Name, gradeColour(row->GrowUpType)};
    addLine(panel, 410, 65, {wearer});

    Sprite* frame = kit::picture(res::ui2_general_GExpFrame_png);
    frame->setAnchorPoint(Vec2(0, 0));
    frame->setScale(kBarScale);
    frame->setPosition(140, 6);
    panel->addChild(frame);
    Sprite* barPicture = Sprite::create(res::ui2_general_GExpProgress_png);
    ProgressTimer* bar = barPicture ? ProgressTimer::create(barPicture) : nullptr;
    if (bar) {
        bar->setType(ProgressTimer::Type::Bar);
        // The midpoint at the left edge and a change rate along x alone make the bar grow from
        // left to right at full height.
        bar->setMidpoint(Vec2(0, 0.5f));
        bar->setBarChangeRate(Vec2(1, 0));
        bar->setPosition(frame->getContentSize().width / 2, frame->getContentSize().height / 2);
        frame->addChild(bar);
        // At the cap there is no next level to fill towards, so the bar is shown empty.
        const float shown = belowCap ? std::clamp(percent, 0.0f, 100.0f) : 0;
        const float from = std::clamp(percent1, 0.0f, 100.0f);
        if (!animate) {
            bar->setPercentage(shown);
        } else if (!levelUp) {
            bar->setPercentage(from);
            // A full bar takes 2 seconds, so moving from 30 to 80 takes 1 second. fabs keeps the
            // duration positive if the fill goes down.
            bar->runAction(ProgressFromTo::create(2 * std::fabs(shown - from) / 100, from, shown));
        } else {
            bar->setPercentage(from);
            // Fills to the end, then starts again from 0: from 70 to a new 40 it takes 0.6 and
            // then 0.8 seconds. Gaining several levels still shows one wrap.
            bar->runAction(Sequence::create(ProgressFromTo::create(2 * (100 - from) / 100, from, 100),
                                            ProgressFromTo::create(2 * shown / 100, 0, shown)));
        }
    }
    Sprite* lv = kit::picture(res::ui2_character_chrLv_png);
    lv->setAnchorPoint(Vec2(0, 0.5f));
    lv->setPosition(10, 23);
    panel->addChild(lv);
    // Counts from the present level, not from the predicted nextLevel.
    if (CharMapLabel* next = CharMapLabel::create(FormatText("%d", level + 1), res::ui2_character_digits1_png, 20, 30, '/')) {
        next->setAnchorPoint(Vec2(0, 0.5f));
        next->setPosition(10 + lv->getContentSize().width + 4, 23);
        panel->addChild(next);
    }
    if (showNext && belowCap) {
        for (auto [text, x] : {std::pair<std::string, float>{"+", 530}, {FormatText("%lld", static_cast<long long>(gained)), 552}}) {
            Label* l = label(text, 30, kYellow);
            if (!l) continue;
            l->setAnchorPoint(Vec2(0, 0));
            l->setPosition(x, 15);
            l->runAction(RepeatForever::create(Blink::create(1, 1)));
            panel->addChild(l);
        }
    }
}
