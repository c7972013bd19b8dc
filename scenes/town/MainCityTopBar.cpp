#include "scenes/town/MainCityTopBar.h"

#include <algorithm>
#include <cstdio>

#include "app/ResourcePaths.h"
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
#include "util/FormatText.h"

using namespace engine;

namespace {

constexpr float kPlateFontSize = 24, kBarFontSize = 30;
constexpr int kDigitWidth = 20, kDigitHeight = 30, kDigitFirst = 47;   // "/" then the digits
constexpr float kDiamondUnitAt = 0.85f;
// Size of the strip when its picture is missing, so the parts still stand where they belong.
const Size kFallbackSize(620, 140);

// The static parts, in the bar's own space (origin at the strip's lower-left corner).
struct PartSpec {
    const res::Path* frame;
    Vec2 position;
};
const PartSpec kPlates[] = {
    {&res::frame_avataFrame_png, Vec2(80, 36)},
    {&res::frame_play_lv_bg_png, Vec2(140, -10)},
    {&res::frame_vip_lv_bg_png, Vec2(200, 108)},
};
const Vec2 kPortraitAt(16, -28);
const Vec2 kExpBarAt(400, 100), kVitBarAt(400, 46);
const Vec2 kGoldAt(140, -70), kGoldIconAt(140, -67);
const Vec2 kDiamondAt(300, -70), kDiamondIconAt(300, -67);
const Vec2 kRechargeAt(470, -70);

Sprite* frameSprite(const std::string& frame) {
    if (SpriteFrameCache::instance().spriteFrameByName(frame)) {
        if (Sprite* s = Sprite::createWithSpriteFrameName(frame)) return s;
    }
    return Sprite::create();
}

std::string counterText(unsigned amount) {
    return FormatText("%u", amount > 9999 ? amount / MainCityTopBar::kTenThousand : amount);
}

}  // namespace

MainCityTopBar* MainCityTopBar::create() { return createWith<MainCityTopBar>(); }

bool MainCityTopBar::init() {
    const bool hasStrip = SpriteFrameCache::instance().spriteFrameByName(res::frame_city_top_png) != nullptr;
    if (hasStrip ? !initWithSpriteFrameName(res::frame_city_top_png) : !Sprite::init()) return false;
    if (!hasStrip) setContentSize(kFallbackSize);

    for (const PartSpec& p : kPlates) {
        Sprite* plate = frameSprite(*p.frame);
        plate->setPosition(p.position);
        addChild(plate, 1);
    }
    char head[48];
    std::snprintf(head, sizeof head, "icon/people/iconHead%d.png", userLocalData.photo);
    if (SpriteButton* portrait = SpriteButton::createWithSprite(head, kPortrait)) {
        portrait->setScalable(false);
        portrait->setAnchorPoint(Vec2(0, 0));
        portrait->setPosition(kPortraitAt);
        portrait->SetDelegate(this);
        addChild(portrait, 0);
        buttons_[kPortrait - 1] = portrait;
    }
    auto plateLabel = [&](int plate) {
        Label* l = Label::create("", kit::kFont1, kPlateFontSize);
        if (!l) return l;
        l->setPosition(kPlates[plate].position);
        addChild(l, 2);
        return l;
    };
    level_ = plateLabel(1);
    vip_ = plateLabel(2);

    expBar_ = makeBar(res::frame_exp_bar_png.c_str(), res::frame_exp_bar_full_png.c_str(), kExpBarAt);
    expText_ = Label::create("", kit::kFont1, kBarFontSize);
    if (expText_) {
        expText_->setPosition(kExpBarAt);
        addChild(expText_, 3);
    }
    vitBar_ = makeBar(res::frame_vit_bar_png.c_str(), res::frame_vit_bar_full_png.c_str(), kVitBarAt);
    vitText_ = Label::create("", kit::kFont1, kBarFontSize);
    if (vitText_) {
        vitText_->setPosition(kVitBarAt);
        addChild(vitText_, 3);
    }

    diamond_ = makeCounter(kDiamondAt, res::ui2_general_iconDiamond_png, kDiamondIconAt);
    gold_ = makeCounter(kGoldAt, res::ui2_general_iconGold_png, kGoldIconAt);

    struct ButtonSpec {
        Tag tag;
        const res::Path* frame;
        Vec2 position;
    };
    const float vitRight = kVitBarAt.x + (vitBar_ ? vitBar_->getContentSize().width / 2 : 120);
    const ButtonSpec buttons[] = {
        {kBuyVitality, &res::frame_btn_add_png, Vec2(vitRight + 30, kVitBarAt.y)},
        {kRecharge, &res::frame_money_add_png, kRechargeAt},
    };
    for (const ButtonSpec& b : buttons) {
        SpriteButton* button = SpriteButton::createWithFrameName(*b.frame, b.tag);
        if (!button) continue;
        button->setPosition(b.position);
        button->SetDelegate(this);
        addChild(button, 4);
        buttons_[b.tag - 1] = button;
    }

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

ProgressTimer* MainCityTopBar::makeBar(const char* back, const char* full, const Vec2& at) {
    Sprite* frame = frameSprite(back);
    frame->setPosition(at);
    addChild(frame, 1);
    if (!SpriteFrameCache::instance().spriteFrameByName(full)) return nullptr;
    ProgressTimer* bar = ProgressTimer::create(Sprite::createWithSpriteFrameName(full));
    if (!bar) return nullptr;
    bar->setType(ProgressTimer::Type::Bar);
    bar->setMidpoint(Vec2(0, 0.5f));
    bar->setBarChangeRate(Vec2(1, 0));
    bar->setPosition(at);
    addChild(bar, 2);
    return bar;
}

CharMapLabel* MainCityTopBar::makeCounter(const Vec2& at, const std::string& icon, const Vec2& iconAt) {
    Sprite* back = frameSprite(res::frame_money_bg_png);
    back->setAnchorPoint(Vec2(0, 0.5f));
    back->setPosition(at);
    addChild(back, 1);
    Sprite* mark = kit::picture(icon);
    mark->setPosition(iconAt);
    addChild(mark, 3);
    CharMapLabel* digits = CharMapLabel::create("0", res::ui2_character_digits1_png, kDigitWidth, kDigitHeight, kDigitFirst);
    if (!digits) return nullptr;
    digits->setAnchorPoint(Vec2(0, 0.5f));
    digits->setPosition(iconAt.x + mark->getContentSize().width / 2 + 6, at.y);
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
    const int shown = std::clamp(static_cast<int>(percent), 0, 100);
    if (expText_) expText_->setString(FormatText("%d%%", shown));
}

void MainCityTopBar::SetVitPercentage(float percent) {
    if (vitBar_) vitBar_->setPercentage(percent);
    if (vitText_)
        vitText_->setString(FormatText("%u/%u", static_cast<unsigned>(userLocalData.vitality),
                                       static_cast<unsigned>(userLocalData.maxVitality)));
}

void MainCityTopBar::setCounter(CharMapLabel* label, unsigned amount) {
    if (!label) return;
    label->setString(counterText(amount));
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
    if (!unit) {
        Sprite* picture = Sprite::create(res::ui2_character_chr_digits1_w_png);
        if (!picture) return;
        picture->setAnchorPoint(Vec2(0, 0));
        label->addChild(picture, 0, kUnitTag);
        unit = picture;
    }
    // Placed again every time: from 9 to 10 ten-thousands the digits grow under a kept unit.
    const float width = label->getContentSize().width;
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

void MainCityTopBar::RightClick() { netDispatcher.BuyVitality(); }
