/*
 * Asks how many of one shop offer to buy and sends the purchase. init puts up only the shade;
 * InitWithData must follow once to build the dialog and set count_ to 1 and its upper limit
 * largest_. The buttons and the number box both change count_, which then goes back into the box
 * and into the total. buy reads the box again, checks money and room for pets, sends the request
 * and closes without waiting for an answer. closing_ makes sure the layer is removed once.
 */
#include "scenes/economy/MallBuyLayer.h"

#include <algorithm>
#include <cstdlib>

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "engine/Director.h"
#include "engine/NotificationCenter.h"
#include "net/NetDispatcher.h"
#include "scenes/economy/TMData.h"
#include "ui/ItemLayer.h"
#include "ui/KitParts.h"
#include "ui/StretchButton.h"
#include "ui/WindowLayout.h"
#include "util/FormatText.h"
#include "util/ResourcePaths.h"

using namespace engine;

namespace {
using kit::LayoutRow;

constexpr int kAboutTextId = 10301, kCountTextId = 10302, kTotalTextId = 10303, kPetsFullTextId = 6211;
constexpr int kGold = 1, kDiamonds = 2, kHonor = 3;
// Codes posted with TMD_NOTIFICATION_POPUPWINDOW. They do not follow the currency numbers:
// diamonds are currency 2 but code 0.
constexpr int kShortDiamonds = 0, kShortGold = 1, kShortHonor = 2;
constexpr Size kDialog(700, 560);
constexpr Size kBox(170, 56);

// The dialog's frame: panels, the two texts before the count and the total, the buttons.
enum Row { kBuyRow = 5, kCancelRow = 6, kCloseRow = 7 };
// The order matters: Row counts from 0, so the buy button must stay the sixth entry, with cancel
// and close after it.
constexpr LayoutRow kRows[] = {
    LayoutRow::nineSlice(res::ui2_general_bgPopupFrame_png, {0, 0}, {700, 560}).from(0.5f, 0.5f),
    LayoutRow::nineSlice(res::ui2_general_frameChrPopup_png, {0, 390}, {640, 220}).from(0.5f, 0).anchor(0.5f, 0.5f),
    LayoutRow::nineSlice(res::ui2_general_frameChrPopup_png, {0, 180}, {640, 150}).from(0.5f, 0).anchor(0.5f, 0.5f),
    LayoutRow::label(kCountTextId, {80, 215}, 30).anchor(0, 0.5f),
    LayoutRow::label(kTotalTextId, {80, 145}, 30).anchor(0, 0.5f),
    LayoutRow::button(res::ui2_general_btnGExecute_png, {-80, 20}, MallBuyLayer::kBuyTag)
        .from(0.5f, 0).anchor(1, 0).caption(res::ui2_character_chrPurchase_png).z(2),
    LayoutRow::button(res::ui2_general_btnGExecute_png, {80, 20}, MallBuyLayer::kCancelTag)
        .from(0.5f, 0).anchor(0, 0).caption(res::ui2_character_chrCancel_png).z(2),
    LayoutRow::button(res::ui2_general_btnClose_png, {-6, -6}, MallBuyLayer::kCloseTag).from(1, 1).anchor(1, 1).z(3),
};

// Currencies other than diamonds and honor are read as gold. A negative balance counts as 0, since
// the cast to unsigned would turn it into a huge sum.
uint64_t held(int currency) {
    const int v = currency == kDiamonds ? userLocalData.diamond : currency == kHonor ? userLocalData.honor : userLocalData.gold;
    return v > 0 ? static_cast<uint64_t>(v) : 0;
}
}  // namespace

MallBuyLayer* MallBuyLayer::create() { return createWith<MallBuyLayer>(); }

bool MallBuyLayer::init() {
    if (!TouchDispatcherLayer::Init(true, true, 0)) return false;
    const Size win = Director::instance().getWinSize();
    setContentSize(win);
    kit::addShade(this);
    return true;
}

bool MallBuyLayer::isPetGoods(int storeId) {
    // The range is half open: the last pet offer is kFirstPetGoods + kPetGoodsCount - 1.
    return storeId >= kFirstPetGoods && storeId < kFirstPetGoods + kPetGoodsCount;
}

void MallBuyLayer::ParseItemDescString(std::string& text) {
    // Looks for the two characters backslash and n, not a line break. Only the first pair is
    // replaced; later ones stay as written.
    const size_t at = text.find("\\n");
    if (at != std::string::npos) text.replace(at, 2, "\n");
}

bool MallBuyLayer::InitWithData(tagStoreData& row) {
    // The frame is built once; a second call changes nothing, so the layer cannot be reused for
    // another offer.
    if (frame_) return false;
    // The row is not copied: cost and buy read it later, so it must live as long as the dialog.
    row_ = &row;
    largest_ = kMaxCount;
    // A pet offer never takes the player past the pets they may hold.
    if (isPetGoods(row.ID)) {
        const int room = kMaxPets - static_cast<int>(userLocalData.vUserPet.size());
        // With 3 places free largest_ is 3. With none it is still 1, because readCountBox clamps
        // between 1 and largest_ and needs an upper bound no lower than 1; buy refuses the
        // purchase in that case.
        largest_ = static_cast<unsigned>(std::max(1, room));
    }
    count_ = 1;

    const Size win = Director::instance().getWinSize();
    frame_ = Node::create();
    frame_->setContentSize(kDialog);
    frame_->setAnchorPoint(Vec2(0.5f, 0.5f));
    frame_->setPosition(win.width / 2, win.height / 2);
    addChild(frame_, 1);
    std::vector<Node*> nodes = kit::buildLayout(frame_, kRows, this);
    buy_ = dynamic_cast<StretchButton*>(nodes[kBuyRow]);
    cancel_ = dynamic_cast<StretchButton*>(nodes[kCancelRow]);
    close_ = dynamic_cast<StretchButton*>(nodes[kCloseRow]);

    const tagItemData* item = dataDispatcher.GetItems(row.ItemID);
    std::string caption = item ? item->Caption : row.Memo;
    ParseItemDescString(caption);
    if (ItemLayer* icon = ItemLayer::Create(item ? item->Icon : std::string(), ItemBackgroundNormal, ItemBorder2)) {
        icon->setPosition(60, 330);
        if (row.Amount > 1) icon->setNum(row.Amount);
        frame_->addChild(icon, 2);
    }
    if (Label* name = Label::create(item ? item->Name : row.Name, kit::kFont1, 35)) {
        name->setAnchorPoint(Vec2(0, 0.5f));
        name->setPosition(190, 460);
        frame_->addChild(name, 2);
    }
    if (Label* about = Label::create(dataDispatcher.GetStringData(kAboutTextId) + " " + caption, kit::kFont1, 30,
                                     Size(380, 0), TextHAlignment::Left)) {
        about->setAnchorPoint(Vec2(0, 1));
        about->setPosition(190, 425);
        frame_->addChild(about, 2);
    }

    countBox_ = EditBox::create(kBox, kit::nineSlice(res::ui2_general_GInputChrFrame_png, kBox));
    countBox_->setInputMode(EditBoxInputMode::Numeric);
    countBox_->setMaxLength(kCountDigits);
    countBox_->setReturnType(KeyboardReturnType::Done);
    countBox_->setFont(kit::kFont1, 30);
    countBox_->setFontColor(Color3B(255, 255, 255));
    countBox_->setText("1");
    countBox_->setDelegate(this);
    countBox_->setAnchorPoint(Vec2(0, 0.5f));
    countBox_->setPosition(330, 215);
    frame_->addChild(countBox_, 2);

    total_ = Label::create("", kit::kFont1, 30);
    if (total_) {
        total_->setAnchorPoint(Vec2(0, 0.5f));
        total_->setPosition(330, 145);
        frame_->addChild(total_, 2);
    }
    UpdateTotalCost();
    return true;
}

void MallBuyLayer::onEnter() {
    TouchDispatcherLayer::onEnter();
    ShowUI(true);
}

StretchButton* MallBuyLayer::button(int tag) const {
    switch (tag) {
    case kBuyTag: return buy_;
    case kCancelTag: return cancel_;
    case kCloseTag: return close_;
    default: return nullptr;
    }
}

uint64_t MallBuyLayer::cost() const {
    const uint64_t price = row_ && row_->Price > 0 ? static_cast<uint64_t>(row_->Price) : 0;
    return price * count_;   // at most 10000 times a 32-bit price: no wrap
}

void MallBuyLayer::UpdateTotalCost() {
    if (total_) total_->setString(FormatText("%llu", static_cast<unsigned long long>(cost())));
}

void MallBuyLayer::AddCount(bool up) {
    if (up && count_ < largest_) ++count_;
    if (!up && count_ > 1) --count_;
    if (countBox_) countBox_->setText(FormatText("%u", count_));
    UpdateTotalCost();
}

void MallBuyLayer::readCountBox() {
    if (!countBox_) return;
    const std::string& text = countBox_->getText();
    // Digits only (the box lets nothing else in); no digits reads as 0, then 1.
    unsigned long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        // Capping at each digit keeps a long entry from overflowing: once past kMaxCount the value
        // stays at kMaxCount + 1, still too big, and the clamp below brings it down to largest_.
        value = std::min<unsigned long>(value * 10 + static_cast<unsigned long>(c - '0'), kMaxCount + 1ul);
    }
    count_ = static_cast<unsigned>(std::clamp<unsigned long>(value, 1, largest_));
    // Writes the corrected figure back, so box, count_ and total agree: with largest_ 5, an entry
    // of 12 becomes 5.
    countBox_->setText(FormatText("%u", count_));
    UpdateTotalCost();
}

void MallBuyLayer::editBoxReturn(EditBox*) { readCountBox(); }

void MallBuyLayer::toastPetsFull() {
    const Size win = Director::instance().getWinSize();
    SShowWarning(this, dataDispatcher.GetStringData(kPetsFullTextId), 50, kit::kFont1, 40,
                 Vec2(win.width / 2, win.height / 2), Color3B(255, 255, 255), Vec2(0.5f, 0.5f));
}

void MallBuyLayer::buy() {
    if (!row_ || closing_) return;
    // What the box shows is what is bought, even before its return key.
    readCountBox();
    const int currency = row_->CurrencyType;
    // Holding exactly the cost is enough. At a price of 300, four pieces cost 1200, so 1199 held
    // is refused. The dialog closes on this path, and for the three known currencies the posted
    // code tells which one is short.
    if (held(currency) < cost()) {
        const int kind = currency == kDiamonds ? kShortDiamonds : currency == kGold ? kShortGold
                         : currency == kHonor  ? kShortHonor
                                               : -1;
        if (kind >= 0) NotificationCenter::instance().post(TMData::TMD_NOTIFICATION_POPUPWINDOW, Payload::integer(kind));
        closing_ = true;
        RemoveUI(true);
        return;
    }
    // Counts the pets again, since largest_ is at least 1 even with no room left. Unlike a
    // shortage of money, this leaves the dialog open.
    if (isPetGoods(row_->ID) && userLocalData.vUserPet.size() > static_cast<size_t>(kMaxPets - 1)) {
        toastPetsFull();
        return;
    }
    netDispatcher.BuyItem(row_->ID, static_cast<int>(count_));
    closing_ = true;
    RemoveUI(true);
}

void MallBuyLayer::StrectButtonTouchEnded(int tag, Node*) {
    switch (tag) {
    case kBuyTag: buy(); break;
    case kLessTag: AddCount(false); break;
    case kMoreTag:
        // One more would exceed the limit: 2 chosen with 2 places free already fill it. The check
        // comes before AddCount, which would stop at largest_ without a word.
        if (row_ && isPetGoods(row_->ID) &&
            count_ + userLocalData.vUserPet.size() >= static_cast<size_t>(kMaxPets)) {
            toastPetsFull();
            break;
        }
        AddCount(true);
        break;
    case kCancelTag:
    case kCloseTag:
        // A second tap, or one after a purchase, does nothing.
        if (closing_) break;
        closing_ = true;
        RemoveUI(true);
        break;
    default: break;
    }
}
