#pragma once
// The e-mail binding of the player-info panel: an address, a question, then the account
// server's answer. An account with a bound address sees it read-only.
#include <string>

#include "engine/EditBox.h"
#include "engine/Label.h"
#include "engine/NotificationCenter.h"
#include "net/HttpClient.h"
#include "ui/Delegates.h"
#include "ui/TouchDispatcherLayer.h"

class StretchButton;

class BindingEmail : public TouchDispatcherLayer,
                     public StretchButtonDelgate,
                     public PopupWindowDelegate,
                     public engine::EditBoxDelegate {
public:
    enum Tag { kConfirm = 0, kClose = 1, kCloseToo = 10 };
    static constexpr int kQuestionTag = 70;
    static constexpr int kPopBoxTag = 71;
    static constexpr int kCodeBound = 11;
    static constexpr size_t kMaxCharacters = 30;

    static BindingEmail* create();
    static engine::Scene* scene();
    bool init() override;
    const char* typeName() const override { return "BindingEmail"; }
    void onEnter() override;
    void onExit() override;

    // At most 30 characters, and the whole text has the form name@domain.tld (letters, digits,
    // "-", "_" and "." before the at sign; lower-case letters and digits, a dot and two or three
    // lower-case letters after it, optionally a dot and two more).
    static bool validMail(const std::string& text);

    void editBoxTextChanged(engine::EditBox* box, const std::string& text) override;
    void StrectButtonTouchEnded(int tag, engine::Node* button) override;
    void OnPopupYesClicked(PopupWindow* window) override;
    void httpchangeEmail(const engine::Payload& p);
    void httpnetError(const engine::Payload& p);
    void parsexmlError(const engine::Payload& p);

    engine::EditBox* mailBox() const { return box_; }
    engine::Label* statusLabel() const { return status_; }
    StretchButton* confirmButton() const { return confirm_; }
    engine::Node* panel() const { return panel_; }
    bool isWaiting() const { return waiting_; }

private:
    void confirm();
    void showBound(const std::string& address);
    void warn(int textId);

    std::string mail_;
    engine::Node* panel_ = nullptr;
    engine::EditBox* box_ = nullptr;
    engine::Label* status_ = nullptr;
    StretchButton* confirm_ = nullptr;
    HttpClient http_;
    bool waiting_ = false;
    bool closing_ = false;
};
