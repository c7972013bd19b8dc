// The synthesis tab of the equipment screen: its lists, grid, recipe panel, quantity popup,
// request and effect.
#include <algorithm>
#include <climits>
#include <cmath>

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/CharMapLabel.h"
#include "engine/SpriteFrameCache.h"
#include "net/NetDispatcher.h"
#include "net/RefString.h"
#include "net/ResultObjects.h"
#include "scenes/pets/CountDialog.h"
#include "scenes/pets/EquipOrderings.h"
#include "scenes/pets/ItemIcons.h"
#include "scenes/pets/StrengthenEquipmentLayer.h"
#include "ui/ItemLayer.h"
#include "ui/KitParts.h"
#include "ui/StretchButton.h"
#include "ui/WindowLayout.h"
#include "util/FormatText.h"
#include "util/ResourcePaths.h"
#include "util/SoundManager.h"

using namespace engine;

namespace {
using kit::LayoutRow;

constexpr Size kGridView(690, 760);
constexpr Size kCell(140, 170);
constexpr float kSpacing = 25;
constexpr Size kInfo(485, 766);
constexpr Vec2 kInfoTopLeft(709, 776);
constexpr Vec2 kTargetAt(80, 680);
constexpr Vec2 kTargetNameAt(290, 680);
constexpr float kMaterialX[2] = {130, 355};
constexpr float kMaterialY[2] = {470, 270};
// Looked up with result - 1: result 1 gives 214, result 2 gives 215 and result 4 gives
// kRefusals[3], 216. The 0 keeps the place of result 3, which callFuncSynthesis does not look up.
constexpr int kRefusals[] = {214, 215, 0, 216};   // results 1, 2, 4
constexpr int kEffectZ = 1000;
constexpr int kPopupZ = 900;

// On the info panel.
enum InfoRow { kGoldCaptionRow = 3 };
const Color3B kInk(60, 34, 16);
// kGoldCaptionRow and kButtonRow are positions in this table, counted from 0. A row added or
// removed above either one means changing its number, or the colour or the button cast lands on
// the wrong node.
constexpr LayoutRow kInfoRows[] = {
    LayoutRow::nineSlice(res::ui2_general_GColorBg3_png, {17, 170}, {450, 410}).anchor(0, 0),
    LayoutRow::nineSlice(res::ui2_general_GCutoff_png, {0, 600}, {450, 8}).from(0.5f, 0),
    LayoutRow::nineSlice(res::ui2_general_GCutoff_png, {0, 155}, {450, 8}).from(0.5f, 0),
    LayoutRow::label(StrengthenEquipmentLayer::kTextGold, {160, 120}, 30).anchor(1, 0.5f),
    LayoutRow::picture(res::ui2_general_iconGold_png, {190, 120}),
    LayoutRow::button(res::ui2_general_btnGExecute_png, {0, 50}, StrengthenEquipmentLayer::kSynthesize)
        .from(0.5f, 0).caption(res::ui2_character_chrSynthetize_png),
};
enum { kButtonRow = 5 };

std::string textOf(int id) { return dataDispatcher.GetStringData(id); }

const tagSynthesisData* recipeOf(const tagUserItem& item) { return dataDispatcher.getSynthesisData(item.itemId); }

struct Pair {
    int item;
    int amount;
};
// Slots with item 0 are dropped and the rest keep their order, so a recipe that uses slots 1 and 3
// gives two pairs, drawn in the first two icons. The quantity bound, the panel and the effect all
// read the materials through here.
std::vector<Pair> usedPairs(const tagSynthesisData& r) {
    std::vector<Pair> out;
    const Pair all[] = {{r.AttachedItem1, r.Amount1}, {r.AttachedItem2, r.Amount2},
                        {r.AttachedItem3, r.Amount3}, {r.AttachedItem4, r.Amount4}};
    for (const Pair& p : all)
        if (p.item != 0) out.push_back(p);
    return out;
}

// Frames that the cache does not hold are passed over. With none at all the result is null, which
// callers must test before calling frameAt.
Animation* framesOf(const char* format, int first, int last, float delay) {
    std::vector<SpriteFrame*> frames;
    for (int i = first; i <= last; ++i)
        if (SpriteFrame* f = SpriteFrameCache::instance().spriteFrameByName(FormatText(format, i))) frames.push_back(f);
    return frames.empty() ? nullptr : Animation::createWithSpriteFrames(frames, delay);
}
}  // namespace

// ---------------------------------------------------------------- rules

int StrengthenEquipmentLayer::ownedAmount(int itemId, const std::vector<tagUserItem>& owned) {
    // An item may lie in several stacks, so their amounts are added, in 64 bits to keep the sum
    // from overflowing; the cap at INT_MAX then makes it fit the return type.
    int64_t sum = 0;
    for (const tagUserItem& i : owned)
        if (i.itemId == itemId && i.amount > 0) sum += i.amount;
    return static_cast<int>(std::min<int64_t>(sum, INT_MAX));
}

// The scarcest material sets the bound. With 10 owned of a material needed 3 at a time and 5 of
// one needed 2 at a time, 10 / 3 gives 3 and 5 / 2 gives 2, so the answer is 2. A material that is
// not owned gives 0, and a recipe without countable materials gives 1.
int StrengthenEquipmentLayer::maxQuantity(const tagSynthesisData& recipe, const std::vector<tagUserItem>& owned) {
    int most = INT_MAX;
    bool counted = false;
    for (const Pair& p : usedPairs(recipe)) {
        if (p.amount <= 0) continue;   // a material that is not needed sets no bound
        counted = true;
        most = std::min(most, ownedAmount(p.item, owned) / p.amount);
    }
    return counted ? most : 1;
}

int StrengthenEquipmentLayer::clampQuantity(int typed, int maximum) {
    // std::clamp needs a lower bound no higher than the upper one, so a maximum of 0 is raised to
    // 1. With a maximum of 7, a typed 0 gives 1 and a typed 20 gives 7.
    return std::clamp(typed, 1, std::max(1, maximum));
}

// ---------------------------------------------------------------- lists and grid

void StrengthenEquipmentLayer::initComposeItem() {
    // One item can stand in both lists: props_ serves to count materials and filled bag places,
    // entries_ feeds the grid. A later change in vUserItem shows only after the two Reload methods
    // have run.
    capacity_ = userLocalData.getMaxItemCount();
    props_.clear();
    entries_.clear();
    for (const tagUserItem& item : userLocalData.vUserItem) {
        const tagItemData* row = dataDispatcher.GetItems(item.itemId);
        if (!row) continue;
        if (row->Type == 2 || row->Type == 3 || row->Type == 5) props_.push_back(item);
        if (row->SynthesisID != 0) entries_.push_back(item);
    }
    std::sort(props_.begin(), props_.end(), compEquipList);
    std::sort(entries_.begin(), entries_.end(), compEquipList);
}

void StrengthenEquipmentLayer::buildSynthesisTab(Node* content) {
    grid_ = GridView::create();
    const size_t shown = std::max(props_.size(), entries_.size());
    // Adding kColumns - 1 before the division rounds up to whole rows: were kColumns 4, 13 items
    // would give 16 / 4 * 4 = 16 cells. The bag capacity can raise the count, one full row is the
    // minimum, and kMaxCells is applied last as the upper limit.
    const size_t rounded = (shown + kColumns - 1) / kColumns * kColumns;
    knapsackUseCounts = static_cast<int>(std::min<size_t>(std::max<size_t>(std::max<size_t>(capacity_, rounded), kColumns), kMaxCells));
    grid_->SetGrid(Size(kColumns, std::ceil(float(knapsackUseCounts) / kColumns)), kSpacing, kCell, kGridView,
                   ScrollDirection::Vertical);
    grid_->setAnchorPoint(Vec2(0, 0));
    grid_->setPosition(5, 10);
    grid_->SetDelegate(this);
    grid_->SetEnabled(false);
    content->addChild(grid_);

    info_ = Node::create();
    info_->setContentSize(kInfo);
    info_->setAnchorPoint(Vec2(0, 1));
    info_->setPosition(kInfoTopLeft);
    content->addChild(info_, 1);
    const std::vector<Node*> rows = kit::buildLayout(info_, kInfoRows, this);
    rows[kGoldCaptionRow]->setColor(kInk);
    synthesize_ = static_cast<StretchButton*>(rows[kButtonRow]);
    target_ = itemicons::createEmpty();
    if (target_) {
        target_->ignoreAnchorPointForPosition(false);
        target_->setAnchorPoint(Vec2(0.5f, 0.5f));
        target_->setPosition(kTargetAt);
        info_->addChild(target_, 1);
    }
    for (int i = 0; i < 4; ++i) {
        ItemLayer* icon = itemicons::createEmpty();
        if (!icon) continue;
        icon->ignoreAnchorPointForPosition(false);
        icon->setAnchorPoint(Vec2(0.5f, 0.5f));
        // i % 2 picks the column and i / 2 the row, from the top left: i = 2 lands at (130, 270)
        // and i = 3 at (355, 270).
        icon->setPosition(kMaterialX[i % 2], kMaterialY[i / 2]);
        info_->addChild(icon, 1);
        materials_.push_back(icon);
    }
    HideSynthetizesItemInfo();
}

void StrengthenEquipmentLayer::resizeSynthesisGrid() {
    const size_t shown = std::max(props_.size(), entries_.size());
    const size_t rounded = (shown + kColumns - 1) / kColumns * kColumns;
    // The same reckoning as in buildSynthesisTab, so the two must be changed together. Both lists
    // and capacity_ have to be up to date first.
    knapsackUseCounts = static_cast<int>(std::min<size_t>(std::max<size_t>(std::max<size_t>(capacity_, rounded), kColumns), kMaxCells));
    if (grid_) grid_->ResizeGrid(Size(kColumns, std::ceil(float(knapsackUseCounts) / kColumns)));
}

void StrengthenEquipmentLayer::scrollGridToTop() {
    if (!grid_ || !grid_->container()) return;
    const float contentH = grid_->container()->getContentSize().height;
    // The top of the list shows when the offset is the view height less the content height: for
    // content 1000 high, 760 - 1000 = -240. Content shorter than the view would give a positive
    // offset, which min turns into 0.
    grid_->SetContentOffset(Vec2(0, std::min(0.0f, kGridView.height - contentH)), false);
}

void StrengthenEquipmentLayer::ActiveAtIndex(void* grid, Layer* cell, int index) {
    if (grid != grid_ || !cell) return;
    const Vec2 at(20, 35);
    if (index >= 0 && size_t(index) < entries_.size()) {
        const tagUserItem& entry = entries_[size_t(index)];
        ItemLayer* icon = itemicons::create(dataDispatcher.GetItems(entry.itemId));
        if (!icon) return;
        icon->setPosition(at);
        icon->setNum(entry.amount);
        if (index == selected_) icon->setSelected(true, ItemSelectedItem);
        cell->addChild(icon);
        // The cell carries the id of the item drawn in it, for TouchAtIndex to compare. The
        // release gives back the reference held from new, leaving the key to the cell.
        RefString* key = new RefString(FormatText("%d", entry.id));
        cell->setUserObject(key);
        key->release();
    } else if (ItemLayer* empty = itemicons::createEmpty()) {
        empty->setPosition(at);
        cell->addChild(empty);
    }
}

void StrengthenEquipmentLayer::TouchAtIndex(void* grid, Layer* cell, int index) {
    if (grid != grid_ || !cell || index < 0 || size_t(index) >= entries_.size()) return;
    auto* key = dynamic_cast<RefString*>(cell->getUserObject());
    // A cell drawn before the list changed may show another item than the one now at this index;
    // such a tap is ignored rather than selecting an item the player did not see.
    if (!key || key->getString() != FormatText("%d", entries_[size_t(index)].id)) return;
    previous_ = selected_;
    selected_ = index;
    grid_->Reload();
    showSynthetizesItemInfo(entries_[size_t(index)]);
}

// The pointer goes into entries_ and is dead once that list is refilled, so it must be used at
// once; ReloadgridViewSynthetize copies the id out before clearing.
const tagUserItem* StrengthenEquipmentLayer::selectedSynthesis() const {
    if (selected_ < 0 || size_t(selected_) >= entries_.size()) return nullptr;
    return &entries_[size_t(selected_)];
}

// ---------------------------------------------------------------- the recipe panel

void StrengthenEquipmentLayer::showSynthetizesItemInfo(const tagUserItem& item) {
    if (!info_) return;
    info_->setVisible(true);
    // The labels and plates made for one item hang under a single node with kInfoTag, so one
    // removal clears them. The icons and the button stay and are only reset.
    if (Node* old = info_->getChildByTag(kInfoTag)) old->removeFromParentAndCleanup(true);
    Node* shown = Node::create();
    info_->addChild(shown, 2, kInfoTag);
    for (ItemLayer* m : materials_) itemicons::showEmpty(m);
    itemicons::showEmpty(target_);
    if (synthesize_) synthesize_->setVisible(true);
    const tagSynthesisData* recipe = recipeOf(item);
    const tagItemData* targetRow = recipe ? dataDispatcher.GetItems(recipe->TargetItemID) : nullptr;
    if (!recipe) {
        if (synthesize_) synthesize_->SetGray(true);
        return;
    }
    if (targetRow) itemicons::show(target_, targetRow);
    if (Label* name = Label::create(targetRow ? targetRow->Name : std::string(), kit::kFont1, 30)) {
        name->setColor(kInk);
        name->setPosition(kTargetNameAt);
        shown->addChild(name);
    }
    bool short_ = false;
    const std::vector<Pair> pairs = usedPairs(*recipe);
    for (size_t i = 0; i < pairs.size() && i < materials_.size(); ++i) {
        ItemLayer* icon = materials_[i];
        if (const tagItemData* row = dataDispatcher.GetItems(pairs[i].item)) itemicons::show(icon, row);
        const int owned = ownedAmount(pairs[i].item, props_);
        const Vec2 under = icon->getPosition() - Vec2(0, icon->getContentSize().height / 2 + 28);
        Node* plate = kit::nineSlice(res::ui2_general_coverPropDigit_png, Size(110, 40));
        plate->setOpacity(180);
        plate->setPosition(under);
        shown->addChild(plate);
        // In ASCII the slash, 47, stands right before 0, 48, so a digit map that begins at '/'
        // covers the numbers and the stroke between them, as in 3/5.
        CharMapLabel* amounts = CharMapLabel::create(FormatText("%d/%d", owned, pairs[i].amount),
                                                     res::ui2_character_digits1_png, 20, 30, '/');
        if (amounts) {
            amounts->setAnchorPoint(Vec2(0.5f, 0.5f));
            amounts->setPosition(under);
            if (owned < pairs[i].amount) amounts->setColor(Color3B(255, 0, 0));
            shown->addChild(amounts, 1);
        }
        if (owned < pairs[i].amount) short_ = true;
    }
    // One material short is enough for grey; otherwise this also lifts the grey left by an item
    // shown before.
    if (synthesize_) synthesize_->SetGray(short_);
    if (Label* gold = Label::create(FormatText("%u", static_cast<unsigned>(std::max(0, recipe->Gold))), kit::kFont1, 30)) {
        gold->setColor(kInk);
        gold->setAnchorPoint(Vec2(0, 0.5f));
        gold->setPosition(222, 120);
        shown->addChild(gold);
    }
}

void StrengthenEquipmentLayer::showSynthetizesNoItem() {
    if (!info_) return;
    info_->setVisible(true);
    if (Node* old = info_->getChildByTag(kInfoTag)) old->removeFromParentAndCleanup(true);
    for (ItemLayer* m : materials_) itemicons::showEmpty(m);
    itemicons::showEmpty(target_);
    if (synthesize_) {
        synthesize_->setVisible(true);
        synthesize_->SetGray(true);
    }
}

void StrengthenEquipmentLayer::showSynthetizesItemInfo2() {
    if (const tagUserItem* entry = selectedSynthesis()) showSynthetizesItemInfo(*entry);
    else showSynthetizesNoItem();
}

void StrengthenEquipmentLayer::HideSynthetizesItemInfo() {
    if (info_) info_->setVisible(false);
    if (synthesize_) synthesize_->setVisible(false);
}

// ---------------------------------------------------------------- synthesizing

void StrengthenEquipmentLayer::synthesize() {
    const tagUserItem* entry = selectedSynthesis();
    const tagSynthesisData* recipe = entry ? recipeOf(*entry) : nullptr;
    if (!recipe) return;
    quantity_ = 1;
    maxQuantity_ = maxQuantity(*recipe, props_);
    // From 2 upward the player chooses a quantity and confirmQuantity sends the request. Below 2
    // there is nothing to choose, so a request for one goes out from here.
    if (maxQuantity_ >= 2) {
        const tagItemData* target = dataDispatcher.GetItems(recipe->TargetItemID);
        showPopUpWindow(target ? target->Name : std::string(), quantity_);
        return;
    }
    if (props_.size() < capacity_) {
        lastTarget_.clear();
        quantitySent_ = 1;
        netDispatcher.SynthesisItem(entry->id, 1);
    } else {
        toastCentre(textOf(kTextBagFull));
    }
}

void StrengthenEquipmentLayer::showPopUpWindow(const std::string& targetName, int quantity) {
    // Comes before the new dialog is stored, because closePopup empties popup_ and popupMode_, and
    // both must be set for StrectButtonTouchEnded to read the dialog's tags.
    closePopup();
    CountDialog* dialog = CountDialog::create(targetName, quantity, this, this);
    if (!dialog) return;
    popup_ = dialog;
    popupMode_ = kPopupMode;
    lastTarget_ = targetName;
    addChild(dialog, kPopupZ);
    dialog->ShowUI(false);
}

void StrengthenEquipmentLayer::closePopup() {
    popupMode_ = 0;
    if (!popup_) return;
    // The local reference keeps the dialog alive while popup_ is emptied, so a callback during the
    // removal, such as editBoxReturn, already finds no popup.
    RefPtr<CountDialog> dialog = popup_;
    popup_.reset();
    dialog->removeFromParentAndCleanup(true);
}

void StrengthenEquipmentLayer::editBoxReturn(EditBox* box) {
    if (tableSelectIndex != kSynthesisTab || !popup_ || box != popup_->field()) return;
    const int typed = popup_->typedCount();
    // The text is corrected in place: with a maximum of 7, 12 becomes 7, 0 becomes 1 and 5 stays.
    if (typed >= maxQuantity_) popup_->field()->setText(FormatText("%u", static_cast<unsigned>(std::max(1, maxQuantity_))));
    else if (typed <= 0) popup_->field()->setText("1");
}

void StrengthenEquipmentLayer::confirmQuantity() {
    const tagUserItem* entry = selectedSynthesis();
    // The number is held as the return key would hold it, whether or not it was pressed.
    const int quantity = popup_ ? clampQuantity(popup_->typedCount(), maxQuantity_) : 1;
    closePopup();
    if (!entry) return;
    if (props_.size() < capacity_) {
        quantity_ = quantity;
        quantitySent_ = quantity;
        netDispatcher.SynthesisItem(entry->id, quantity);
    } else {
        toastCentre(textOf(kTextBagFull));
    }
}

void StrengthenEquipmentLayer::callFuncSynthesis(const Payload& payload) {
    const auto* result = payload.as<SynthesisResult>();
    if (!result) return;
    if (result->result == 0) {
        SoundManager::PlayEffect(res::music_sound_16_mp3);
        // Success only sets a flag. The effect starts with the next item change, when
        // ReloadgridViewSynthetize finds the synthesis tab open, and the panel shows the new
        // amounts once the effect is over.
        effectPending_ = true;
        return;
    }
    if (result->result == 1 || result->result == 2 || result->result == 4) {
        if (synthesize_)
            SShowWarning(synthesize_, textOf(kRefusals[result->result - 1]), 50, kit::kFont1, 35, Vec2(110, 100),
                         Color3B(255, 255, 255), Vec2(0.5f, 0.5f));
    }
}

void StrengthenEquipmentLayer::callFuncItemsChanged(const Payload&) {
    // The order matters: the second call sizes the grid from props_ and may show amounts counted
    // in it, so props_ must be refreshed by then.
    ReloadgridViewProp();
    ReloadgridViewSynthetize();
}

void StrengthenEquipmentLayer::ReloadgridViewProp() {
    capacity_ = userLocalData.getMaxItemCount();
    props_.clear();
    for (const tagUserItem& item : userLocalData.vUserItem)
        if (const tagItemData* row = dataDispatcher.GetItems(item.itemId))
            if (row->Type == 2 || row->Type == 3 || row->Type == 5) props_.push_back(item);
    std::sort(props_.begin(), props_.end(), compEquipList);
}

void StrengthenEquipmentLayer::ReloadgridViewSynthetize() {
    const bool shown = tableSelectIndex == kSynthesisTab;
    int keptId = 0;
    bool kept = false;
    if (shown)
        if (const tagUserItem* entry = selectedSynthesis()) {
            // The selection is carried over by id, since a gained or used-up item can shift the
            // indices after sorting.
            keptId = entry->id;
            kept = true;
        }
    entries_.clear();
    for (const tagUserItem& item : userLocalData.vUserItem)
        if (const tagItemData* row = dataDispatcher.GetItems(item.itemId))
            if (row->SynthesisID != 0) entries_.push_back(item);
    std::sort(entries_.begin(), entries_.end(), compEquipList);
    bool found = false;
    if (kept)
        for (size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].id == keptId) {
                selected_ = previous_ = int(i);
                found = true;
            }
    const int n = int(entries_.size());
    // When the selected item was not found again, an index past the end moves to the last entry:
    // with 5 entries and index 4, losing one leaves n = 4 and both indices become 3. Indices still
    // in range stay and name whatever item now stands there.
    if (!found && n > 0 && (n <= selected_ || n <= previous_)) selected_ = previous_ = n - 1;
    if (n == 0) selected_ = previous_ = 0;
    resizeSynthesisGrid();
    // A hidden tab needs no panel; SelectCardChange fills it when the tab is opened.
    if (!shown) return;
    if (effectPending_) runSynthesisEffect();
    else showSynthetizesItemInfo2();
}

// ---------------------------------------------------------------- the effect

void StrengthenEquipmentLayer::runSynthesisEffect() {
    const tagUserItem* entry = selectedSynthesis();
    const tagSynthesisData* recipe = entry ? recipeOf(*entry) : nullptr;
    const size_t pairs = recipe ? std::min(usedPairs(*recipe).size(), materials_.size()) : 0;
    // A run still in progress is cut off: its balls and bursts are children of this layer and go
    // with it, so the new count can start from zero.
    if (effectLayer_) effectLayer_->removeFromParentAndCleanup(true);
    effectLayer_ = nullptr;
    if (pairs == 0) {
        effectPending_ = false;
        showSynthetizesItemInfo2();
        return;
    }
    TouchDispatcherLayer* blocker = TouchDispatcherLayer::Create(true, true, 0);
    if (!blocker) return;
    addChild(blocker, kEffectZ);
    effectLayer_ = blocker;
    balls_ = int(pairs);
    ballsShot_ = 0;
    // The icons sit in the info panel and the balls on the new layer, so the icons' centres are
    // converted through world coordinates. The fixed point serves only when there is no target
    // icon.
    Vec2 target(885, 680);
    if (target_) target = blocker->convertToNodeSpace(target_->convertToWorldSpace(
                      Vec2(target_->getContentSize().width / 2, target_->getContentSize().height / 2)));
    for (size_t i = 0; i < pairs; ++i) {
        ItemLayer* icon = materials_[i];
        const Vec2 from = blocker->convertToNodeSpace(
            icon->convertToWorldSpace(Vec2(icon->getContentSize().width / 2, icon->getContentSize().height / 2)));
        Animation* spin = framesOf("packagePowerBall%d.png", 0, 9, 0.06f);
        // Without frames a bare sprite makes the same flight, so its burst is still counted and
        // the effect comes to its end.
        Sprite* ball = spin ? Sprite::createWithSpriteFrame(spin->frameAt(0)) : Sprite::create();
        if (spin) ball->runAction(RepeatForever::create(Animate::create(spin)));
        ball->setScale(0.01f);
        ball->setPosition(from);
        blocker->addChild(ball, 1);
        // Each ball starts 0.3 s after the one before and needs 1.81 s from there to its burst, so
        // the fourth starts at 0.9 s and bursts at about 2.71 s.
        ball->runAction(Sequence::create(
            DelayTime::create(0.3f * float(i)), ScaleTo::create(0.3f, 0.95f), DelayTime::create(1),
            MoveTo::create(0.2f, Vec2(from.x, from.y - 30)), MoveTo::create(0.3f, target),
            ScaleTo::create(0.01f, 0.01f), CallFuncN::create([this, target](Node* n) {
                n->removeFromParentAndCleanup(true);
                if (!effectLayer_) return;
                Animation* shot = framesOf("packageShoot%d.png", 0, 9, 0.06f);
                Sprite* burst = shot ? Sprite::createWithSpriteFrame(shot->frameAt(0)) : Sprite::create();
                burst->setPosition(target);
                effectLayer_->addChild(burst, 2);
                // The plain delay of 0.6 s equals ten frames of 0.06 s, so the timing holds
                // without pictures too. The burst is counted before RemoveSelf takes it away.
                burst->runAction(Sequence::create(shot ? static_cast<FiniteTimeAction*>(Animate::create(shot))
                                                       : DelayTime::create(0.6f),
                                                  CallFunc::create([this] { onBallShot(); }), RemoveSelf::create()));
            })));
    }
}

void StrengthenEquipmentLayer::onBallShot() {
    if (++ballsShot_ < balls_) return;
    // The last burst is still running its own step: the layer it stands on goes next frame.
    scheduleOnce("synthesis-effect-end", [this](float) {
        if (effectLayer_) effectLayer_->removeFromParentAndCleanup(true);
        effectLayer_ = nullptr;
        // Until this point the flag stays set, so an item change during the flight, with the tab
        // open, starts the effect again instead of showing the panel early.
        effectPending_ = false;
        showSynthetizesItemInfo2();
    }, 0);
}
