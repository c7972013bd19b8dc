/*
 * Runs the bag window: tabbed item grids beside a panel with the selected item's details and the
 * use, sell and buy-room buttons. fillList copies the user's items into one sorted list per tab,
 * ActiveAtIndex draws cells from those lists, and tab_ with selected_ picks the record that panel
 * and buttons act on. Buttons lead, at times through a count dialog or a yes/no popup, to a
 * request on netDispatcher. Notifications about item changes, sales and bought room then rebuild
 * the lists, grids and panel while the window is on stage.
 */
#include "scenes/pets/KnapsackLayer.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "engine/CharMapLabel.h"
#include "engine/Director.h"
#include "engine/SpriteFrameCache.h"
#include "net/NetDispatcher.h"
#include "net/NetNotifications.h"
#include "net/RefString.h"
#include "net/messages/PetItemNotifications.h"
#include "net/messages/TaskShopNotifications.h"
#include "scenes/economy/TreasureBag.h"
#include "scenes/pets/CountDialog.h"
#include "scenes/pets/ItemIcons.h"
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

// Holds the cell count of whichever grid was sized last, not a total over the tabs; init,
// resizeGrid and rebuildTab overwrite it just before they work out a row count.
int KnapsackLayer::knapsackCounts = 0;

namespace {
using kit::LayoutRow;

constexpr Size kWindow(1280, 960);
constexpr Size kPanel(495, 795);
constexpr Size kGridView(650, 660);
constexpr Size kCell(140, 170);
constexpr float kSpacing = 18;
constexpr float kCaptionSize = 25;
constexpr float kToastRise = 50;
constexpr float kToastSize = 35;
constexpr float kDescriptionWidth = 320;
constexpr int kDialogZ = 100;
constexpr int kPopupZ = 200;

enum Text {
    kTextRoom1 = 208, kTextRoom2 = 209, kTextRoom3 = 210, kTextNoDiamonds = 211,
    kTextDescription = 218, kTextType = 221, kTextUseLevel = 222, kTextPrice = 223,
    kTextSale = 230, kTextGain = 240, kTextGold = 241, kTextSaleCount = 242, kTextBagFull = 243,
    kTextRoomLevel = 244,
};
// Indexed by status - 1, so the order of the ids matters: status 2 shows text 215.
constexpr int kUseRefusals[] = {219, 215, 220};   // statuses 1, 2, 3

struct TabLook { const res::Path* caption; };
constexpr TabLook kTabLooks[KnapsackLayer::kTabCount] = {
    {&res::ui2_character_chr_tag_all_png},
    {&res::ui2_character_chrProp_png},
    {&res::ui2_character_chr_tag_box_png},
    {&res::ui2_character_chrEquipBtn_png},
};

// On the window picture; the index of a row is the index of its node.
enum Row { kPanelRow = 0, kUseRow, kSellRow, kBuyRoomRow, kCloseRow };
constexpr LayoutRow kRows[] = {
    LayoutRow::nineSlice(res::ui2_general_GContentBg_png, {45, 125}, kPanel).anchor(0, 0),
    LayoutRow::button(res::ui2_general_btnGExecute_png, {160, 70}, KnapsackLayer::kUse)
        .caption(res::ui2_character_chrUse_png),
    LayoutRow::button(res::ui2_general_btnGExecute_png, {420, 70}, KnapsackLayer::kSell)
        .caption(res::ui2_character_chrSale_png),
    LayoutRow::button(res::ui2_general_btnGExecute_png, {1100, 70}, KnapsackLayer::kBuyRoom)
        .caption(res::ui2_character_chrEnlarge_png),
    LayoutRow::button(res::ui2_general_btnClose_png, {-41, -41}, KnapsackLayer::kClose).from(1, 1).z(5),
};
constexpr Vec2 kTabsAt(560, 125);
constexpr Vec2 kCountAt(560, 70);
constexpr Vec2 kIconAt(kPanel.width / 2, 670);
constexpr Vec2 kNameAt(kPanel.width / 2, 560);
constexpr float kRowsTop = 490, kRowsX = 30, kRowGap = 18;

// May return null when the label cannot be made, which is why callers test the result before
// placing it.
Label* text(const std::string& s, float size, const Color3B& colour = Color3B(60, 34, 16)) {
    Label* l = Label::create(s, kit::kFont1, size);
    if (l) l->setColor(colour);
    return l;
}

std::string textOf(int id) { return dataDispatcher.GetStringData(id); }
}  // namespace

// ---------------------------------------------------------------- rules

bool KnapsackLayer::comp(const tagUserItem& a, const tagUserItem& b) {
    // Groups equal items together and orders their stacks by record id. The casts make the
    // comparison unsigned, so a negative id sorts after the positive ones. Two identical records
    // compare false both ways, as std::sort requires.
    const auto ia = static_cast<uint32_t>(a.itemId), ib = static_cast<uint32_t>(b.itemId);
    if (ia != ib) return ia < ib;
    return static_cast<uint32_t>(a.id) < static_cast<uint32_t>(b.id);
}

bool KnapsackLayer::tabHolds(int tab, int type) {
    switch (tab) {
    // Tab 0 is a list of its own rather than the sum of the others: type 5 appears here and in no
    // other tab, and type 4 appears in none.
    case 0: return type == 1 || type == 2 || type == 3 || type == 5;
    case 1: return type == 2;
    case 2: return type == 3;
    case 3: return type == 1;
    default: return false;
    }
}

int KnapsackLayer::clampCount(int count, int owned) {
    // The upper bound is raised to 1 because std::clamp needs its low bound not to exceed the high
    // one; an owned count of 0 therefore still gives 1. With 20 owned, 50 becomes 20 and -3
    // becomes 1.
    return std::clamp(count, 1, std::max(1, owned));
}

int64_t KnapsackLayer::salePrice(int count, int price) {
    // Both factors are widened before the multiplication, since the product can pass 32 bits:
    // 100000 pieces at 50000 make 5000000000. Negative input counts as 0.
    return static_cast<int64_t>(std::max(0, count)) * static_cast<int64_t>(std::max(0, price));
}

int KnapsackLayer::cellsFor(size_t records, unsigned room) {
    // Records are rounded up to whole rows, but that figure is used only when they exceed the
    // room; otherwise the room itself is the cell count. If kColumns were 4, 13 records with room
    // for 8 would give 16 cells, and 5 records would give 8. The result is at least one row and at
    // most kMaxCells.
    const size_t rounded = (records + kColumns - 1) / kColumns * kColumns;
    const size_t cells = records <= room ? size_t(room) : rounded;
    return static_cast<int>(std::min<size_t>(std::max<size_t>(cells, kColumns), kMaxCells));
}

// ---------------------------------------------------------------- building

KnapsackLayer* KnapsackLayer::Create(int tab) { return engine::createWith<KnapsackLayer>(tab); }

bool KnapsackLayer::init(int tab) {
    capacity_ = userLocalData.getMaxItemCount();
    // The lists come before the grids because cellsFor needs their sizes and ActiveAtIndex reads
    // their records.
    for (int t = 0; t < kTabCount; ++t) fillList(t);
    if (!TouchDispatcherLayer::Init(true, true, 0)) return false;
    const Size win = Director::instance().getWinSize();
    setContentSize(win);
    TreasureBag::AddTo(this);

    kit::addShade(this);
    frame_ = kit::nineSlice(res::ui2_general_GBg_png, kWindow);
    frame_->setPosition(win.width / 2, win.height / 2);
    addChild(frame_, 1);

    const std::vector<Node*> rows = kit::buildLayout(frame_, kRows, this);
    panel_ = rows[kPanelRow];
    // These casts are unchecked and rely on Row and kRows keeping the same order; a row inserted
    // in only one of them would cast the wrong node.
    use_ = static_cast<StretchButton*>(rows[kUseRow]);
    sell_ = static_cast<StretchButton*>(rows[kSellRow]);
    buyRoom_ = static_cast<StretchButton*>(rows[kBuyRoomRow]);
    close_ = static_cast<StretchButton*>(rows[kCloseRow]);

    infoIcon_ = itemicons::createEmpty();
    if (infoIcon_) {
        infoIcon_->ignoreAnchorPointForPosition(false);
        infoIcon_->setAnchorPoint(Vec2(0.5f, 0.5f));
        infoIcon_->setScale(1.3f);
        infoIcon_->setPosition(kIconAt);
        panel_->addChild(infoIcon_);
    }
    name_ = text("", 30);
    if (name_) {
        name_->setPosition(kNameAt);
        panel_->addChild(name_, 1, kNameTag);
    }
    rows_ = Node::create();
    panel_->addChild(rows_, 1);

    std::vector<TabPictures> cards(kTabCount,
                                   TabPictures(res::ui2_general_tabUnselected_png, res::ui2_general_tabSelected_png));
    tabs_ = TableControl::create();
    if (!tabs_ || !tabs_->initWithBackground(-15, -15, -30, kGridView, res::ui2_general_GContentBg_png, cards))
        return false;
    tabs_->setAnchorPoint(Vec2(0, 0));
    tabs_->setPosition(kTabsAt);
    frame_->addChild(tabs_);
    for (int t = 0; t < kTabCount; ++t) {
        Sprite* caption = kit::picture(*kTabLooks[t].caption);
        tabs_->SetCardContent(t, caption, 40);
        GridView* grid = GridView::create();
        knapsackCounts = cellsFor(lists_[t].size(), capacity_);
        grid->SetGrid(Size(kColumns, std::ceil(float(knapsackCounts) / kColumns)), kSpacing, kCell, kGridView,
                      ScrollDirection::Vertical);
        grid->setAnchorPoint(Vec2(0, 0));
        grid->setPosition(0, 0);
        grid->SetDelegate(this);
        // Grids start disabled, and SelectCardChange enables the one belonging to the chosen tab.
        grid->SetEnabled(false);
        tabs_->SetContent(t, grid);
        // Until this assignment tabOfGrid answers -1 for the grid, so an earlier ActiveAtIndex
        // call would leave its cells bare. SelectCardChange sizes the grid again through
        // resizeGrid.
        grids_[t] = grid;
    }
    // The delegate is set before the first selection so that SelectCardChange can hear of it and
    // fill the panel.
    tabs_->SetDelegate(this);
    // Only tabs 0 and 1 can be asked for on opening; 2, 3 or a number out of range opens tab 0.
    tab_ = (tab == 0 || tab == 1) ? tab : 0;
    tabs_->SetSelected(tab_);
    setKeypadEnabled(true);
    return true;
}

void KnapsackLayer::fillList(int tab) {
    // The list holds copies, so it stays as it is until the next fill even when vUserItem changes.
    // Clearing it invalidates pointers obtained from selectedRecord. Items without a config row
    // are left out, so they take no cell in any tab.
    std::vector<tagUserItem>& list = lists_[tab];
    list.clear();
    for (const tagUserItem& item : userLocalData.vUserItem) {
        const tagItemData* row = dataDispatcher.GetItems(item.itemId);
        if (row && tabHolds(tab, row->Type)) list.push_back(item);
    }
    std::sort(list.begin(), list.end(), comp);
}

void KnapsackLayer::onEnter() {
    TouchDispatcherLayer::onEnter();
    // Observers live only between onEnter and onExit, so replies that come while the window is off
    // stage are not handled here.
    auto& centre = NotificationCenter::instance();
    centre.addObserver(this, NetNotification::kItemAddChangeRemove, &KnapsackLayer::callFuncAddChangeRemove);
    centre.addObserver(this, PetItemNotification::kUserItemSellResult, &KnapsackLayer::callFuncSell);
    centre.addObserver(this, PetItemNotification::kUseItemResult, &KnapsackLayer::callFuncUse);
    centre.addObserver(this, TaskShopNotification::kBuyKnapsackResult, &KnapsackLayer::callFuncBuyKnapsack);
    SpriteFrameCache::instance().addSpriteFramesWithFile(res::effect_uiEffect_package0_plist);
    ShowUI(true);
}

void KnapsackLayer::onExit() {
    NotificationCenter::instance().removeAllObservers(this);
    TouchDispatcherLayer::onExit();
    // Undoes the load in onEnter, and comes before the sweep for unused resources so that the
    // sweep runs with these frames already dropped.
    SpriteFrameCache::instance().removeSpriteFramesFromFile(res::effect_uiEffect_package0_plist);
    TextureManager2::SharedTextureManager()->removeUnusedRes();
}

void KnapsackLayer::close() {
    // A touch outside, the close button and the back key can all end up here, so the flag keeps
    // RemoveUI from being started twice.
    if (closing_) return;
    closing_ = true;
    RemoveUI(true);
}

// A touch that begins and ends outside the window picture closes it.
bool KnapsackLayer::touchBegan(Touch* touch) {
    touchOutside_ = frame_ && !frame_->boundingBox().containsPoint(convertToNodeSpace(touch->getLocation()));
    return true;
}

void KnapsackLayer::touchEnded(Touch* touch) {
    if (!touchOutside_ || !frame_) return;
    touchOutside_ = false;
    if (!frame_->boundingBox().containsPoint(convertToNodeSpace(touch->getLocation()))) close();
}

void KnapsackLayer::keyBackClicked() {
    // The back key peels off one level at a time: the count dialog first, the window on the next
    // press.
    if (countDialog_) return closeCountDialog();
    close();
}

// ---------------------------------------------------------------- tabs and grids

int KnapsackLayer::tabOfGrid(const void* grid) const {
    // The delegate calls hand the grid over as a bare pointer, so it is matched by address; -1
    // means it is not one of this window's grids.
    for (int t = 0; t < kTabCount; ++t)
        if (grids_[t] == grid) return t;
    return -1;
}

void KnapsackLayer::SelectCardChange(int card, Node*) {
    if (card < 0 || card >= kTabCount) return;
    // Both fields are set before resizeGrid, which rewinds only the grid of tab_ and whose refill
    // marks the cell at selected_. A newly chosen tab thus starts with its first record selected.
    tab_ = card;
    selected_ = 0;
    for (int t = 0; t < kTabCount; ++t)
        if (grids_[t]) grids_[t]->SetEnabled(t == card);
    resizeGrid(card);
    showKnapsackCount(lists_[card]);
    showSelection();
}

void KnapsackLayer::UnselectCardChange(int card, Node*) {
    if (card < 0 || card >= kTabCount) return;
    if (grids_[card]) grids_[card]->SetEnabled(false);
    // Leaving tab 3 keeps selected_, but SelectCardChange sets it to 0 for the next tab anyway.
    if (card <= 2) selected_ = 0;
}

void KnapsackLayer::resizeGrid(int tab) {
    GridView* grid = grids_[tab];
    if (!grid) return;
    knapsackCounts = cellsFor(lists_[tab].size(), userLocalData.getMaxItemCount());
    grid->ResizeGrid(Size(kColumns, std::ceil(float(knapsackCounts) / kColumns)));
    if (tab == tab_) {
        // Back to the top row.
        const float contentH = grid->container() ? grid->container()->getContentSize().height : 0;
        // The offset is measured from the bottom edge, so the top row shows at view height minus
        // content height: content 1000 high gives 660 - 1000 = -340. Content shorter than the view
        // would give a positive number and is held at 0.
        grid->SetContentOffset(Vec2(0, std::min(0.0f, kGridView.height - contentH)), false);
    }
}

void KnapsackLayer::ActiveAtIndex(void* grid, Layer* cell, int index) {
    const int tab = tabOfGrid(grid);
    if (tab < 0 || !cell) return;
    const std::vector<tagUserItem>& list = lists_[tab];
    const Vec2 at(20, 35);
    // Indices past the end of the list are the free places of the bag and get an empty frame
    // without a key.
    if (index >= 0 && size_t(index) < list.size()) {
        const tagUserItem& item = list[size_t(index)];
        ItemLayer* icon = itemicons::create(dataDispatcher.GetItems(item.itemId));
        if (!icon) return;
        icon->setPosition(at);
        icon->setNum(item.amount);
        // The mark is put on only while a cell is being filled, so a change of selected_ shows
        // only after the grid is refilled.
        if (tab == tab_ && index == selected_) icon->setSelected(true, ItemSelectedItem);
        cell->addChild(icon);
        // The record id is kept on the cell so that TouchAtIndex can tell which record it was
        // drawn for. The release gives up the reference from new and leaves the cell as the
        // holder.
        RefString* key = new RefString(FormatText("%d", item.id));
        cell->setUserObject(key);
        key->release();
    } else if (ItemLayer* empty = itemicons::createEmpty()) {
        empty->setPosition(at);
        cell->addChild(empty);
    }
}

void KnapsackLayer::TouchAtIndex(void* grid, Layer* cell, int index) {
    const int tab = tabOfGrid(grid);
    // Rejects a grid that is not on show, an unknown grid (-1 never equals tab_) and taps on empty
    // places.
    if (tab != tab_ || !cell || index < 0 || size_t(index) >= lists_[tab].size()) return;
    auto* key = dynamic_cast<RefString*>(cell->getUserObject());
    // The cell's key has to match the record now at this index; a cell drawn from an earlier state
    // of the list is ignored instead of selecting a different item.
    if (!key || key->getString() != FormatText("%d", lists_[tab][size_t(index)].id)) return;
    selected_ = index;
    grids_[tab]->Reload();
    showSelection();
}

const tagUserItem* KnapsackLayer::selectedRecord() const {
    // The pointer leads into lists_[tab_] and is good only until fillList runs for that tab, so
    // callers fetch it afresh for each action. An empty tab gives null.
    const std::vector<tagUserItem>& list = lists_[tab_];
    if (selected_ < 0 || size_t(selected_) >= list.size()) return nullptr;
    return &list[size_t(selected_)];
}

void KnapsackLayer::showSelection() {
    if (const tagUserItem* item = selectedRecord()) {
        showPropItemInfo(*item);
        showPropItemBtn(*item);
    } else {
        showEmptyPanel();
    }
}

// ---------------------------------------------------------------- the panel

void KnapsackLayer::showKnapsackCount(const std::vector<tagUserItem>& list) {
    const unsigned room = userLocalData.getMaxItemCount();
    // The counter is built anew on each call; without this removal the old digits would stay
    // beneath the new ones.
    if (Node* old = frame_->getChildByTag(kCountTag)) old->removeFromParentAndCleanup(true);
    Node* holder = Node::create();
    holder->setPosition(kCountAt);
    frame_->addChild(holder, 1, kCountTag);
    // The digit picture starts at '/', the character just before '0' in ASCII, so one strip serves
    // both the numbers and the slash.
    CharMapLabel* size = CharMapLabel::create(FormatText("%d", list.size()), res::ui2_character_digits1_png, 20, 30, '/');
    CharMapLabel* total = CharMapLabel::create(FormatText("/%d", room), res::ui2_character_digits1_png, 20, 30, '/');
    if (!size || !total) return;
    size->setAnchorPoint(Vec2(0, 0.5f));
    total->setAnchorPoint(Vec2(0, 0.5f));
    total->setPositionX(size->getContentSize().width);
    // Red appears only above the limit: with room for 20, a count of 20 keeps its colour and 21
    // turns red. The count is that of the list passed in, not of the whole bag.
    if (list.size() > room) size->setColor(Color3B(255, 0, 0));
    holder->addChild(size);
    holder->addChild(total);
}

void KnapsackLayer::showPropItemInfo(const tagUserItem& item) {
    const tagItemData* row = dataDispatcher.GetItems(item.itemId);
    if (!row) return showEmptyPanel();
    itemicons::show(infoIcon_, row);
    if (name_) {
        name_->setString(row->Name);
        name_->setVisible(true);
    }
    rows_->removeAllChildren(true);
    struct Line { int caption; std::string value; float wrap; };
    // The type names follow the price caption in the string table, so type 1 reads text 224 and
    // type 5 text 228. Other types get an empty value.
    const std::string typeName = row->Type >= 1 && row->Type <= 5 ? textOf(kTextPrice + row->Type) : std::string();
    const Line lines[] = {
        {kTextType, typeName, 0},
        {kTextDescription, row->Caption, kDescriptionWidth},
        {kTextUseLevel, FormatText("%u", static_cast<unsigned>(row->UseLeve)), 0},
        {kTextPrice, FormatText("%u", static_cast<unsigned>(row->SellingPrice)), 0},
    };
    // Rows are laid out downwards from their top edges, each step taking the taller of caption and
    // value plus the gap. A 25 high caption beside a 75 high description moves y from 490 to 490 -
    // 75 - 18 = 397.
    float y = kRowsTop;
    for (const Line& line : lines) {
        Label* caption = text(textOf(line.caption), kCaptionSize);
        if (!caption) continue;
        caption->setAnchorPoint(Vec2(0, 1));
        caption->setPosition(kRowsX, y);
        rows_->addChild(caption);
        float height = caption->getContentSize().height;
        const float x = kRowsX + caption->getContentSize().width + 30;
        // Only the description wraps. Its width also depends on the caption, to end 20 short of
        // the panel's edge: a caption 100 wide puts x at 160, which leaves min(320, 495 - 160 -
        // 20) = 315.
        Label* value = line.wrap > 0 ? Label::create(line.value, kit::kFont1, kCaptionSize,
                                                     Size(std::min(line.wrap, kPanel.width - x - 20), 0),
                                                     TextHAlignment::Left, TextVAlignment::Top)
                                     : text(line.value, kCaptionSize);
        if (value) {
            value->setColor(Color3B(60, 34, 16));
            value->setAnchorPoint(Vec2(0, 1));
            value->setPosition(x, y);
            rows_->addChild(value);
            height = std::max(height, value->getContentSize().height);
        }
        y -= height + kRowGap;
    }
}

void KnapsackLayer::showPropItemBtn(const tagUserItem& item) {
    const tagItemData* row = dataDispatcher.GetItems(item.itemId);
    // Both buttons are reset first, because the previous selection may have left them grey and the
    // checks below only ever turn grey on.
    for (StretchButton* b : {use_, sell_}) {
        b->setVisible(true);
        b->SetGray(false);
    }
    if (!row) {
        use_->SetGray(true);
        sell_->SetGray(true);
        return;
    }
    // Items 36 to 50 each need a VIP level of their id minus 35: item 36 needs level 1 and item 50
    // needs level 15.
    const bool vipLocked = item.itemId >= 36 && item.itemId <= 50 && userLocalData.vip < item.itemId - 35;
    if (row->UseType == 0 || userLocalData.level < row->UseLeve || vipLocked || row->SynthesisID != 0)
        use_->SetGray(true);
    if (row->SellingPrice == 0) sell_->SetGray(true);
}

void KnapsackLayer::showEmptyPanel() {
    // The name is hidden rather than emptied; showPropItemInfo makes it visible again with the
    // next item.
    if (name_) name_->setVisible(false);
    itemicons::showEmpty(infoIcon_);
    rows_->removeAllChildren(true);
    use_->SetGray(true);
    sell_->SetGray(true);
}

// ---------------------------------------------------------------- buttons

void KnapsackLayer::toast(Node* on, int textId, const Vec2& at) { toast(on, textOf(textId), at); }

void KnapsackLayer::toast(Node* on, const std::string& s, const Vec2& at) {
    SShowWarning(on, s, kToastRise, kit::kFont1, kToastSize, at, Color3B(255, 255, 255), Vec2(0.5f, 0.5f));
}

void KnapsackLayer::StrectButtonTouchEnded(int tag, Node*) {
    const Vec2 middle(getContentSize().width / 2, getContentSize().height / 2);
    // The record is looked up on every touch because a reply may have rebuilt the list since the
    // last one. This one switch serves the window's buttons and those of the count dialog, so the
    // two sets of tags must not overlap.
    const tagUserItem* item = selectedRecord();
    const tagItemData* row = item ? dataDispatcher.GetItems(item->itemId) : nullptr;
    switch (tag) {
    case kClose: close(); break;
    case kUse:
        if (!item || !row) break;
        // A single piece leaves nothing to choose, so it skips the count dialog and is used at
        // once if the tab's list is below capacity_.
        if (item->amount < 2) {
            if (lists_[tab_].size() < capacity_) netDispatcher.UseItem(item->id, 1);
            else toast(this, kTextBagFull, middle);
        } else {
            mode_ = kUseMode;
            // The use dialog opens with the whole stack preset, while the sell dialog below starts
            // from one piece.
            useCount_ = clampCount(item->amount, item->amount);
            showPopUpWindow(row->Name, useCount_);
        }
        break;
    case kSell:
        if (!item || !row) break;
        if (item->amount < 2) {
            askSale(1);
        } else {
            mode_ = kSellMode;
            sellCount_ = 1;
            showPopUpWindow(row->Name, sellCount_);
        }
        break;
    case CountDialog::kClose: closeCountDialog(); break;
    case CountDialog::kMinus:
    case CountDialog::kPlus:
    case CountDialog::kMax: {
        if (!countDialog_ || !item) break;
        // Starts from what is in the field, so the buttons act on a number just typed. With 20
        // owned, a typed 50 becomes 20 and plus leaves it at 20; minus at 1 stays at 1.
        int count = clampCount(countDialog_->typedCount(), item->amount);
        if (tag == CountDialog::kMinus) count = clampCount(count - 1, item->amount);
        else if (tag == CountDialog::kPlus) count = clampCount(count < INT_MAX ? count + 1 : count, item->amount);
        else count = clampCount(item->amount, item->amount);
        countDialog_->setCount(count);
        (mode_ == kSellMode ? sellCount_ : useCount_) = count;
        break;
    }
    case CountDialog::kConfirm: {
        if (!countDialog_ || !item || !row) break;
        // Count and mode are read before the dialog is closed, since closing clears countDialog_.
        // The item pointer survives this, as closing does not touch the lists.
        const int count = clampCount(countDialog_->typedCount(), item->amount);
        const int mode = mode_;
        closeCountDialog();
        if (mode == kUseMode) {
            if (lists_[tab_].size() >= capacity_) {
                toast(this, kTextBagFull, middle);
                break;
            }
            useCount_ = count;
            usedName_ = row->Name;
            netDispatcher.UseItem(item->id, count);
        } else if (mode == kSellMode) {
            askSale(count);
        }
        break;
    }
    case kBuyRoom:
        // Below the required level no popup is opened; a toast over the button names the level
        // instead, or 0 when there is no config row for the feature.
        if (dataDispatcher.isOpen(static_cast<OpenLevel>(kRoomFeature), userLocalData.level)) {
            ask(kRoomPopup, textOf(kTextRoom1) + FormatText("%d", kRoomCells) + textOf(kTextRoom2) +
                                FormatText("%d", kRoomPrice) + textOf(kTextRoom3));
        } else {
            const tagOpenLevelData* open = dataDispatcher.getOpenLevel(static_cast<OpenLevel>(kRoomFeature));
            toast(buyRoom_,
                  textOf(kTextRoomLevel) + FormatText("%u", static_cast<unsigned>(open ? open->Level : 0)),
                  Vec2(buyRoom_->getContentSize().width / 2, 150));
        }
        break;
    default: break;
    }
}

void KnapsackLayer::showPopUpWindow(const std::string& name, int count) {
    // Any dialog still open goes first, so countDialog_ refers to the only one on screen.
    closeCountDialog();
    CountDialog* dialog = CountDialog::create(name, count, this, this);
    if (!dialog) return;
    countDialog_ = dialog;
    addChild(dialog, kDialogZ);
    dialog->ShowUI(false);
}

void KnapsackLayer::closeCountDialog() {
    if (!countDialog_) return;
    // The local reference keeps the dialog alive through its removal. The member is emptied
    // beforehand, so an editBoxReturn arriving during the removal finds no dialog and returns.
    RefPtr<CountDialog> dialog = countDialog_;
    countDialog_.reset();
    dialog->removeFromParentAndCleanup(true);
}

void KnapsackLayer::editBoxReturn(EditBox* box) {
    const tagUserItem* item = selectedRecord();
    // Acts only on the open dialog's own field. The text is then replaced by the clamped number,
    // so with 20 owned a typed 0 turns into 1 and 500 into 20.
    if (!countDialog_ || box != countDialog_->field() || !item) return;
    const int count = clampCount(countDialog_->typedCount(), item->amount);
    countDialog_->setCount(count);
    (mode_ == kSellMode ? sellCount_ : useCount_) = count;
}

PopupWindow* KnapsackLayer::ask(int tag, const std::string& s) {
    PopupWindow* popup = PopupWindow::create();
    if (!popup) return nullptr;
    popup->InitWithYesNo(res::ui2_general_btnGExecute_png, res::ui2_character_chrYes_png, res::ui2_character_chrNo_png);
    popup->SetString(s);
    popup->SetDelegate(this);
    // The tag is how OnPopupYesClicked later knows which question was answered, so each kind of
    // question needs its own.
    popup->setTag(tag);
    addChild(popup, kPopupZ, tag);
    return popup;
}

void KnapsackLayer::askSale(int count) {
    const tagUserItem* item = selectedRecord();
    const tagItemData* row = item ? dataDispatcher.GetItems(item->itemId) : nullptr;
    if (!row) return;
    // The clamped count is stored because SellItems is sent only after the yes, from
    // OnPopupYesClicked. The price is worked out from that same count for the question: 3 pieces
    // at 250 are announced as 750.
    sellCount_ = clampCount(count, item->amount);
    price_ = salePrice(sellCount_, row->SellingPrice);
    ask(kSalePopup, textOf(kTextSale) + "[" + row->Name + textOf(kTextSaleCount) + "]" + FormatText("%d", sellCount_) +
                        "?\n" + textOf(kTextGain) + FormatText("%lld", static_cast<long long>(price_)) +
                        textOf(kTextGold));
}

void KnapsackLayer::OnPopupYesClicked(PopupWindow* window) {
    if (!window) return;
    const int tag = window->getTag();
    // Removal may drop the last other reference while the window's own click is still being
    // handled, so this one keeps it alive to the end. The tag is read first, and a follow-up
    // question opens only after the old popup is gone.
    RefPtr<PopupWindow> keep(window);
    window->removeFromParentAndCleanup(true);
    switch (tag) {
    case kSalePopup:
        if (const tagUserItem* item = selectedRecord()) netDispatcher.SellItems(item->id, sellCount_);
        break;
    case kRoomPopup:
        // Too few diamonds lead to a second popup instead of a request; exactly kRoomPrice is
        // enough.
        if (userLocalData.diamond < kRoomPrice) ask(kNoDiamondsPopup, textOf(kTextNoDiamonds));
        else netDispatcher.buyBag();
        break;
    default: break;
    }
}

// ---------------------------------------------------------------- replies

void KnapsackLayer::callFuncUse(const Payload& payload) {
    // A payload without a status reads as -1, which matches neither branch and passes silently.
    // The lists are not rebuilt here; that happens when the item change itself is announced.
    const int status = payload.asStatus(-1);
    if (status == 0) {
        SoundManager::PlayEffect(res::music_sound_15_mp3);
    } else if (status >= 1 && status <= 3) {
        toast(use_, kUseRefusals[status - 1], Vec2(116, 100));
    }
}

void KnapsackLayer::callFuncSell(const Payload& payload) {
    // A failed sale changes nothing on screen: no rebuild and no sound.
    if (payload.asStatus(-1) != 0) return;
    rebuildAll();
    SoundManager::PlayEffect(res::music_sound_19_mp3);
}

void KnapsackLayer::callFuncBuyKnapsack(const Payload& payload) {
    if (payload.asStatus(-1) != 0) return;
    rebuildAll();
}

void KnapsackLayer::callFuncAddChangeRemove(const Payload&) { rebuildAll(); }

void KnapsackLayer::rebuildAll() {
    ReloadgridViewProp();
    ReloadgridViewBoxList();
    ReloadGridViewStuffList();
    ReloadgridViewEquipList();
    // Comes after the four reloads so that the number is taken from the list as it stands then.
    showKnapsackCount(lists_[tab_]);
}

void KnapsackLayer::rebuildTab(int tab) {
    // Only the tab on show owns selected_ and the panel, so the other tabs just get a new list and
    // grid.
    const bool current = tab == tab_;
    int keptId = 0;
    bool kept = false;
    if (current && !lists_[tab].empty()) {
        if (const tagUserItem* item = selectedRecord()) {
            // The id is copied out because fillList clears the list that item points into.
            keptId = item->id;
            kept = true;
        }
    }
    const int oldIndex = selected_;
    fillList(tab);
    if (current) {
        const std::vector<tagUserItem>& list = lists_[tab];
        int index = std::max(0, oldIndex - 1);   // the record went: the one before it
        // The selection follows the record, not the position: if new items push it from index 4 to
        // 6, selected_ becomes 6. If it is gone, index 4 falls back to 3 and 0 stays 0.
        if (kept)
            for (size_t i = 0; i < list.size(); ++i)
                if (list[i].id == keptId) index = int(i);
        // The list may have shrunk by more than one record: from old index 8 the fallback is 7,
        // but with 3 records left it becomes 2. This is settled before the grid is resized, since
        // refilling the cells reads selected_.
        selected_ = list.empty() ? 0 : std::min(index, int(list.size()) - 1);
    }
    if (GridView* grid = grids_[tab]) {
        // Room bought since the window opened shows as cells at once.
        knapsackCounts = cellsFor(lists_[tab].size(), userLocalData.getMaxItemCount());
        // The rows on show stay where they are; the cells are filled again.
        grid->ResizeGrid(Size(kColumns, std::ceil(float(knapsackCounts) / kColumns)));
    }
    // Runs even when the same record stays selected, as its amount or the user's level may have
    // changed what the panel and buttons should show.
    if (current) showSelection();
}
