/*
 * Lays out the player's figures on a strip and turns taps on its three buttons into windows of the
 * bar's parent. init builds the parts from one table of rows, adds the portrait, bars and
 * counters, and fills them through the same setters the owner calls later. The setters read
 * userLocalData, except that the two bars take their percentage as an argument, so the data has to
 * be current before a call. A money counter needs two calls in order: setPlayerGold or
 * setPlayerDiamond for the digits, then showUnit for the ten-thousand picture placed by their
 * width.
 */
#include "scenes/town/MainCityTopBar.h"

#include <algorithm>
#include <cstdio>

#include "data/UserLocalData.h"
#include "engine/CharMapLabel.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/ProgressTimer.h"
#include "engine/SpriteFrameCache.h"
#include "net/NetDispatcher.h"
#include "scenes/economy/RechargeLayer.h"
#include "scenes/town/PlayerInfo.h"
#include "ui/BuyDialog.h"
#include "ui/KitParts.h"
#include "ui/SpriteButton.h"
#include "ui/WindowLayout.h"
#include "util/FormatText.h"
#include "util/ResourcePaths.h"

using namespace engine;

namespace {

constexpr float kPlateFontSize = 24, kBarFontSize = 30;
constexpr int kDigitWidth = 20, kDigitHeight = 30, kDigitFirst = 47;   // "/" then the digits
constexpr float kDiamondUnitAt = 0.85f;
// Size of the strip when its picture is missing, so the parts still stand where they belong.
constexpr Size kFallbackSize(450, 140);

using kit::LayoutRow;

// Positions in the bar's own space (origin at the strip's lower-left corner). The portrait and
// the counters hang below the strip; everything stays left of the hub's row of icons.
constexpr Vec2 kPortraitAt(16, -28), kAvatarFrameAt(86, 42);
constexpr Vec2 kLevelAt(140, -10), kVipAt(150, 112);
constexpr Vec2 kExpBarAt(290, 100), kVitBarAt(290, 46);
constexpr Vec2 kGoldAt(140, -70), kGoldIconAt(140, -67);
constexpr Vec2 kDiamondAt(300, -70), kDiamondIconAt(300, -67);
constexpr Vec2 kBuyVitalityAt(415, 46), kRechargeAt(480, -70);

// The static parts; the index of a row is the index of its node.
enum Row { kLevelRow = 3, kVipRow, kExpTextRow, kVitTextRow, kBuyRow, kRechargeRow, kGoldIconRow, kDiamondIconRow };
// Named rows start at 3 because three plain frames come first, and the last four rows have no
// name; a row inserted above a named one shifts what init picks up by index. The bar backgrounds
// lie at z 1, the fills from makeBar over them at 2, and the bar texts at 3.
constexpr LayoutRow kRows[] = {
    LayoutRow::frame(res::frame_avataFrame_png, kAvatarFrameAt).z(1),
    LayoutRow::frame(res::frame_play_lv_bg_png, kLevelAt).z(1),
    LayoutRow::frame(res::frame_vip_lv_bg_png, kVipAt).z(1),
    LayoutRow::label("", kLevelAt, kPlateFontSize).z(2),
    LayoutRow::label("", kVipAt, kPlateFontSize).z(2),
    LayoutRow::label("", kExpBarAt, kBarFontSize).z(3),
    LayoutRow::label("", kVitBarAt, kBarFontSize).z(3),
    LayoutRow::frameButton(res::frame_btn_add_png, kBuyVitalityAt, MainCityTopBar::kBuyVitality).z(4),
    LayoutRow::frameButton(res::frame_money_add_png, kRechargeAt, MainCityTopBar::kRecharge).z(4),
    LayoutRow::picture(res::ui2_general_iconGold_png, kGoldIconAt).z(3),
    LayoutRow::picture(res::ui2_general_iconDiamond_png, kDiamondIconAt).z(3),
    LayoutRow::frame(res::frame_exp_bar_png, kExpBarAt).z(1),
    LayoutRow::frame(res::frame_vit_bar_png, kVitBarAt).z(1),
    LayoutRow::frame(res::frame_money_bg_png, kGoldAt).anchor(0, 0.5f).z(1),
    LayoutRow::frame(res::frame_money_bg_png, kDiamondAt).anchor(0, 0.5f).z(1),
};

std::string counterText(unsigned amount) {
    // Above 9999 only whole ten-thousands are kept and the rest is cut: 9999 gives "9999", 10000
    // gives "1" and 25999 gives "2".
    return FormatText("%u", amount > 9999 ? amount / MainCityTopBar::kTenThousand : amount);
}

}  // namespace

MainCityTopBar* MainCityTopBar::create() { return createWith<MainCityTopBar>(); }

bool MainCityTopBar::init() {
    const bool hasStrip = SpriteFrameCache::instance().spriteFrameByName(res::frame_city_top_png) != nullptr;
    if (hasStrip ? !initWithSpriteFrameName(res::frame_city_top_png) : !Sprite::init()) return false;
    if (!hasStrip) setContentSize(kFallbackSize);

    const std::vector<Node*> nodes = kit::buildLayout(this, kRows, nullptr, this);
    level_ = dynamic_cast<Label*>(nodes[kLevelRow]);
    vip_ = dynamic_cast<Label*>(nodes[kVipRow]);
    expText_ = dynamic_cast<Label*>(nodes[kExpTextRow]);
    vitText_ = dynamic_cast<Label*>(nodes[kVitTextRow]);
    // Tags begin at 1, so tag - 1 is the slot; button() applies the same shift and gives null
    // outside 1 to 3.
    buttons_[kBuyVitality - 1] = dynamic_cast<SpriteButton*>(nodes[kBuyRow]);
    buttons_[kRecharge - 1] = dynamic_cast<SpriteButton*>(nodes[kRechargeRow]);

    // The portraits are frames of the people icon sheet, or pictures of their own.
    char head[48];
    std::snprintf(head, sizeof head, "icon/people/iconHead%d.png", userLocalData.photo);
    SpriteButton* portrait = SpriteFrameCache::instance().spriteFrameByName(head)
                                 ? SpriteButton::createWithFrameName(head, kPortrait)
                                 : SpriteButton::createWithSprite(head, kPortrait);
    if (portrait) {
        portrait->setScalable(false);
        portrait->setAnchorPoint(Vec2(0, 0));
        portrait->setPosition(kPortraitAt);
        portrait->SetDelegate(this);
        // At z 0 the portrait lies under the avatar frame, which is at z 1.
        addChild(portrait, 0);
        buttons_[kPortrait - 1] = portrait;
    }
    expBar_ = makeBar(res::frame_exp_bar_full_png, kExpBarAt);
    vitBar_ = makeBar(res::frame_vit_bar_full_png, kVitBarAt);
    gold_ = makeCounter(nodes[kGoldIconRow], kGoldAt.y);
    diamond_ = makeCounter(nodes[kDiamondIconRow], kDiamondAt.y);

    setPlayerLevel();
    setVipLevel();
    SetExpPercentage(0);
    SetVitPercentage(0);
    setPlayerGold();
    showUnit(0);
    setPlayerDiamond();
    showUnit(1);
    return true;
}

ProgressTimer* MainCityTopBar::makeBar(const std::string& full, const Vec2& at) {
    // Without the frame there is no bar and null comes back; the percentage setters check for that
    // and still write the text.
    if (!SpriteFrameCache::instance().spriteFrameByName(full)) return nullptr;
    ProgressTimer* bar = ProgressTimer::create(Sprite::createWithSpriteFrameName(full));
    if (!bar) return nullptr;
    bar->setType(ProgressTimer::Type::Bar);
    // Midpoint at the left and change along x alone: the bar fills from left to right at full
    // height, so 50 percent shows its left half.
    bar->setMidpoint(Vec2(0, 0.5f));
    bar->setBarChangeRate(Vec2(1, 0));
    bar->setPosition(at);
    addChild(bar, 2);
    return bar;
}

// The digits stand right of their icon, on the counter's line.
CharMapLabel* MainCityTopBar::makeCounter(Node* icon, float y) {
    CharMapLabel* digits = CharMapLabel::create("0", res::ui2_character_digits1_png, kDigitWidth, kDigitHeight, kDigitFirst);
    if (!digits) return nullptr;
    digits->setAnchorPoint(Vec2(0, 0.5f));
    // Half the icon's width past its position, plus a gap of 6: an icon 40 wide at x 140 puts the
    // digits at 166. This counts on the icon being anchored at its centre.
    digits->setPosition(icon->getPositionX() + icon->getContentSize().width / 2 + 6, y);
    addChild(digits, 2);
    return digits;
}

SpriteButton* MainCityTopBar::button(int tag) const {
    return tag >= 1 && tag <= 3 ? buttons_[tag - 1] : nullptr;
}

// ---------------------------------------------------------------- figures

void MainCityTopBar::setPlayerLevel() {
    if (level_) level_->setString(FormatText("%u", static_cast<unsigned>(userLocalData.level)));
}

void MainCityTopBar::setVipLevel() {
    if (vip_) vip_->setString(FormatText("V%u", static_cast<unsigned>(userLocalData.vip)));
}

void MainCityTopBar::SetExpPercentage(float percent) {
    if (expBar_) expBar_->setPercentage(percent);
    // The text drops the fraction and stays within 0 to 100, so 99.9 reads "99%" and 130 reads
    // "100%"; the bar is handed the value unclamped.
    const int shown = std::clamp(static_cast<int>(percent), 0, 100);
    if (expText_) expText_->setString(FormatText("%d%%", shown));
}

void MainCityTopBar::SetVitPercentage(float percent) {
    // The argument moves only the bar; the text takes vitality and its maximum from userLocalData,
    // so both have to be brought up to date for the two to agree.
    if (vitBar_) vitBar_->setPercentage(percent);
    if (vitText_)
        vitText_->setString(FormatText("%u/%u", static_cast<unsigned>(userLocalData.vitality),
                                       static_cast<unsigned>(userLocalData.maxVitality)));
}

void MainCityTopBar::setCounter(CharMapLabel* label, unsigned amount) {
    if (!label) return;
    label->setString(counterText(amount));
    // The unit is a child of the digits and would outlast a drop from 10000 to 9999, so it is
    // removed here. Adding one is left to showUnit.
    if (amount <= 9999) {
        if (Node* unit = label->getChildByTag(kUnitTag)) unit->removeFromParentAndCleanup(true);
    }
}

void MainCityTopBar::setPlayerGold() { setCounter(gold_, userLocalData.gold); }

void MainCityTopBar::setPlayerDiamond() { setCounter(diamond_, userLocalData.diamond); }

void MainCityTopBar::showUnit(int diamond) {
    CharMapLabel* label = diamond ? diamond_ : gold_;
    const unsigned amount = diamond ? userLocalData.diamond : userLocalData.gold;
    if (!label || amount < kTenThousand) return;
    Node* unit = label->getChildByTag(kUnitTag);
    // An existing unit is reused, so repeated calls do not stack pictures on a counter.
    if (!unit) {
        Sprite* picture = Sprite::create(res::ui2_character_chr_digits1_w_png);
        if (!picture) return;
        picture->setAnchorPoint(Vec2(0, 0));
        label->addChild(picture, 0, kUnitTag);
        unit = picture;
    }
    // Placed again every time: from 9 to 10 ten-thousands the digits grow under a kept unit.
    const float width = label->getContentSize().width;
    // Gold's unit starts at the digits' right end, the diamonds' at 85 percent of the width:
    // 120000 gives "12", 40 wide with digits of 20, so x is 40 or 34.
    unit->setPosition(diamond ? width * kDiamondUnitAt : width, 0);
}

// ---------------------------------------------------------------- taps

void MainCityTopBar::SpriteButtonTouchEnded(int tag, Sprite*) {
    Node* parent = getParent();
    if (!parent) return;
    switch (tag) {
    case kBuyVitality:
        if (BuyDialog* dialog = BuyDialog::Create(50, 50, 3)) {
            const Size win = Director::instance().getWinSize();
            dialog->ignoreAnchorPointForPosition(false);
            dialog->setAnchorPoint(Vec2(0.5f, 0.5f));
            dialog->setPosition(win.width / 2, win.height / 2);
            dialog->setDelegate(this);
            parent->addChild(dialog, kBuyDialogZ);
        }
        break;
    case kPortrait:
        if (PlayerInfo* info = PlayerInfo::create()) parent->addChild(info, kWindowZ);
        break;
    case kRecharge:
        if (RechargeLayer* recharge = RechargeLayer::create()) parent->addChild(recharge, kWindowZ);
        break;
    default: break;
    }
}

// Sends the purchase on and touches no label; the new vitality shows once SetVitPercentage is
// called with fresh data.
void MainCityTopBar::RightClick() { netDispatcher.BuyVitality(); }
