/*
 * Takes the player into the next scene behind a progress bar. Without a login it connects,
 * authenticates and requests the lists of kLists one after another; big chapters and summon prices
 * follow, and ReplaceScene starts preloading. With a login it preloads at once. These stages meet
 * in target_, the percentage reached so far: checkPercent moves shown_ towards it and opens the
 * scene when both are at 100. phase_ says which replies count at the moment, and pendingEnds_
 * holds how many requests still wait for their end of reply.
 */
#include "scenes/entry/LoadScene.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "data/DataDispatcher.h"
#include "data/FileOp.h"
#include "data/SceneResourceLists.h"
#include "data/UserLocalData.h"
#include "engine/Armature.h"
#include "engine/ArmatureDataManager.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/ProgressTimer.h"
#include "engine/Transition.h"
#include "net/NetDispatcher.h"
#include "net/NetNotifications.h"
#include "net/WireReader.h"
#include "net/messages/ActivityNotifications.h"
#include "net/messages/ArenaSummonRankNotifications.h"
#include "net/messages/BattleChapterNotifications.h"
#include "net/messages/FriendMailChatNotifications.h"
#include "net/messages/LoginPlayerNotifications.h"
#include "net/messages/PetItemNotifications.h"
#include "net/messages/RechargeNoticeSignNotifications.h"
#include "net/messages/TaskShopNotifications.h"
#include "scenes/battle/LevelScene.h"
#include "scenes/battle/RankLayer.h"
#include "scenes/battle/WarScene.h"
#include "scenes/entry/JumpLanguage.h"
#include "scenes/entry/LoginScene.h"
#include "scenes/entry/SelectHeadProtrait.h"
#include "scenes/entry/SelectPet.h"
#include "scenes/town/PrimaryCity.h"
#include "ui/KitNotifications.h"
#include "ui/KitParts.h"
#include "ui/MessageLayer.h"
#include "util/LoadNotifications.h"
#include "util/LoadStruct.h"
#include "util/MTNotificationQueue.h"
#include "util/ResourcePaths.h"
#include "util/TextureManager2.h"

using engine::Director;
using engine::NotificationCenter;
using engine::Payload;
using engine::Vec2;

// Shared by all loading scenes: set from init's argument and by ReplaceScene, cleared by the
// dispatcher's reset hook. checkPercent opens no scene while it is false.
bool LoadScene::isLogined = false;
bool LoadScene::isFirstEntryGame = false;

namespace {

const char* const kPrimaryCityKey = "PrimaryCity";
const char* const kRunnerName = "runningleiqiu";
const char* const kQueueKey = "LoadScene.notifications";

// One list of the chain: the request, and the notification that says its list is complete.
struct ListStep {
    // countRequest counts a reply to wait for only when this returns 1.
    int (NetDispatcher::*request)();
    const char* complete;
};
// The order is the order of the requests: the completion of one row sends the next, and that of
// the last row starts the big chapters. observeChain watches the completion name of each row, so a
// new row needs no other registration. A wrong name would leave the chain waiting until the end of
// reply fails it.
constexpr ListStep kLists[] = {
    {&NetDispatcher::GetUserPetData, PetItemNotification::kGetUserPets},
    {&NetDispatcher::GetUserWarSeat, PetItemNotification::kGetUserWarSeat},
    {&NetDispatcher::GetUserItemData, PetItemNotification::kGetUserItemResult},
    {&NetDispatcher::GetChapterInfo, BattleChapterNotification::kProtocolGetChaptersResult},
    {&NetDispatcher::GetRequestFriendInfo, FriendMailChatNotification::kProtocolLoadFriendsRequestResult},
    {&NetDispatcher::GetMail, FriendMailChatNotification::kProtocolLoadMailResult},
    {&NetDispatcher::getAllActivitySwitchInfo, ActivityNotification::kLoadSwitchInfoResult},
    {&NetDispatcher::GetSysMail, FriendMailChatNotification::kProtocolLoadSystemMailResult},
    {&NetDispatcher::GetTaskInfo, TaskShopNotification::kUserTaskResult},
    {&NetDispatcher::GetUserActivityAwardInfo, ActivityNotification::kGetUserActivityResult},
    {&NetDispatcher::GetLuckyCatInfo, ArenaSummonRankNotification::kGetUserLuckyCatFinish},
    {&NetDispatcher::getUserIllustrator, ArenaSummonRankNotification::kUserIllustratorResult},
    {&NetDispatcher::GetFriendInfo, FriendMailChatNotification::kProtocolGetFriendsResult},
    {&NetDispatcher::getRechargeInfoList, RechargeNoticeSignNotification::kRechargeBaseInfoResult},
    {&NetDispatcher::getNoticeInfo, RechargeNoticeSignNotification::kResponseNoticeResult},
    {&NetDispatcher::GetPetFoodInfo, ActivityNotification::kResponsePetFoodResult},
    {&NetDispatcher::getActivityAtaSaleSSSPetInfo, ActivityNotification::kLoadSaleSssPetResult},
    {&NetDispatcher::getActiveSeverLoginInfo, ActivityNotification::kGetServerLoginDataResult},
    {&NetDispatcher::getRollingNoticeInfo, RechargeNoticeSignNotification::kResponseRollingNoticeResult},
    {&NetDispatcher::getDailySigninBaseInfo, RechargeNoticeSignNotification::kResponseDailySignInResult},
    {&NetDispatcher::getDailyContinusBaseInfo, RechargeNoticeSignNotification::kResponseDailyContinuousResult},
};
constexpr size_t kListCount = sizeof kLists / sizeof kLists[0];

// Error replies of the chain's lists: the chain cannot go on.
const char* const kChainErrors[] = {
    PetItemNotification::kGetUserPetsError,
    PetItemNotification::kGetUserWarSeatError,
    PetItemNotification::kGetUserItemResultError,
    BattleChapterNotification::kProtocolGetChaptersError,
};

std::string text(int id) { return dataDispatcher.GetStringData(id); }

}  // namespace

// ---------------------------------------------------------------- building

engine::Scene* LoadScene::scene(int jumpChapterId, bool logined) {
    engine::Scene* s = engine::Scene::create();
    if (LoadScene* layer = Create(logined, jumpChapterId)) s->addChild(layer);
    return s;
}

LoadScene* LoadScene::Create(bool logined, int jumpChapterId) {
    return engine::createWith<LoadScene>(logined, jumpChapterId);
}

bool LoadScene::init(bool logined, int jumpChapterId) {
    // The hook goes into the global dispatcher, which outlives this scene; the static flag keeps
    // later loading scenes from adding it again.
    static bool resetHookAdded = false;
    if (!resetHookAdded) {
        resetHookAdded = true;
        netDispatcher.addResetHook([] { LoadScene::isLogined = false; });
    }
    target_ = shown_ = 0;
    opened_ = false;
    progressBase_ = progressSpan_ = 0;
    jumpChapterId_ = jumpChapterId;
    isLogined = logined;
    if (!BaseLayer::init()) return false;

    const engine::Size win = Director::instance().getWinSize();
    engine::Sprite* background = kit::picture(res::ui2_loading_loadingBg_jpg);
    background->setPosition(win.width / 2, win.height / 2);
    addChild(background);
    engine::Node* strip = kit::nineSlice(res::ui2_loading_loadingGray_png);
    strip->setContentSize(engine::Size(background->getContentSize().width, strip->getContentSize().height));
    strip->setPosition(win.width / 2, strip->getContentSize().height / 2);
    addChild(strip);

    engine::Sprite* frame = kit::picture(res::ui2_loading_loadingProgressBg_png);
    const engine::Size frameSize = frame->getContentSize();
    frame->setPosition(win.width / 2, frameSize.height / 2);
    addChild(frame);
    bar_ = engine::ProgressTimer::create(kit::picture(res::ui2_loading_loadingProgress_png));
    bar_->setType(engine::ProgressTimer::Type::Bar);
    // The midpoint at x 0, with a change rate of 1 in x and 0 in y, makes the bar grow from its
    // left edge to the right at full height.
    bar_->setMidpoint(Vec2(0, 1));
    bar_->setBarChangeRate(Vec2(1, 0));
    bar_->setPercentage(0);
    bar_->setAnchorPoint(Vec2(0, 0));
    bar_->setPosition(54, 86);
    frame->addChild(bar_, 1, kBarTag);

    engine::Sprite* ball = kit::picture(res::ui2_loading_loadingBall_png);
    ball->setPosition(frameSize.width - 94, 176);
    frame->addChild(ball, 2);
    engine::Sprite* light = kit::picture(res::ui2_loading_loadingLight_png);
    const engine::Size ballSize = ball->getContentSize();
    light->setPosition(ballSize.width / 2, ballSize.height / 2);
    ball->addChild(light);
    percentLabel_ = engine::Label::create("0", kit::kFont1, 40);
    const engine::Size lightSize = light->getContentSize();
    percentLabel_->setPosition(lightSize.width * 0.5f + 10, lightSize.height * 0.5f - 20);
    light->addChild(percentLabel_, 0, kPercentLabelTag);

    if (JumpLanguage* letters = JumpLanguage::create()) {
        letters->setPosition(200, 0);
        bar_->addChild(letters);
    }

    schedule(&LoadScene::checkPercent, kTick);

    // A flag left by an earlier scene's box belongs to that scene, which is leaving.
    userLocalData.messageBoxShown = false;
    if (logined) {
        // The whole bar belongs to preloading here. The load is put off to a later tick, so that
        // it does not block inside init, before the scene is on stage.
        progressSpan_ = 100;
        scheduleOnce(&LoadScene::startLoad, kTick);
    } else {
        // Connection and login fill the first 10 percent and preloading the other 90: a list half
        // loaded shows 10 + 45 = 55. The base and the span must add up to 100, or checkPercent
        // would not reach the value that opens the scene.
        progressBase_ = 10;
        progressSpan_ = 90;
        scheduleOnce(&LoadScene::StartConnect, kTick);
    }

    auto& armatures = engine::ArmatureDataManager::instance();
    armatures.addArmatureFileInfo(res::ui2_loading_runningleiqiu0_png, res::ui2_loading_runningleiqiu0_plist,
                                  res::ui2_loading_runningleiqiu_ExportJson);
    // The armature is looked up by name, so its file has to be registered first. If it cannot be
    // created, the bar works without a runner.
    runner_ = engine::Armature::create(kRunnerName);
    if (runner_) {
        runner_->playByIndex(0, -1, 1);
        runner_->setPosition(runnerBase_);
        bar_->addChild(runner_, 2);
    }

    std::srand(static_cast<unsigned>(std::time(nullptr)));
    // The remainder runs from 0 to kTipCount - 1, so the texts from kFirstTipTextId on must have
    // kTipCount consecutive ids.
    tip_ = engine::Label::create(text(kFirstTipTextId + std::rand() % kTipCount), kit::kFont1, 40);
    tip_->setPosition(win.width / 2, 35);
    addChild(tip_, 1, kTipLabelTag);

    setTouchEnabled(true);
    return true;
}

void LoadScene::onEnter() {
    BaseLayer::onEnter();
    // Comes after the base class's onEnter, so that an observer added there is removed too and no
    // guide request is answered during loading.
    NotificationCenter::instance().removeObserver(this, KitNotification::kShowGuide);
    // Drains the notification queue about 60 times a second while this scene is on stage. onExit
    // stops it with the same target and key.
    Director::instance().scheduler().schedule(
        endWatcher(), kQueueKey, [](float dt) { MTNotificationQueue::sharedInstance()->postNotifications(dt); },
        1.0f / 60, engine::kRepeatForever, 0, false);
    observeChain();
}

void LoadScene::observeChain() {
    auto& nc = NotificationCenter::instance();
    auto watch = [this, &nc](const char* name) {
        std::string n(name);
        // The name is captured by value, because the payload does not carry it and the string
        // passed in is gone by the time a notification arrives. One handler can so serve all the
        // names.
        nc.addObserver(this, n, [this, n](const Payload& p) { onChainNotification(n, p); });
    };
    watch(NetNotification::kConnecting);
    watch(NetNotification::kConnected);
    watch(LoginPlayerNotification::kAuthenticatePass);
    watch(LoginPlayerNotification::kAuthenticateNoPass);
    for (const ListStep& step : kLists) watch(step.complete);
    watch(BattleChapterNotification::kProtocolBigChapterAllChangeTime);
    watch(ArenaSummonRankNotification::kPetCallConfigResult);
    for (const char* error : kChainErrors) watch(error);
    nc.addObserver(this, LoadNotification::kProgress, &LoadScene::updateCallBack);
    // The base layer keeps "NOTIFICATIONCANTOUCH" for this object; the end of each reply is
    // watched under a second observer.
    nc.addObserver(endWatcher(), NetNotification::kCanTouch, [this](const Payload& p) { onEndOfReply(p); });
}

void LoadScene::onExit() {
    auto& nc = NotificationCenter::instance();
    // endWatcher() is an observer of its own, so removing the observers of this layer does not
    // cover it.
    nc.removeAllObservers(endWatcher());
    Director::instance().scheduler().unschedule(endWatcher(), kQueueKey);
    unschedule(&LoadScene::checkPercent);
    nc.removeAllObservers(this);
    BaseLayer::onExit();
    TextureManager2* loader = TextureManager2::SharedTextureManager();
    // All three lists are dropped without asking which one was loaded. Unused resources are
    // released after that, when these lists no longer hold on to them.
    for (const char* key : {kPrimaryCityKey, sceneres::kWarSceneKey, sceneres::kLevelSceneKey})
        loader->removeLoadListByKey(key, key);
    loader->removeUnusedRes();
}

// ---------------------------------------------------------------- connection and chain

void LoadScene::StartConnect(float) {
    unschedule(&LoadScene::StartConnect);
    restartConnection();
    // Stays scheduled across reconnects: Confirm calls restartConnection directly and relies on
    // this schedule still running.
    if (!isScheduled(&LoadScene::Dispatcher)) schedule(&LoadScene::Dispatcher, kDispatchSeconds);
}

void LoadScene::restartConnection() {
    // Used for the first connection and for the retry after a disconnect. The chain's state is
    // reset before the socket is touched, so that a notice raised by closing or connecting already
    // meets the Connecting phase and a count of zero.
    phase_ = Phase::Connecting;
    listIndex_ = 0;
    bigChapterCounter_ = 0;
    bigChapterIds_.clear();
    pendingEnds_ = 0;
    netDispatcher.initData();
    netDispatcher.closeSocket();
    netDispatcher.Connect();
}

// The link's own time-out is disarmed by the end of the previous reply, which comes after the
// next request of the chain has gone out; the chain watches its requests itself. A scene on
// its way out, or kicked, leaves the link to the scene that comes next.
void LoadScene::Dispatcher(float) {
    if (isLeaving() || isKicked()) return;
    // Comes before the time-out test, so that a reply handled in this call can still renew
    // lastChainActivity_.
    netDispatcher.RunDispatcher();
    // Time runs only while a reply is due. An open box stops the test, since the player may take
    // any time to answer it.
    if (pendingEnds_ <= 0 || userLocalData.messageBoxShown) return;
    if (clockNow() - lastChainActivity_ < kChainTimeout) return;
    // Cleared before the disconnect is posted: the next tick then returns above and does not
    // report the same silence twice.
    pendingEnds_ = 0;
    engine::log("loading: no end of reply for %.0f s", kChainTimeout);
    netDispatcher.PosNotificationDisconnect();
}

double LoadScene::clockNow() const { return Director::instance().clock().now(); }

void LoadScene::countRequest(int sent) {
    // A request that did not go out brings no end of reply; counting it would keep pendingEnds_
    // above zero. A counted one restarts the time-out.
    if (sent != 1) return;
    ++pendingEnds_;
    lastChainActivity_ = clockNow();
}

// Single entry for the watched names. Apart from the two connection notices, a success is accepted
// only in its own phase, so a late or repeated reply from an earlier step cannot move the chain.
void LoadScene::onChainNotification(const std::string& name, const Payload& p) {
    if (isLeaving() || isKicked()) return;   // the chain has ended with the session
    if (name == NetNotification::kConnecting) {
        // The steps before the lists have fixed shares of the bar: 2 while connecting, 5 once
        // connected, and 10 after authentication, where preloading later takes over.
        target_ = 2;
    } else if (name == NetNotification::kConnected) {
        target_ = 5;
        if (phase_ == Phase::Connecting) sendAuthentication();
    } else if (name == LoginPlayerNotification::kAuthenticatePass) {
        if (phase_ == Phase::Authenticating) afterAuthentication();
    } else if (name == LoginPlayerNotification::kAuthenticateNoPass) {
        if (phase_ != Phase::Authenticating) return;
        // Set before the box opens, so that the end of this same reply does not fail the chain a
        // second time in onEndOfReply.
        phase_ = Phase::Failed;
        openBox(kAuthRefusedBoxTag, kAuthRefusedTextId);
    } else if (name == BattleChapterNotification::kProtocolBigChapterAllChangeTime) {
        if (phase_ != Phase::BigChapters) return;
        ++bigChapterCounter_;
        // With ids 3, 5 and 8, the first reply makes the counter 1 and asks for 5, the second asks
        // for 8, and the third makes it 3 and ends the step. If the table's first big chapter was
        // asked instead, the id list is empty and the single reply ends it at once.
        if (bigChapterCounter_ < bigChapterIds_.size()) {
            askBigChapter(bigChapterIds_[bigChapterCounter_]);
        } else {
            finishChain(true);
        }
    } else if (name == ArenaSummonRankNotification::kPetCallConfigResult) {
        if (phase_ != Phase::SummonConfig) return;
        // The two prices lie at payload offsets 2 and 6; a short payload leaves them as they were.
        WireReader in(p.data(), p.size());
        const int32_t one = in.i32(2), ten = in.i32(6);
        // Both prices are read before either is stored, so they change together or not at all.
        if (in.ok()) {
            userLocalData.summonDiamondPrice = one;
            userLocalData.summonTenPrice = ten;
        }
        phase_ = Phase::Done;
        ReplaceScene();
    } else if (phase_ == Phase::Lists && listIndex_ < kListCount && name == kLists[listIndex_].complete) {
        // Only the completion of the current row gets here; a list reported twice does not skip a
        // step.
        if (listIndex_ + 1 < kListCount) {
            sendList(listIndex_ + 1);
        } else {
            startBigChapters();
        }
    } else {
        for (const char* error : kChainErrors) {
            // In these four phases no chain is running that an error could stop. In the others an
            // error ends the chain even if it belongs to a list already completed.
            if (name == error && phase_ != Phase::Done && phase_ != Phase::Failed && phase_ != Phase::NewPlayer &&
                phase_ != Phase::Idle)
                return failChain();
        }
    }
}

void LoadScene::sendAuthentication() {
    // The phase changes before the request goes out, so that even an immediate reply is accepted.
    phase_ = Phase::Authenticating;
    const std::string& key = userLocalData.platformUser;
    countRequest(netDispatcher.Authenticate(key.c_str(), key.c_str()));
}

void LoadScene::afterAuthentication() {
    target_ = 10;
    UserLocalData& u = userLocalData;
    const std::string nickname = u.nickname.str();
    FileOp::readUserFriendRecommend(u.mapFriendRecommend, u.recommendRefreshTime, nickname);
    RankLayer::resetRequestLimits();
    // Written only after the login has passed. Confirm reads the account file back when it
    // reconnects after a disconnect.
    FileOp::writeFile(FileOp::accountFilePath(), u.savedAccount, u.savedPassword, u.serverAddress, u.serverPort,
                      u.serverName, nickname);
    // A player with a role goes through the lists. One without has nothing to request:
    // connectedCall runs the bar to its end and opens the selection scenes.
    if (u.hasRole == 1) {
        sendList(0);
        return;
    }
    phase_ = Phase::NewPlayer;
    schedule(&LoadScene::connectedCall, kTick);
}

void LoadScene::sendList(size_t index) {
    phase_ = Phase::Lists;
    // Index and phase are set before the call, because onChainNotification compares an incoming
    // name with the row listIndex_ points at.
    listIndex_ = index;
    countRequest((netDispatcher.*kLists[index].request)());
}

void LoadScene::startBigChapters() {
    phase_ = Phase::BigChapters;
    bigChapterCounter_ = 0;
    bigChapterIds_.clear();
    // The ids are copied first, so that replies changing the map cannot disturb the walk through
    // it.
    for (const auto& entry : userLocalData.mapUserBigChapter) bigChapterIds_.push_back(entry.first);
    if (!bigChapterIds_.empty()) return askBigChapter(bigChapterIds_.front());
    // No big chapter of the player's own: the table's first one is asked instead.
    const auto& table = dataDispatcher.bigChapterTable;
    if (!table.empty()) return askBigChapter(static_cast<unsigned>(table.begin()->first));
    // With both empty there is no request and so no reply to wait for; the chain ends here,
    // without asking for the summon prices.
    finishChain(false);
}

void LoadScene::askBigChapter(unsigned id) { countRequest(netDispatcher.getChapterChallengeTimeByBigChapter(id)); }

void LoadScene::finishChain(bool askSummonConfig) {
    // Equipment and tasks are worked out here because the lists they draw on are complete by now,
    // and before any other scene is built.
    userLocalData.vUserEquip = userLocalData.GetUserEquip(1, false);
    userLocalData.sortEquip();
    netDispatcher.CheckAllTask();
    if (askSummonConfig) {
        phase_ = Phase::SummonConfig;
        // Preloading waits for this reply: onChainNotification stores the prices and calls
        // ReplaceScene. Without the request, it starts straight away below.
        countRequest(netDispatcher.PetCallConfig());
        return;
    }
    phase_ = Phase::Done;
    ReplaceScene();
}

// Every request of the chain is closed by one end of reply. When the last outstanding one
// arrives and the step's list still has not completed, the server has ended it unfinished.
void LoadScene::onEndOfReply(const Payload&) {
    if (userLocalData.messageBoxShown || pendingEnds_ <= 0 || isLeaving() || isKicked()) return;
    lastChainActivity_ = clockNow();
    // The next request usually goes out before the end of the previous reply. Authentication makes
    // the count 1, the first list sent from its reply makes it 2, and the end of the
    // authentication brings it back to 1, so the chain goes on. At 0 no follow-up was sent, and
    // the step is stuck.
    if (--pendingEnds_ > 0) return;
    switch (phase_) {
    case Phase::Authenticating:
    case Phase::Lists:
    case Phase::BigChapters:
    case Phase::SummonConfig: failChain(); break;
    // Phases that wait for no list may reach 0 without harm, as NewPlayer does when the
    // authentication reply ends.
    default: break;
    }
}

void LoadScene::failChain() {
    // Several errors can arrive for one failure; only the first opens a box.
    if (phase_ == Phase::Failed) return;
    phase_ = Phase::Failed;
    pendingEnds_ = 0;
    openBox(kChainFailedBoxTag, kChainFailedTextId);
}

void LoadScene::openBox(int tag, int textId) {
    // While this is set, the bar stands still and both the time-out and the ends of replies are
    // ignored. Confirm clears it. The tag set below tells Confirm which box was answered.
    userLocalData.messageBoxShown = true;
    MessageLayer* box = MessageLayer::create();
    if (!box) return;
    box->setTag(tag);
    box->SetString(text(textId));
    box->SetDelegate(this);
    const engine::Size win = Director::instance().getWinSize();
    box->setPosition(win.width / 2, win.height / 2);
    addChild(box, kMessageBoxZ);
}

void LoadScene::Confirm(engine::Sprite* messageBox) {
    userLocalData.messageBoxShown = false;
    if (!messageBox) return;
    // The scene coming next owns the link by now: a second box's OK changes nothing.
    if (isLeaving()) return messageBox->removeFromParentAndCleanup(true);
    switch (messageBox->getTag()) {
    case kDisconnectBoxTag: {
        UserLocalData& u = userLocalData;
        // Brings the account fields back from the file before they are checked. If one of them is
        // empty, a reconnect has nothing to log in with, and the title scene opens instead.
        u.parseUserFileData();
        // A kicked account is never logged back in behind the player's back.
        if (!isKicked() && !u.account.empty() && !u.password.empty() && !u.serverAddress.empty() &&
            !u.serverName.empty() && !u.serverPort.empty()) {
            // The bar starts again from 0, as the whole chain is run anew.
            target_ = shown_ = 0;
            restartConnection();
        } else {
            toTitle();
        }
        break;
    }
    case kAuthRefusedBoxTag:
    case kKickBoxTag:
    case kChainFailedBoxTag: toTitle(); break;
    default: break;
    }
    // Removed last, because the switch above still needs its tag.
    messageBox->removeFromParentAndCleanup(true);
}

void LoadScene::toTitle() {
    if (isLeaving()) return;
    // Marks the scene as leaving before the fade begins: Dispatcher and the chain then stop at
    // once, and another call to this method returns early.
    setLeaving();
    Director::instance().replaceSceneWithFade(LoginScene::scene(), kFadeSeconds);
}

void LoadScene::connectedCall(float) {
    if (isKicked()) return;   // the kick box, not the countdown, decides where the player goes
    ++target_;
    // Counts on from the 10 set after authentication, one percent a tick, so the scene changes on
    // the 90th call. No real loading stands behind this part of the bar.
    if (target_ <= 99) return;
    // With no target scene set, openNextScene finds nothing to open while the fade runs.
    TextureManager2::SharedTextureManager()->SetScene(JUMPSCENE_NONE);
    unschedule(&LoadScene::connectedCall);
    setLeaving();
    // A player without a nickname starts at SelectHeadProtrait; one who has it already goes
    // straight to SelectPet.
    engine::Scene* next = userLocalData.nickname.empty() ? SelectHeadProtrait::scene() : SelectPet::scene();
    Director::instance().replaceSceneWithFade(next, kFadeSeconds);
}

void LoadScene::ReplaceScene() {
    // Opens nothing yet: it permits checkPercent to open the scene and starts the preload, whose
    // progress brings the bar to 100.
    isLogined = true;
    startLoad(0);
    isFirstEntryGame = true;
}

// ---------------------------------------------------------------- preloading

void LoadScene::startLoad(float) {
    // A list loaded again (the first-pet choice starts the hub's before the login) reports
    // afresh: what the earlier load reported must not open the scene before this one is in.
    target_ = progressBase_;
    TextureManager2* loader = TextureManager2::SharedTextureManager();
    // The target scene was stored in the loader beforehand. For any other value nothing is loaded
    // and the bar stays at progressBase_.
    switch (loader->GetScene()) {
    case JUMPSCENE_PRIMARYCITY: LoadPrimaryCityRes(); break;
    case JUMPSCENE_LEVELSCENE: LoadLevelSceneRes(); break;
    case JUMPSCENE_WARSCENE: LoadWarRes(jumpChapterId_); break;
    case JUMPSCENE_ARENAWAR: LoadArenaRes(); break;
    default: break;
    }
}

void LoadScene::LoadPrimaryCityRes() {
    TextureManager2* loader = TextureManager2::SharedTextureManager();
    // The resources of the scene being left are dropped first, so that they and the new ones need
    // not be in memory together.
    loader->removeUiByKey(loader->getFromScene());
    LoadList list;
    PrimaryCity::addResources(list);
    loader->SetScene(JUMPSCENE_PRIMARYCITY);
    // Progress of this list comes back as kProgress notifications, and updateCallBack turns them
    // into target_.
    loader->addLoadList(kPrimaryCityKey, kPrimaryCityKey, list);
}

// The chapter map's list is loaded at once; nothing reports progress, so the bar runs on.
void LoadScene::LoadLevelSceneRes() {
    TextureManager2* loader = TextureManager2::SharedTextureManager();
    loader->removeUiByKey(loader->getFromScene());
    LoadList list;
    userLocalData.getLevelSceneRes(list, sceneres::kLevelSceneKey);
    target_ = progressBase_ + progressSpan_;
}

void LoadScene::LoadWarRes(int chapterId) {
    // Chapter and arena battles both open WarScene, so the flag, the chapter and an emptied drop
    // result must be in place before it is built. LoadArenaRes sets the flag the other way.
    userLocalData.isArenaFight = false;
    netDispatcher.currentChapter = chapterId;
    userLocalData.dropResult = tagDropResult();
    TextureManager2* loader = TextureManager2::SharedTextureManager();
    loader->removeUiByKey(loader->getFromScene());
    LoadList list;
    sceneres::addChapterBattle(chapterId, list);
    loader->addLoadList(sceneres::kWarSceneKey, sceneres::kWarSceneKey, list);
    // An empty list reports nothing; the bar must not wait for it.
    if (list.getCount() == 0) target_ = progressBase_ + progressSpan_;
}

void LoadScene::LoadArenaRes() {
    userLocalData.isArenaFight = true;
    TextureManager2* loader = TextureManager2::SharedTextureManager();
    loader->removeUiByKey(loader->getFromScene());
    // Both sides fight in one scene, so the resources of the player's seated pets and of the
    // rival's go into a single list.
    const std::vector<int> seats = userLocalData.GetSeatPet();
    const std::vector<int> rivals = userLocalData.GetArenaPet();
    std::vector<std::string> bones = userLocalData.GetPetAnimtion(seats);
    const std::vector<std::string> theirs = userLocalData.GetPetAnimtion(rivals);
    bones.insert(bones.end(), theirs.begin(), theirs.end());
    std::map<std::string, std::string> effects;
    // effects is a map filled twice: an effect that both sides share is held once.
    userLocalData.GetPetEffect(effects, seats, false);
    userLocalData.GetPetEffect(effects, rivals, false);
    LoadList list;
    userLocalData.addPetEffect(effects, list);
    userLocalData.addPetBone(bones, list);
    loader->setUikey(sceneres::kWarSceneKey, sceneres::kWarSceneKey, list);
    loader->addImageListSyn(sceneres::kWarSceneKey, list.getImageMap());
    loader->addFrameList(sceneres::kWarSceneKey, list.getFrameMap());
    loader->addBoneList(list.getBoneMap());
    // The loads above block until they are done and no progress is awaited from them, so the bar's
    // end is set by hand.
    target_ = progressBase_ + progressSpan_;
}

void LoadScene::updateCallBack(const Payload& p) {
    const auto* progress = p.as<LoadStruct>();
    // A total of 0 would divide by zero below.
    if (!progress || progress->total <= 0) return;
    const double done = progress->done < 0 ? 0 : progress->done;
    // With base 10 and span 90, 1 of 4 items done gives floor(22.5) = 22 and a target of 32; 4 of
    // 4 gives 100. Rounding down keeps the target below 100 until the last item is in.
    target_ = progressBase_ + static_cast<int>(std::floor(done / progress->total * progressSpan_));
}

// ---------------------------------------------------------------- the bar

void LoadScene::checkPercent(float) {
    // The bar stops one step past its target: with target_ 10, shown_ still goes from 10 to 11 and
    // then waits. A target set back by startLoad also just makes it wait, so the bar does not jump
    // backwards.
    if ((shown_ <= 100 && shown_ > target_) || userLocalData.messageBoxShown || opened_) return;
    if (shown_ < 100) ++shown_;
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", shown_ > 100 ? 100 : shown_);
    if (percentLabel_) percentLabel_->setString(digits);
    const float p = bar_ ? bar_->getPercentage() : 0;
    const float barWidth = bar_ ? bar_->getContentSize().width : 0;
    // The runner lags further behind as the bar grows: on an 800 wide bar it stands 400 - 110 =
    // 290 from its start at 50 percent and 800 - 220 = 580 at 100. p is read before the new
    // percentage is set, so it follows one tick late.
    if (runner_) runner_->setPositionX(runnerBase_.x + p / 100 * barWidth - p * 220 / 100);
    if (bar_) bar_->setPercentage(static_cast<float>(shown_));
    // isLogined is needed besides the two numbers: connectedCall also drives target_ to 100 for a
    // new player, who must go to the selection scenes instead.
    if (shown_ > 99 && target_ > 99 && isLogined) openNextScene();
}

void LoadScene::openNextScene() {
    auto& director = Director::instance();
    switch (TextureManager2::SharedTextureManager()->GetScene()) {
    case JUMPSCENE_PRIMARYCITY: director.replaceScene(PrimaryCity::scene()); break;
    case JUMPSCENE_LEVELSCENE: {
        // A known chapter opens the map at its own big chapter, group and difficulty, with group 1
        // passed as 0. Without one, the map opens with its defaults.
        const tagChapterData* chapter = jumpChapterId_ > 0 ? dataDispatcher.GetChapterData(jumpChapterId_) : nullptr;
        engine::Scene* next = chapter ? LevelScene::scene(chapter->BigMapID, chapter->ChapterGroup - 1,
                                                          chapter->DifficultyType)
                                      : LevelScene::scene();
        director.replaceSceneWithFade(next, kFadeSeconds);
        break;
    }
    case JUMPSCENE_WARSCENE:
    case JUMPSCENE_ARENAWAR: director.replaceSceneWithFade(WarScene::scene(), kFadeSeconds); break;
    // Returns without setting opened_, so checkPercent calls again on the next tick.
    default: return;
    }
    // Keeps checkPercent from opening the scene again during the fade, while setLeaving stops
    // Dispatcher and the chain.
    opened_ = true;
    setLeaving();
}
