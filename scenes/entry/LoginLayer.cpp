/*
 * Builds the registration window and takes a new account from the typed text to the loading scene.
 * A press on the register button puts the account and password into userLocalData, sends them
 * through netDispatcher and sets registering_. The answer comes back as a notification, which
 * counts only while that flag is set, and a result of 1 replaces the scene with LoadScene. The
 * server list asked for on entering arrives the same way and supplies a default server when no
 * address is stored. Notifications reach the layer only between onEnter and onExit.
 */
#include "scenes/entry/LoginLayer.h"

#include <cstdio>

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "net/NetDispatcher.h"
#include "net/WireReader.h"
#include "net/messages/LoginPlayerNotifications.h"
#include "scenes/entry/ChangeAccount.h"
#include "scenes/entry/ChangeServer.h"
#include "scenes/entry/EntryNotifications.h"
#include "scenes/entry/LoadScene.h"
#include "ui/KitParts.h"
#include "ui/StretchButton.h"
#include "util/GlobalEntity.h"
#include "util/ResourcePaths.h"
#include "util/SoundManager.h"
#include "util/TextureManager2.h"

using engine::Size;
using engine::Vec2;

namespace {
constexpr const char* kFont = "DroidSansFallback1.ttf";
constexpr int kTextShortAccount = 9112;
constexpr int kTextRefused = 902;
constexpr int kTextBadList = 916;
constexpr float kFadeSeconds = 0.5f;

std::string login(const char* file) { return std::string("ui2/login/") + file; }

// Pictures of the window; x is relative to the window's middle.
struct PictureSpec {
    const char* picture;
    float dx, y;
};
constexpr PictureSpec kCaptions[] = {
    {"account.png", -200, 530},
    {"password.png", -200, 410},
};
// The y values are absolute in the layer, so the boxes line up with kCaptions only while both
// tables hold the same heights. Each hint sits 54 below its box: 530 - 54 = 476 and 410 - 54 =
// 356.
constexpr float kBoxDx = 100, kAccountY = 530, kPasswordY = 410, kHintY[] = {476, 356};

// The port is stored as text. Sixteen bytes are enough for any 32-bit int, which needs at most 11
// characters and the terminator.
void copyServer(const tagServerInfo& s) {
    userLocalData.serverName = s.name.c_str();
    userLocalData.serverAddress = s.ip.c_str();
    char port[16];
    std::snprintf(port, sizeof port, "%d", s.port);
    userLocalData.serverPort = port;
}
}  // namespace

// Follows onEnter and onExit, not visibility, so it is also true while a hidden copy of the layer
// is in the running scene.
bool LoginLayer::isShow = false;

LoginLayer* LoginLayer::CreatewithShowButton(bool showRegister) { return engine::createWith<LoginLayer>(showRegister); }

// Fits text into a fixed field of fieldBytes, keeping one byte back for the terminator. With
// fieldBytes 32, a text of 31 bytes is returned unchanged, while one of 32 goes through utf8Prefix
// with a limit of 31. The zero case must be handled first, because fieldBytes - 1 would wrap round
// to the largest size_t.
std::string LoginLayer::fitField(const std::string& text, size_t fieldBytes) {
    if (fieldBytes == 0) return {};
    if (text.size() < fieldBytes) return text;
    return text.substr(0, wire::utf8Prefix(text.c_str(), fieldBytes - 1));
}

bool LoginLayer::init(bool showRegister) {
    if (!TouchDispatcherLayer::Init(true, true, 0)) return false;
    showRegister_ = showRegister;
    const Size win = engine::Director::instance().getWinSize();
    const float W = win.width, H = win.height;
    setContentSize(win);

    const Vec2 centre(W / 2, (H - 230) / 2);
    engine::Node* panel = kit::nineSlice(res::ui2_general_GColorBg2_png, Size(930, 560));
    panel->setPosition(centre);
    addChild(panel);
    engine::Node* frame = kit::nineSlice(res::ui2_general_GOuterFrame_png, Size(940, 570));
    frame->setPosition(centre);
    addChild(frame);
    // The ring and title are children of the frame, so they are placed by its size and not by the
    // window's; the ring's position lies 120 above the frame's height.
    const Size f = frame->getContentSize();

    engine::Sprite* ring = kit::picture(login("loginCircle.png"));
    ring->setPosition(f.width / 2, f.height + 120);
    ring->runAction(engine::RepeatForever::create(engine::RotateBy::create(15, 360)));
    frame->addChild(ring);
    engine::Sprite* title = kit::picture(login("registerTitle.png"));
    title->setAnchorPoint(Vec2(0.5f, 0));
    title->setPosition(f.width / 2, f.height - 112);
    frame->addChild(title);

    engine::Sprite* left = kit::picture(login("leftPeople.png"));
    left->setAnchorPoint(Vec2(0, 0));
    panel->addChild(left);
    engine::Sprite* right = kit::picture(login("rightPeople.png"));
    right->setAnchorPoint(Vec2(1, 0));
    right->setPosition(panel->getContentSize().width, 0);
    panel->addChild(right);

    for (const auto& c : kCaptions) {
        engine::Sprite* s = kit::picture(login(c.picture));
        s->setPosition(W / 2 + c.dx, c.y);
        addChild(s);
    }
    accountFrame_ = kit::picture(res::ui2_general_GInputChrFrame_png);
    accountFrame_->setPosition(W / 2 + kBoxDx, kAccountY);
    addChild(accountFrame_);
    passwordFrame_ = kit::picture(res::ui2_general_GInputChrFrame_png);
    passwordFrame_->setPosition(W / 2 + kBoxDx, kPasswordY);
    addChild(passwordFrame_);
    for (float y : kHintY) {
        engine::Sprite* hint = kit::picture(res::ui2_character_chrAlphaAmount_png);
        hint->setPosition(W / 2 + kBoxDx, y);
        addChild(hint);
    }

    // The tag matters as much as the box: getUserName and getPassword find the box by it, and
    // editBoxEditingDidEnd uses it to tell the two fields apart. The length limit here is
    // kMaxCharacters, while fitField later limits bytes; both are needed, since one UTF-8
    // character can take up to four bytes.
    auto makeBox = [&](int tag, float y, bool masked) {
        engine::EditBox* box = engine::EditBox::create(Size(320, 77));
        box->setFont(kFont, 35);
        box->setMaxLength(kMaxCharacters);
        box->setInputMode(engine::EditBoxInputMode::SingleLine);
        box->setInputFlag(masked ? engine::EditBoxInputFlag::Password : engine::EditBoxInputFlag::Plain);
        box->setReturnType(engine::KeyboardReturnType::Done);
        box->setTouchPriority(0);
        box->setDelegate(this);
        box->setAnchorPoint(Vec2(0.5f, 0.5f));
        box->setPosition(W / 2 + kBoxDx, y);
        addChild(box, 1, tag);
        return box;
    };
    accountBox_ = makeBox(kAccountBox, kAccountY, false);
    passwordBox_ = makeBox(kPasswordBox, kPasswordY, true);

    registerButton_ = StretchButton::create();
    registerButton_->initWithBackground(login("register.png"), login("register.png"), kRegisterButton);
    registerButton_->AddBackgroundCenter(kit::picture(login("reglogin.png")));
    registerButton_->setPosition(W / 2, 180);
    // Without showRegister_ the button is both hidden and disabled, and StrectButtonTouchEnded
    // tests the flag once more before it registers.
    registerButton_->setVisible(showRegister_);
    registerButton_->SetEnabled(showRegister_);
    registerButton_->SetDelegate(this);
    addChild(registerButton_, 1);

    StretchButton* account = StretchButton::create();
    account->initWithBackground(res::ui2_general_btnGExecute2_png, res::ui2_general_btnGExecute2_png, kAccountButton);
    account->AddBackgroundCenter(kit::picture(login("hasAccount.png")));
    account->setPosition(W / 2 + 350, 140);
    account->SetDelegate(this);
    addChild(account, 1);

    StretchButton* server = StretchButton::create();
    server->initWithBackground(res::ui2_general_GNoInputChrFrame_png, res::ui2_general_GNoInputChrFrame_png,
                               kServerButton);
    serverLabel_ = engine::Label::create(userLocalData.serverName, kFont, 30);
    server->AddBackgroundCenter(serverLabel_);
    server->setPosition(W / 2, 290);
    server->SetDelegate(this);
    addChild(server, 1);
    return true;
}

void LoginLayer::onEnter() {
    http_.sendGetServer(this);
    TouchDispatcherLayer::onEnter();
    // Kept hidden (the title scene's copy): its blocker must not swallow the scene's touches.
    if (!isVisible() && child_)
        engine::Director::instance().touchDispatcher().removeDelegate(static_cast<engine::TargetedTouchDelegate*>(child_));
    // Added on every enter and removed in onExit, so entering the layer again does not leave two
    // sets of observers.
    auto& nc = engine::NotificationCenter::instance();
    nc.addObserver(this, LoginPlayerNotification::kHttpRegister, &LoginLayer::onRegister);
    nc.addObserver(this, kNotifyParseXmlError, &LoginLayer::onParseXmlError);
    nc.addObserver(this, kNotifyHttpGetServer, &LoginLayer::onGetServer);
    nc.addObserver(this, NetNotification::kDisconnect, &LoginLayer::onDisconnect);
    isShow = true;
}

void LoginLayer::onExit() {
    TouchDispatcherLayer::onExit();
    engine::NotificationCenter::instance().removeAllObservers(this);
    SoundManager::StopBackSound();
    isShow = false;
    // With the observers gone, the answer to a pending request can no longer clear the flag. Left
    // set, it would make registerAccount return at once after the layer is entered again.
    registering_ = false;
    TextureManager2::SharedTextureManager()->removeUnusedRes();
}

// Gives an empty string when no child has the tag or the child is not an EditBox, since
// dynamic_cast yields null in both cases.
std::string LoginLayer::getUserName() const {
    auto* box = dynamic_cast<engine::EditBox*>(getChildByTag(kAccountBox));
    return box ? box->getText() : std::string();
}

std::string LoginLayer::getPassword() const {
    auto* box = dynamic_cast<engine::EditBox*>(getChildByTag(kPasswordBox));
    return box ? box->getText() : std::string();
}

void LoginLayer::StrectButtonTouchEnded(int tag, engine::Node*) {
    switch (tag) {
    case kRegisterButton:
        if (showRegister_) registerAccount();
        break;
    case kAccountButton:
        if (!ChangeAccount::isShow) {
            // The order 10000 puts the window above this layer's own children, which go no higher
            // than the warning's 100.
            if (ChangeAccount* window = ChangeAccount::create()) addChild(window, 10000);
        } else {
            // This can release the last reference to the layer, so nothing that runs after it here
            // may touch a member.
            removeFromParent();   // the register layer opened from the switch window closes back to it
        }
        break;
    case kServerButton:
        if (ChangeServer* choice = ChangeServer::createWithWhere(0)) addChild(choice);
        break;
    default: break;
    }
}

// Only the account is trimmed; the password is taken as typed. The minimum is checked in bytes
// after trimming, so spaces around a short name do not help it pass.
void LoginLayer::registerAccount() {
    if (registering_) return;   // the first request is still waiting for its answer
    typedAccount_ = getUserName();
    typedPassword_ = getPassword();
    trim(typedAccount_);
    if (typedAccount_.size() < kMinAccountBytes) {
        showWarning(dataDispatcher.GetStringData(kTextShortAccount));
        return;
    }
    // Stored before sending, because the request reads both values from userLocalData and so
    // carries the shortened text.
    userLocalData.account = fitField(typedAccount_);
    userLocalData.password = fitField(typedPassword_);
    // A return of 0 leaves the flag clear, so the player can press the button again without
    // waiting for an answer.
    registering_ = netDispatcher.UserResigter(userLocalData.account.c_str(), userLocalData.password.c_str()) != 0;
}

void LoginLayer::onRegister(const engine::Payload& p) {
    if (!registering_) return;   // not ours: another window's request, or a late answer
    // Cleared before the result is looked at, so a refused player can try again. Every result
    // other than 1 counts as a refusal, including the 0 from a short reply.
    registering_ = false;
    WireReader in(p.data(), p.size());
    const int16_t result = in.i16(2);   // 0 from a reply too short to hold it
    if (result == 1) {
        netDispatcher.initData();
        engine::Director::instance().replaceSceneWithFade(LoadScene::scene(0, false), kFadeSeconds);
    } else {
        showWarning(dataDispatcher.GetStringData(kTextRefused));
    }
}

// Ends the wait when the link drops; otherwise registerAccount would ignore every press until the
// layer exits.
void LoginLayer::onDisconnect(const engine::Payload&) { registering_ = false; }

// The first server of the list is only a default: an address already stored is kept. The label is
// refreshed in either case.
void LoginLayer::onGetServer(const engine::Payload&) {
    if (userLocalData.serverAddress.empty() && !userLocalData.vServerInfo.empty())
        copyServer(userLocalData.vServerInfo.front());
    if (serverLabel_) serverLabel_->setString(userLocalData.serverName);
}

void LoginLayer::onParseXmlError(const engine::Payload&) { showWarning(dataDispatcher.GetStringData(kTextBadList)); }

void LoginLayer::editBoxEditingDidEnd(engine::EditBox* box) {
    // The tag travels as the payload, so an observer can tell which field was finished.
    const int tag = box ? box->getTag() : 0;
    if (tag == kAccountBox || tag == kPasswordBox)
        engine::NotificationCenter::instance().post(EntryNotification::kAccountInputFinish,
                                                    engine::Payload::integer(tag));
}

// One label serves every warning and stays a child after it has faded out. A second warning one
// second after the first finds it half faded and 50 higher, so the old actions are stopped, the
// opacity goes back to 255 and the position to the centre. Without the stop, both fades and both
// moves would run together.
void LoginLayer::showWarning(const std::string& text) {
    if (!warning_) {
        warning_ = engine::Label::create(text, kFont, 40);
        warning_->setColor(engine::Color3B(255, 0, 0));
        addChild(warning_, 100, kWarningLabel);
    } else {
        warning_->stopAllActions();
        warning_->setOpacity(255);
    }
    const Size win = engine::Director::instance().getWinSize();
    warning_->setString(text);
    warning_->setAnchorPoint(Vec2(0.5f, 0.5f));
    warning_->setPosition(win.width / 2, win.height / 2);
    warning_->runAction(engine::Spawn::create(engine::FadeOut::create(2), engine::MoveBy::create(2, Vec2(0, 100))));
}
