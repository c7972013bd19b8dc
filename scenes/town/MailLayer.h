#pragma once
// The mail window: the system mailbox, the player mailbox and the compose page in three tabs.
// Each mailbox tab carries its unread count. Opened by the hub at z 10000, or by the friends
// window straight on the compose page.
#include <string>

#include "engine/CharMapLabel.h"
#include "ui/Delegates.h"
#include "ui/TableControl.h"
#include "ui/TouchDispatcherLayer.h"

class MailViewLayer;
class MailWriteLayer;
class StretchButton;

class MailLayer : public TouchDispatcherLayer, public TableControlDelgate, public StretchButtonDelgate {
public:
    // Posted with 1 while either mailbox holds unread mail, else 0; the hub's mail building
    // observes it.
    static constexpr const char* NOTIFICATIONUPDATEMAILSTATE = "MailNOTIFICATIONUPDATEMAILSTATE";
    static constexpr int TAG_BTN_CLOSE = 1000;
    enum Tab { kSystemTab = 0, kPlayerTab = 1, kWriteTab = 2 };
    // Where the selected page stands in the window's frame, and where the others wait.
    static const engine::Vec2 POSITION_ORIGIN;
    static const engine::Vec2 POSITION_OUT_OF_VIEW;
    static const engine::Size kPageSize;

    static MailLayer* create();
    // The window opened on its compose page, addressed to name.
    static MailLayer* CreateToWriteMail(const std::string& name);
    bool init() override;
    const char* typeName() const override { return "MailLayer"; }

    void onEnter() override;
    void onExit() override;
    void keyBackClicked() override;
    void StrectButtonTouchEnded(int tag, engine::Node* button) override;
    void SelectCardChange(int card, engine::Node* content) override;
    void UnselectCardChange(int card, engine::Node* content) override;

    // The compose page addressed to name, with an empty text.
    void writeTo(const std::string& name);
    // Redraws the unread counts of both mailbox tabs; true while either shows unread mail.
    bool updateUnreadLabels();
    // A toast on the window at a point of its own space.
    void toast(const std::string& text, const engine::Vec2& at);

    TableControl* tabs() const { return tabs_; }
    MailViewLayer* systemPage() const { return systemPage_; }
    MailViewLayer* playerPage() const { return playerPage_; }
    MailWriteLayer* writePage() const { return writePage_; }
    StretchButton* closeButton() const { return close_; }
    engine::CharMapLabel* unreadLabel(int tab) const { return tab == kSystemTab ? systemUnread_ : playerUnread_; }
    engine::Node* frame() const { return frame_; }

private:
    engine::Node* pageOf(int tab) const;

    TableControl* tabs_ = nullptr;
    engine::Node* frame_ = nullptr;
    StretchButton* close_ = nullptr;
    engine::CharMapLabel* systemUnread_ = nullptr;
    engine::CharMapLabel* playerUnread_ = nullptr;
    MailViewLayer* systemPage_ = nullptr;
    MailViewLayer* playerPage_ = nullptr;
    MailWriteLayer* writePage_ = nullptr;
    bool closing_ = false;
};
