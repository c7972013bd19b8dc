/*
 * Builds one fund's card from the shared fund tables and carries its purchase from tap to answer.
 * InitWithType picks the fund's record, lays out the card and has ShowFundInfo write the text
 * lines and the item icon. A tap on the buy button checks the diamonds held, sends the request and
 * sets pending_. The answer comes as a notification, observed only between onEnter and onExit; a
 * card without a pending request ignores it. Success greys the button, a refusal leaves it usable.
 */
#include "scenes/economy/FundItemLayer.h"

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "net/NetDispatcher.h"
#include "net/messages/TaskShopNotifications.h"
#include "scenes/economy/NewServerFundLayer.h"
#include "scenes/economy/RewardParts.h"
#include "scenes/economy/RewardsItemLayer.h"
#include "scenes/town/PrimaryCity.h"
#include "ui/ItemLayer.h"
#include "ui/KitParts.h"
#include "ui/StretchButton.h"
#include "ui/WindowLayout.h"
#include "util/FormatText.h"
#include "util/ResourcePaths.h"
#include "util/SoundManager.h"

using namespace engine;

std::map<tagFundType, tagFundData> FundItemLayer::ms_mapFundData;
std::map<tagFundType, std::string> FundItemLayer::ms_mapFundNameRes;
std::map<tagFundType, std::string> FundItemLayer::ms_mapFundRateRes;

namespace {
using kit::LayoutRow;

constexpr Size kInfoPanel(424, 280);
constexpr float kLineX = 42, kLineSize = 30;
// Heights of the four info lines, 41 apart, counted from the bottom of the info panel.
constexpr float kLineY[4] = {258, 217, 176, 135};
constexpr int kInvestText = 10903, kEarnText = 10904, kReturnText = 10905, kItemText = 10906;
constexpr int kDiamondsText = 10907, kPriceText = 10908;
constexpr Vec2 kIconAt(247, 79);
const Color3B kLineColour(90, 50, 20);
const Color3B kPriceColour(90, 50, 20);   // on the gold plate

// Indices into kRows, and so into the nodes buildLayout returns: moving a row there means changing
// its number here.
enum Row { kInfoRow = 1, kBuyRow = 2, kPriceRow = 3 };
constexpr LayoutRow kRows[] = {
    LayoutRow::nineSlice(res::ui2_general_GColorBg2_png, {0, 0}, {FundItemLayer::kWidth, FundItemLayer::kHeight})
        .from(0.5f, 0.5f),
    LayoutRow::nineSlice(res::ui2_general_GContentBg_png, {0, 165}, {424, 280}).from(0.5f, 0),
    LayoutRow::button(res::ui2_general_btnGExecute_png, {-115, -48}, FundItemLayer::kBuy)
        .from(1, 0).caption(res::ui2_character_chrPurchase_png).z(2),
    LayoutRow::picture(res::ui2_general_GNamePlate_png, {110, -48}).z(1),
};
}  // namespace

FundItemLayer* FundItemLayer::create() { return engine::createWith<FundItemLayer>(); }

bool FundItemLayer::init() {
    if (!Layer::init()) return false;
    setContentSize(Size(kWidth, kHeight));
    return true;
}

// Any type but FundTypeFirst reads the second fund's flag.
bool FundItemLayer::isBought(tagFundType type) {
    return (type == FundTypeFirst ? userLocalData.fundBought1 : userLocalData.fundBought2) != 0;
}

bool FundItemLayer::InitWithType(tagFundType type) {
    // The temporary is made for its constructor alone, which fills the three static maps; later
    // cards find them filled.
    if (ms_mapFundData.empty()) FundDataGenerator();
    auto it = ms_mapFundData.find(type);
    if (it == ms_mapFundData.end()) return false;
    data_ = it->second;

    const std::vector<Node*> nodes = kit::buildLayout(this, kRows, this);
    buy_ = dynamic_cast<StretchButton*>(nodes[kBuyRow]);
    auto picture = [](const std::map<tagFundType, std::string>& map, tagFundType t) {
        auto p = map.find(t);
        return kit::picture(p == map.end() ? std::string() : p->second);
    };
    Sprite* title = picture(ms_mapFundNameRes, type);
    title->setPosition(kWidth / 2, kHeight - 36);
    addChild(title, 2);
    Sprite* rate = picture(ms_mapFundRateRes, type);
    rate->setPosition(kWidth - 52, kHeight - 40);
    addChild(rate, 3);

    Node* info = nodes[kInfoRow];
    // ShowFundInfo finds the info panel as the parent of iconLayer_, so the layer must be added to
    // it before that call.
    iconLayer_ = RewardsItemLayer::create();
    iconLayer_->setContentSize(kInfoPanel);
    info->addChild(iconLayer_, 1);
    ShowFundInfo();

    Node* plate = nodes[kPriceRow];
    price_ = Label::create(FormatText("%d%s", int(data_.price), dataDispatcher.GetStringData(kPriceText)), kit::kFont1,
                           kLineSize);
    if (price_) {
        price_->setColor(kPriceColour);
        price_->setPosition(plate->getContentSize().width / 2, plate->getContentSize().height / 2);
        plate->addChild(price_);
    }
    if (buy_) {
        hint_ = rewardparts::promptHint();
        hint_->setPosition(buy_->getContentSize().width / 2, buy_->getContentSize().height / 2);
        buy_->addChild(hint_, 1);   // over the button: the hint draws the eye to it
    }
    if (isBought(type)) SetPurchaseBtnGray(true);
    return true;
}

void FundItemLayer::ShowFundInfo() {
    Node* info = iconLayer_ ? iconLayer_->getParent() : nullptr;
    if (!info) return;
    // Old lines are removed first, so a second call replaces the text instead of writing over it.
    for (Label* l : lines_) l->removeFromParentAndCleanup(true);
    lines_.clear();
    const auto text = [](int id) { return dataDispatcher.GetStringData(id); };
    const std::string diamonds = text(kDiamondsText);
    // The second line is the gain, total return less price: 1416 - 888 = 528 for the first fund.
    // Signed 64-bit arithmetic keeps a return below the price from wrapping to a huge figure.
    const std::string lines[4] = {
        text(kInvestText) + std::to_string(data_.priceShown) + diamonds,
        text(kEarnText) + std::to_string(int64_t(data_.totalReturnShown) - int64_t(data_.priceShown)) + diamonds,
        text(kReturnText) + std::to_string(data_.totalReturnShown) + diamonds,
        text(kItemText),
    };
    for (int i = 0; i < 4; ++i) {
        Label* l = Label::create(lines[i], kit::kFont1, kLineSize);
        if (!l) continue;
        l->setColor(kLineColour);
        l->setAnchorPoint(Vec2(0, 0.5f));
        l->setPosition(kLineX, kLineY[i]);
        info->addChild(l, 2);
        lines_.push_back(l);
    }
    if (icon_) icon_->removeFromParentAndCleanup(true);
    const tagItemData* item = dataDispatcher.GetItems(static_cast<int>(data_.rewardItemId));
    icon_ = ItemLayer::Create(item ? item->Icon : res::frame_itemIcon10itemBg_png.str(), ItemBackgroundNormal,
                              ItemBorder2);
    if (!icon_) return;
    const Size s = icon_->getContentSize();
    // Subtracting half the size centres the icon on kIconAt: an icon 100 wide starts at x 247 - 50
    // = 197.
    icon_->setPosition(kIconAt.x - s.width / 2, kIconAt.y - s.height / 2);
    RewardsItemLayer::setItemId(icon_, item ? item->ID : 0);
    iconLayer_->addChild(icon_);
    iconLayer_->setItem({icon_});
}

void FundItemLayer::onEnter() {
    Layer::onEnter();
    // The window is looked up on entering, since the card need not have a parent yet when
    // InitWithType runs.
    if (iconLayer_) iconLayer_->setWindow(rewardparts::windowOf(this));
    NotificationCenter::instance().addObserver(this, TaskShopNotification::kBuyGiftPackResult,
                                               &FundItemLayer::callFuncForBuyFundResult);
}

void FundItemLayer::onExit() {
    NotificationCenter::instance().removeAllObservers(this);
    Layer::onExit();
}

void FundItemLayer::SetPurchaseBtnGray(bool gray) {
    if (buy_) buy_->SetGray(gray);
    if (hint_) hint_->setVisible(!gray);
}

void FundItemLayer::StrectButtonTouchEnded(int tag, Node*) {
    // While an answer is due further taps do nothing, so one card cannot send two requests at
    // once.
    if (tag != kBuy || pending_) return;
    // Having exactly the price is enough: 888 diamonds pass for the first fund, 887 post the
    // failure with code 0 and send nothing.
    if (static_cast<int64_t>(userLocalData.diamond) < static_cast<int64_t>(data_.price)) {
        NotificationCenter::instance().post(NewServerFundLayer::NSF_NOTIFICATION_SHOWBUYFAILED, Payload::integer(0));
        return;
    }
    // Set before the call, so an answer delivered during the call would still be accepted.
    pending_ = true;
    // A request that could not be sent is not waited for.
    if (!netDispatcher.buyGiftPack(static_cast<int>(data_.type))) pending_ = false;
}

void FundItemLayer::callFuncForBuyFundResult(const Payload& status) {
    if (!pending_) return;
    pending_ = false;
    const int s = rewardparts::replyStatus(status);
    auto& nc = NotificationCenter::instance();
    // Status 1 is passed on as code 1, and status 2 as code 0, the code the tap handler posts when
    // diamonds are short. Other refusals post nothing.
    if (s == 1) nc.post(NewServerFundLayer::NSF_NOTIFICATION_SHOWBUYFAILED, Payload::integer(1));
    else if (s == 2) nc.post(NewServerFundLayer::NSF_NOTIFICATION_SHOWBUYFAILED, Payload::integer(0));
    if (s != 0) return;   // refused: the player may try again
    if (NewServerFundLayer::IsBothFundBought()) nc.post(PrimaryCity::CLOSEPRIMARYCITYEFFECT, Payload::integer(4));
    SoundManager::PlayEffect(res::music_sound_9_mp3.str());
    SetPurchaseBtnGray(true);
}
