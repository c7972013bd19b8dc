/*
 * Shows chat lines in one rich-text label inside a scroll view and sends typed lines to the
 * server. lines_ is the window's own copy of the history: init() loads it from
 * userLocalData.chatQueue, onNewChat() adds unread lines and onExit() writes it back. A tab
 * change, the shield and an overflow of the history rebuild the label from lines_ through
 * showTab(); otherwise new lines go in through appendLine(), and scrollToEnd() follows either way.
 * send() runs its checks in a fixed order and starts a cooldown that tick() counts down.
 */
#include "scenes/town/ChatLayer.h"

#include <algorithm>
#include <cstdio>

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "engine/Director.h"
#include "net/NetDispatcher.h"
#include "net/messages/FriendMailChatNotifications.h"
#include "scenes/town/SocialText.h"
#include "scenes/town/TownNotifications.h"
#include "ui/KitParts.h"
#include "ui/PopUpButton.h"
#include "ui/StretchButton.h"
#include "ui/WindowLayout.h"
#include "util/ResourcePaths.h"
#include "util/TextureManager2.h"

using engine::Size;
using engine::Vec2;
using kit::LayoutRow;

namespace {
constexpr int kWorldPrefix = 10700, kSystemPrefix = 10703, kWaitBefore = 10705, kWaitAfter = 10706;
constexpr int kShieldOnText = 10707, kBlockedWordText = 6002;
constexpr float kRise = 50;
constexpr const char* kFaceFont = "DroidSansFallback.ttf";
constexpr float kFaceSize = 40;
constexpr const char* kColour = "#ffffff";

constexpr Size kFrame(1160, 900);
constexpr Size kContent(1080, 640);
// With the positions below, the view sits inside the tab area with a margin of 20 at the sides and
// 10 above and below: 60 - 40 = 20 and 160 - 150 = 10.
constexpr Size kView(1040, ChatLayer::kViewHeight);
constexpr Vec2 kTabsAt(40, 150);
constexpr Vec2 kViewAt(60, 160);
constexpr Size kEdit(660, 64);

// On the frame; the index of a row is the index of its node.
enum Row { kCloseRow, kFieldRow, kSendRow, kShieldRow, kUnshieldRow };
// Shield and unshield share one place and one tag; only one of them is visible at a time, and both
// lead to toggleShield().
constexpr LayoutRow kRows[] = {
    LayoutRow::button(res::ui2_general_btnClose_png, {-6, -6}, ChatLayer::kClose).from(1, 1).z(2),
    LayoutRow::nineSlice(res::ui2_general_GInputChrFrame_png, {410, 75}, {700, 84}),
    LayoutRow::button(res::ui2_general_btnGExecute_png, {860, 75}, ChatLayer::kSend).caption(res::ui2_character_chrSend_png),
    LayoutRow::button(res::ui2_general_btnGExecute_png, {1050, 75}, ChatLayer::kShield)
        .caption(res::ui2_character_chrChatMask_png),
    LayoutRow::button(res::ui2_general_btnGExecute_png, {1050, 75}, ChatLayer::kShield)
        .caption(res::ui2_character_chrChatCancleMask_png),
};

std::string faceName(int n) {
    char name[16];
    std::snprintf(name, sizeof name, "font%d", n);
    return name;
}
}  // namespace

// Static, so the choice outlives the window and the next one opens with it; init() sets the two
// shield buttons from it.
bool ChatLayer::isShield = false;

ChatLayer* ChatLayer::create() { return engine::createWith<ChatLayer>(); }

bool ChatLayer::init() {
    if (!TouchDispatcherLayer::Init(true, true, 0)) return false;
    const Size win = engine::Director::instance().getWinSize();
    setContentSize(win);
    const Vec2 centre(win.width / 2, win.height / 2);

    // hasFace() keeps a name from being registered twice when the window is opened again.
    // appendLine() uses the names font1 to font20, so all of them must exist before the first line
    // is drawn.
    for (int i = 1; i <= kFaces; ++i)
        if (!engine::RichLabel::hasFace(faceName(i))) engine::RichLabel::registerFace(faceName(i), kFaceFont, kFaceSize);

    engine::Node* shade = kit::nineSlice(res::ui2_general_GLayerBg_png, win);
    shade->setPosition(centre);
    addChild(shade);
    setBackdrop(shade);
    frame_ = kit::nineSlice(res::ui2_general_GOuterFrame_png, kFrame);
    frame_->setPosition(centre);
    addChild(frame_);

    const std::vector<engine::Node*> nodes = kit::buildLayout(frame_, kRows, this);
    close_ = dynamic_cast<StretchButton*>(nodes[kCloseRow]);
    send_ = dynamic_cast<StretchButton*>(nodes[kSendRow]);
    shield_ = dynamic_cast<StretchButton*>(nodes[kShieldRow]);
    unshield_ = dynamic_cast<StretchButton*>(nodes[kUnshieldRow]);
    if (shield_) shield_->setVisible(!isShield);
    if (unshield_) unshield_->setVisible(isShield);

    edit_ = engine::EditBox::create(kEdit);
    if (edit_) {
        edit_->setPlaceHolder(" ");
        edit_->setFont(kit::kFont1, 36);
        edit_->setMaxLength(kMaxCharacters);
        edit_->setDelegate(this);
        edit_->setAnchorPoint(Vec2(0.5f, 0.5f));
        edit_->setPosition(nodes[kFieldRow]->getPosition());
        frame_->addChild(edit_, 3);
    }

    tabs_ = TableControl::create();
    if (tabs_ && tabs_->initWithBackground(0, 0, 12, kContent, res::ui2_general_frameChrPopup_png,
                                           {{res::ui2_general_tabUnselected_png, res::ui2_general_tabSelected_png},
                                            {res::ui2_general_tabUnselected_png, res::ui2_general_tabSelected_png}})) {
        tabs_->setAnchorPoint(Vec2(0, 0));
        tabs_->setPosition(kTabsAt);
        // Same order as Tab: card 0 is the world channel, card 1 the system channel.
        const res::Path* captions[] = {&res::ui2_character_chrWorld_png, &res::ui2_character_chrSystem_png};
        for (int card = 0; card < 2; ++card) {
            engine::Sprite* caption = kit::picture(*captions[card]);
            tabs_->SetCardContent(card, caption, 10);
            // Centred on its card.
            caption->setAnchorPoint(Vec2(0.5f, 0.5f));
            if (!tabs_->cards().empty() && tabs_->cards()[size_t(card)].card)
                caption->setPositionX(tabs_->cards()[size_t(card)].card->getContentSize().width / 2);
        }
        frame_->addChild(tabs_, 1);
    }

    label_ = engine::RichLabel::create("", kView.width, kFaceFont, kFaceSize);
    engine::Node* container = engine::Node::create();
    container->setContentSize(kView);
    if (label_) {
        label_->setAnchorPoint(Vec2(0, 0));
        container->addChild(label_);
    }
    scroll_ = engine::ScrollView::create(kView, container);
    scroll_->setDirection(engine::ScrollDirection::Vertical);
    scroll_->setDelegate(this);
    scroll_->setPosition(kViewAt);
    frame_->addChild(scroll_, 4);

    lines_ = userLocalData.chatQueue.readChat().history;
    counter_ = kReady;
    if (tabs_) {
        // SelectCardChange() is what fills the label, so the delegate has to be set before the
        // selection, and lines_ and label_ must be ready by then.
        tabs_->SetDelegate(this);
        tabs_->SetSelected(kWorldTab);   // shows the world lines
    } else {
        showTab(kWorldTab);
    }
    setKeypadEnabled(true);
    return true;
}

void ChatLayer::onEnter() {
    TouchDispatcherLayer::onEnter();
    ShowUI(true);
    auto& centre = engine::NotificationCenter::instance();
    centre.addObserver(this, FriendMailChatNotification::kProtocolNewChat, &ChatLayer::onNewChat);
    centre.addObserver(this, FriendMailChatNotification::kProtocolSendChatCompleted, &ChatLayer::onSendReply);
    centre.addObserver(this, FriendMailChatNotification::kProtocolSendCompleteBusyId, &ChatLayer::onSendReply);
}

void ChatLayer::onExit() {
    // The history keeps what the window gathered, within the queue's own bound.
    keepNewest();
    userLocalData.chatQueue.history = lines_;
    engine::NotificationCenter::instance().removeAllObservers(this);
    TouchDispatcherLayer::onExit();
    TextureManager2::SharedTextureManager()->removeUnusedRes();
}

// The back key takes the same path as the close button, so closing_ covers both.
void ChatLayer::keyBackClicked() { StrectButtonTouchEnded(kClose, close_); }

void ChatLayer::StrectButtonTouchEnded(int tag, engine::Node*) {
    switch (tag) {
    case kClose:
        if (closing_) return;
        closing_ = true;
        RemoveUI(true);
        break;
    case kSend: send(); break;
    case kShield: toggleShield(); break;
    default: break;
    }
}

void ChatLayer::SelectCardChange(int card, engine::Node*) {
    if (card != kWorldTab && card != kSystemTab) return;
    selected_ = card;
    showTab(card);
}

std::string ChatLayer::lineMarkup(const tagChatReceive& line, const std::string& face, bool first) {
    std::string who = line.kind == 0 ? social::text(kWorldPrefix) + social::oneLine(line.sender.str(), 50)
                                     : social::text(kSystemPrefix);
    who += " : ";
    const std::string open = "<font face=\"" + face + "\" color=\"" + kColour + "\">";
    std::string markup = first ? "" : "\n";
    // Sender and text are escaped after being put on one line, so a typed angle bracket or
    // ampersand shows as a character and cannot open a tag in the markup.
    markup += "<p style=\"lineHeight:40px;\">" + open + engine::RichLabel::escape(who) + "</font>" + open +
              engine::RichLabel::escape(social::oneLine(line.text.str(), 100)) + "</font></p>";
    return markup;
}

void ChatLayer::appendLine(const tagChatReceive& line) {
    if (!label_) return;
    ++fontCounter_;
    const std::string face = faceName(fontCounter_);
    if (fontCounter_ == kFaces) fontCounter_ = 0;
    label_->append(lineMarkup(line, face, label_->getString().empty()));
    ++linesShown_;
}

void ChatLayer::showTab(int tab) {
    if (!label_) return;
    label_->setString("");
    linesShown_ = 0;
    for (const tagChatReceiveInfo& info : lines_) {
        const bool world = info.line.kind == 0;
        // The world tab takes kind 0 and is empty while the shield is on; the system tab takes
        // kind 1 whatever the shield says. A line of another kind is in neither.
        if (tab == kWorldTab ? (world && !isShield) : info.line.kind == 1) appendLine(info.line);
    }
    scrollToEnd();
}

void ChatLayer::scrollToEnd() {
    if (!label_ || !scroll_) return;
    const float h = label_->getMeasuredHeight();
    engine::Node* container = scroll_->getContainer();
    // Short histories stand at the top of the view; long ones show their newest line.
    const float content = std::max(h, kView.height);
    container->setContentSize(Size(kView.width, content));
    scroll_->setContentSize(Size(kView.width, content));
    // A text 200 high gives a content of 620 and the label at 420, its top at the upper edge. One
    // of 900 gives a content of 900 and the label at 0, and offset 0 shows the lowest 620.
    label_->setPosition(0, content - h);
    scroll_->setContentOffset(Vec2(0, 0), false);
}

void ChatLayer::keepNewest() {
    if (lines_.size() <= ChatQueue::kHistoryLimit) return;
    // With three lines too many the first three are erased. The early return matters: with fewer
    // lines than the limit, end() minus the limit would lie before begin().
    lines_.erase(lines_.begin(), lines_.end() - static_cast<std::ptrdiff_t>(ChatQueue::kHistoryLimit));
}

void ChatLayer::onNewChat(const engine::Payload&) {
    const std::vector<tagChatReceiveInfo> batch = userLocalData.chatQueue.readNotReadChat();
    if (batch.empty()) return;
    lines_.insert(lines_.end(), batch.begin(), batch.end());
    // Appending cannot take lines off the top of the label, so an overflow rebuilds it from the
    // trimmed lines_; the batch is already in there and must not be appended again.
    if (lines_.size() > ChatQueue::kHistoryLimit) {
        // The oldest lines leave the window too, so it never holds more than the history.
        keepNewest();
        showTab(selected_);
        return;
    }
    for (const tagChatReceiveInfo& info : batch) {
        if (selected_ == kWorldTab ? !isShield : info.line.kind == 1) appendLine(info.line);
    }
    scrollToEnd();
}

void ChatLayer::send() {
    if (!edit_) return;
    const std::string typed = edit_->getText();
    const Vec2 centre(getContentSize().width / 2, getContentSize().height / 2);
    // The order of the checks decides which message is shown: shield, blocked word, then the wait.
    // An empty line or one of spaces is dropped without a message, and each refusal leaves the
    // text in the box.
    if (typed.empty()) return;
    if (isShield) {
        // The point 60 above the send button is in the frame's coordinates; it goes through world
        // space into this layer's, because the warning is placed on this layer.
        const Vec2 above = send_ ? send_->getParent()->convertToWorldSpace(send_->getPosition() + Vec2(0, 60)) : centre;
        ShowWarning(this, social::text(kShieldOnText), kRise, kit::kFont1, 40, convertToNodeSpace(above),
                    engine::Color3B(255, 255, 255), Vec2(0.5f, 0.5f));
        return;
    }
    if (dataDispatcher.HaveInvalidCharacter(typed)) {
        ShowWarning(this, social::text(kBlockedWordText), kRise, kit::kFont1, 40, centre, engine::Color3B(255, 255, 255),
                    Vec2(0.5f, 0.5f));
        return;
    }
    if (typed.find_first_not_of(' ') == std::string::npos) return;
    if (cooling_) {
        char seconds[16];
        // counter_ starts at 10 and loses one a second, so a try after three ticks shows 7.
        std::snprintf(seconds, sizeof seconds, " %u ", static_cast<unsigned>(counter_));
        ShowWarning(this, social::text(kWaitBefore) + seconds + social::text(kWaitAfter), kRise, kit::kFont1, 40, centre,
                    engine::Color3B(255, 255, 255), Vec2(0.5f, 0.5f));
        return;
    }
    netDispatcher.sendChat(typed);
    // The limit runs from the send itself: the counter shows the seconds still to wait.
    cooling_ = true;
    counter_ = kReady;
    schedule(&ChatLayer::tick, 1.0f);
    edit_->setText("");
    if (tabs_) tabs_->SetSelected(kWorldTab);
}

void ChatLayer::tick(float) {
    // The tenth tick brings the counter to 0, stops the schedule and makes the window ready; the
    // nine before it only count.
    if (--counter_ > 0) return;
    unschedule(&ChatLayer::tick);
    counter_ = kReady;
    cooling_ = false;
}

void ChatLayer::toggleShield() {
    engine::NotificationCenter::instance().post(TownNotification::kProtocolShield);
    isShield = !isShield;
    if (shield_) shield_->setVisible(!isShield);
    if (unshield_) unshield_->setVisible(isShield);
    // The rebuild comes after the flip, since showTab() reads isShield.
    showTab(selected_);
}
