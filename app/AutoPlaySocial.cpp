// The scripted player's steps inside the chat, mail and friends windows: a line said in the
// chat, each tab looked at, new suggestions asked for, a friend's menu, details and the mood
// chooser opened and closed, then the window closed.
// The hub's own steps open the windows from its buttons; these take over once one is on show.
#include <string>
#include <vector>

#include "app/AutoPlay.h"
#include "engine/EditBox.h"
#include "engine/testing/TestSupport.h"
#include "scenes/town/ChatLayer.h"
#include "scenes/town/FriendLayer.h"
#include "scenes/town/MailLayer.h"
#include "scenes/town/MailViewLayer.h"
#include "scenes/town/PopUpLayer.h"
#include "ui/PopUpButton.h"
#include "ui/PopupWindow.h"
#include "ui/StretchButton.h"

using engine::Node;
using engine::Scene;
using engine::test::PlayerStep;

namespace autoplay {

namespace {

// Shown all the way up, running and not greyed out.
Node* liveShown(Node* n) {
    if (!n || !n->isRunning()) return nullptr;
    for (const Node* p = n; p; p = p->getParent())
        if (!p->isVisible()) return nullptr;
    if (auto* b = dynamic_cast<StretchButton*>(n); b && b->isGray()) return nullptr;
    return n;
}

template <class W>
W* windowAs(Node* window) {
    return dynamic_cast<W*>(window);
}

// A tab card of a window's tab strip, while another tab is selected.
Node* card(TableControl* tabs, int tab) {
    if (!tabs || tabs->selectedIndex() == tab || tab >= tabs->cardCount()) return nullptr;
    return liveShown(tabs->cards()[size_t(tab)].card);
}

// One line said in the world chat, typed as the keyboard would; the server says it back.
Node* sayHello(Scene*, Node* w) {
    ChatLayer* chat = windowAs<ChatLayer>(w);
    if (!chat || chat->selectedTab() != ChatLayer::kWorldTab || !chat->editBox()) return nullptr;
    Node* send = liveShown(chat->sendButton());
    if (send && chat->editBox()->getText().empty()) chat->editBox()->setText("Hello from the town!");
    return send;
}
template <int Tab>
Node* chatTab(Scene*, Node* w) {
    ChatLayer* chat = windowAs<ChatLayer>(w);
    return chat ? card(chat->tabs(), Tab) : nullptr;
}
Node* closeChat(Scene*, Node* w) {
    ChatLayer* chat = windowAs<ChatLayer>(w);
    return chat && chat->selectedTab() == ChatLayer::kWorldTab ? liveShown(chat->closeButton()) : nullptr;
}

template <int Tab>
Node* mailTab(Scene*, Node* w) {
    MailLayer* mail = windowAs<MailLayer>(w);
    return mail ? card(mail->tabs(), Tab) : nullptr;
}
// The system mail on show with its attachments still to take.
Node* takeAttachments(Scene*, Node* w) {
    MailLayer* mail = windowAs<MailLayer>(w);
    MailViewLayer* page = mail ? mail->systemPage() : nullptr;
    if (!page || !page->isOnShow() || page->selectedIndex() < 0) return nullptr;
    return pressable(page->withdrawButton());
}
Node* closeMail(Scene*, Node* w) {
    MailLayer* mail = windowAs<MailLayer>(w);
    return mail && mail->tabs() && mail->tabs()->selectedIndex() == MailLayer::kWriteTab ? liveShown(mail->closeButton()) : nullptr;
}

FriendLayer* friendsUnder(Node* w) {
    for (Node* n = w; n; n = n->getParent())
        if (auto* f = dynamic_cast<FriendLayer*>(n)) return f;
    return nullptr;
}
Node* touchFriend(Scene*, Node* w) {
    FriendLayer* f = windowAs<FriendLayer>(w);
    return f && f->tabs() && f->tabs()->selectedIndex() == FriendLayer::kFriendsTab ? liveShown(f->cellOf(FriendLayer::kFriendsTab, 0))
                                                                                   : nullptr;
}
template <int Tag>
Node* popupButton(Scene*, Node* w) {
    FriendLayer* f = friendsUnder(w ? w->getParent() : nullptr);
    return f ? liveShown(f->popupButton(Tag)) : nullptr;
}
Node* chooseMood(Scene*, Node* w) {
    FriendLayer* f = friendsUnder(w ? w->getParent() : nullptr);
    return f && f->moodChooser() == w ? liveShown(f->popupButton(FriendLayer::kFirstMood + 2)) : nullptr;
}
Node* moods(Scene*, Node* w) {
    FriendLayer* f = windowAs<FriendLayer>(w);
    return f && f->chosenMood() == 0 ? liveShown(f->moodButton()) : nullptr;
}
template <int Tab>
Node* friendTab(Scene*, Node* w) {
    FriendLayer* f = windowAs<FriendLayer>(w);
    return f && f->chosenMood() != 0 ? card(f->tabs(), Tab) : nullptr;
}
Node* refreshSuggestions(Scene*, Node* w) {
    FriendLayer* f = windowAs<FriendLayer>(w);
    return f && f->tabs() && f->tabs()->selectedIndex() == FriendLayer::kRecommendTab ? liveShown(f->refreshButton()) : nullptr;
}
Node* closeFriends(Scene*, Node* w) {
    FriendLayer* f = windowAs<FriendLayer>(w);
    return f && f->tabs() && f->tabs()->selectedIndex() == FriendLayer::kRequestsTab ? liveShown(f->closeButton()) : nullptr;
}

struct Step {
    const char* opened;   // the window the hub opened, whose visit this step is part of
    const char* window;   // the window on show when the step is taken
    const char* what;
    Node* (*target)(Scene*, Node*);
};

constexpr Step kSteps[] = {
    {"ChatLayer", "ChatLayer", "say hello in the world chat", sayHello},
    {"ChatLayer", "ChatLayer", "look at the system chat", chatTab<ChatLayer::kSystemTab>},
    {"ChatLayer", "ChatLayer", "back to the world chat", chatTab<ChatLayer::kWorldTab>},
    {"ChatLayer", "ChatLayer", "close the chat window", closeChat},
    {"MailLayer", "MailLayer", "take the system mail's attachments", takeAttachments},
    {"MailLayer", "MailLayer", "look at the player mail", mailTab<MailLayer::kPlayerTab>},
    {"MailLayer", "MailLayer", "open the compose page", mailTab<MailLayer::kWriteTab>},
    {"MailLayer", "MailLayer", "close the mail window", closeMail},
    {"FriendLayer", "FriendLayer", "touch a friend", touchFriend},
    {"FriendLayer", "PopUpLayer", "ask for the friend's details", popupButton<FriendLayer::kDetail>},
    {"FriendLayer", "PopUpLayer", "close the details", popupButton<FriendLayer::kCloseDetail>},
    {"FriendLayer", "FriendLayer", "open the moods", moods},
    {"FriendLayer", "PopUpLayer", "choose a mood", chooseMood},
    {"FriendLayer", "FriendLayer", "look at the suggested players", friendTab<FriendLayer::kRecommendTab>},
    {"FriendLayer", "FriendLayer", "ask for new suggestions", refreshSuggestions},
    {"FriendLayer", "FriendLayer", "look at the friend requests", friendTab<FriendLayer::kRequestsTab>},
    {"FriendLayer", "FriendLayer", "close the friends window", closeFriends},
};

}  // namespace

std::vector<PlayerStep> socialSteps(const std::string& opened) {
    std::vector<PlayerStep> out;
    for (const Step& s : kSteps)
        if (opened == s.opened) out.push_back(PlayerStep{"PrimaryCity", s.window, s.what, s.target});
    return out;
}

}  // namespace autoplay
