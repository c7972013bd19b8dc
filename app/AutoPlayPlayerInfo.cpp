// The scripted player's visit of the player-info panel, opened from the hub's portrait button:
// each of its windows looked at, a password changed and an e-mail bound (each confirmed by its
// box), the help turned to a second topic, and a gift code redeemed, which lifts the player a
// few levels in the local scenario: the level-up popup and the feature it opens are looked at
// and closed in the hub. Switching the account would leave the hub, so it is not tapped here.
#include <string>
#include <vector>

#include "app/AutoPlay.h"
#include "data/UserLocalData.h"
#include "engine/EditBox.h"
#include "engine/testing/TestSupport.h"
#include "scenes/entry/NoticePopLayer.h"
#include "scenes/entry/NoticeWebLayer.h"
#include "scenes/town/About.h"
#include "scenes/town/BindingEmail.h"
#include "scenes/town/CDKLayer.h"
#include "scenes/town/ChangePassword.h"
#include "scenes/town/HelpTips.h"
#include "scenes/town/PlayerInfo.h"
#include "scenes/town/PopBoxLayer.h"
#include "scenes/town/UpGradeLayer.h"
#include "ui/PopupWindow.h"
#include "ui/StretchButton.h"

using engine::Node;
using engine::Scene;
using engine::test::PlayerStep;

namespace autoplay {

namespace {

// A button of the window a player can press: shown and not greyed out.
Node* pressable(Node* window, int tag) {
    if (!window) return nullptr;
    std::vector<StretchButton*> all;
    engine::test::findAllByType(window, all);
    for (StretchButton* b : all) {
        if (b->getButtonTag() != tag) continue;
        if (!b->isRunning() || b->isGray() || !b->GetEnabled()) return nullptr;
        for (const Node* n = b; n; n = n->getParent())
            if (!n->isVisible()) return nullptr;
        return b;
    }
    return nullptr;
}

template <class Window, int Tag>
Node* button(Scene*, Node* window) {
    return dynamic_cast<Window*>(window) ? pressable(window, Tag) : nullptr;
}

// Types into a box as the keyboard would: it opens, takes the text, and closes.
void type(engine::EditBox* box, const std::string& text) {
    if (!box || box->getText() == text) return;
    box->openKeyboard();
    while (!box->getText().empty()) box->deleteBackward();
    box->insertText(text);
    box->closeKeyboard();
}

// The new password differs from the one saved, so that a second run changes it again.
std::string newPassword() { return userLocalData.savedPassword == "Meadow2027" ? "Garden2027" : "Meadow2027"; }

Node* changePassword(Scene*, Node* window) {
    auto* dialog = dynamic_cast<ChangePassword*>(window);
    if (!dialog || dialog->isWaiting()) return nullptr;
    type(dialog->box(ChangePassword::kOld), userLocalData.savedPassword);
    type(dialog->box(ChangePassword::kNew), newPassword());
    type(dialog->box(ChangePassword::kRepeat), newPassword());
    return pressable(dialog, ChangePassword::kConfirm);
}

Node* bindEmail(Scene*, Node* window) {
    auto* dialog = dynamic_cast<BindingEmail*>(window);
    if (!dialog || dialog->isWaiting()) return nullptr;
    // An address bound on an earlier visit leaves the box read-only; confirm then only closes.
    if (dialog->mailBox() && dialog->mailBox()->isEnabled()) type(dialog->mailBox(), "keeper@petcards.com");
    return pressable(dialog, BindingEmail::kConfirm);
}

Node* redeemGiftCode(Scene*, Node* window) {
    auto* dialog = dynamic_cast<CDKLayer*>(window);
    if (!dialog) return nullptr;
    type(dialog->codeBox(), "SPRING026");
    return pressable(dialog, CDKLayer::kRedeem);
}

// A dialog closes once its answer is in.
template <class Window, int Tag>
Node* closeAnswered(Scene* s, Node* window) {
    auto* dialog = dynamic_cast<Window*>(window);
    return dialog && !dialog->isWaiting() ? button<Window, Tag>(s, window) : nullptr;
}

template <int Kind, int Tag>
Node* upgrade(Scene*, Node* window) {
    auto* popup = dynamic_cast<UpGradeLayer*>(window);
    return popup && popup->kind() == Kind ? pressable(popup, Tag) : nullptr;
}

struct Step {
    const char* window;
    const char* what;
    Node* (*target)(Scene*, Node*);
};

// Each window's steps in the order they are taken there.
constexpr Step kSteps[] = {
    {"PlayerInfo", "open the password change", button<PlayerInfo, PlayerInfo::kChangePassword>},
    {"ChangePassword", "change the password", changePassword},
    {"PopBoxLayer", "close the password's confirmation", button<PopBoxLayer, PopBoxLayer::kOkTag>},
    {"ChangePassword", "close the password change", closeAnswered<ChangePassword, ChangePassword::kClose>},
    {"PlayerInfo", "open the e-mail binding", button<PlayerInfo, PlayerInfo::kBindEmail>},
    {"BindingEmail", "bind an e-mail address", bindEmail},
    {"PopupWindow", "agree to bind it", button<PopupWindow, PopupWindow::kYes>},
    {"PopBoxLayer", "close the binding's confirmation", button<PopBoxLayer, PopBoxLayer::kOkTag>},
    {"BindingEmail", "close the e-mail binding", closeAnswered<BindingEmail, BindingEmail::kClose>},
    {"PlayerInfo", "open the help", button<PlayerInfo, PlayerInfo::kHelp>},
    {"HelpTips", "show the second help topic", button<HelpTips, 1>},
    {"HelpTips", "close the help", button<HelpTips, HelpTips::kCloseTag>},
    {"PlayerInfo", "open the about window", button<PlayerInfo, PlayerInfo::kAbout>},
    {"About", "close the about window", button<About, About::kCloseTag>},
    {"PlayerInfo", "open the notices", button<PlayerInfo, PlayerInfo::kNotices>},
    {"NoticePopLayer", "close the notices", button<NoticePopLayer, noticeframe::kCloseTag>},
    {"PlayerInfo", "switch the music off", button<PlayerInfo, PlayerInfo::kMusicSwitch>},
    {"PlayerInfo", "switch the music back on", button<PlayerInfo, PlayerInfo::kMusicSwitch>},
    {"PlayerInfo", "switch the sound effects off", button<PlayerInfo, PlayerInfo::kEffectSwitch>},
    {"PlayerInfo", "switch the sound effects back on", button<PlayerInfo, PlayerInfo::kEffectSwitch>},
    {"PlayerInfo", "open the gift code", button<PlayerInfo, PlayerInfo::kGiftCode>},
    {"CDKLayer", "redeem a gift code", redeemGiftCode},
    {"UpGradeLayer", "go on from the level-up", upgrade<UpGradeLayer::kLevelUp, UpGradeLayer::kContinue>},
    {"UpGradeLayer", "go and see the new feature", upgrade<UpGradeLayer::kNewFeature, UpGradeLayer::kClose>},
};

}  // namespace

Node* closePlayerInfo(Scene* s, Node* window) { return button<PlayerInfo, PlayerInfo::kClose>(s, window); }

std::vector<PlayerStep> playerInfoSteps() {
    std::vector<PlayerStep> out;
    for (const Step& s : kSteps) out.push_back(PlayerStep{"PrimaryCity", s.window, s.what, s.target});
    return out;
}

}  // namespace autoplay
