/*
 * Builds a popup with the saved account on top and two edit boxes below it, and turns its three
 * buttons into steps of the entry flow. Confirming writes the typed account and password to
 * userLocalData and opens ChangeServer over this layer with where 1, so that its confirmation goes
 * on to the loading scene. init finds the input frames by their row numbers in the layout table,
 * and touchEnded uses them to widen the touch area of the boxes.
 */
#include "scenes/entry/ChangeAccount.h"

#include "data/UserLocalData.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "scenes/entry/ChangeServer.h"
#include "scenes/entry/LoginLayer.h"
#include "ui/KitParts.h"
#include "ui/WindowLayout.h"
#include "util/GlobalEntity.h"
#include "util/ResourcePaths.h"
#include "util/TextureManager2.h"

using engine::Size;
using engine::Vec2;

namespace {
using kit::LayoutRow;

constexpr const char* kFont = "DroidSansFallback1.ttf";
constexpr Size kOuter(720, 545);
constexpr float kCurrentY = 418, kNewAccountY = 303, kPasswordY = 188;

// On the titled frame; the index of a row is the index of its node.
enum Row { kCurrentFrameRow = 3, kAccountFrameRow, kPasswordFrameRow };
// Row counts from the top of this table, starting at 0, so a row inserted above the three frames
// shifts the nodes that init picks unless Row is changed too. Captions are anchored at their right
// edge on x 236, so pictures of different widths end in line.
constexpr LayoutRow kRows[] = {
    LayoutRow::picture(res::ui2_character_chrCurAccount_png, {236, kCurrentY}).anchor(1, 0.5f),
    LayoutRow::picture(res::ui2_character_chrNewAccount_png, {236, kNewAccountY}).anchor(1, 0.5f),
    LayoutRow::picture(res::ui2_character_chrPassword_png, {236, kPasswordY}).anchor(1, 0.5f),
    LayoutRow::picture(res::ui2_general_GNoInputChrFrame_png, {100, kCurrentY}).from(0.5f, 0),
    LayoutRow::picture(res::ui2_general_GInputChrFrame_png, {110.5f, kNewAccountY}).from(0.5f, 0),
    LayoutRow::picture(res::ui2_general_GInputChrFrame_png, {110.5f, kPasswordY}).from(0.5f, 0),
    LayoutRow::button(res::ui2_general_btnGExecute_png, {0, 46}, ChangeAccount::kConfirm)
        .from(0.5f, 0).anchor(0.5f, 0).caption(res::ui2_character_chrOK_png).z(2),
    LayoutRow::button(res::ui2_general_btnClose_png, {-6, -6}, ChangeAccount::kClose)
        .from(1, 1).anchor(0.5f, 0.5f).z(2),
    LayoutRow::button(res::ui2_general_btnGExecute2_png, {25, 36}, ChangeAccount::kRegister)
        .anchor(0, 0).caption(res::ui2_character_chrRegisterAccount_png, 15).z(2),
};

// A bounding box is given in the parent's coordinates, so the touch is converted into the parent's
// space, not the node's own. A null node or one without a parent counts as not hit.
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
    const float w = kOuter.width;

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

    const std::vector<engine::Node*> nodes = kit::buildLayout(outer, kRows, this);
    engine::Node* current = nodes[kCurrentFrameRow];
    engine::Label* saved = engine::Label::create(userLocalData.savedAccount, kFont, 40);
    saved->setPosition(current->getContentSize().width / 2, current->getContentSize().height / 2);
    current->addChild(saved);
    accountFrame_ = nodes[kAccountFrameRow];
    passwordFrame_ = nodes[kPasswordFrameRow];
    auto makeBox = [&](float y, bool masked) {
        engine::EditBox* box = engine::EditBox::create(Size(320, 77));
        box->setFont(kFont, 35);
        box->setMaxLength(kMaxCharacters);
        box->setInputFlag(masked ? engine::EditBoxInputFlag::Password : engine::EditBoxInputFlag::Plain);
        box->setTouchPriority(0);
        box->setAnchorPoint(Vec2(0.5f, 0.5f));
        // On the 720 wide frame this gives x 360 + 108 = 468, close to the input frame's 360 +
        // 110.5 = 470.5. Both share the row's y constant, so a box and its frame move together.
        box->setPosition(w / 2 + 108, y);
        outer->addChild(box, 1);
        return box;
    };
    accountBox_ = makeBox(kNewAccountY, false);
    passwordBox_ = makeBox(kPasswordY, true);
    return true;
}

void ChangeAccount::onEnter() {
    TouchDispatcherLayer::onEnter();
    ShowUI(true);
    isShow = true;
}

void ChangeAccount::onExit() {
    TouchDispatcherLayer::onExit();
    // The flag is static and outlives the layer: left set, it would report an account switch that
    // is no longer on stage.
    isShow = false;
    TextureManager2::SharedTextureManager()->removeUnusedRes();
}

void ChangeAccount::touchEnded(engine::Touch* touch) {
    // The input frame is wider than its box: a touch on its rim opens the box too.
    const Vec2 p = touch->getLocation();
    // The box's own area is left out, as a touch there belongs to the box. The second test runs
    // only if the first fails, so one touch opens at most one keyboard.
    if (inside(accountFrame_, p) && !inside(accountBox_, p)) accountBox_->openKeyboard();
    else if (inside(passwordFrame_, p) && !inside(passwordBox_, p)) passwordBox_->openKeyboard();
}

void ChangeAccount::StrectButtonTouchEnded(int tag, engine::Node*) {
    switch (tag) {
    case kConfirm: {
        std::string account = accountBox_->getText();
        // Only the account is trimmed; spaces around the password are kept as typed. Both values
        // are stored before the server choice opens, because its confirmation leads straight to
        // the loading scene.
        trim(account);
        userLocalData.account = LoginLayer::fitField(account);
        userLocalData.password = LoginLayer::fitField(passwordBox_->getText());
        if (ChangeServer* choice = ChangeServer::createWithWhere(1)) addChild(choice, 10);
        break;
    }
    case kClose: RemoveUI(true); break;
    case kRegister:
        // With LoginLayer::isShow set, no second registration layer is stacked on top: this popup
        // closes instead.
        if (!LoginLayer::isShow) {
            if (LoginLayer* layer = LoginLayer::CreatewithShowButton(true)) addChild(layer, 10);
        } else {
            RemoveUI(true);
        }
        break;
    default: break;
    }
}
