#pragma once
// The account window: account and password boxes, registration over the game-server link,
// the account switch and the server choice. On stage it fetches the server list and picks
// the first server when none is chosen.
#include <string>

#include "engine/EditBox.h"
#include "engine/Label.h"
#include "engine/NotificationCenter.h"
#include "engine/Sprite.h"
#include "net/HttpClient.h"
#include "ui/Delegates.h"
#include "ui/TouchDispatcherLayer.h"

class StretchButton;

class LoginLayer : public TouchDispatcherLayer, public StretchButtonDelgate, public engine::EditBoxDelegate {
public:
    enum Tag { kAccountBox = 1, kPasswordBox = 2, kRegisterButton = 1, kAccountButton = 2, kServerButton = 3,
               kWarningLabel = 9999 };
    static constexpr int kMaxCharacters = 12;
    static constexpr size_t kFieldBytes = 50;   // account and password fields of the login requests
    static constexpr size_t kMinAccountBytes = 5;

    // True from the moment a LoginLayer enters the stage until it leaves.
    static bool isShow;

    static LoginLayer* CreatewithShowButton(bool showRegister);
    bool init(bool showRegister);
    const char* typeName() const override { return "LoginLayer"; }
    void onEnter() override;
    void onExit() override;

    std::string getUserName() const;
    std::string getPassword() const;
    void showWarning(const std::string& text);

    void StrectButtonTouchEnded(int tag, engine::Node* button) override;
    void onGetServer(const engine::Payload& p);
    void onRegister(const engine::Payload& p);
    void onParseXmlError(const engine::Payload& p);
    void onDisconnect(const engine::Payload& p);
    void editBoxEditingDidEnd(engine::EditBox* box) override;

    // A text cut on a UTF-8 boundary so that it fits a request field with its terminator.
    static std::string fitField(const std::string& text, size_t fieldBytes = kFieldBytes);

    engine::EditBox* getAccountBox() const { return accountBox_; }
    engine::EditBox* getPasswordBox() const { return passwordBox_; }
    engine::Label* getServerLabel() const { return serverLabel_; }
    StretchButton* getRegisterButton() const { return registerButton_; }
    bool isRegistering() const { return registering_; }

private:
    void registerAccount();

    bool showRegister_ = false;
    engine::Label* warning_ = nullptr;
    HttpClient http_;
    engine::Label* serverLabel_ = nullptr;
    std::string typedAccount_;
    std::string typedPassword_;
    StretchButton* registerButton_ = nullptr;
    engine::Node* accountFrame_ = nullptr;
    engine::Node* passwordFrame_ = nullptr;
    engine::EditBox* accountBox_ = nullptr;
    engine::EditBox* passwordBox_ = nullptr;
    bool registering_ = false;   // one registration at a time
};
