#pragma once
// The password change of the player-info panel: the old password, the new one twice, then the
// account server's answer. A change that succeeds is kept in the saved login and the account
// file and confirmed in a small box that shows the new password masked.
#include <string>

#include "engine/EditBox.h"
#include "engine/NotificationCenter.h"
#include "engine/Touch.h"
#include "net/HttpClient.h"
#include "ui/Delegates.h"
#include "ui/TouchDispatcherLayer.h"

class PopBoxLayer;

class ChangePassword : public TouchDispatcherLayer, public StretchButtonDelgate, public engine::EditBoxDelegate {
public:
    enum Tag { kConfirm = 0, kClose = 1, kCloseToo = 10 };
    enum Field { kOld = 0, kNew = 1, kRepeat = 2 };
    static constexpr int kMaxCharacters = 16;
    static constexpr int kPopBoxTag = 60;
    static constexpr int kCodeChanged = 6;

    static ChangePassword* create();
    static engine::Scene* scene();
    bool init() override;
    const char* typeName() const override { return "ChangePassword"; }
    void onEnter() override;
    void onExit() override;

    // The new password repeats, differs from the old one and is 6 to 16 letters or digits.
    static bool validData(const std::string& oldPassword, const std::string& newPassword,
                          const std::string& confirm);
    // The text of the first rule the fields break (the old password first, against the saved
    // one), or 0 when the change may be sent.
    static int refusalText(const std::string& saved, const std::string& oldPassword,
                           const std::string& newPassword, const std::string& confirm);
    // The reply's "value" as an integer; -1 for text that is not XML with one.
    static int getChangePasswordInfo(const char* xml);

    void editBoxTextChanged(engine::EditBox* box, const std::string& text) override;
    void touchEnded(engine::Touch* touch) override;
    void StrectButtonTouchEnded(int tag, engine::Node* button) override;
    void onChangePassword(const engine::Payload& p);
    void onHttpError(const engine::Payload& p);
    void onParseXmlError(const engine::Payload& p);

    engine::EditBox* box(Field f) const { return boxes_[f]; }
    engine::Node* panel() const { return panel_; }
    bool isWaiting() const { return waiting_; }

private:
    void confirm();
    void warn(int textId);

    std::string old_, new_, repeat_;
    engine::Node* panel_ = nullptr;
    engine::Node* frames_[3] = {nullptr, nullptr, nullptr};
    engine::EditBox* boxes_[3] = {nullptr, nullptr, nullptr};
    HttpClient http_;
    bool waiting_ = false;   // a change is with the account server
    bool closing_ = false;
};
