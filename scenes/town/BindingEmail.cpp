/*
 * Lets the player bind a mail address to the account through a question, a request and an answer
 * that arrives as a notification. Typing updates mail_; confirm checks it and opens the question,
 * whose yes sends the request and sets waiting_. The three notification handlers act only while
 * waiting_ is set and clear it, so one request is out at a time and a failed one can be repeated.
 * Once an address is bound, by an earlier visit or by this answer, showBound turns the window
 * read-only. Observers live from onEnter to onExit, so answers outside that span are not handled
 * here.
 */
#include "scenes/town/BindingEmail.h"

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "engine/Director.h"
#include "net/RefString.h"
#include "scenes/town/PopBoxLayer.h"
#include "scenes/town/AccountDialog.h"
#include "ui/KitParts.h"
#include "ui/PopupWindow.h"
#include "ui/StretchButton.h"
#include "ui/WindowLayout.h"
#include "util/ResourcePaths.h"
#include "util/TextureManager2.h"

using engine::Size;
using engine::Vec2;

namespace {
using kit::LayoutRow;

constexpr Size kPanel(712, 439), kOuter(720, 447), kInner(668, 229), kBox(320, 77);
constexpr float kAccountY = 318, kMailY = 218, kStatusY = 150, kFieldX = 110.5f, kBoxX = 108;
constexpr float kBoxFont = 35, kSmallestBoxFont = 16;
constexpr float kWarnY = 200, kWarnRise = 50, kFieldTextWidth = 330;
constexpr int kTextQuestion = 937, kTextBadMail = 936, kTextBound = 932, kTextAccount = 934, kTextMail = 945,
              kTextCodes = 900, kTextUnknownCode = 912, kTextNoAnswer = 915, kTextBadAnswer = 916;
constexpr int kLastCode = 12;

// The address rule; inside brackets a POSIX expression takes "\" literally, so "-" comes first.
constexpr const char* kMailPattern = "([-0-9A-Za-z_.]+)@([0-9a-z]+\\.[a-z]{2,3}(\\.[a-z]{2})?)";

// These are indexes into kRows, counted from 0: the two captions are rows 0 and 1, the frames 2
// and 3, the confirm button 4. A row inserted above the confirm button shifts them, and init would
// then cast the wrong node to StretchButton.
enum Row { kAccountFrameRow = 2, kMailFrameRow, kConfirmRow };
constexpr LayoutRow kRows[] = {
    LayoutRow::picture(res::ui2_character_chrCurAccount_png, {236, kAccountY}).anchor(1, 0.5f),
    LayoutRow::picture(res::ui2_character_chrMail_png, {236, kMailY}).anchor(1, 0.5f),
    LayoutRow::picture(res::ui2_general_GNoInputChrFrame_png, {kFieldX, kAccountY}).from(0.5f, 0),
    LayoutRow::picture(res::ui2_general_GInputChrFrame_png, {kFieldX, kMailY}).from(0.5f, 0),
    LayoutRow::button(res::ui2_general_btnGExecute_png, {0, 36}, BindingEmail::kConfirm)
        .from(0.5f, 0).anchor(0.5f, 0).caption(res::ui2_character_chrOK_png).z(2),
    LayoutRow::button(res::ui2_general_btnClose_png, {-6, -6}, BindingEmail::kClose)
        .from(1, 1).anchor(0.5f, 0.5f).z(2),
};

// A text inside an input frame, smaller when it would pass the frame's edge.
void fit(engine::Label* l, float width) {
    if (!l) return;
    l->setScale(1);
    const float w = l->getContentSize().width;
    // A text 440 wide in a width of 330 is scaled by 330 / 440 = 0.75; a narrower one stays at
    // scale 1 and is not enlarged.
    if (w > width) l->setScale(width / w);
}
}  // namespace

BindingEmail* BindingEmail::create() { return engine::createWith<BindingEmail>(); }

engine::Scene* BindingEmail::scene() {
    engine::Scene* s = engine::Scene::create();
    if (BindingEmail* layer = create()) s->addChild(layer);
    return s;
}

bool BindingEmail::validMail(const std::string& text) {
    // The length is counted in characters, not bytes. An empty text fails, since the pattern wants
    // at least one character before the @.
    return engine::edittext::utf8Length(text) <= kMaxCharacters && match_reg_whole(text, kMailPattern);
}

bool BindingEmail::init() {
    if (!TouchDispatcherLayer::Init(true, true, 0)) return false;
    panel_ = accountdialog::addShadeAndPanel(this, kPanel);
    engine::Node* outer = kit::titledFrame(kOuter, kInner, res::ui2_character_chrBindMailNP_png);
    outer->setPosition(kPanel.width / 2, kPanel.height / 2);
    panel_->addChild(outer);

    const std::vector<engine::Node*> nodes = kit::buildLayout(outer, kRows, this);
    confirm_ = static_cast<StretchButton*>(nodes[kConfirmRow]);
    engine::Node* accountFrame = nodes[kAccountFrameRow];
    const Size af = accountFrame->getContentSize();
    engine::Label* account = engine::Label::create(userLocalData.savedAccount, kit::kFont1, 30);
    if (account) {
        account->setPosition(af.width / 2, af.height / 2);
        fit(account, kFieldTextWidth);
        accountFrame->addChild(account);
    }

    box_ = accountdialog::addBox(outer, kBox, kBoxFont, Vec2(kOuter.width / 2 + kBoxX, kMailY), this,
                                 engine::EditBoxInputMode::EmailAddress);

    status_ = engine::Label::create("", kit::kFont1, 40);
    if (status_) {
        status_->setPosition(kOuter.width / 2, kStatusY);
        outer->addChild(status_, 1);
    }
    // This comes last in init because showBound writes to box_ and confirm_, which must exist by
    // then.
    const std::string bound = userLocalData.email.str();
    if (!bound.empty()) showBound(bound);
    return true;
}

void BindingEmail::onEnter() {
    TouchDispatcherLayer::onEnter();
    ShowUI(true);
    auto& nc = engine::NotificationCenter::instance();
    nc.addObserver(this, kNotifyHttpChangeEmail, &BindingEmail::httpchangeEmail);
    nc.addObserver(this, kNotifyHttpNetError, &BindingEmail::httpnetError);
    nc.addObserver(this, kNotifyParseXmlError, &BindingEmail::parsexmlError);
}

void BindingEmail::onExit() {
    engine::NotificationCenter::instance().removeAllObservers(this);
    TouchDispatcherLayer::onExit();
    // The observers are gone, so no answer could clear the flag any more; left set, it would block
    // confirm if the window were entered again.
    waiting_ = false;
    TextureManager2::SharedTextureManager()->removeUnusedRes();
}

// confirm and the request read this copy, not the box itself.
void BindingEmail::editBoxTextChanged(engine::EditBox*, const std::string& text) { mail_ = text; }

void BindingEmail::StrectButtonTouchEnded(int tag, engine::Node*) {
    switch (tag) {
    case kConfirm: confirm(); break;
    case kClose:
    case kCloseToo:
        // Both close tags share this guard, so the removal starts once however often they arrive.
        if (closing_) break;
        closing_ = true;
        RemoveUI(true);
        break;
    default: break;
    }
}

void BindingEmail::confirm() {
    if (!box_->isEnabled()) {   // an address is bound already: the button only closes
        StrectButtonTouchEnded(kClose, nullptr);
        return;
    }
    // A further press does nothing while an answer is due or the question is still open, so
    // questions do not pile up.
    if (waiting_ || getChildByTag(kQuestionTag)) return;
    if (!validMail(mail_)) {
        warn(kTextBadMail);
        return;
    }
    PopupWindow* question = PopupWindow::create();
    if (!question) return;
    question->InitWithYesNo(res::ui2_general_btnGExecute_png, res::ui2_character_chrOK_png,
                            res::ui2_character_chrCancel_png);
    question->SetString(dataDispatcher.GetStringData(kTextQuestion));
    question->SetDelegate(this);
    addChild(question, 100, kQuestionTag);
}

void BindingEmail::OnPopupYesClicked(PopupWindow* window) {
    if (window) window->removeFromParentAndCleanup(true);
    if (waiting_) return;
    // Set before sending, because httpchangeEmail drops an answer that finds waiting_ false.
    waiting_ = true;
    http_.sendChangeEmail(this, userLocalData.savedAccount, userLocalData.savedPassword, mail_);
}

void BindingEmail::showBound(const std::string& address) {
    // Read-only, the whole address is shown: smaller when it would not fit the box.
    // Glyph widths do not shrink in proportion at every size: step down until it fits.
    const float room = kBox.width - 16;
    float size = kBoxFont;
    // The room is 320 - 16 = 304. Sizes go down from 35 by 1 and the first that fits is kept; if
    // none down to 17 fits, the loop ends at 16 and that size is used without a further test. An
    // address that fits at 35 leaves the box's font untouched.
    for (; size > kSmallestBoxFont; size -= 1) {
        engine::Label* probe = engine::Label::create(address, kit::kFont1, size);
        if (!probe || probe->getContentSize().width <= room) break;
    }
    if (size != kBoxFont) box_->setFont(kit::kFont1, size);
    box_->setText(address);
    box_->setEnabled(false);
    confirm_->SetGray(true);
    confirm_->SetEnabled(false);
}

void BindingEmail::warn(int textId) {
    if (!panel_) return;
    SShowWarning(panel_, dataDispatcher.GetStringData(textId), kWarnRise, kit::kFont1, 50,
                 Vec2(panel_->getContentSize().width / 2, kWarnY), engine::Color3B(255, 0, 0), Vec2(0.5f, 0.5f));
}

void BindingEmail::httpchangeEmail(const engine::Payload& p) {
    auto* code = p.as<RefString>();
    if (!waiting_ || !code) return;   // not an answer to this dialog
    waiting_ = false;
    const int value = code->intValue();
    if (value != kCodeBound) {
        // A refusal code from 0 to 12 picks its own text, so 5 gives 905. Anything else, such as
        // -1 or 13, gives 912, the text that code 12 also has.
        const int text = value >= 0 && value <= kLastCode ? kTextCodes + value : kTextUnknownCode;
        if (status_) status_->setString(dataDispatcher.GetStringData(text));
        warn(text);
        return;
    }
    // Storing the address locally makes the next opening of this window show it as bound from init
    // on.
    userLocalData.email = mail_;
    if (status_) status_->setString("");
    showBound(mail_);
    // Removes an earlier success box first, so at most one carries this tag.
    removeChildByTag(kPopBoxTag);
    PopBoxLayer* box = PopBoxLayer::createWithPopBoxLayer(
        res::ui2_character_chrBindSuccessTitle_png, dataDispatcher.GetStringData(kTextBound),
        dataDispatcher.GetStringData(kTextAccount) + userLocalData.savedAccount,
        dataDispatcher.GetStringData(kTextMail) + mail_);
    if (!box) return;
    const Size win = getContentSize();
    box->setPosition(win.width / 2, win.height / 2 - 100);
    addChild(box, 110, kPopBoxTag);
}

void BindingEmail::httpnetError(const engine::Payload&) {
    // The notification names no sender, so one that arrives while this dialog has no request out
    // is ignored.
    if (!waiting_) return;
    waiting_ = false;
    warn(kTextNoAnswer);
}

void BindingEmail::parsexmlError(const engine::Payload&) {
    if (!waiting_) return;
    // Cleared as after a network error: the typed address stays in mail_ and the player can
    // confirm again.
    waiting_ = false;
    warn(kTextBadAnswer);
}
