#include "scenes/entry/ChangeAccount.h"

#include "data/UserLocalData.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "scenes/entry/ChangeServer.h"
#include "scenes/entry/LoginLayer.h"
#include "ui/KitParts.h"
#include "ui/StretchButton.h"
#include "util/GlobalEntity.h"
#include "util/ResourcePaths.h"
#include "util/TextureManager2.h"

using engine::Size;
using engine::Vec2;

namespace {
constexpr const char* kFont = "DroidSansFallback1.ttf";
const Size kOuter(720, 545);

struct CaptionSpec {
    const res::Path& picture;
    float y;
};
const CaptionSpec kCaptions[] = {
    {res::ui2_character_chrCurAccount_png, 418},
    {res::ui2_character_chrNewAccount_png, 303},
    {res::ui2_character_chrPassword_png, 188},
};
constexpr float kNewAccountY = 303, kPasswordY = 188;

bool inside(const engine::Node* n, const Vec2& world) {
    return n && n->getParent() && n->boundingBox().containsPoint(n->getParent()->convertToNodeSpace(world));
}
}  // namespace

bool ChangeAccount::isShow = false;

ChangeAccount* ChangeAccount::create() { return engine::createWith<ChangeAccount>(); }

bool ChangeAccount::init() {
    if (!TouchDispatcherLayer::Init(true, true, 0)) return false;
    const Size win = engine::Director::instance().getWinSize();
    setContentSize(win);
    const float w = kOuter.width, h = kOuter.height;

    engine::Node* shade = kit::nineSlice(res::ui2_general_GLayerBg_png, win);
    shade->setAnchorPoint(Vec2(0, 0));
    shade->setPosition(0, 0);
    addChild(shade);
    setBackdrop(shade);
    engine::Node* popup = kit::nineSlice(res::ui2_general_GColorPopupFrame_png, Size(712, 537));
    popup->setPosition(win.width / 2, win.height / 2);
    addChild(popup);
    engine::Node* outer = kit::titledFrame(kOuter, Size(668, 440), res::ui2_character_chrChangeAccountNP_png);
    outer->setPosition(win.width / 2, win.height / 2);
    addChild(outer);

    for (const auto& c : kCaptions) {
        engine::Sprite* s = kit::picture(c.picture);
        s->setAnchorPoint(Vec2(1, 0.5f));
        s->setPosition(236, c.y);
        outer->addChild(s);
    }

    engine::Sprite* current = kit::picture(res::ui2_general_GNoInputChrFrame_png);
    current->setPosition(w / 2 + 100, 418);
    outer->addChild(current);
    engine::Label* saved = engine::Label::create(userLocalData.savedAccount, kFont, 40);
    saved->setPosition(current->getContentSize().width / 2, current->getContentSize().height / 2);
    current->addChild(saved);

    accountFrame_ = kit::picture(res::ui2_general_GInputChrFrame_png);
    accountFrame_->setPosition(w / 2 + 110.5f, kNewAccountY);
    outer->addChild(accountFrame_);
    passwordFrame_ = kit::picture(res::ui2_general_GInputChrFrame_png);
    passwordFrame_->setPosition(w / 2 + 110.5f, kPasswordY);
    outer->addChild(passwordFrame_);
    auto makeBox = [&](float y, bool masked) {
        engine::EditBox* box = engine::EditBox::create(Size(320, 77));
        box->setFont(kFont, 35);
        box->setMaxLength(kMaxCharacters);
        box->setInputFlag(masked ? engine::EditBoxInputFlag::Password : engine::EditBoxInputFlag::Plain);
        box->setTouchPriority(0);
        box->setAnchorPoint(Vec2(0.5f, 0.5f));
        box->setPosition(w / 2 + 108, y);
        outer->addChild(box, 1);
        return box;
    };
    accountBox_ = makeBox(kNewAccountY, false);
    passwordBox_ = makeBox(kPasswordY, true);

    struct ButtonSpec {
        Tag tag;
        const res::Path& background;
        const res::Path& caption;
        Vec2 anchor, position;
        float captionRise;
    };
    const ButtonSpec buttons[] = {
        {kConfirm, res::ui2_general_btnGExecute_png, res::ui2_character_chrOK_png, Vec2(0.5f, 0), Vec2(w / 2, 46), 0},
        {kClose, res::ui2_general_btnClose_png, res::ui2_general_btnClose_png, Vec2(0.5f, 0.5f), Vec2(w - 6, h - 6), 0},
        {kRegister, res::ui2_general_btnGExecute2_png, res::ui2_character_chrRegisterAccount_png, Vec2(0, 0),
         Vec2(25, 36), 15},
    };
    for (const auto& b : buttons) {
        StretchButton* button = StretchButton::create();
        button->initWithBackground(b.background, b.background, b.tag);
        if (b.tag != kClose) {
            engine::Sprite* caption = kit::picture(b.caption);
            button->AddBackgroundCenter(caption);
            caption->setPositionY(caption->getPositionY() + b.captionRise);
        }
        button->setAnchorPoint(b.anchor);
        button->setPosition(b.position);
        button->SetDelegate(this);
        outer->addChild(button, 2);
    }
    return true;
}

void ChangeAccount::onEnter() {
    TouchDispatcherLayer::onEnter();
    ShowUI(true);
    isShow = true;
}

void ChangeAccount::onExit() {
    TouchDispatcherLayer::onExit();
    isShow = false;
    TextureManager2::SharedTextureManager()->removeUnusedRes();
}

void ChangeAccount::touchEnded(engine::Touch* touch) {
    // The input frame is wider than its box: a touch on its rim opens the box too.
    const Vec2 p = touch->getLocation();
    if (inside(accountFrame_, p) && !inside(accountBox_, p)) accountBox_->openKeyboard();
    else if (inside(passwordFrame_, p) && !inside(passwordBox_, p)) passwordBox_->openKeyboard();
}

void ChangeAccount::StrectButtonTouchEnded(int tag, engine::Node*) {
    switch (tag) {
    case kConfirm: {
        std::string account = accountBox_->getText();
        trim(account);
        userLocalData.account = LoginLayer::fitField(account);
        userLocalData.password = LoginLayer::fitField(passwordBox_->getText());
        if (ChangeServer* choice = ChangeServer::createWithWhere(1)) addChild(choice, 10);
        break;
    }
    case kClose: RemoveUI(true); break;
    case kRegister:
        if (!LoginLayer::isShow) {
            if (LoginLayer* layer = LoginLayer::CreatewithShowButton(true)) addChild(layer, 10);
        } else {
            RemoveUI(true);
        }
        break;
    default: break;
    }
}
