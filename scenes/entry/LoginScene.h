#pragma once
// The title scene: the intro, the enter button, the channel check, the platform login and
// its token poll, then the server choice that leads to the loading scene.
#include <string>

#include "engine/Armature.h"
#include "engine/NotificationCenter.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "net/HttpClient.h"
#include "ui/BaseLayer.h"
#include "ui/Delegates.h"

class LoginLayer;
class MessageLayer;
class StretchButton;

class LoginScene : public BaseLayer, public BaseLayerDelgate, public StretchButtonDelgate {
public:
    enum Tag { kEnterButton = 1, kMessageBox = 10000 };
    enum Z { kChangeServerZ = 4, kMessageZ = 20000, kNoticeZ = 1000 };
    static constexpr const char* kChannelId = "862";

    static engine::Scene* scene();
    static LoginScene* create();
    bool init() override;
    const char* typeName() const override { return "LoginScene"; }
    void onEnter() override;
    void onExit() override;

    void get_token(float dt);
    void Dispatcher(float dt);
    void onFrameEvent(engine::Bone* bone, const std::string& event, int eventFrame, int currentFrame);
    void callLoginLayer();
    void StrectButtonTouchEnded(int tag, engine::Node* button) override;
    void channle_server_result(const engine::Payload& p);
    void sdkloginpass(const engine::Payload& p);
    void onHttpError(const engine::Payload& p);
    void close_changeserver(const engine::Payload& p);
    void inputFinish(const engine::Payload& p);
    void ButtonClick(int a, int b) override;

    // For tests and the play command.
    StretchButton* getEnterButton() const { return enterButton_; }
    LoginLayer* getLoginLayer() const { return loginLayer_; }
    engine::Sprite* getLogo() const { return logo_; }
    engine::Armature* getTitleArmature() const { return armature_; }
    // The message box on show; null once it has gone (its OK removes it).
    MessageLayer* getMessageBox();
    bool isTokenReceived() const { return tokenReceived_; }
    const std::string& getPlatformId() const { return platformId_; }
    bool willShowNotices() const { return showNotices_; }

private:
    void showMessage(const std::string& text);
    void flyAcross();
    void wiggleEars();

    HttpClient http_;
    bool tokenReceived_ = false;
    std::string platformId_;
    std::string platformIdCopy_;
    LoginLayer* loginLayer_ = nullptr;
    engine::Armature* armature_ = nullptr;
    engine::RefPtr<MessageLayer> messageBox_;
    engine::Sprite* logo_ = nullptr;
    StretchButton* enterButton_ = nullptr;
    bool showNotices_ = false;
    bool introOver_ = false;   // the intro's event fires on every pass; it counts once
};
