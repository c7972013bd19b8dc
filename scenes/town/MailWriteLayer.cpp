/*
 * Keeps two edit boxes as the store of what the player types and two labels as the picture of it
 * while the keyboard is closed. A tap on a field shows its box and hides the label's text; the end
 * of editing hides the box and copies its text back into the label. Sending reads the boxes, not
 * the labels, and leaves them filled until the server reports success through a notification. The
 * character count is kept apart from the text, so code that changes the content also has to
 * refresh the count and the counter.
 */
#include "scenes/town/MailWriteLayer.h"

#include <cstdio>

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "engine/Director.h"
#include "net/NetDispatcher.h"
#include "net/messages/FriendMailChatNotifications.h"
#include "scenes/town/MailLayer.h"
#include "scenes/town/SocialText.h"
#include "ui/KitParts.h"
#include "ui/StretchButton.h"
#include "ui/WindowLayout.h"
#include "util/GlobalEntity.h"
#include "util/ResourcePaths.h"
#include "util/SoundManager.h"

using engine::Size;
using engine::Vec2;
using kit::LayoutRow;

namespace {
// Entries of the mail text list and texts of the string table.
constexpr int kTooLongEntry = 0, kRecipientUnknownEntry = 1, kBlockedWordEntry = 2, kToSelfEntry = 3;
constexpr int kNoRecipientEntry = 5, kNoTextEntry = 6, kSentEntry = 7;
constexpr int kStatus1Text = 6010, kStatus2Text = 6003, kStatus4Text = 6011;
// These repeat the frame sizes given in kRows, because the labels and boxes are placed from them;
// change both together.
constexpr Size kRecipientField(640, 84), kContentField(800, 300);
// The content field less 20 on each side: 800 - 40 by 300 - 40.
constexpr Size kContentText(760, 260);
const engine::Color3B kInk(255, 255, 255), kRed(255, 0, 0);

// Indexes into the nodes built from kRows, so both must list the rows in the same order.
enum Row { kRecipientCaptionRow, kRecipientRow, kContentCaptionRow, kContentRow, kCountCaptionRow, kSendRow };
constexpr LayoutRow kRows[] = {
    LayoutRow::picture(res::ui2_character_chrReceiver_png, {150, 600}),
    LayoutRow::nineSlice(res::ui2_general_frameChrPopup_png, {620, 600}, {640, 84}),
    LayoutRow::picture(res::ui2_character_chrContent_png, {150, 460}),
    LayoutRow::nineSlice(res::ui2_general_frameChrPopup_png, {620, 350}, {800, 300}),
    LayoutRow::picture(res::ui2_character_chrContentCount_png, {800, 160}),
    LayoutRow::button(res::ui2_general_btnGExecute_png, {620, 70}, MailWriteLayer::kSend)
        .caption(res::ui2_character_chrSend_png),
};
}  // namespace

MailWriteLayer* MailWriteLayer::create(MailLayer* mailLayer) { return engine::createWith<MailWriteLayer>(mailLayer); }

bool MailWriteLayer::init(MailLayer* mailLayer) {
    if (!engine::Layer::init()) return false;
    mailLayer_ = mailLayer;
    ignoreAnchorPointForPosition(true);
    setContentSize(MailLayer::kPageSize);
    const std::vector<engine::Node*> rows = kit::buildLayout(this, kRows, this);
    recipientArea_ = rows[kRecipientRow];
    contentArea_ = rows[kContentRow];
    // The cast gives null if the row is not a StretchButton; failWith then shows no message.
    send_ = dynamic_cast<StretchButton*>(rows[kSendRow]);

    recipientLabel_ = engine::Label::create("", kit::kFont1, 50, Size(kRecipientField.width - 40, 0),
                                            engine::TextHAlignment::Left);
    if (recipientLabel_) {
        recipientLabel_->setAnchorPoint(Vec2(0, 0.5f));
        recipientLabel_->setColor(kInk);
        recipientLabel_->setPosition(20, kRecipientField.height / 2);
        recipientArea_->addChild(recipientLabel_);
    }
    contentLabel_ = engine::Label::create("", kit::kFont1, 45, kContentText, engine::TextHAlignment::Left);
    if (contentLabel_) {
        contentLabel_->setAnchorPoint(Vec2(0, 1));
        contentLabel_->setColor(kInk);
        contentLabel_->setPosition(20, kContentField.height - 20);
        contentArea_->addChild(contentLabel_);
    }

    recipientBox_ = engine::EditBox::create(Size(kRecipientField.width - 20, 70));
    contentBox_ = engine::EditBox::create(Size(kContentField.width - 20, 70));
    // y is the box's centre inside its field. The content box is only 70 high, so 300 - 45 = 255
    // puts it along the top, where the label's text starts, while the recipient box sits at half
    // of 84.
    struct Box { engine::EditBox* box; engine::Node* area; float size; int limit; float y; };
    for (const Box& b : {Box{recipientBox_, recipientArea_, 50, kRecipientBoxLimit, kRecipientField.height / 2},
                         Box{contentBox_, contentArea_, 45, kContentBoxLimit, kContentField.height - 45}}) {
        if (!b.box) continue;
        b.box->setFont(kit::kFont1, b.size);
        // The content limit of 75 lies above the 50 a mail may have, so a text that is too long
        // can stay in the box and turn the counter red instead of being cut at 50.
        b.box->setMaxLength(b.limit);
        b.box->setInputMode(engine::EditBoxInputMode::Any);
        b.box->setPlaceHolder(" ");
        b.box->setDelegate(this);
        b.box->setAnchorPoint(Vec2(0.5f, 0.5f));
        b.box->setPosition(b.area->getContentSize().width / 2, b.y);
        b.box->setVisible(false);
        b.area->addChild(b.box, 2);
    }

    // The digit picture starts at '/', which comes right before '0' in ASCII, so the slash and the
    // digits form one run of glyphs.
    counter_ = engine::CharMapLabel::create("0/50", res::ui2_character_digits1_png, 20, 30, '/');
    if (counter_) {
        counter_->setAnchorPoint(Vec2(0, 0.5f));
        const engine::Node* caption = rows[kCountCaptionRow];
        // Half the caption's width leads from its centre to its right edge, and 16 more leaves a
        // gap.
        counter_->setPosition(caption->getPositionX() + caption->getContentSize().width / 2 + 16, caption->getPositionY());
        addChild(counter_);
    }
    redrawCounter();
    setTouchEnabled(true);
    return true;
}

void MailWriteLayer::registerWithTouchDispatcher() {
    // Beside the boxes and buttons, never in their way.
    engine::Director::instance().touchDispatcher().addTargetedDelegate(this, 0, false);
}

void MailWriteLayer::onEnter() {
    engine::Layer::onEnter();
    // Observed only between onEnter and onExit, so a result arriving while the page is off the
    // stage neither clears the text nor shows a toast.
    engine::NotificationCenter::instance().addObserver(this, FriendMailChatNotification::kSendUserMailResult,
                                                       &MailWriteLayer::onResult);
}

void MailWriteLayer::onExit() {
    engine::NotificationCenter::instance().removeAllObservers(this);
    engine::Layer::onExit();
}

// Gives the control tag of the field under the point, or 0 for none. The walk up the parents makes
// a page hidden by itself or by an ancestor take no touches, since its fields would still cover
// the same area.
int MailWriteLayer::controlAt(const Vec2& world) const {
    for (const engine::Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return 0;
    if (recipientArea_ && recipientArea_->containsWorldPoint(world)) return kRecipientControl;
    if (contentArea_ && contentArea_->containsWorldPoint(world)) return kContentControl;
    return 0;
}

bool MailWriteLayer::touchBegan(engine::Touch* touch) {
    touchedControl_ = controlAt(touch->getLocation());
    return touchedControl_ != 0;
}

// Counts as a tap only if the finger lifts over the field it went down on. The remembered control
// is cleared first, so an early return leaves nothing behind for the next touch.
void MailWriteLayer::touchEnded(engine::Touch* touch) {
    const int control = touchedControl_;
    touchedControl_ = 0;
    if (control == 0 || controlAt(touch->getLocation()) != control) return;
    engine::EditBox* box = control == kRecipientControl ? recipientBox_ : contentBox_;
    if (!box || box->isEditing()) return;
    box->setVisible(true);
    box->openKeyboard();
}

void MailWriteLayer::editBoxEditingDidBegin(engine::EditBox* box) {
    box->setVisible(true);
    // Emptied so that the label does not show through under the text being edited; finishEditing
    // fills it again.
    if (box == recipientBox_ && recipientLabel_) recipientLabel_->setString("");
    if (box == contentBox_ && contentLabel_) contentLabel_->setString("");
}

void MailWriteLayer::editBoxEditingDidEnd(engine::EditBox* box) { finishEditing(box); }

void MailWriteLayer::editBoxReturn(engine::EditBox* box) { finishEditing(box); }

// Reached from both the end of editing and the return key. Everything is derived afresh from the
// box's text, so a second call for the same edit gives the same result.
void MailWriteLayer::finishEditing(engine::EditBox* box) {
    box->setVisible(false);
    if (box == recipientBox_) {
        if (recipientLabel_) recipientLabel_->setString(social::oneLine(box->getText(), kRecipientBoxLimit));
        return;
    }
    // Only the content has a count; the recipient branch has returned by now.
    characters_ = getUtf8Length(box->getText());
    redrawCounter();
    if (contentLabel_) contentLabel_->setString(social::oneLine(box->getText(), kContentBoxLimit));
}

void MailWriteLayer::setRecipient(const std::string& name) {
    if (recipientBox_) recipientBox_->setText(name);
    if (recipientLabel_) recipientLabel_->setString(social::oneLine(name, kRecipientBoxLimit));
    if (contentBox_) contentBox_->setText("");
    if (contentLabel_) contentLabel_->setString("");
    // Reset by hand, because setting the box's text here does not pass through finishEditing.
    characters_ = 0;
    redrawCounter();
}

// Exactly 50 is still allowed: "50/50" is white, "51/50" red. send() refuses on the same
// comparison, so keep the two in step.
bool MailWriteLayer::counterIsRed() const { return characters_ > kMaxCharacters; }

void MailWriteLayer::redrawCounter() {
    if (!counter_) return;
    char text[32];
    // Two ints of at most 11 characters, the slash and the terminator need 24 bytes, so 32 is
    // enough.
    std::snprintf(text, sizeof text, "%d/%d", characters_, kMaxCharacters);
    counter_->setString(text);
    counter_->setColor(counterIsRed() ? kRed : kInk);
}

// Shows text as a toast 70 above the send button's position, for success as well as for failures.
// The point goes from the space of the button's parent through world space into that of the mail
// layer, which owns the toast.
void MailWriteLayer::failWith(const std::string& text) {
    if (!mailLayer_ || !send_) return;
    const Vec2 above = send_->getParent()->convertToWorldSpace(send_->getPosition() + Vec2(0, 70));
    mailLayer_->toast(text, mailLayer_->convertToNodeSpace(above));
}

// The first check that fails decides the message and ends the attempt: 51 characters without a
// recipient report the missing recipient, not the length. The boxes keep their text, so the player
// can correct it and try again.
void MailWriteLayer::send() {
    const std::string recipient = recipientBox_ ? recipientBox_->getText() : std::string();
    const std::string content = contentBox_ ? contentBox_->getText() : std::string();
    // The count follows the text even when it was set without the keyboard.
    characters_ = getUtf8Length(content);
    redrawCounter();
    if (recipient.empty()) return failWith(social::mailText(kNoRecipientEntry));
    if (characters_ > kMaxCharacters) return failWith(social::mailText(kTooLongEntry));
    if (characters_ == 0) return failWith(social::mailText(kNoTextEntry));
    if (recipient == userLocalData.nickname.str()) return failWith(social::mailText(kToSelfEntry));
    if (dataDispatcher.HaveInvalidCharacter(content)) return failWith(social::mailText(kBlockedWordEntry));
    netDispatcher.SendMail(recipient, content);
}

void MailWriteLayer::StrectButtonTouchEnded(int tag, engine::Node*) {
    if (tag == kSend) send();
}

// Status 0 empties the page; 1 to 4 only show their message and keep the text for another try.
// Other values, including the fallback -1, do nothing.
void MailWriteLayer::onResult(const engine::Payload& status) {
    switch (status.asStatus(-1)) {
    case 0:
        SoundManager::PlayEffect(res::music_sound_10_mp3);
        if (recipientBox_) recipientBox_->setText("");
        if (contentBox_) contentBox_->setText("");
        if (recipientLabel_) recipientLabel_->setString("");
        if (contentLabel_) contentLabel_->setString("");
        characters_ = 0;
        redrawCounter();
        failWith(social::mailText(kSentEntry));
        break;
    case 1: failWith(social::text(kStatus1Text)); break;
    case 2: failWith(social::text(kStatus2Text)); break;
    case 3: failWith(social::mailText(kRecipientUnknownEntry)); break;
    case 4: failWith(social::text(kStatus4Text)); break;
    default: break;
    }
}
