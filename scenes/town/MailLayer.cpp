/*
 * Builds the mail window with its three tabs and keeps one page of the three in view. init creates
 * all pages at once and parks them out of view; the tab control then reports changes through
 * SelectCardChange and UnselectCardChange, which move the pages and tell a mailbox page whether
 * the player can see it. The pages stay children of the frame while parked, so a mailbox on
 * another tab still takes in its mail. It calls back into updateUnreadLabels to have the tab
 * badges redrawn.
 */
#include "scenes/town/MailLayer.h"

#include <cstdio>

#include "engine/Director.h"
#include "engine/NotificationCenter.h"
#include "scenes/town/MailViewLayer.h"
#include "scenes/town/MailWriteLayer.h"
#include "ui/KitParts.h"
#include "ui/PopUpButton.h"
#include "ui/StretchButton.h"
#include "ui/WindowLayout.h"
#include "util/ResourcePaths.h"
#include "util/TextureManager2.h"

using engine::Size;
using engine::Vec2;
using kit::LayoutRow;

constexpr Vec2 MailLayer::POSITION_ORIGIN(40, 40);
constexpr Vec2 MailLayer::POSITION_OUT_OF_VIEW(40, -20000);
// With the origin at 40 the page leaves 40 on either side of the 1220-wide frame, and 880 - 40 -
// 700 = 140 above it for the tab cards.
constexpr Size MailLayer::kPageSize(1140, 700);

namespace {
constexpr Size kFrame(1220, 880);
constexpr float kRise = 50;

constexpr LayoutRow kRows[] = {
    LayoutRow::button(res::ui2_general_btnClose_png, {-6, -6}, MailLayer::TAG_BTN_CLOSE).from(1, 1).z(20),
};
}  // namespace

MailLayer* MailLayer::create() { return engine::createWith<MailLayer>(); }

MailLayer* MailLayer::CreateToWriteMail(const std::string& name) {
    MailLayer* w = create();
    // The recipient can be set only after create has run, as init is what builds the compose page.
    if (w) w->writeTo(name);
    return w;
}

bool MailLayer::init() {
    if (!TouchDispatcherLayer::Init(true, true, 0)) return false;
    const Size win = engine::Director::instance().getWinSize();
    setContentSize(win);
    const Vec2 centre(win.width / 2, win.height / 2);

    engine::Node* shade = kit::nineSlice(res::ui2_general_GLayerBg_png, win);
    shade->setPosition(centre);
    addChild(shade);
    setBackdrop(shade);
    frame_ = kit::nineSlice(res::ui2_general_GOuterFrame_png, kFrame);
    frame_->setPosition(centre);
    addChild(frame_);
    close_ = dynamic_cast<StretchButton*>(kit::buildLayout(frame_, kRows, this)[0]);

    tabs_ = TableControl::create();
    const TabPictures card{res::ui2_general_tabUnselected_png, res::ui2_general_tabSelected_png};
    if (tabs_ && tabs_->initWithBackground(0, 0, 12, kPageSize, res::ui2_general_GContentBg_png, {card, card, card})) {
        tabs_->setAnchorPoint(Vec2(0, 0));
        tabs_->setPosition(POSITION_ORIGIN);
        // In the order of the Tab values, since the loop index serves both as tab number and as
        // index here.
        const res::Path* captions[] = {&res::ui2_character_chrMailSystem_png, &res::ui2_character_chrMailReceive_png,
                                       &res::ui2_character_chrMailWrite_png};
        for (int i = 0; i < 3 && size_t(i) < tabs_->cards().size(); ++i) {
            engine::Node* cardNode = tabs_->cards()[size_t(i)].card;
            engine::Sprite* caption = kit::picture(*captions[i]);
            caption->setPosition(cardNode->getContentSize().width / 2, cardNode->getContentSize().height / 2);
            cardNode->addChild(caption, 1);
            if (i == kWriteTab) continue;
            // The unread count on a badge at the card's top right, shown only when not 0.
            engine::Sprite* badge = kit::picture(res::ui2_mail_mailNewCount_png);
            badge->setPosition(cardNode->getContentSize().width - 8, cardNode->getContentSize().height + 10);
            cardNode->addChild(badge, 3);
            engine::CharMapLabel* unread = engine::CharMapLabel::create("0", res::ui2_character_digits1_png, 20, 30, '/');
            if (!unread) continue;
            unread->setAnchorPoint(Vec2(0.5f, 0.5f));
            unread->setPosition(badge->getContentSize().width / 2, badge->getContentSize().height / 2);
            badge->addChild(unread);
            (i == kSystemTab ? systemUnread_ : playerUnread_) = unread;
        }
        frame_->addChild(tabs_, 1);
    }

    systemPage_ = MailViewLayer::createWithAttribute(true, this);
    playerPage_ = MailViewLayer::createWithAttribute(false, this);
    writePage_ = MailWriteLayer::create(this);
    // The casts give the list one element type. A page that couldn't be created is skipped here,
    // and the later code tests each page for null as well.
    for (engine::Node* page : {static_cast<engine::Node*>(systemPage_), static_cast<engine::Node*>(playerPage_),
                               static_cast<engine::Node*>(writePage_)}) {
        if (!page) continue;
        page->setPosition(POSITION_OUT_OF_VIEW);
        page->setVisible(false);
        frame_->addChild(page, 5);
    }
    // The delegate is set once the pages exist, because the callbacks reach straight for them.
    if (tabs_) {
        tabs_->SetDelegate(this);
        tabs_->SetSelected(kSystemTab);
    }
    // Called directly too, so the system page appears even without a tab control. A repeated call
    // is harmless: position and visibility get the same values, and setOnShow returns when nothing
    // changes.
    SelectCardChange(kSystemTab, nullptr);
    updateUnreadLabels();
    setKeypadEnabled(true);
    return true;
}

engine::Node* MailLayer::pageOf(int tab) const {
    switch (tab) {
    case kSystemTab: return systemPage_;
    case kPlayerTab: return playerPage_;
    case kWriteTab: return writePage_;
    default: return nullptr;
    }
}

void MailLayer::SelectCardChange(int card, engine::Node*) {
    if (engine::Node* page = pageOf(card)) {
        page->setPosition(POSITION_ORIGIN);
        page->setVisible(true);
    }
    if (card == kSystemTab && systemPage_) systemPage_->setOnShow(true);
    if (card == kPlayerTab && playerPage_) playerPage_->setOnShow(true);
}

// The page is moved away as well as hidden, and a mailbox page is told it is off show so that it
// stops marking mails as read.
void MailLayer::UnselectCardChange(int card, engine::Node*) {
    if (engine::Node* page = pageOf(card)) {
        page->setPosition(POSITION_OUT_OF_VIEW);
        page->setVisible(false);
    }
    if (card == kSystemTab && systemPage_) systemPage_->setOnShow(false);
    if (card == kPlayerTab && playerPage_) playerPage_->setOnShow(false);
}

// Fills in the recipient even if there is no tab control to bring the page forward.
void MailLayer::writeTo(const std::string& name) {
    if (tabs_) tabs_->SetSelected(kWriteTab);
    if (writePage_) writePage_->setRecipient(name);
}

// Counts come from the pages' own state, so a page must update its count before it calls this. The
// result covers both mailboxes, which lets a caller report unread mail left in the other one.
bool MailLayer::updateUnreadLabels() {
    bool any = false;
    const MailViewLayer* pages[] = {systemPage_, playerPage_};
    engine::CharMapLabel* labels[] = {systemUnread_, playerUnread_};
    for (int i = 0; i < 2; ++i) {
        const int n = pages[i] ? pages[i]->unreadCount() : 0;
        // Noted before the label test, so a missing badge doesn't change the result.
        any = any || n != 0;
        if (!labels[i]) continue;
        char text[16];
        std::snprintf(text, sizeof text, "%d", n);
        labels[i]->setString(text);
        // The label's parent is the badge picture; hiding it takes the number with it.
        if (labels[i]->getParent()) labels[i]->getParent()->setVisible(n != 0);
    }
    return any;
}

void MailLayer::toast(const std::string& text, const Vec2& at) {
    ShowWarning(this, text, kRise, kit::kFont1, 40, at, engine::Color3B(255, 255, 255), Vec2(0.5f, 0.5f));
}

void MailLayer::onEnter() {
    TouchDispatcherLayer::onEnter();
    ShowUI(true);
}

void MailLayer::onExit() {
    TouchDispatcherLayer::onExit();
    TextureManager2::SharedTextureManager()->removeUnusedRes();
}

// Goes through the close button's handler to share its closing_ guard. A null close_ does no harm,
// as the handler ignores the node.
void MailLayer::keyBackClicked() { StrectButtonTouchEnded(TAG_BTN_CLOSE, close_); }

void MailLayer::StrectButtonTouchEnded(int tag, engine::Node*) {
    if (tag != TAG_BTN_CLOSE || closing_) return;
    closing_ = true;
    RemoveUI(true);
}
