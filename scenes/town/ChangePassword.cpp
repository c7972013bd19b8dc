/*
 * Takes the old password and the new one twice, checks them locally and posts the change to the
 * account server. editBoxTextChanged() copies each box into old_, new_ or repeat_; confirm() runs
 * these through refusalText() and either shows the returned text or sends. The answer arrives
 * through one of three notifications, and waiting_ ties them together: it is set before sending,
 * cleared by the handler that takes the answer, and makes the handlers ignore anything that comes
 * while nothing is pending. Success updates userLocalData and the account file before the result
 * box is shown.
 */
#include "scenes/town/ChangePassword.h"

#include "data/DataDispatcher.h"
#include "data/FileOp.h"
#include "data/UserLocalData.h"
#include "engine/Director.h"
#include "net/RefString.h"
#include "scenes/town/PopBoxLayer.h"
#include "scenes/town/AccountDialog.h"
#include "ui/KitParts.h"
#include "ui/WindowLayout.h"
#include "util/ResourcePaths.h"
#include "util/TextureManager2.h"

using engine::Size;
using engine::Vec2;

namespace {
using kit::LayoutRow;

constexpr Size kPanel(712, 537), kOuter(720, 545), kInner(668, 440), kBox(320, 77);
// Indexed by Field: old, new and repeat from top to bottom, 115 apart. Captions, frames, hints and
// boxes all take their height from here.
constexpr float kRowY[3] = {418, 303, 188};
constexpr float kFrameX = 110.5f, kBoxX = 108, kHintDrop = 57, kWarnY = 200, kWarnRise = 50;
constexpr int kMinCharacters = 6;
// kTextCodes is a base: an answer code from 0 to kLastCode is added to it, so the texts 900 to 912
// must stay in the order of the codes.
constexpr int kTextOldWrong = 928, kTextRepeatDiffers = 924, kTextSameAsOld = 925, kTextTooShort = 926,
              kTextNotLettersOrDigits = 927, kTextChanged = 933, kTextAccount = 934, kTextNewPassword = 935,
              kTextCodes = 900, kTextUnknownCode = 912, kTextNoAnswer = 915, kTextBadAnswer = 916;
constexpr int kLastCode = 12;

// On the titled frame; a row's index is its node's.
enum Row { kFrameRow = 3 };
// init() picks the three input frames by position, starting at kFrameRow = 3, so the three
// captions must stay in front of them and the frames in Field order.
constexpr LayoutRow kRows[] = {
    LayoutRow::picture(res::ui2_character_chrOldPassword_png, {236, kRowY[0]}).anchor(1, 0.5f),
    LayoutRow::picture(res::ui2_character_chrNewPassword_png, {236, kRowY[1]}).anchor(1, 0.5f),
    LayoutRow::picture(res::ui2_character_chrPasswordSure_png, {236, kRowY[2]}).anchor(1, 0.5f),
    LayoutRow::picture(res::ui2_general_GInputChrFrame_png, {kFrameX, kRowY[0]}).from(0.5f, 0),
    LayoutRow::picture(res::ui2_general_GInputChrFrame_png, {kFrameX, kRowY[1]}).from(0.5f, 0),
    LayoutRow::picture(res::ui2_general_GInputChrFrame_png, {kFrameX, kRowY[2]}).from(0.5f, 0),
    LayoutRow::picture(res::ui2_character_chrAlphaAmount_png, {kFrameX, kRowY[0] - kHintDrop}).from(0.5f, 0),
    LayoutRow::picture(res::ui2_character_chrAlphaAmount_png, {kFrameX, kRowY[1] - kHintDrop}).from(0.5f, 0),
    LayoutRow::picture(res::ui2_character_chrAlphaAmount_png, {kFrameX, kRowY[2] - kHintDrop}).from(0.5f, 0),
    LayoutRow::button(res::ui2_general_btnGExecute_png, {0, 40}, ChangePassword::kConfirm)
        .from(0.5f, 0).anchor(0.5f, 0).caption(res::ui2_character_chrOK_png).z(2),
    LayoutRow::button(res::ui2_general_btnClose_png, {-6, -6}, ChangePassword::kClose)
        .from(1, 1).anchor(0.5f, 0.5f).z(2),
};

bool inside(const engine::Node* n, const Vec2& world) {
    // boundingBox() is in the parent's coordinates, so the world point is converted to the
    // parent's space first. A null node or one without a parent contains nothing.
    return n && n->getParent() && n->boundingBox().containsPoint(n->getParent()->convertToNodeSpace(world));
}
}  // namespace

ChangePassword* ChangePassword::create() { return engine::createWith<ChangePassword>(); }

engine::Scene* ChangePassword::scene() {
    engine::Scene* s = engine::Scene::create();
    if (ChangePassword* layer = create()) s->addChild(layer);
    return s;
}

bool ChangePassword::init() {
    if (!TouchDispatcherLayer::Init(true, true, 0)) return false;
    panel_ = accountdialog::addShadeAndPanel(this, kPanel);
    engine::Node* outer = kit::titledFrame(kOuter, kInner, res::ui2_character_chrChangePasswordNP_png);
    outer->setPosition(kPanel.width / 2, kPanel.height / 2);
    panel_->addChild(outer);

    const std::vector<engine::Node*> nodes = kit::buildLayout(outer, kRows, this);
    for (int f = kOld; f <= kRepeat; ++f) {
        frames_[f] = nodes[kFrameRow + f];
        engine::EditBox* b = accountdialog::addBox(outer, kBox, 35, Vec2(kOuter.width / 2 + kBoxX, kRowY[f]), this,
                                                   engine::EditBoxInputMode::SingleLine, f);
        b->setMaxLength(kMaxCharacters);
        b->setInputFlag(engine::EditBoxInputFlag::Password);
        boxes_[f] = b;
    }
    return true;
}

void ChangePassword::onEnter() {
    TouchDispatcherLayer::onEnter();
    ShowUI(true);
    auto& nc = engine::NotificationCenter::instance();
    nc.addObserver(this, kNotifyHttpChangePassword, &ChangePassword::onChangePassword);
    nc.addObserver(this, kNotifyHttpNetError, &ChangePassword::onHttpError);
    nc.addObserver(this, kNotifyParseXmlError, &ChangePassword::onParseXmlError);
}

void ChangePassword::onExit() {
    engine::NotificationCenter::instance().removeAllObservers(this);
    TouchDispatcherLayer::onExit();
    waiting_ = false;
    TextureManager2::SharedTextureManager()->removeUnusedRes();
}

bool ChangePassword::validData(const std::string& oldPassword, const std::string& newPassword,
                               const std::string& confirm) {
    return newPassword == confirm && newPassword != oldPassword && isValidAccountPassword(newPassword);
}

// The order decides which text the player sees, and later tests lean on earlier ones: past the
// repeat test both new fields are equal. With saved and old "abc123" and "abc" typed twice,
// validData() fails, the fields match, differ from the old one, and 3 < 6 gives 926; "abc 123"
// typed twice has 7 characters and falls through to 927.
int ChangePassword::refusalText(const std::string& saved, const std::string& oldPassword,
                                const std::string& newPassword, const std::string& confirm) {
    if (oldPassword != saved) return kTextOldWrong;
    if (validData(oldPassword, newPassword, confirm)) return 0;
    if (newPassword != confirm) return kTextRepeatDiffers;
    if (newPassword == oldPassword) return kTextSameAsOld;
    if (engine::edittext::utf8Length(newPassword) < kMinCharacters ||
        engine::edittext::utf8Length(confirm) < kMinCharacters)
        return kTextTooShort;
    return kTextNotLettersOrDigits;
}

int ChangePassword::getChangePasswordInfo(const char* xml) { return xml ? HttpClient::getResponseCode(xml) : -1; }

void ChangePassword::editBoxTextChanged(engine::EditBox* b, const std::string& text) {
    if (b == boxes_[kOld]) old_ = text;
    else if (b == boxes_[kNew]) new_ = text;
    else if (b == boxes_[kRepeat]) repeat_ = text;
}

void ChangePassword::touchEnded(engine::Touch* touch) {
    // A row's frame is wider than its box: a touch on its rim opens the box too.
    const Vec2 p = touch->getLocation();
    for (int f = kOld; f <= kRepeat; ++f) {
        // Only the rim counts: a touch inside the box itself is skipped here, so openKeyboard() is
        // not called for it.
        if (inside(frames_[f], p) && !inside(boxes_[f], p)) {
            boxes_[f]->openKeyboard();
            return;
        }
    }
}

void ChangePassword::StrectButtonTouchEnded(int tag, engine::Node*) {
    switch (tag) {
    case kConfirm: confirm(); break;
    case kClose:
    case kCloseToo:
        if (closing_) break;
        closing_ = true;
        RemoveUI(true);
        break;
    default: break;
    }
}

void ChangePassword::confirm() {
    if (waiting_) return;   // one change at a time
    if (int text = refusalText(userLocalData.savedPassword, old_, new_, repeat_)) {
        warn(text);
        return;
    }
    // Set before the post, so an answer delivered during the call itself would still be taken.
    waiting_ = true;
    http_.sendPostChangePassword(this, userLocalData.savedAccount, old_, new_);
}

void ChangePassword::warn(int textId) {
    if (!panel_) return;
    SShowWarning(panel_, dataDispatcher.GetStringData(textId), kWarnRise, kit::kFont1, 50,
                 Vec2(panel_->getContentSize().width / 2, kWarnY), engine::Color3B(255, 0, 0), Vec2(0.5f, 0.5f));
}

void ChangePassword::onChangePassword(const engine::Payload& p) {
    auto* code = p.as<RefString>();
    if (!waiting_ || !code) return;   // not an answer to this dialog
    waiting_ = false;
    const int value = code->intValue();
    if (value != kCodeChanged) {
        // Code 3 shows text 903. A code outside 0 to 12, such as 40 or a negative one, shows 912,
        // and code 12 lands on the same text.
        warn(value >= 0 && value <= kLastCode ? kTextCodes + value : kTextUnknownCode);
        return;
    }
    UserLocalData& u = userLocalData;
    // confirm() compares the old field with savedPassword, so a second change in the same dialog
    // has to start from this new value.
    u.savedPassword = new_;
    FileOp::writeFile(FileOp::accountFilePath(), u.savedAccount, u.savedPassword, u.serverAddress, u.serverPort,
                      u.serverName, u.nickname.str());
    // A result box left from an earlier change goes first, so only one child carries kPopBoxTag.
    panel_->removeChildByTag(kPopBoxTag);
    PopBoxLayer* box = PopBoxLayer::createWithPopBoxLayer(
        res::ui2_character_chrChangeSuccessTitle_png, dataDispatcher.GetStringData(kTextChanged),
        dataDispatcher.GetStringData(kTextAccount) + u.savedAccount,
        dataDispatcher.GetStringData(kTextNewPassword) + engine::edittext::masked(new_));
    if (!box) return;
    box->setPosition(kPanel.width / 2, kPanel.height / 2 - 100);
    panel_->addChild(box, 10, kPopBoxTag);
}

void ChangePassword::onHttpError(const engine::Payload&) {
    if (!waiting_) return;
    // Clearing the flag lets the player press confirm again; the three fields keep what was typed.
    waiting_ = false;
    warn(kTextNoAnswer);
}

void ChangePassword::onParseXmlError(const engine::Payload&) {
    if (!waiting_) return;
    waiting_ = false;
    warn(kTextBadAnswer);
}
