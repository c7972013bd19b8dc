/*
 * Builds the scrolling town and keeps its bars, badges and marks in step with the player state.
 * init creates the strips, then the buildings that stand in the middle one, then the bars and
 * buttons; onEnter subscribes handlers that mostly reread userLocalData and update one part of the
 * view. The player drags the middle strip, and its scroll callback moves the other two. A building
 * number left in UpGradeLayer::m_tagBuild makes init scroll to that building and start a guide,
 * which also holds back task popups.
 */
#include "scenes/town/PrimaryCity.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>

#include "data/DataDispatcher.h"
#include "data/DataNotifications.h"
#include "data/SceneResourceLists.h"
#include "data/UserLocalData.h"
#include "engine/Actions.h"
#include "engine/Armature.h"
#include "engine/Director.h"
#include "engine/HostBridge.h"
#include "engine/Label.h"
#include "engine/NineSliceSprite.h"
#include "engine/NotificationCenter.h"
#include "engine/SpriteBatchNode.h"
#include "engine/SpriteFrameCache.h"
#include "net/NetDispatcher.h"
#include "net/messages/FriendMailChatNotifications.h"
#include "net/messages/LoginPlayerNotifications.h"
#include "net/messages/TaskShopNotifications.h"
#include "scenes/battle/PKLayer.h"
#include "scenes/economy/EconomyNotifications.h"
#include "scenes/economy/PlotTask.h"
#include "scenes/economy/TaskLayer.h"
#include "scenes/town/ChatLayer.h"
#include "scenes/town/FriendLayer.h"
#include "scenes/town/FunctionalGuide.h"
#include "scenes/town/MailLayer.h"
#include "scenes/town/MainCityDownBar.h"
#include "scenes/town/MainCityTopBar.h"
#include "scenes/town/NGLayer.h"
#include "scenes/town/TownNotifications.h"
#include "scenes/town/UpGradeLayer.h"
#include "ui/BuildTitle.h"
#include "ui/ExtSprite.h"
#include "ui/KitNotifications.h"
#include "ui/KitParts.h"
#include "ui/PopupWindow.h"
#include "ui/ScrollText.h"
#include "ui/SpriteButton.h"
#include "ui/WindowLayout.h"
#include "util/FormatText.h"
#include "util/LoadList.h"
#include "util/ResourcePaths.h"
#include "util/SoundManager.h"
#include "util/TextureManager2.h"

using namespace engine;

// Static, so it outlives a hub; init sets it back for each new one.
int PrimaryCity::buildNode = PrimaryCity::kInitialBuildNode;
// Survives the change of scene: init reads it once to reopen the arena, then clears it.
bool PrimaryCity::isPVP = false;
const char* const PrimaryCity::ACTIVITYOVER = "ACTIVITYOVER";
const char* const PrimaryCity::CLOSEPRIMARYCITYEFFECT = "CLOSEPRIMARYCITYEFFECT";
const char* const PrimaryCity::OPENPRIMARYCITYEFFECT = "OPENPRIMARYCITYEFFECT";
// Indexed by the slot chosen in setPricityGuidePosition. Entries 1 to 3 repeat the positions of
// the hospital, arena and summon rows in kBuildings, so a building moved there has to be moved
// here too.
constexpr Vec2 PrimaryCity::buildPositionAbs[4] = {Vec2(283, 434), Vec2(1360, 326), Vec2(1822, 217), Vec2(828, 182)};
// From a guide's building number to its point on the screen, in frame pixels rather than town
// units.
std::map<int, Size> PrimaryCity::mapBuildPosition;

namespace {

using kit::LayoutRow;

constexpr int kDoubleVitalityActivity = 16;
constexpr int kDailyTaskFeature = 72;
// kBuyVitalityText is the first of a run of texts: the result status is added to it.
constexpr int kExitText = 1015, kBuyVitalityText = 1010;
// Used both as the scroll view's limit and as the clamp in scrollViewDidScroll.
constexpr float kOverscroll = 100;
constexpr float kTownReach = 2560;   // right of the farthest building and plate
constexpr float kArmatureSpeed = 0.5f;
constexpr float kChatStripHeight = 94;
constexpr int kPromptActionTag = 501;
constexpr const char* kPlateFrame = "buildTitle%d.png";

// ---- the town, as data

struct StripSpec {
    const res::Path* sheet;
    std::vector<const res::Path*> frames;
    float startX;
    float overlap;   // units each later frame is pulled back onto the one before (no seam shows)
};

// One row feeds the resource list, the building's node and its badge. The armature name is also
// the stem of the resource file names.
struct BuildingSpec {
    int tag;
    const char* armature;
    Vec2 position;
    int badgeFeature;   // 0: no new-feature badge
    Vec2 badgeAt;
};
// A new row with a badge feature also needs an entry in kBadgedBuildings, and its number in the
// switch of newlyOpenedFeatures.
const BuildingSpec kBuildings[] = {
    {PrimaryCity::kSummon, "summon", Vec2(828, 182), 0, Vec2()},
    {PrimaryCity::kWay, "way", Vec2(505, 180), 0, Vec2()},
    {PrimaryCity::kHospital, "hospital", Vec2(1360, 326), 160, Vec2(130, 240)},
    {PrimaryCity::kMail, "mail", Vec2(1462, 168), 0, Vec2()},
    {PrimaryCity::kShop, "shop", Vec2(1027, 458), 60, Vec2(80, 180)},
    {PrimaryCity::kArena, "pk", Vec2(1822, 217), 190, Vec2(190, 200)},
    {PrimaryCity::kBoard, "board", Vec2(2092, 203), 0, Vec2()},
    {PrimaryCity::kTower, "tower", Vec2(2337, 392), 0, Vec2()},
    {PrimaryCity::kSmithy, "smith", Vec2(243, 464), 150, Vec2(110, 230)},
};
// Gives -1 for a building without a badge slot; buildBuildings then stores no badge for it.
int badgeSlot(int tag) {
    for (int i = 0; i < 4; ++i)
        if (PrimaryCity::kBadgedBuildings[i] == tag) return i;
    return -1;
}

// Name plates 1..9 in this order: tower, summon, hospital, arena, board, way, smithy, mail, shop.
constexpr Vec2 kPlates[9] = {Vec2(2370, 380), Vec2(860, 230), Vec2(1330, 300), Vec2(1810, 170), Vec2(2100, 170),
                         Vec2(495, 230), Vec2(235, 430), Vec2(1450, 150), Vec2(1070, 450)};

// The hub's own buttons (the window's corners count from the top right), the chat button in
// the widget sheet's batch, and the two marks on the task button.
enum HubRow { kTaskRow, kRechargeRow };
// Offsets from the top right corner, so both buttons keep their distance to it at any window size.
constexpr LayoutRow kHubRows[] = {
    LayoutRow::frameButton(res::frame_taskBtn_png, {-84, -393}, PrimaryCity::kTask).from(1, 1).z(1),
    LayoutRow::frameButton(res::frame_btn_recharge_png, {-84, -240}, PrimaryCity::kRecharge).from(1, 1).z(7),
};
constexpr LayoutRow kWidgetRows[] = {
    LayoutRow::frameButton(res::frame_btnChat_png, {80, 70}, PrimaryCity::kChat),
};
enum TaskButtonRow { kExclamationRow, kDailyBadgeRow };
// Both start hidden: the first is raised by the task checks, the second by showDailyCount or by
// the opening of daily tasks.
constexpr LayoutRow kTaskButtonRows[] = {
    LayoutRow::picture(res::ui2_task_exclamation_png, {-24, -20}).from(1, 1).anchor(0.5f, 0).z(2).hidden(),
    LayoutRow::picture(res::ui2_mail_mailNewCount_png, {-14, 80}).from(1, 0).z(3).hidden(),
};

struct Observation {
    const char* name;
    void (PrimaryCity::*handler)(const Payload&);
};

std::string text(int id) { return dataDispatcher.GetStringData(id); }

// A frame missing from the cache gives an empty sprite, so buildPanorama can measure and place the
// piece without a check.
Sprite* frameSprite(const std::string& frame) {
    if (SpriteFrameCache::instance().spriteFrameByName(frame)) {
        if (Sprite* s = Sprite::createWithSpriteFrameName(frame)) return s;
    }
    return Sprite::create();
}

// If the sheet cannot be batched, a plain node takes the children instead, so the callers add to
// either in the same way.
Node* batchOf(const res::Path& sheet) {
    if (SpriteBatchNode* b = SpriteBatchNode::create(sheet)) return b;
    return Node::create();
}

}  // namespace

// ---------------------------------------------------------------- building

Scene* PrimaryCity::scene() {
    Scene* s = Scene::create();
    if (!s) return nullptr;
    if (PrimaryCity* hub = create()) s->addChild(hub);
    return s;
}

PrimaryCity* PrimaryCity::create() { return createWith<PrimaryCity>(); }

// Collects what the hub draws with, for a loader to fetch beforehand. Armatures come from
// kBuildings, so a new building is listed without a change here.
void PrimaryCity::addResources(LoadList& list) {
    const res::Path* pictures[] = {
        &res::ui2_PrimaryCity_bulidTitleBg_png, &res::ui2_PrimaryCity_mailIcon_png,
        &res::ui2_general_iconDiamond_png,      &res::ui2_general_iconGold_png,
        &res::ui2_general_btnClose_png,         &res::ui2_general_btnGExecute_png,
        &res::ui2_general_btnGExecute2_png,     &res::ui2_general_btnGExecute3_png,
        &res::ui2_general_btnGExecuteGrey_png,  &res::ui2_general_btnGExecuteGrey2_png,
        &res::ui2_general_btnGrey_png,          &res::ui2_general_btnMax_png,
        &res::ui2_general_btnPointRight_png,    &res::ui2_general_GInputChrFrame_png,
        &res::ui2_BindingEmail_new_png,         &res::ui2_mail_mailNewCount_png,
        &res::ui2_task_exclamation_png,         &res::ui2_PlayerInfo_forbiddenSymbols_png,
        &res::ui2_FirstRewards_PayIcon_png,     &res::ui2_OnlineRewards_OnlineRewardsIcon_png,
        &res::ui2_character_digits1_png,        &res::ui2_character_chr_digits1_w_png,
    };
    for (const res::Path* p : pictures) list.AddImage(p->str());
    const std::pair<const res::Path*, const res::Path*> sheets[] = {
        {&res::ui2_PrimaryCity_primaryCityTitle0_png, &res::ui2_PrimaryCity_primaryCityTitle0_plist},
        {&res::ui2_PrimaryCity_mainCity0_png, &res::ui2_PrimaryCity_mainCity0_plist},
        {&res::ui2_PrimaryCity_primaryCityBuilds0_png, &res::ui2_PrimaryCity_primaryCityBuilds0_plist},
        {&res::ui2_PrimaryCity_citybackGround0_png, &res::ui2_PrimaryCity_citybackGround0_plist},
        {&res::ui2_PrimaryCity_cityForeGround0_png, &res::ui2_PrimaryCity_cityForeGround0_plist},
    };
    for (const auto& [picture, frames] : sheets) list.AddFrameImage(picture->str(), frames->str());
    // Sheets at the top of the resource folder that the bars draw from. The icon sheets are not
    // among them: the table load holds those for the life of the process, and the loading
    // scene's release of this list would take them from every window the hub opens.
    for (const char* name : {"general0", "effect0"})
        list.AddFrameImage(std::string(name) + ".png", std::string(name) + ".plist");
    for (const BuildingSpec& b : kBuildings) {
        // The arena's "pk" gives pk0.png, pk0.plist and pk.ExportJson in that folder.
        const std::string base = std::string("ui2/PrimaryCity/") + b.armature;
        list.AddBoneImage(base + "0.png", base + "0.plist", base + ".ExportJson");
    }
}

bool PrimaryCity::init() {
    netDispatcher.getActiveSWData(kDoubleVitalityActivity);
    guideStarted_ = false;
    // The map is static and filled with emplace, which keeps an existing entry. Without this, a
    // point worked out by an earlier hub would stay in force.
    mapBuildPosition.clear();
    buildNode = kInitialBuildNode;   // a new hub: nothing opened from it yet, the player is back from the map
    const Size win = Director::instance().getWinSize();
    const Size frame = Director::instance().view().getFrameSize();
    // Frame pixels per window unit: a frame 540 high over a window 1080 high gives 0.5. A window
    // without height gives 1, which avoids the division.
    scale_ = win.height > 0 ? frame.height / win.height : 1;

    if (!BaseLayer::init()) return false;
    // Both batches have to exist before the build steps: buildPanorama hangs the title batch in
    // the middle strip, and buildButtons puts the chat button into the widgets.
    titleBatch_ = batchOf(res::ui2_PrimaryCity_primaryCityTitle0_png);
    widgets_ = batchOf(res::ui2_PrimaryCity_mainCity0_png);
    addChild(widgets_, 7);
    setKeypadEnabled(true);
    // Paired with the removal of the same sheet in onExit.
    SpriteFrameCache::instance().addSpriteFramesWithFile(res::effect_uiEffect_prompt0_plist);

    // buildBuildings needs the middle strip made here. The task check further down needs the mark
    // made by buildButtons.
    buildPanorama();
    buildBuildings();
    buildBars();
    buildButtons();

    // The mark is made visible first, so taskFinish finds it up and does not start the wobble
    // again.
    if (PlotTask::checkPlotTask()) {
        taskMark_->setVisible(true);
        startPrompt();
        taskFinish();
    }

    // Network dispatch runs from this tick, about ten times a second.
    schedule(&PrimaryCity::Dispatcher, 0.1f);
    schedule(&PrimaryCity::checkTime, 0.8f);

    buildIconButtons();
    getTimeDate();
    refreshCountdownLabel();
    setIconPos();
    refreshMailBadge();
    setChat();

    setTouchMode(TouchMode::OneByOne);
    setTouchEnabled(true);

    if (isPVP) {
        // Back from an arena fight the arena is again the screen last opened from the hub, as
        // its building would have made it (its shop button opens the honour shop first).
        if (PKLayer* arena = PKLayer::create()) {
            addChild(arena, kWindowZ, kArena);
            buildNode = kArena;
        }
        // Cleared even if the arena could not be made, so the next hub does not try again.
        isPVP = false;
    }

    FunctionalGuide::DataParse();
    // Has to come after taskFinish above, which holds its popup back while the building number is
    // still set; this call resets the number to 0.
    setPricityGuidePosition(UpGradeLayer::m_tagBuild);
    return true;
}

void PrimaryCity::buildPanorama() {
    const Size win = Director::instance().getWinSize();
    // The order is front, middle, back, and the views are taken by that index below. The town, at
    // index 1, starts at 0, so building positions count from its left edge.
    const StripSpec strips[] = {
        {&res::ui2_PrimaryCity_cityForeGround0_png,
         {&res::frame_qianL_png, &res::frame_qianM_png, &res::frame_qianR_png}, -200, 1},
        {&res::ui2_PrimaryCity_primaryCityBuilds0_png, {&res::frame_cityL_png, &res::frame_cityR_png}, 0, 1},
        {&res::ui2_PrimaryCity_citybackGround0_png, {&res::frame_houL_png, &res::frame_houR_png}, -100, 1},
    };
    ScrollView* views[3] = {};
    for (int i = 0; i < 3; ++i) {
        const StripSpec& s = strips[i];
        Node* container = Layer::create();
        Node* batch = batchOf(*s.sheet);
        container->addChild(batch);
        float x = s.startX, height = 0;
        for (size_t f = 0; f < s.frames.size(); ++f) {
            Sprite* piece = frameSprite(*s.frames[f]);
            // With an overlap of 1, a first piece 1000 wide that starts at 0 puts the second at
            // 999.
            if (f > 0) x -= s.overlap;
            piece->setAnchorPoint(Vec2(0, 0));
            piece->setPosition(x, 0);
            batch->addChild(piece);
            x += piece->getContentSize().width;
            height = std::max(height, piece->getContentSize().height);
        }
        // Never narrower than the window, so an offset range is never negative; the town
        // also reaches every building and plate it places, whatever its pictures' width.
        const float reach = i == 1 ? kTownReach : 0;
        // Pieces ending at 2500 in a window 1920 wide give the town 2560 and another strip 2500.
        container->setContentSize(Size(std::max({x, win.width, reach}), std::max(height, win.height)));
        ScrollView* view = ScrollView::create(win, container);
        view->setDirection(ScrollDirection::Horizontal);
        view->setBounceable(true);
        view->setMaxOverscroll(kOverscroll);
        view->setClippingToBounds(true);
        view->setPosition(0, 0);
        views[i] = view;
    }
    front_ = views[0];
    middle_ = views[1];
    back_ = views[2];
    // The outer strips take no touches, so they can move only by the offsets that
    // scrollViewDidScroll gives them.
    front_->setTouchEnabled(false);
    back_->setTouchEnabled(false);
    middle_->setDelegate(this);
    // Name plates stand above the buildings, in the strip the player drags.
    middle_->getContainer()->addChild(titleBatch_, 20001);
    // The z values place the middle strip, with its buildings and plates, over the back one and
    // under the front one.
    addChild(back_, 0);
    addChild(middle_, 1);
    addChild(front_, 2);
}

void PrimaryCity::buildBuildings() {
    Node* town = middle_->getContainer();
    for (const BuildingSpec& b : kBuildings) {
        ExtSprite* building = ExtSprite::create();
        // A building whose armature cannot be made is left out, and the loop goes on with the
        // rest.
        if (!building || !building->initWithArmature(b.armature, b.tag, false)) continue;
        building->setDelegate(this);
        if (Armature* a = building->getArmature()) a->setSpeedScale(kArmatureSpeed);
        building->setPosition(b.position);
        // The building's tag also serves as its child tag in the town.
        town->addChild(building, 1, b.tag);
        if (b.badgeFeature) {
            const LayoutRow badge = LayoutRow::picture(res::ui2_BindingEmail_new_png, b.badgeAt).scale(1.5f).z(11).hidden();
            const int slot = badgeSlot(b.tag);
            // Stored before showNewBadge is called, because that method looks the badge up by the
            // building's tag.
            if (slot >= 0) newBadges_[slot] = dynamic_cast<Sprite*>(kit::buildLayout(building, &badge, 1)[0]);
            showNewBadge(b.badgeFeature);
        }
        if (b.tag == kMail) {
            const LayoutRow badge = LayoutRow::picture(res::ui2_PrimaryCity_mailIcon_png, {75, 165}).z(11).hidden();
            mailBadge_ = dynamic_cast<Sprite*>(kit::buildLayout(building, &badge, 1)[0]);
        }
    }
    // Plate i takes picture i + 1 and position i, so kPlates has to keep the order of the
    // pictures.
    for (int i = 0; i < 9; ++i) {
        char centre[32];
        std::snprintf(centre, sizeof centre, kPlateFrame, i + 1);
        if (BuildTitle* plate = BuildTitle::Create(res::frame_primaryBuildTitleBg_png, centre)) {
            plate->setPosition(kPlates[i]);
            titleBatch_->addChild(plate);
        }
    }
}

// A badge of a feature that opened since it was last shown: up once, and the feature is
// announced for good.
void PrimaryCity::showNewBadge(int feature) {
    auto& opened = userLocalData.mapOpenedFeature;
    // A feature missing from the map has nothing new to show, and its badge stays hidden.
    if (!opened.count(static_cast<unsigned>(feature))) return;
    for (const BuildingSpec& b : kBuildings) {
        if (b.badgeFeature != feature) continue;
        if (Sprite* badge = newBadge(b.tag)) badge->setVisible(true);
    }
    userLocalData.removeChangeOpenLevel(static_cast<unsigned>(feature));
}

void PrimaryCity::buildBars() {
    const Size win = Director::instance().getWinSize();
    topBar_ = MainCityTopBar::create();
    if (topBar_) {
        topBar_->setAnchorPoint(Vec2(0, 1));
        topBar_->setPosition(0, win.height + 2.5f);
        addChild(topBar_, 1);
        // The handlers ignore their payload and read the player state, so an empty one fills the
        // bar before the first notification comes.
        onExperienceChanged(Payload());
        onVitalityChanged(Payload());
    }
    downBar_ = MainCityDownBar::create();
    if (downBar_) {
        downBar_->setPosition(0, -6);
        addChild(downBar_, 7);
        const LayoutRow mark = LayoutRow::picture(res::ui2_PlayerInfo_forbiddenSymbols_png, {80, 80}).scale(0.8f).z(10);
        shieldMark_ = dynamic_cast<Sprite*>(kit::buildLayout(downBar_, &mark, 1)[0]);
        if (shieldMark_) shieldMark_->setVisible(ChatLayer::isShield);
        // Called directly for the same reason: the number comes from the stored friend requests.
        onFriendRequests(Payload());
    }
    // The strip's picture is a frame of the widget sheet.
    NineSliceSprite* strip = NineSliceSprite::createWithSpriteFrameName(res::frame_layerBg_png);
    if (strip) {
        strip->setPreferredSize(Size(win.width, kChatStripHeight));
        chatStrip_ = strip;
    } else {
        // Without the picture, a plain node of the same size keeps chatStrip_ usable.
        chatStrip_ = Node::create();
        chatStrip_->setContentSize(Size(win.width, kChatStripHeight));
    }
    chatStrip_->setAnchorPoint(Vec2(0, 0));
    // The strip starts hidden, one full height below the window's lower edge.
    chatStrip_->setPosition(0, -kChatStripHeight);
    chatStrip_->setVisible(false);
    addChild(chatStrip_, 6);
}

void PrimaryCity::buildButtons() {
    chatLabel_ = Label::create("", kit::kFont1, 30, Size(), TextHAlignment::Left, TextVAlignment::Top);
    if (chatLabel_) {
        chatLabel_->setAnchorPoint(Vec2(0, 0.5f));
        chatLabel_->setPosition(120, 56);
        addChild(chatLabel_, 10);
    }
    const std::vector<Node*> hub = kit::buildLayout(this, kHubRows, nullptr, this);
    taskButton_ = dynamic_cast<SpriteButton*>(hub[kTaskRow]);
    rechargeButton_ = dynamic_cast<SpriteButton*>(hub[kRechargeRow]);
    chatButton_ = dynamic_cast<SpriteButton*>(kit::buildLayout(widgets_, kWidgetRows, nullptr, this)[0]);

    // Built on the task button itself, so both marks keep their place on it if it moves.
    const std::vector<Node*> marks = kit::buildLayout(hub[kTaskRow], kTaskButtonRows);
    taskMark_ = dynamic_cast<Sprite*>(marks[kExclamationRow]);
    dailyBadge_ = dynamic_cast<Sprite*>(marks[kDailyBadgeRow]);
    if (dailyBadge_) {
        dailyCountLabel_ = Label::create("0", kit::kFont1, 35);
        const Size d = dailyBadge_->getContentSize();
        if (dailyCountLabel_) {
            dailyCountLabel_->setPosition(d.width / 2, d.height / 2);
            dailyBadge_->addChild(dailyCountLabel_);
        }
    }
    // The badges exist whatever the pictures, so the rules below never meet a null.
    if (!taskMark_) taskMark_ = Sprite::create();
    if (!dailyBadge_) dailyBadge_ = Sprite::create();
    TaskLayer::isPriCityCreate = true;
    // The first count checks the day, since the stored number of done tasks may come from an
    // earlier one; OnEveryCount later takes it as it stands.
    showDailyCount(dailyTaskCount(true));
}

// ---------------------------------------------------------------- stage

void PrimaryCity::onEnter() {
    BaseLayer::onEnter();
    SoundManager::PlayBackSound(res::music_Music_1_mp3.str(), true);
    // Pairs of notification and handler. A new row needs no code in onExit, which drops this
    // object's observers in one call.
    static const Observation kObserved[] = {
        {FriendMailChatNotification::kProtocolNewChat, &PrimaryCity::NotificationGetNewMsg},
        {TownNotification::kMainMenuOpen, &PrimaryCity::onMenuOpen},
        {TownNotification::kMainMenuClose, &PrimaryCity::onMenuClose},
        {TownNotification::kProtocolShield, &PrimaryCity::onShield},
        {LoginPlayerNotification::kLevelChanged, &PrimaryCity::onLevelChanged},
        {LoginPlayerNotification::kExperienceChanged, &PrimaryCity::onExperienceChanged},
        {LoginPlayerNotification::kVipChanged, &PrimaryCity::onVipChanged},
        {LoginPlayerNotification::kGoldChanged, &PrimaryCity::onGoldChanged},
        {LoginPlayerNotification::kDiamondChanged, &PrimaryCity::onDiamondChanged},
        {LoginPlayerNotification::kAccumulateSpendChange, &PrimaryCity::consumption},
        {DataNotification::kVitalityChanged, &PrimaryCity::onVitalityChanged},
        {DataNotification::kTaskFinished, &PrimaryCity::onTaskCheck},
        {EconomyNotification::kTaskAutoMessage, &PrimaryCity::onTaskCheck},
        {EconomyNotification::kPopingTaskWindow, &PrimaryCity::onTaskCheck},
        {EconomyNotification::kNoTaskFinish, &PrimaryCity::onNoTaskFinish},
        {DataNotification::kTaskDidNotFinish, &PrimaryCity::onTaskNotFinished},
        {FriendMailChatNotification::kProtocolGetMailResult, &PrimaryCity::onMailArrived},
        {FriendMailChatNotification::kProtocolGetSystemMailResult, &PrimaryCity::onMailArrived},
        {MailLayer::NOTIFICATIONUPDATEMAILSTATE, &PrimaryCity::onMailState},
        {FriendMailChatNotification::kProtocolGetFriendsRequestResult, &PrimaryCity::onFriendRequests},
        {FriendMailChatNotification::kProtocolFriendAdd, &PrimaryCity::onFriendRequests},
        {FriendLayer::FRIENDREQUEST, &PrimaryCity::onFriendRequestCount},
        {TaskShopNotification::kBuyVitalityResult, &PrimaryCity::onBuyVitality},
        {EconomyNotification::kEveryTaskCount, &PrimaryCity::onEveryTaskCount},
        {ACTIVITYOVER, &PrimaryCity::activityOver},
        {CLOSEPRIMARYCITYEFFECT, &PrimaryCity::ClosePriEffect},
        {OPENPRIMARYCITYEFFECT, &PrimaryCity::OpenPriEffect},
    };
    auto& center = NotificationCenter::instance();
    for (const auto& o : kObserved) center.addObserver(this, o.name, o.handler);
    center.post(KitNotification::kShowAcquireInfo);
    if (NGLayer* guide = NGLayer::sharedNGLayerEx()) addChild(guide, NGLayer::kZOrder);
    // Subscribed before ToRunRollingNotice, so the end of the first text is already heard.
    center.addObserver(this, ScrollText::kFinishNotification, &PrimaryCity::ChangeNextRollingNotice);
    ToRunRollingNotice();
}

void PrimaryCity::onExit() {
    kit::ExitStep step(exiting_, this);
    // An exit that begins while another is running stops here, so the teardown below is not
    // repeated.
    if (step.nested()) return;
    SoundManager::StopBackSound();
    SpriteFrameCache::instance().removeSpriteFramesFromFile(res::effect_uiEffect_prompt0_plist);
    NotificationCenter::instance().removeAllObservers(static_cast<const void*>(this));
    TextureManager2::SharedTextureManager()->removeLoadListByKey(sceneres::kLevelSceneKey, sceneres::kLevelSceneKey);
    BaseLayer::onExit();
}

void PrimaryCity::Dispatcher(float) { netDispatcher.RunDispatcher(); }

void PrimaryCity::keyBackClicked() {
    // A second press while the question is up takes it back.
    if (Node* asked = getChildByTag(kExitPopupTag)) return asked->removeFromParentAndCleanup(true);
    PopupWindow* popup = PopupWindow::create();
    if (!popup) return;
    popup->InitWithYesNo(res::ui2_general_btnGExecute_png, res::ui2_character_chrOK_png,
                         res::ui2_character_chrCancel_png);
    popup->SetString(text(kExitText));
    popup->SetDelegate(this);
    // The tag is how the next back press finds this popup and how OnPopupYesClicked knows the exit
    // question.
    addChild(popup, kWindowZ, kExitPopupTag);
}

void PrimaryCity::OnPopupYesClicked(PopupWindow* window) {
    // Other popups go to the base class. A null window is taken as the exit question.
    if (window && window->getTag() != kExitPopupTag) return PopupWindowDelegate::OnPopupYesClicked(window);
    HostBridge::instance().call("exit_game");
    Director::instance().end();
}

// ---------------------------------------------------------------- panorama

void PrimaryCity::scrollViewDidScroll(ScrollView* view) {
    // Calls from another view are ignored, as are calls made before the outer strips exist.
    if (view != middle_ || !front_ || !back_) return;
    const float W = Director::instance().getWinSize().width;
    // The distance the town can travel: 2560 wide in a window of 1920 gives 640.
    const float span = middle_->getContainer()->getContentSize().width - W;
    const float x = middle_->getContentOffset().x;
    // The offset runs from 0 at the left end to -span at the right, with the overscroll allowed
    // beyond both: for a span of 640, from 100 down to -740.
    if (x > kOverscroll) return middle_->setContentOffset(Vec2(kOverscroll, 0), false);
    if (-x > span + kOverscroll) return middle_->setContentOffset(Vec2(-(span + kOverscroll), 0), false);
    // An offset of -320 over a span of 640 gives -0.5, and a strip with a span of 1000 then moves
    // to -500; the wider strip covers more ground. A town no wider than the window has no span and
    // gives 0.
    const float ratio = span > 0 ? x / span : 0;
    // Both strips follow in the same direction, each over its own span.
    const float frontSpan = front_->getContainer()->getContentSize().width - W;
    const float backSpan = back_->getContainer()->getContentSize().width - W;
    front_->setContentOffset(Vec2(ratio * frontSpan, 0), false);
    back_->setContentOffset(Vec2(ratio * backSpan, 0), false);
}

// ---------------------------------------------------------------- figures

void PrimaryCity::onExperienceChanged(const Payload&) {
    if (!topBar_) return;
    tagUserLevelInfo exp;
    userLocalData.getUserLevelExp(userLocalData.experience, userLocalData.level, exp);
    // 150 points into a level that takes 600 fill the bar to 25 percent; a level without a span
    // shows 0.
    const double percent = exp.levelSpan > 0 ? double(exp.levelExp) / double(exp.levelSpan) * 100 : 0;
    topBar_->SetExpPercentage(static_cast<float>(percent));
}

void PrimaryCity::onVitalityChanged(const Payload&) {
    // A vitality of 200 is a full bar: 50 shows as 25 percent, and more than 200 stays at 100.
    if (topBar_) topBar_->SetVitPercentage(std::min(100.0f, userLocalData.vitality * 100.0f / 200));
}

void PrimaryCity::onVipChanged(const Payload&) {
    if (topBar_) topBar_->setVipLevel();
    // The VIP level decides how many daily tasks there are, so their count is worked out again.
    OnEveryCount();
}

void PrimaryCity::onGoldChanged(const Payload&) {
    if (!topBar_) return;
    topBar_->setPlayerGold();
    topBar_->showUnit(0);
}

void PrimaryCity::onDiamondChanged(const Payload& p) {
    if (topBar_) {
        topBar_->setPlayerDiamond();
        topBar_->showUnit(1);
    }
    // Called even without a top bar, and with the payload passed on, since consumption also
    // handles the accumulated spending notification.
    consumption(p);
}

void PrimaryCity::onLevelChanged(const Payload&) {
    if (topBar_) topBar_->setPlayerLevel();
    isCreateCheck();
    setIconPos();
    newlyOpenedFeatures();
    // The popup is added last, after icons and badges have been brought up to the new level.
    if (UpGradeLayer* popup = UpGradeLayer::createUpGrade(0)) addChild(popup, kWindowZ);
}

void PrimaryCity::newlyOpenedFeatures() {
    // Copied: the walk removes entries.
    const auto opened = userLocalData.mapOpenedFeature;
    for (const auto& [id, row] : opened) {
        switch (id) {
        // These badges are shown without taking the entry out of the map; an entry still there
        // when the next hub is built shows its badge once more in showNewBadge, which then removes
        // it.
        case 60: case 150: case 160: case 190:
            for (const BuildingSpec& b : kBuildings)
                if (b.badgeFeature == static_cast<int>(id))
                    if (Sprite* badge = newBadge(b.tag)) badge->setVisible(true);
            break;
        case kDailyTaskFeature:
            // Taken out at once, so a later level change does not handle the same opening again.
            userLocalData.removeChangeOpenLevel(id);
            netDispatcher.getDailyUserTask();
            showDailyCount(dailyTaskCount(false));
            // Shown whatever the count, while showDailyCount above hides the badge at zero.
            dailyBadge_->setVisible(true);
            break;
        default: break;
        }
    }
}

void PrimaryCity::onBuyVitality(const Payload& status) {
    const Size win = Director::instance().getWinSize();
    // Status 0 shows text 1010, status 2 text 1012.
    toast(text(kBuyVitalityText + status.asStatus()), Vec2(win.width / 2, win.height - 200));
}

// ---------------------------------------------------------------- daily tasks

int PrimaryCity::dailyTaskCount(bool sameDayOnly) const {
    const tagVipData* vip = dataDispatcher.getVipData(userLocalData.vip);
    // A VIP level without a data row adds no tasks of its own.
    const int64_t amount = vip ? vip->DailyTaskAmount : 0;
    int64_t done = userLocalData.dailyTaskDone;
    if (sameDayOnly) {
        // The server's count belongs to the day it was stamped on.
        std::tm now{}, stamp{};
        const std::time_t n = static_cast<std::time_t>(userLocalData.getTimestamp());
        const std::time_t t = static_cast<std::time_t>(userLocalData.dailyTaskTime);
        // A time that cannot be converted counts as another day, and the done tasks are then taken
        // as 0.
        if (!localtime_r(&n, &now) || !localtime_r(&t, &stamp) || now.tm_mday != stamp.tm_mday) done = 0;
    }
    // With 3 tasks from the VIP level, 2 owned and 4 done, 1 is left; if the 4 belong to another
    // day, 5 are.
    const int64_t count = amount + userLocalData.dailyTaskOwned - done;
    // The sum is kept in 64 bits and clamped, so it cannot wrap when narrowed to int.
    return static_cast<int>(std::clamp<int64_t>(count, INT32_MIN, INT32_MAX));
}

void PrimaryCity::showDailyCount(int count) {
    if (dailyCountLabel_) {
        dailyCountLabel_->setString(FormatText("%u", static_cast<unsigned>(count)));
        dailyCountLabel_->setVisible(true);
    }
    const bool open = dataDispatcher.isOpen(static_cast<OpenLevel>(kDailyTaskFeature), userLocalData.level);
    // Tasks left over do not show the badge while the player's level has not opened the feature.
    dailyBadge_->setVisible(count != 0 && open);
}

void PrimaryCity::OnEveryCount() { showDailyCount(dailyTaskCount(false)); }

void PrimaryCity::onEveryTaskCount(const Payload&) { OnEveryCount(); }

// ---------------------------------------------------------------- tasks

void PrimaryCity::taskFinish() {
    for (const auto& [id, task] : userLocalData.mapUserTask) {
        const tagTaskData* row = dataDispatcher.GetTaskData(static_cast<int>(id));
        // Tasks without a data row and those of other types never raise the popup.
        if (!row || row->TaskType != 1) continue;
        if (static_cast<uint32_t>(task.progress) < static_cast<uint32_t>(task.target)) continue;
        // While a task window is popping up, the whole check ends here, and the mark is left as it
        // is.
        if (TaskLayer::isPoping) return;
        // No popup during the beginner guide, while a building guide is waiting, or once one has
        // started in this hub.
        if (!NGLayer::InNG() && UpGradeLayer::m_tagBuild == 0 && !guideStarted_) {
            if (TaskLayer* popup = TaskLayer::createWithTaskID(id)) addChild(popup, kWindowZ);
        }
        // The first finished task ends the search even when its popup was held back, so at most
        // one opens for each check.
        break;
    }
    // A mark already visible is left alone, so repeated notifications do not restart its wobble.
    if (PlotTask::checkPlotTask() != 0 && !taskMark_->isVisible()) {
        taskMark_->setVisible(true);
        startPrompt();
    }
}

void PrimaryCity::onTaskCheck(const Payload&) { taskFinish(); }

void PrimaryCity::onNoTaskFinish(const Payload&) { stopPrompt(); }

void PrimaryCity::onTaskNotFinished(const Payload&) {
    // One unfinished task is not enough to drop the mark: it stays while another check still finds
    // a finished one.
    if (PlotTask::checkPlotTask() == 0) stopPrompt();
}

void PrimaryCity::prompt() {
    // Swings to 20 degrees, over to 340, which is the same as -20, and back to 0, then rests for 2
    // seconds: 2.4 seconds a round.
    Action* wobble = RepeatForever::create(Sequence::create(RotateTo::create(0.1f, 20), RotateTo::create(0.2f, 340),
                                                           RotateTo::create(0.1f, 0), DelayTime::create(2)));
    // The tag lets startPrompt and stopPrompt find this action without touching others on the
    // mark.
    wobble->setTag(kPromptActionTag);
    taskMark_->runAction(wobble);
}

void PrimaryCity::startPrompt() {
    // Removes a wobble that is already running, so two never turn the mark at once.
    taskMark_->stopActionByTag(kPromptActionTag);
    prompt();
}

void PrimaryCity::stopPrompt() {
    taskMark_->stopActionByTag(kPromptActionTag);
    // The action may stop in mid-swing; the reset keeps the mark from reappearing tilted.
    taskMark_->setRotation(0);
    taskMark_->setVisible(false);
}

// ---------------------------------------------------------------- mail and friends

void PrimaryCity::refreshMailBadge() {
    if (!mailBadge_) return;
    // One mail with opened at 0 in either box is enough; two empty boxes hide the badge.
    auto unread = [](const std::map<unsigned, tagUserMail>& box) {
        return std::any_of(box.begin(), box.end(), [](const auto& kv) { return kv.second.opened == 0; });
    };
    mailBadge_->setVisible(unread(userLocalData.mapUserMail) || unread(userLocalData.mapSystemMail));
}

void PrimaryCity::onMailArrived(const Payload&) {
    // A mail that has just arrived raises the badge without a look through the boxes.
    if (mailBadge_) mailBadge_->setVisible(true);
}

void PrimaryCity::onMailState(const Payload& unread) {
    // No payload or a plain 0 hides the badge; an object or another number shows it.
    if (mailBadge_) mailBadge_->setVisible(!unread.isNone() && (unread.asObject() || unread.asInteger() != 0));
}

void PrimaryCity::onFriendRequests(const Payload&) {
    if (!downBar_) return;
    const int n = static_cast<int>(userLocalData.mapFriendRequest.size());
    downBar_->setNumber(n);
    if (n == 0) downBar_->setHide(false);
}

void PrimaryCity::onFriendRequestCount(const Payload& count) {
    if (!downBar_) return;
    // The number comes with the notification here, not from the request map as in
    // onFriendRequests.
    const int n = static_cast<int>(count.asInteger());
    if (n != 0) downBar_->setNumber(n);
    else downBar_->setHide(false);
}

// ---------------------------------------------------------------- functional guide

void PrimaryCity::closeWindowsForGuide() {
    // A window still open over the town (the player-info panel a gift code was redeemed from)
    // would take the tap meant for the guided building while the guide blocks every other one.
    std::vector<TouchDispatcherLayer*> open;
    // Collected first and removed afterwards, because a removal may change the child list during
    // the walk. The level-up window is spared.
    for (Node* child : getChildren()) {
        auto* window = dynamic_cast<TouchDispatcherLayer*>(child);
        if (window && window->isModal() && !dynamic_cast<UpGradeLayer*>(window)) open.push_back(window);
    }
    for (TouchDispatcherLayer* window : open) window->RemoveUI(false);
}

void PrimaryCity::setPricityGuidePosition(int guideBuild) {
    if (guideBuild == 0) return;
    int slot = -1;
    // Building numbers outside these four still get a guide below, but the town does not scroll
    // and no point is stored.
    switch (guideBuild) {
    case 151: slot = 0; break;
    case 161: slot = 1; break;
    case 190: slot = 2; break;
    case 80: slot = 3; break;
    default: break;
    }
    if (slot >= 0 && middle_) {
        const Vec2 at = buildPositionAbs[slot];
        const float half = Director::instance().view().getFrameSize().width / 2;
        // Town units become frame pixels here, to be compared with half the frame's width.
        const float bx = at.x * scale_;
        Size point;
        if (bx > half) {
            // Centres the building. At 1822 with a scale of 0.5 and a frame 960 wide, bx is 911
            // and half is 480, so the offset is -862; the building then stands at 960 units, which
            // is pixel 480.
            middle_->setContentOffset(Vec2(-(bx - half) / scale_, 0), false);
            point = Size(half, at.y * scale_);
        } else {
            // The point is where the building stands with the town at its start, so the town
            // goes there, whichever building it is.
            point = Size(bx, at.y * scale_);
            middle_->setContentOffset(Vec2(0, 0), false);
        }
        mapBuildPosition.emplace(guideBuild, point);
    }
    // A guide from before is taken out of the tree before getInstance is asked for the one to set
    // up.
    if (FunctionalGuide::InstanceExist()) {
        FunctionalGuide* old = FunctionalGuide::getInstance();
        old->removeFromParentAndCleanup(true);
    }
    // A feature without steps starts no guide, so nothing is left covering the town.
    FunctionalGuide* guide = FunctionalGuide::getInstance();
    if (guide->initWithInfo(guideBuild)) {
        // Runs before the guide is added, so the guide cannot be among the layers it closes.
        closeWindowsForGuide();
        addChild(guide, kGuideZ);
        // Stays set until the next init and keeps taskFinish from opening its popup over the
        // guide.
        guideStarted_ = true;
    }
    // Cleared even if no guide started, so the same number is not tried again by the next hub.
    UpGradeLayer::m_tagBuild = 0;
}
