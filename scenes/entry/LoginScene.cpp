/*
 * Runs the title screen from its intro to the server choice. When the intro animation reports its
 * end, the logo rises and the enter button appears; a press sends the entry request, and the reply
 * leads either to a closing notice or to the host's login. Meanwhile a poll waits for the host's
 * platform id, stores it as a token record and sets off the login pass, which opens the server
 * choice. userLocalData.accountSwitchState steers these steps: at 2 the present link is kept and
 * the entry request comes before the pass.
 */
#include "scenes/entry/LoginScene.h"

#include <cstring>

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "engine/Actions.h"
#include "engine/ArmatureDataManager.h"
#include "engine/Director.h"
#include "engine/HostBridge.h"
#include "engine/Layer.h"
#include "net/NetDispatcher.h"
#include "net/WireReader.h"
#include "net/messages/LoginPlayerNotifications.h"
#include "scenes/entry/ChangeServer.h"
#include "scenes/entry/EntryNotifications.h"
#include "scenes/entry/LoadScene.h"
#include "scenes/entry/LoginLayer.h"
#include "scenes/entry/NoticeWebLayer.h"
#include "ui/KitParts.h"
#include "ui/MessageLayer.h"
#include "ui/StretchButton.h"
#include "ui/TouchDispatcherLayer.h"
#include "util/ResourcePaths.h"
#include "util/SoundManager.h"

using engine::Size;
using engine::Vec2;

namespace {
constexpr const char* kDir = "ui2/login/";
constexpr const char* kIntroEvent = "loginover";
constexpr const char* kTitleArmature = "loginAnimation";
constexpr const char* kFlyArmature = "loginFly";
constexpr int kTextHttpFailed = 915;
constexpr int kTextNotVerified = 18031;
constexpr int kTextAccountMissing = 10107;
constexpr int kAccountLoginButton = 101, kAccountLoginEvent = 10101;
constexpr float kFadeSeconds = 0.5f;

std::string login(const char* file) { return std::string(kDir) + file; }

std::string text(int id) { return dataDispatcher.GetStringData(id); }

// A light that breathes and sways without end, on one of the two corner decorations.
struct LightSpec {
    const char* picture;
    float x, y;                   // in the decoration
    uint8_t dim, bright;          // fade loop
    float dimSeconds, brightSeconds;
    float sway, swaySeconds;      // rotation loop
};
constexpr LightSpec kLights[] = {
    {"loginLight.png", 60, 40, 210, 255, 2.0f, 1.0f, 15, 1.5f},
    {"lightPoint.png", 120, 20, 80, 200, 1.0f, 1.0f, 50, 2.0f},
};

engine::Node* lightCorner(const char* picture, bool left, const Size& win) {
    engine::Sprite* corner = kit::picture(login(picture));
    corner->setAnchorPoint(Vec2(left ? 0.0f : 1.0f, 1.0f));
    corner->setPosition(left ? 0 : win.width, win.height);
    for (const auto& l : kLights) {
        engine::Sprite* s = kit::picture(login(l.picture));
        // Both x and y are measured from the outer top corner, so one spec serves both sides: on a
        // decoration 300 wide, x = 60 stays 60 on the left and becomes 240 on the right.
        s->setPosition(left ? l.x : corner->getContentSize().width - l.x, corner->getContentSize().height - l.y);
        s->runAction(engine::RepeatForever::create(engine::Sequence::create(
            engine::FadeTo::create(l.dimSeconds, l.dim), engine::FadeTo::create(l.brightSeconds, l.bright))));
        const float sway = left ? l.sway : -l.sway;
        // Each swing is undone by its opposite, so the rotation doesn't drift however long the
        // loop runs.
        s->runAction(engine::RepeatForever::create(engine::Sequence::create(
            engine::RotateBy::create(l.swaySeconds, sway), engine::RotateBy::create(l.swaySeconds, -sway))));
        corner->addChild(s);
    }
    return corner;
}

void addArmature(const char* base) {
    engine::ArmatureDataManager::instance().addArmatureFileInfo(
        login((std::string(base) + "0.png").c_str()), login((std::string(base) + "0.plist").c_str()),
        login((std::string(base) + ".ExportJson").c_str()));
}
}  // namespace

namespace {
// The way back to the title for the boxes of the base layer and for account switches.
const bool kTitleRegistered = (BaseLayer::setTitleSceneFactory(&LoginScene::scene), true);
}  // namespace

engine::Scene* LoginScene::scene() {
    // Every way back to the title goes through here; the link's account switch does too.
    BaseLayer::setTitleSceneFactory(&LoginScene::scene);
    engine::Scene* s = engine::Scene::create();
    if (LoginScene* layer = LoginScene::create()) s->addChild(layer);
    return s;
}

LoginScene* LoginScene::create() { return engine::createWith<LoginScene>(); }

bool LoginScene::init() {
    if (!BaseLayer::init()) return false;
    tokenReceived_ = false;
    platformId_.clear();
    const Size win = engine::Director::instance().getWinSize();

    engine::Sprite* back2 = kit::picture(login("back2.png"));
    back2->setPosition(win.width / 2, win.height / 2);
    addChild(back2, 1);
    engine::Sprite* back1 = kit::picture(login("back1.png"));
    back1->setPosition(win.width / 2, win.height / 2);
    addChild(back1, 3);
    logo_ = kit::picture(login("loginRLogo.png"));
    logo_->setAnchorPoint(Vec2(0.5f, 1));
    // The anchor is the top edge, so the logo starts with its top at 180, between the two
    // backgrounds in z order. onFrameEvent later lifts it by its own height, which leaves its
    // bottom edge at 180.
    logo_->setPosition(win.width / 2, 180);
    addChild(logo_, 2);

    // Only its on-stage work counts here: the server list and the default server.
    loginLayer_ = LoginLayer::CreatewithShowButton(false);
    // The layer is invisible and a full window width to the right, yet as a child it still enters
    // the stage with the scene. ButtonClick reads its two boxes.
    if (loginLayer_) {
        loginLayer_->setPosition(win.width, 0);
        loginLayer_->setVisible(false);
        addChild(loginLayer_, 4);
    }

    // The armature files are registered first because Armature::create is given only the name. The
    // flying one is loaded here for flyAcross.
    addArmature(kTitleArmature);
    addArmature(kFlyArmature);
    armature_ = engine::Armature::create(kTitleArmature);
    if (armature_) {
        armature_->playByIndex(0);
        armature_->setPosition(40, win.height / 2 + 180);
        armature_->setFrameEventListener([this](engine::Bone* b, const std::string& e, int ef, int cf) {
            onFrameEvent(b, e, ef, cf);
        });
        addChild(armature_, 3);
    }

    addChild(lightCorner("loginLeftLight.png", true, win), 10);
    addChild(lightCorner("loginRightLight.png", false, win), 10);

    enterButton_ = StretchButton::create();
    enterButton_->initWithBackground(login("register.png"), login("register.png"), kEnterButton);
    enterButton_->AddBackgroundCenter(kit::picture(login("startgame.png")));
    enterButton_->setPosition(win.width / 2, win.height / 10);
    enterButton_->setVisible(false);
    enterButton_->SetDelegate(this);
    addChild(enterButton_, 3);

    // In state 2 the link is left as it is and no notice is due. Otherwise the old socket is
    // closed before a new connection is opened.
    if (userLocalData.accountSwitchState == 2) {
        showNotices_ = false;
    } else {
        netDispatcher.closeSocket();
        netDispatcher.Connect();
        showNotices_ = true;
        NoticeWebLayer::preloadPictures();   // the notice opens when the intro ends
    }
    schedule(&LoginScene::Dispatcher, 0.1f);
    setTouchEnabled(true);
    return true;
}

void LoginScene::onEnter() {
    BaseLayer::onEnter();
    SoundManager::PlayBackSound(res::music_Music_4_mp3, true);
    auto& nc = engine::NotificationCenter::instance();
    nc.addObserver(this, EntryNotification::kAccountInputFinish, &LoginScene::inputFinish);
    nc.addObserver(this, kNotifyHttpNetError, &LoginScene::onHttpError);
    nc.addObserver(this, EntryNotification::kSdkLoginPass, &LoginScene::sdkloginpass);
    nc.addObserver(this, LoginPlayerNotification::kServerResult, &LoginScene::channle_server_result);
    nc.addObserver(this, EntryNotification::kCloseServerUi, &LoginScene::close_changeserver);
    schedule(&LoginScene::get_token, 0.1f);
}

// One call undoes all five registrations of onEnter, so a new observer there needs no line here; a
// new scheduled poll does.
void LoginScene::onExit() {
    BaseLayer::onExit();
    engine::NotificationCenter::instance().removeAllObservers(this);
    unschedule(&LoginScene::get_token);
}

void LoginScene::Dispatcher(float) { netDispatcher.RunDispatcher(); }

void LoginScene::onFrameEvent(engine::Bone*, const std::string& event, int, int) {
    if (event != kIntroEvent || introOver_ || !logo_) return;
    // Set before the logo moves, so a repeat of the event during the two-second rise can't start a
    // second one.
    introOver_ = true;
    const float rise = logo_->getContentSize().height;
    logo_->runAction(engine::Sequence::create(engine::MoveBy::create(2.0f, Vec2(0, rise)),
                                              engine::CallFunc::create([this] { callLoginLayer(); })));
}

// Shows the enter button, not the login layer. showNotices_ is read only now, so a login pass that
// came during the intro has already cleared it and no notice opens over the server choice.
void LoginScene::callLoginLayer() {
    if (enterButton_) enterButton_->setVisible(true);
    if (showNotices_)
        if (NoticeWebLayer* notice = NoticeWebLayer::create()) addChild(notice, kNoticeZ);
}

// The button stays grey while the request is open; channle_server_result, get_token,
// close_changeserver and onHttpError turn it back. hasClosedNotice returns to 0 so that a closing
// notice can be shown again after this press.
void LoginScene::StrectButtonTouchEnded(int tag, engine::Node*) {
    if (tag != kEnterButton) return;
    enterButton_->SetGray(true);
    userLocalData.hasClosedNotice = 0;
    userLocalData.accountSwitchState = 0;
    netDispatcher.entergameinfo();
}

void LoginScene::channle_server_result(const engine::Payload& p) {
    WireReader in(p.data(), p.size());
    const int32_t state = in.i32(2);
    if (!in.ok()) return;   // a reply too short to hold the state
    if (state == 1) {
        http_.sendClose_ChannelServer_Value(this);   // the button stays grey until the notice shows
        return;
    }
    // In state 2 get_token has filled vTokenVerify before it sent the request, so the login pass
    // can follow at once. Otherwise the host is asked to log in, and the poll in get_token picks
    // up the id.
    if (userLocalData.accountSwitchState == 2)
        engine::NotificationCenter::instance().post(EntryNotification::kSdkLoginPass);
    else
        engine::HostBridge::instance().call("Sdk_Login");
    if (enterButton_) enterButton_->SetGray(false);
}

// Polls every 0.1 seconds for the closing notice and for the platform id. Once an id has come,
// tokenReceived_ stops the query until close_changeserver clears it.
void LoginScene::get_token(float) {
    getMessageBox();   // drops the record of a box that has gone
    if (userLocalData.hasClosedNotice == 1) {
        // Moving from 1 to 2 makes the notice show once, not on each tick.
        userLocalData.hasClosedNotice = 2;
        showMessage(userLocalData.closedNoticeText);
        if (enterButton_) enterButton_->SetGray(false);
    }
    auto& host = engine::HostBridge::instance();
    if (!tokenReceived_) platformId_ = host.callString("getSid");
    if (tokenReceived_ || platformId_.empty()) return;
    platformIdCopy_ = platformId_;
    tokenReceived_ = true;
    // The login pass tests the first entry for "1" and takes the id from the third. With the id u7
    // the record is 1, u7, u7, end.
    userLocalData.vTokenVerify = {"1", platformId_, platformId_, "end"};
    if (userLocalData.accountSwitchState == 2)
        netDispatcher.entergameinfo();
    else
        engine::NotificationCenter::instance().post(EntryNotification::kSdkLoginPass);
}

// Turns the token record into the account data. For the id u7 both account and password become u7,
// while platformUser and the host get u7862, the id followed by kChannelId.
void LoginScene::sdkloginpass(const engine::Payload&) {
    const auto& record = userLocalData.vTokenVerify;
    if (record.size() < 4 || record[0] != "1") {
        showMessage(text(kTextNotVerified));
        return;
    }
    // The server authenticates the bare platform id; the host is told the id with the channel.
    std::string key = record[2];
    userLocalData.account = key;
    userLocalData.password = key;
    key += kChannelId;
    userLocalData.platformUser = key;
    userLocalData.accountSwitchState = 0;
    showNotices_ = false;
    engine::HostBridge::instance().call("Zelk_login", {engine::HostValue::string(key)});
    for (Node* c : getChildren())
        if (dynamic_cast<ChangeServer*>(c)) return;   // a second pass while the choice is open
    if (ChangeServer* choice = ChangeServer::createWithWhere(1)) addChild(choice, kChangeServerZ);
}

void LoginScene::close_changeserver(const engine::Payload&) {
    auto& host = engine::HostBridge::instance();
    host.call("set_sid");
    // Only a host that has set_sid gets a fresh login: clearing tokenReceived_ lets get_token ask
    // for an id again. Without the method the token stays as received.
    if (!host.hasMethod("set_sid")) return;
    userLocalData.accountSwitchState = 0;
    tokenReceived_ = false;
    if (enterButton_) enterButton_->SetGray(false);
}

void LoginScene::onHttpError(const engine::Payload&) {
    const Size win = engine::Director::instance().getWinSize();
    TouchDispatcherLayer::SShowWarning(this, text(kTextHttpFailed), 50, "DroidSansFallback.ttf", 40,
                                       Vec2(win.width / 2, win.height / 2), engine::Color3B(255, 255, 255),
                                       Vec2(0.5f, 0.5f));
    if (enterButton_) enterButton_->SetGray(false);
    // This scene observes the close notification too, so a failed request also leads to
    // close_changeserver and can start the id poll again.
    engine::NotificationCenter::instance().post(EntryNotification::kCloseServerUi);
}

void LoginScene::inputFinish(const engine::Payload& p) {
    switch (p.asInteger()) {
    case 1: flyAcross(); break;
    case 2: wiggleEars(); break;
    default: break;
    }
}

void LoginScene::flyAcross() {
    engine::Armature* fly = engine::Armature::create(kFlyArmature);
    if (!fly) return;
    const Size win = engine::Director::instance().getWinSize();
    const float w = fly->getContentSize().width;
    fly->playByIndex(0);
    // Starts one width beyond the right edge and ends two widths beyond the left, at the same
    // height: in a window 1280 wide, a figure of 200 goes from x = 1480 to -400. RemoveSelf then
    // takes the node away, so no pointer to it is kept.
    fly->setPosition(win.width + w, win.height - fly->getContentSize().height);
    fly->runAction(engine::Sequence::create(engine::MoveTo::create(3.0f, Vec2(-w * 2, fly->getPositionY())),
                                            engine::RemoveSelf::create()));
    addChild(fly, 3);
}

void LoginScene::wiggleEars() {
    SoundManager::PlayEffect(res::music_sound_21_mp3);
    struct Ear {
        const char* picture;
        Vec2 to;
        float wiggle;
    };
    const Ear ears[] = {{"ear1.png", Vec2(0, 500), 15}, {"ear2.png", Vec2(-30, 200), -15}};
    for (const auto& e : ears) {
        engine::Sprite* ear = kit::picture(login(e.picture));
        ear->setAnchorPoint(Vec2(0, 0));
        ear->setRotation(90);
        // An ear 100 high waits at x = -140, outside the left edge, and goes back there at the
        // end.
        const float out = -ear->getContentSize().height - 40;   // rotated: its height lies along x
        ear->setPosition(out, e.to.y);
        // Each turn is undone in half the time, so two repeats take 0.3 seconds and leave the ear
        // at 90 degrees. With the moves of 0.5 and 0.2 seconds the whole show lasts one second.
        engine::FiniteTimeAction* once = engine::Sequence::create(engine::RotateBy::create(0.1f, e.wiggle),
                                                                  engine::RotateBy::create(0.05f, -e.wiggle));
        ear->runAction(engine::Sequence::create(
            engine::MoveTo::create(0.5f, e.to), engine::Repeat::create(once, 2),
            engine::MoveTo::create(0.2f, Vec2(out, e.to.y)), engine::RemoveSelf::create()));
        addChild(ear, 5);
    }
}

// Answers one pair of values, 101 with 10101, and ignores other clicks. Account and password are
// copied out first, so storing them after the scene change doesn't depend on the layer.
void LoginScene::ButtonClick(int a, int b) {
    if (a != kAccountLoginButton || b != kAccountLoginEvent || !loginLayer_) return;
    const std::string account = loginLayer_->getUserName(), password = loginLayer_->getPassword();
    if (account.empty() || password.empty()) {
        showMessage(text(kTextAccountMissing));
        return;
    }
    engine::Director::instance().replaceSceneWithFade(LoadScene::scene(0, false), kFadeSeconds);
    // The field holds 50 bytes with its terminator, so at most 49 bytes of text remain.
    userLocalData.account = LoginLayer::fitField(account);
    userLocalData.password = LoginLayer::fitField(password);
}

MessageLayer* LoginScene::getMessageBox() {
    // Its OK takes the box away by the box's own rule; the record goes with it.
    if (messageBox_ && !messageBox_->getParent()) messageBox_.reset();
    return messageBox_.get();
}

void LoginScene::showMessage(const std::string& message) {
    MessageLayer* box = MessageLayer::create();
    if (!box) return;
    const Size win = engine::Director::instance().getWinSize();
    box->setTag(kMessageBox);
    box->SetString(message);
    box->SetDelegate(this);
    box->setPosition(win.width / 2, win.height / 2);
    addChild(box, kMessageZ);
    // Recorded after addChild, because getMessageBox drops a box without a parent.
    messageBox_.reset(box);
}
