/*
 * Builds a dialog for one gift code and passes the typed code to the game server. init() lays out
 * the frame, the input box and a TreasureBag child; a touch on the execute button goes through
 * StrectButtonTouchEnded() to redeem(), which calls netDispatcher. The answer comes back as a
 * notification to ResponseCDKGiftInfo(), so it is heard only between onEnter() and onExit(). An
 * accepted code sets redeemed_ and closes the dialog, and _RemoveAndClean() reads that flag to
 * decide whether the parent gets a bag of its own.
 */
#include "scenes/town/CDKLayer.h"

#include "data/DataDispatcher.h"
#include "engine/Director.h"
#include "net/NetDispatcher.h"
#include "net/messages/RechargeNoticeSignNotifications.h"
#include "scenes/economy/TreasureBag.h"
#include "scenes/town/AccountDialog.h"
#include "ui/KitParts.h"
#include "ui/WindowLayout.h"
#include "util/ResourcePaths.h"

using engine::Size;
using engine::Vec2;

namespace {
using kit::LayoutRow;

constexpr Size kPanel(712, 400), kOuter(720, 408), kInner(668, 280), kBox(530, 77), kField(560, 84);
constexpr float kFieldY = 210, kWarnRise = 50;
constexpr int kTextHint = 18017, kTextRefused = 18026;

enum Row { kFieldRow = 0 };
constexpr LayoutRow kRows[] = {
    LayoutRow::nineSlice(res::ui2_general_GInputChrFrame_png, {0, kFieldY}, kField).from(0.5f, 0),
    LayoutRow::button(res::ui2_general_btnGExecute_png, {0, 40}, CDKLayer::kRedeem)
        .from(0.5f, 0).anchor(0.5f, 0).caption(res::ui2_character_chrConvert_png).z(2),
    LayoutRow::button(res::ui2_general_btnClose_png, {-6, -6}, CDKLayer::kClose).from(1, 1).anchor(0.5f, 0.5f).z(2),
};
}  // namespace

CDKLayer* CDKLayer::create() { return engine::createWith<CDKLayer>(); }

engine::Scene* CDKLayer::scene() {
    engine::Scene* s = engine::Scene::create();
    if (CDKLayer* layer = create()) s->addChild(layer);
    return s;
}

bool CDKLayer::init() {
    if (!TouchDispatcherLayer::Init(true, true, 0)) return false;
    panel_ = accountdialog::addShadeAndPanel(this, kPanel);
    engine::Node* outer = kit::titledFrame(kOuter, kInner, res::ui2_character_chr_code_png);
    outer->setPosition(kPanel.width / 2, kPanel.height / 2);
    panel_->addChild(outer);
    kit::buildLayout(outer, kRows, this);

    // The hint stands in the empty box; it is never part of the code.
    box_ = accountdialog::addBox(outer, kBox, 35, Vec2(kOuter.width / 2, kFieldY), this,
                                 engine::EditBoxInputMode::SingleLine);
    box_->setMaxLength(kMaxCharacters);
    box_->setInputFlag(engine::EditBoxInputFlag::Sensitive);
    box_->setPlaceHolder(dataDispatcher.GetStringData(kTextHint));

    TreasureBag::AddTo(this);
    return true;
}

void CDKLayer::onEnter() {
    TouchDispatcherLayer::onEnter();
    ShowUI(true);
    engine::NotificationCenter::instance().addObserver(this, RechargeNoticeSignNotification::kResponseCdkResult,
                                                       &CDKLayer::ResponseCDKGiftInfo);
}

void CDKLayer::onExit() {
    engine::NotificationCenter::instance().removeAllObservers(this);
    TouchDispatcherLayer::onExit();
}

void CDKLayer::editBoxEditingDidBegin(engine::EditBox* box) {
    if (box) box->setText("");
}

void CDKLayer::editBoxTextChanged(engine::EditBox* box, const std::string& text) {
    // The length is counted in UTF-8 characters, not bytes: a text of 12 characters is cut to its
    // first 9, and one of 9 or fewer is left alone.
    if (box && engine::edittext::utf8Length(text) > size_t(kMaxCharacters))
        box->setText(engine::edittext::utf8Prefix(text, kMaxCharacters));
}

void CDKLayer::StrectButtonTouchEnded(int tag, engine::Node*) {
    switch (tag) {
    case kRedeem: redeem(); break;
    case kClose: close(); break;
    default: break;
    }
}

void CDKLayer::redeem() {
    if (closing_) return;
    const std::string code = box_->getText();
    const std::string hint = dataDispatcher.GetStringData(kTextHint);
    // An empty box and a box holding the hint text count the same: the hint is shown as a warning
    // and nothing is sent.
    if (code.empty() || code == hint) {
        const Size win = getContentSize();
        SShowWarning(this, hint, kWarnRise, kit::kFont1, 40, Vec2(win.width / 2, win.height / 2),
                     engine::Color3B(255, 255, 255), Vec2(0.5f, 0.5f));
        return;
    }
    netDispatcher.getCDKGiftInfo(code.c_str());
}

void CDKLayer::ResponseCDKGiftInfo(const engine::Payload& p) {
    // Bytes 2 and 3 are read below, so an answer shorter than four bytes is dropped without a
    // message.
    if (!p.data() || p.size() < 4) return;
    // Both bytes zero means the code was accepted; redeemed_ must be set before close(), because
    // the removal it starts reads the flag. Any other pair shows the refusal and leaves the dialog
    // open for another try.
    if (p.data()[2] == 0 && p.data()[3] == 0) {
        redeemed_ = true;
        close();
        return;
    }
    const Size win = getContentSize();
    SShowWarning(this, dataDispatcher.GetStringData(kTextRefused), kWarnRise, kit::kFont1, 40,
                 Vec2(win.width / 2, win.height / 2), engine::Color3B(255, 255, 255), Vec2(0.5f, 0.5f));
}

void CDKLayer::close() {
    if (closing_) return;
    closing_ = true;
    RemoveUI(true);
}

void CDKLayer::_RemoveAndClean() {
    // The bag is this dialog's child; after a redeemed code it is showing the rewards, which
    // must outlive the dialog: it goes to the screen below.
    engine::Node* bag = getChildByTag(TreasureBag::kTag);
    // The parent is looked up before the base class cleans up. A parent that already has a bag
    // under this tag gets no second one.
    engine::Node* below = getParent();
    if (redeemed_ && bag && below && !below->getChildByTag(TreasureBag::kTag)) TreasureBag::AddTo(below);
    TouchDispatcherLayer::_RemoveAndClean();
}
