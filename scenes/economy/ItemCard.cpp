/*
 * Draws one shop offer and announces a tap on its buy button. InitWithData builds the panels,
 * name, icon and price lines from the row, then ends with either the sold-out mark or the button.
 * The row is kept by pointer, because priceLine reads its currency and the tap handler its ID, so
 * it must outlive the card. A tap only posts the row's ID; the card itself buys nothing.
 */
#include "scenes/economy/ItemCard.h"

#include <algorithm>

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "engine/DrawNode.h"
#include "engine/Label.h"
#include "engine/NotificationCenter.h"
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

constexpr int kPriceTextId = 10316;
constexpr int kGold = 1, kHonor = 3;

// The card's back, the panel behind the icon and the one behind the price.
constexpr LayoutRow kRows[] = {
    LayoutRow::nineSlice(res::ui2_general_GColorBg2_png, {0, 0}, {206, 296}).from(0.5f, 0.5f),
    LayoutRow::nineSlice(res::ui2_general_frameChrPopup_png, {0, 196}, {186, 116}).from(0.5f, 0).anchor(0.5f, 0.5f),
    LayoutRow::nineSlice(res::ui2_general_frameChrPopup_png, {0, 114}, {186, 62}).from(0.5f, 0).anchor(0.5f, 0.5f),
};
// kIconY and kPriceY repeat the centre heights of the two panels in kRows and must move with them.
// kPriceStep shifts two price lines apart, to 127 and 101.
constexpr float kIconY = 196, kPriceY = 114, kPriceStep = 13;

const res::Path& currencyIcon(int currency) {
    if (currency == kGold) return res::ui2_general_iconGold_png;
    if (currency == kHonor) return res::ui2_general_iconHonor_png;
    return res::ui2_general_iconDiamond_png;
}
}  // namespace

ItemCard* ItemCard::create() { return createWith<ItemCard>(); }

bool ItemCard::init() {
    if (!Layer::init()) return false;
    setContentSize(Size(kWidth, kHeight));
    return true;
}

std::string ItemCard::PriceText(unsigned amount) {
    // 20000 becomes 2W and 10000 becomes 1W, while 12345 is written in full, since shortening it
    // would lose digits.
    if (amount > 9999 && amount % 10000 == 0) return FormatText("%uW", amount / 10000);
    return FormatText("%u", amount);
}

bool ItemCard::IsPurchased(const tagStoreData& row) {
    auto it = userLocalData.mapUserShopData.find(static_cast<unsigned>(row.CommodityType));
    // A shop with no entry counts as not bought, so the card shows its button.
    if (it == userLocalData.mapUserShopData.end()) return false;
    for (const tagShopOffer& o : it->second.offer)
        if (o.storeId == static_cast<uint32_t>(row.ID) && o.bought == 1) return true;
    return false;
}

// Sets label, icon and figure side by side from x 0, then centres the row on the card. With widths
// 60, 18 (scaled) and 50 and a gap of 4 after each, x ends at 140; less the last gap the line is
// 136 wide and starts at (216 - 136) / 2 = 40.
Node* ItemCard::priceLine(unsigned amount, float y) {
    Node* line = Node::create();
    Label* head = Label::create(dataDispatcher.GetStringData(kPriceTextId), kit::kFont1, 22);
    Sprite* icon = kit::picture(currencyIcon(row_->CurrencyType));
    Label* figure = Label::create(PriceText(amount), kit::kFont1, 22);
    float x = 0;
    for (Node* part : {static_cast<Node*>(head), static_cast<Node*>(icon), static_cast<Node*>(figure)}) {
        if (!part) continue;
        part->setAnchorPoint(Vec2(0, 0.5f));
        part->setPosition(x, 0);
        if (part == icon) part->setScale(0.45f);
        line->addChild(part);
        x += part->getContentSize().width * part->getScaleX() + 4;
    }
    line->setContentSize(Size(x - 4, 30));
    line->setPosition((kWidth - (x - 4)) / 2, y);
    addChild(line, 2);
    return line;
}

bool ItemCard::InitWithData(tagStoreData& row) {
    // Must come first: priceLine reads the currency through row_.
    row_ = &row;
    kit::buildLayout(this, kRows);
    const tagItemData* item = dataDispatcher.GetItems(row.ItemID);
    if (Label* name = Label::create(item ? item->Name : row.Name, kit::kFont1, 25)) {
        name->setPosition(kWidth / 2, kHeight - 30);
        addChild(name, 2);
    }
    if (ItemLayer* icon = ItemLayer::Create(item ? item->Icon : std::string(), ItemBackgroundNormal, ItemBorder2)) {
        const Size is = icon->getContentSize();
        icon->setPosition((kWidth - is.width) / 2, kIconY - is.height / 2);
        if (row.Amount > 1) icon->setNum(row.Amount);
        addChild(icon, 2);
    }

    const unsigned price = static_cast<unsigned>(std::max(0, row.Price));
    const unsigned before = static_cast<unsigned>(std::max(0, row.PrevPrice));
    // The raw prices are compared, and any difference shows two lines; the figures drawn are held
    // at 0 or above.
    if (row.PrevPrice != row.Price) {
        Node* old = priceLine(before, kPriceY + kPriceStep);
        old->setTag(kPrevPriceTag);
        // The price before the cut, crossed out in red.
        if (DrawNode* cross = DrawNode::create()) {
            const Size os = old->getContentSize();
            // The parts are centred on y 0 of the line, so a stroke at y 0 crosses their middle;
            // it sticks out 4 at each end.
            cross->drawSegment(Vec2(-4, 0), Vec2(os.width + 4, 0), 1.5f, Color4F{1, 0, 0, 1});
            old->addChild(cross, 3);
        }
        priceLine(price, kPriceY - kPriceStep)->setTag(kPriceTag);
    } else {
        priceLine(price, kPriceY)->setTag(kPriceTag);
    }

    if (IsPurchased(row)) {
        Sprite* sold = kit::picture(res::ui2_tmall_sale_out_png);
        sold->setAnchorPoint(Vec2(0.5f, 0));
        sold->setPosition(kWidth / 2, 6);
        addChild(sold, 3, kSoldOutTag);
        // Returning here leaves buy_ null, so buyButton gives null for a bought offer.
        return true;
    }
    buy_ = StretchButton::create();
    buy_->initWithBackground(res::ui2_general_btnGExecute_png, res::ui2_general_btnGExecute_png, kBuyTag);
    buy_->AddBackgroundCenter(kit::picture(res::ui2_character_chrPurchase_png));
    buy_->SetDelegate(this);
    buy_->setAnchorPoint(Vec2(0.5f, 0));
    buy_->setPosition(kWidth / 2, 15);
    addChild(buy_, 3, kBuyTag);
    return true;
}

void ItemCard::StrectButtonTouchEnded(int tag, Node*) {
    if (tag != kBuyTag || !row_) return;
    NotificationCenter::instance().post(TMData::TMD_NOTIFICATION_SHOWBUYUI, Payload::integer(row_->ID));
}
