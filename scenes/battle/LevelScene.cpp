/*
 * Shows the scrolling world map with its ten big chapters, and leads from it to the chapter panel,
 * the task and formation windows and back to the town. init() builds the three landscape strips
 * first, because the places hang in the container of the middle one; dragging that strip moves the
 * other two in proportion. A tap on a place opens its panel at once when its chapters were fetched
 * before, otherwise it sends a request, and the answer arrives as a notification. The static
 * selection fields tell the answer's handler what the fetch was for. Notifications also keep the
 * top bar, the task mark and the daily counter current while the scene is on stage.
 */
#include "scenes/battle/LevelScene.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstdint>
#include <ctime>

#include "data/DataDispatcher.h"
#include "data/DataNotifications.h"
#include "data/SceneResourceLists.h"
#include "data/UserLocalData.h"
#include "engine/Actions.h"
#include "engine/ArmatureDataManager.h"
#include "engine/Director.h"
#include "engine/HostBridge.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/SpriteFrameCache.h"
#include "net/NetDispatcher.h"
#include "net/messages/BattleChapterNotifications.h"
#include "net/messages/LoginPlayerNotifications.h"
#include "net/messages/TaskShopNotifications.h"
#include "scenes/battle/CampaignNotifications.h"
#include "scenes/battle/ExploreLayer.h"
#include "scenes/economy/EconomyNotifications.h"
#include "scenes/economy/PlotTask.h"
#include "scenes/economy/TaskLayer.h"
#include "scenes/entry/LoadScene.h"
#include "scenes/pets/FormationLayer.h"
#include "scenes/town/MainCityTopBar.h"
#include "scenes/town/NGLayer.h"
#include "scenes/town/PrimaryCity.h"
#include "scenes/town/UpGradeLayer.h"
#include "ui/ExtSprite.h"
#include "ui/KitNotifications.h"
#include "ui/KitParts.h"
#include "ui/LevelStarLayer.h"
#include "ui/PopupWindow.h"
#include "ui/TouchDispatcherLayer.h"
#include "ui/StretchButton.h"
#include "util/FormatText.h"
#include "util/ResourcePaths.h"
#include "util/SoundManager.h"
#include "util/LoadList.h"
#include "util/TextureManager2.h"

using namespace engine;

// Read by showChaptersInfo() when chapters arrive, so it has to be set before the request is sent.
// Being static, it outlives a single map.
int LevelScene::selectFlag = 0;
// Its meaning depends on selectFlag: a chapter id with kFlagChapter, a big chapter id with
// kFlagBigChapter.
int LevelScene::selectChapterId = 0;

namespace {
// Sets both the swing of the task mark and the room left for it at the button's edge.
constexpr float kPromptDegrees = 20;
constexpr float kRadiansPerDegree = 3.14159265f / 180;

constexpr int kDailyTaskFeature = 72;
constexpr int kDailyTaskLevel = 30;
// kBuyVitalityText is the first of a run of texts: the status of the purchase is added to it.
constexpr int kExitText = 1015, kBuyVitalityText = 1010;
constexpr int kGuideFullCover = 1250501;
constexpr int kPromptActionTag = 501;
// Past the last place and its badge, whatever the width of the landscape's pictures.
constexpr float kMapReach = 3330;
// Places lie above the locked pictures and below paths and badges; the first badge shares the
// paths' level, under the other badges.
constexpr int kArmatureZ = 12, kBadgeZ = 14, kFirstBadgeZ = 13, kPathZ = 13, kLockedZ = 7;

// One place of the map, in the main map's units; list index = big chapter id - 1.
struct PlaceSpec {
    // Has to be loaded before the place is built; init() checks these names and loads the list
    // when one is absent.
    const char* armature;
    Vec2 armatureAt;
    Vec2 badgeAt;
    const res::Path* path;     // none for the first place
    Vec2 pathAt;
    const res::Path* locked;   // none for the first place, which is never locked
    Vec2 lockedAt;
    const res::Path* badgeIcon;
};
// Index 3 is big chapter 4, for example. The order has to follow the chapter data, since
// buildPlaces() pairs the two lists by index.
const PlaceSpec kPlaces[LevelScene::kBigChapterCount] = {
    {"qingsongsenlin", {300, 249}, {148, 306}, nullptr, {}, nullptr, {}, &res::ui_chapterDis1_png},
    {"wangyueshan", {650, 472}, {598, 435}, &res::ui2_levelScene_line1_png, {260, 380},
     &res::ui2_explore_chapterDis1_png, {400, 470}, &res::ui_chapterDis2_png},
    {"dengta", {650, 130}, {700, 100}, &res::ui2_levelScene_line2_png, {690, 175}, &res::ui2_explore_chapterDis2_png,
     {370, 130}, &res::ui_chapterDis3_png},
    {"gangkou", {1095, 370}, {981, 290}, &res::ui2_levelScene_line3_png, {865, 200},
     &res::ui2_explore_chapterDis3_png, {930, 370}, &res::ui_chapterDis4_png},
    {"zitengsenlin", {1634, 537}, {1510, 463}, &res::ui2_levelScene_line4_png, {1120, 420},
     &res::ui2_explore_chapterDis4_png, {1440, 535}, &res::ui_chapterDis5_png},
    {"guyingta", {1805, 255}, {1600, 197}, &res::ui2_levelScene_line5_png, {1590, 270},
     &res::ui2_explore_chapterDis5_png, {1580, 250}, &res::ui_chapterDis6_png},
    {"jiaowai", {2200, 450}, {2065, 523}, &res::ui2_levelScene_line6_png, {1735, 330},
     &res::ui2_explore_chapterDis6_png, {1960, 450}, &res::ui_chapterDis7_png},
    {"danxiapingyuan", {2430, 313}, {2345, 257}, &res::ui2_levelScene_line7_png, {2180, 330},
     &res::ui2_explore_chapterDis7_png, {2180, 320}, &res::ui_chapterDis8_png},
    {"yanshidong", {2754, 436}, {2670, 426}, &res::ui2_levelScene_line8_png, {2375, 385},
     &res::ui2_explore_chapterDis8_png, {2550, 440}, &res::ui_chapterDis9_png},
    // 220 right of its locked picture and at its height, 154 from its star badge.
    {"shuanghudao", {3180, 509}, {3035, 440}, &res::ui2_levelScene_line9_png, {2815, 440},
     &res::ui2_explore_chapterDis9_png, {2960, 510}, &res::ui_chapterDis10_png},
};

// A strip of the landscape: two pictures joined side by side.
struct StripSpec {
    const res::Path* left;
    const res::Path* right;
    float startX;    // where the first picture begins in the strip
    float overlap;   // how far the second picture is drawn back onto the first
};
const StripSpec kBackStrip{&res::ui2_explore_guankahouL_png, &res::ui2_explore_guankahouR_png, -100, 2};
const StripSpec kMapStrip{&res::ui2_explore_guankaL_png, &res::ui2_explore_guankaR_png, -100, 0};
const StripSpec kFrontStrip{&res::ui2_explore_guankaqianL_png, &res::ui2_explore_guankaqianR_png, -200, 0};

std::string text(int id) { return dataDispatcher.GetStringData(id); }

// The way home sits above the busy blocker, so it answers while a request is pending; a window
// over the map covers it, and a touch there belongs to the window.
class HomeButton : public StretchButton {
public:
    // The button keeps a plain pointer to the map, which has to outlive it; as a child of the map
    // it does.
    static HomeButton* create(const LevelScene* map) {
        return createWithInit<HomeButton>([&](HomeButton* b) {
            b->map_ = map;
            return b->initData(false, -130);
        });
    }
    // With a window open the touch is refused before the base class sees it, so no press can
    // begin.
    bool touchBegan(Touch* touch) override { return !map_->hasWindowOpen() && StretchButton::touchBegan(touch); }

private:
    const LevelScene* map_ = nullptr;
};

// The strip's container: the two pictures, and a width of their joined width - 200, never
// narrower than the window so that an offset range is never negative.
Node* stripContainer(const StripSpec& spec, float& height, float reach = 0) {
    const Size win = Director::instance().getWinSize();
    Node* container = Layer::create();
    Sprite* left = kit::picture(*spec.left);
    Sprite* right = kit::picture(*spec.right);
    left->setAnchorPoint(Vec2(0, 0));
    right->setAnchorPoint(Vec2(0, 0));
    left->setPosition(spec.startX, 0);
    const float leftW = left->getContentSize().width;
    // The second picture starts where the first ends, less the overlap, which hides a seam between
    // them.
    right->setPosition(spec.startX + leftW - spec.overlap, 0);
    container->addChild(left);
    container->addChild(right);
    const float joined = leftW - spec.overlap + right->getContentSize().width;
    height = std::max(left->getContentSize().height, right->getContentSize().height);
    // Two pictures of 1500 without overlap join to 3000 and give a width of 2800. Begun at -100
    // they stick out 100 past both ends; begun at -200 they stick out on the left alone and end
    // flush on the right. reach widens the container further when places lie beyond the pictures.
    container->setContentSize(Size(std::max({joined - 200, win.width, reach}), height));
    return container;
}

ScrollView* strip(const StripSpec& spec, const Size& view, Node* container) {
    ScrollView* v = ScrollView::create(view, container);
    v->setDirection(ScrollDirection::Horizontal);
    // The parts of the pictures that stick out of the container have to stay visible when the map
    // is pulled past its end.
    v->setClippingToBounds(false);
    return v;
}

}  // namespace

// ---------------------------------------------------------------- building

Scene* LevelScene::scene() {
    Scene* s = Scene::create();
    // If the layer can't be made, the caller still gets a scene, an empty one.
    if (LevelScene* layer = create()) s->addChild(layer);
    return s;
}

Scene* LevelScene::scene(int bigMapId, int groupIndex, int difficulty) {
    Scene* s = Scene::create();
    if (LevelScene* layer = CreateWithId(bigMapId, groupIndex, difficulty)) s->addChild(layer);
    return s;
}

LevelScene* LevelScene::create() { return createWith<LevelScene>(); }

LevelScene* LevelScene::CreateWithId(int bigMapId, int groupIndex, int difficulty) {
    LevelScene* map = create();
    if (!map) return nullptr;
    // Set as a tap on the place would set it, so that a later showChaptersInfo() with
    // kFlagOpenPanel refers to the same big chapter as the panel.
    map->current_ = bigMapId;
    PrimaryCity::buildNode = 32;
    // Without a panel the map is still returned and can be used by itself.
    if (ExploreLayer* panel = ExploreLayer::createWithChapterID(bigMapId, groupIndex, difficulty))
        map->addChild(panel, kPanelZ);
    return map;
}

bool LevelScene::init() {
    if (!BaseLayer::init()) return false;
    // The scene before may have loaded the map's list and then purged what no node used yet;
    // without its places' armatures the map could not be played, so the list is loaded again.
    auto& armatures = ArmatureDataManager::instance();
    const bool complete = std::all_of(std::begin(kPlaces), std::end(kPlaces),
                                      [&](const PlaceSpec& p) { return armatures.hasArmature(p.armature); });
    if (!complete) {
        LoadList list;
        userLocalData.getLevelSceneRes(list, sceneres::kLevelSceneKey);
    }
    // The order matters: buildPlaces() puts its nodes into the container of map_, which
    // buildStrips() creates.
    buildStrips();
    buildPlaces();
    buildButtons();
    create_PlayUi();
    // Network answers are handed out from here ten times a second; without it a requested chapter
    // list would not reach this scene.
    schedule(&LevelScene::Dispatcher, 0.1f);
    setKeypadEnabled(true);
    return true;
}

void LevelScene::buildStrips() {
    const Size win = Director::instance().getWinSize();
    float h = 0;
    Node* back = stripContainer(kBackStrip, h);
    back_ = strip(kBackStrip, Size(win.width, h), back);
    back_->setPosition(0, win.height - h);   // hangs from the window's top-left corner
    // The back and front strips take no touches; scrollViewDidScroll() alone places them.
    back_->setTouchEnabled(false);
    // kMapReach keeps the container wide enough for the last place at x 3180 even if the pictures
    // are narrower. The height returned in h is not used for this strip.
    Node* map = stripContainer(kMapStrip, h, kMapReach);
    // The whole window drags the map, however high its ground pictures are.
    map_ = strip(kMapStrip, win, map);
    map_->setPosition(0, 0);
    map_->setBounceable(true);
    map_->setMaxOverscroll(kOverscroll);
    // The delegate is set before front_ exists, which is why scrollViewDidScroll() tests both
    // other strips for null.
    map_->setDelegate(this);
    Node* front = stripContainer(kFrontStrip, h);
    front_ = strip(kFrontStrip, win, front);
    front_->setPosition(0, 0);
    front_->setTouchEnabled(false);
    // Added from back to front, so the landscape layers cover each other in that order.
    addChild(back_);
    addChild(map_);
    addChild(front_);
}

void LevelScene::buildPlaces() {
    Node* map = map_->getContainer();
    const std::vector<tagBigChapter> chapters = userLocalData.GetBigChapterData();
    if (chapters.size() < kBigChapterCount)
        log("LevelScene: big_chapter.csv has %zu rows, the map shows ten", chapters.size());
    // Neither list is read past its end: with 8 rows, 8 places appear, and with 12 the last two
    // rows are ignored.
    const size_t shown = std::min<size_t>(chapters.size(), kBigChapterCount);
    for (size_t i = 0; i < shown; ++i) {
        const PlaceSpec& spec = kPlaces[i];
        const int id = static_cast<int>(i) + 1;
        // The first place is exempt whatever its data says, because it has no locked picture to
        // show.
        if (i > 0 && chapters[i].locked) {
            Sprite* locked = kit::picture(*spec.locked);
            locked->setPosition(spec.lockedAt);
            map->addChild(locked, kLockedZ);
            locked_[i] = locked;
            // A locked place gets no path, badge or armature, so place() and starBadge() give null
            // for it.
            continue;
        }
        if (spec.path) {
            Sprite* path = kit::picture(*spec.path);
            path->setPosition(spec.pathAt);
            map->addChild(path, kPathZ);
        }
        if (LevelStarLayer* badge = LevelStarLayer::Create(*spec.badgeIcon, userLocalData.GetUserStarCount(id),
                                                           dataDispatcher.getBigChapterStarCount(id))) {
            badge->setPosition(spec.badgeAt);
            map->addChild(badge, i == 0 ? kFirstBadgeZ : kBadgeZ);
            badges_[i] = badge;
        }
        ExtSprite* place = ExtSprite::create();
        // If the armature fails, path and badge remain but the place can't be tapped, and place()
        // gives null.
        if (!place || !place->initWithArmature(spec.armature, id, false)) continue;
        place->setDelegate(this);
        place->setPosition(spec.armatureAt);
        // The id doubles as the tag. StrectButtonTouchEnded() takes tags from 1 to
        // kBigChapterCount for places, so the button tags must stay outside that range; its switch
        // looks at them first.
        map->addChild(place, kArmatureZ, id);
        places_[i] = place;
    }
}

void LevelScene::buildButtons() {
    const Size win = Director::instance().getWinSize();
    backButton_ = HomeButton::create(this);
    backButton_->initWithBackground(res::ui2_explore_backCity_png, res::ui2_explore_backCity_png, kBack);
    backButton_->SetDelegate(this);
    backButton_->setAnchorPoint(Vec2(1, 0));
    backButton_->setPosition(win.width, 0);
    addChild(backButton_, 1);

    struct RoundButton {
        int tag;
        const res::Path* caption;
        float fromTop;
        // The member that receives the finished button; taskButton_ is needed right after the loop
        // for the mark and the counter.
        StretchButton** out;
    };
    const RoundButton round[] = {{kTask, &res::ui2_character_chrTaskPlot_png, 393, &taskButton_},
                                 {kFormation, &res::ui2_character_chrFormation_png, 600, &formationButton_}};
    for (const RoundButton& r : round) {
        StretchButton* b = StretchButton::create();
        b->initWithBackground(res::ui2_explore_circle_png, res::ui2_explore_circle_png, r.tag);
        b->AddBackgroundCenter(kit::picture(*r.caption));
        // The two buttons breathe, to be seen on the busy landscape.
        if (Node* captions = b->getCaptionContainer())
            captions->runAction(RepeatForever::create(Sequence::create(ScaleTo::create(0.6f, 1.0f),
                                                                       ScaleTo::create(0.6f, StretchButton::kRestScale))));
        b->SetDelegate(this);
        // fromTop is measured from the window's upper edge, so the buttons keep their distance
        // from the top bar at any window height.
        b->setPosition(win.width - 84, win.height - r.fromTop);
        addChild(b, 1);
        *r.out = b;
    }
    TaskLayer::isPriCityCreate = false;
    userLocalData.taskLayerShown = false;

    const Size tb = taskButton_->getContentSize();
    taskAlert_ = kit::picture(res::ui2_task_exclamation_png);
    const Size ab = taskAlert_->getContentSize();
    taskAlert_->setAnchorPoint(Vec2(0.5f, 0));
    // The mark wobbles 20 degrees about its foot: it stands far enough in for its swing to stay
    // on the button, which reaches nearly to the screen's edge.
    const float swing = ab.width / 2 * std::cos(kPromptDegrees * kRadiansPerDegree) +
                        ab.height * std::sin(kPromptDegrees * kRadiansPerDegree);
    // The anchor is the middle of the foot, so at full swing the upper corner reaches half the
    // width times cos 20 plus the height times sin 20. A mark of 40 by 80 needs about 18.8 + 27.4
    // = 46.2, and 10 more are left as a margin.
    taskAlert_->setPosition(tb.width - swing - 10, tb.height - ab.height - 22);
    taskAlert_->setVisible(false);
    taskButton_->addChild(taskAlert_, 2);
    if (PlotTask::checkPlotTask() != 0) {
        taskAlert_->setVisible(true);
        prompt();
    }

    dailyBadge_ = kit::picture(res::ui2_mail_mailNewCount_png);
    // Takes its x from the mark, so the mark has to be placed first.
    dailyBadge_->setPosition(taskAlert_->getPositionX(), 80);
    dailyBadge_->setVisible(false);
    taskButton_->addChild(dailyBadge_, 3);
    dailyCount_ = Label::create("0", kit::kFont1, 35);
    // The label may be missing; every later change of the count tests for it as well.
    if (dailyCount_) {
        dailyCount_->setPosition(dailyBadge_->getContentSize().width / 2, dailyBadge_->getContentSize().height / 2);
        dailyBadge_->addChild(dailyCount_);
    }
    showDailyCount(dailyTasksLeft(true));
}

void LevelScene::create_PlayUi() {
    const Size win = Director::instance().getWinSize();
    topBar_ = MainCityTopBar::create();
    // The map goes on without its top bar; the methods that refresh the bar test for null.
    if (!topBar_) return;
    topBar_->setAnchorPoint(Vec2(0, 1));
    topBar_->setPosition(0, win.height + 2.5f);
    addChild(topBar_, 1, kTopBarTag);
    refurbish_topinfo();
}

bool LevelScene::hasWindowOpen() const {
    // Looks at direct children alone, so a window has to be added to the map itself to hold back
    // the home button. Hidden or non-modal layers don't count.
    for (const Node* child : getChildren()) {
        const auto* window = dynamic_cast<const TouchDispatcherLayer*>(child);
        if (window && window->isModal() && window->isVisible()) return true;
    }
    return false;
}

// Ids start at 1. Besides ids out of range, null comes back for a place that is locked or was not
// built; lockedPlace() is the counterpart, null for an open place.
ExtSprite* LevelScene::place(int id) const { return id >= 1 && id <= kBigChapterCount ? places_[id - 1] : nullptr; }
Sprite* LevelScene::lockedPlace(int id) const { return id >= 1 && id <= kBigChapterCount ? locked_[id - 1] : nullptr; }
Node* LevelScene::starBadge(int id) const { return id >= 1 && id <= kBigChapterCount ? badges_[id - 1] : nullptr; }

StretchButton* LevelScene::button(int tag) const {
    switch (tag) {
    case kBack: return backButton_;
    case kTask: return taskButton_;
    case kFormation: return formationButton_;
    }
    return nullptr;
}

// ---------------------------------------------------------------- stage

void LevelScene::onEnter() {
    BaseLayer::onEnter();
    struct Observation {
        const char* name;
        void (LevelScene::*handler)(const Payload&);
    };
    // Pairs each notification with its handler; a new one needs just a row here, since onExit()
    // removes whatever is registered under this object.
    static const Observation kObserved[] = {
        {DataNotification::kTaskFinished, &LevelScene::onTaskFinished},
        {EconomyNotification::kNoTaskFinish, &LevelScene::onNoTaskFinish},
        {DataNotification::kTaskDidNotFinish, &LevelScene::onTaskDidNotFinish},
        {LoginPlayerNotification::kLevelChanged, &LevelScene::onLevelChanged},
        {EconomyNotification::kEveryTaskCount, &LevelScene::onEveryTaskCount},
        {TaskShopNotification::kBuyVitalityResult, &LevelScene::onBuyVitality},
        {CampaignNotification::kRefurbishPlayInfo, &LevelScene::onRefurbish},
        {BattleChapterNotification::kGetChapterForBigRsResult, &LevelScene::onChaptersFetched},
        // The top bar follows the vitality the base layer regenerates.
        {DataNotification::kVitalityChanged, &LevelScene::onVitalityChanged},
    };
    auto& center = NotificationCenter::instance();
    for (const auto& o : kObserved) center.addObserver(this, o.name, o.handler);
    center.addObserver(static_cast<const void*>(this), BattleChapterNotification::kProtocolBigChapterAllChangeTime,
                       [](const Payload&) {});
    // Posted after the observers are in place, so that a notification sent in answer to these
    // finds its handler.
    center.post(KitNotification::kShowGuide);
    center.post(KitNotification::kShowHeroLevelUp);
    center.post(KitNotification::kShowAcquireInfo);
    SoundManager::PlayBackSound(res::music_Music_2_mp3.str(), true);
    if (NGLayer* guide = NGLayer::sharedNGLayerEx()) addChild(guide, NGLayer::kZOrder);
}

void LevelScene::onExit() {
    SoundManager::StopBackSound();
    // Without this the center would keep calling into a map that has left the stage, and a second
    // onEnter() would register the handlers again.
    NotificationCenter::instance().removeAllObservers(static_cast<const void*>(this));
    BaseLayer::onExit();
}

void LevelScene::Dispatcher(float) { netDispatcher.RunDispatcher(); }

// ---------------------------------------------------------------- buttons

void LevelScene::StrectButtonTouchEnded(int tag, Node*) {
    switch (tag) {
    case kBack: {
        Director& director = Director::instance();
        // Purged before the next scene is built, so what that scene loads is not thrown away with
        // the old data.
        director.purgeCachedData();
        Scene* hub = LoadScene::scene(0, true);
        TextureManager2* loader = TextureManager2::SharedTextureManager();
        // The loader is told which scene is being left and which one follows before the loading
        // scene takes the stage.
        loader->setFromScene(sceneres::kLevelSceneKey);
        loader->SetScene(JUMPSCENE_PRIMARYCITY);
        setLeaving();
        director.replaceScene(hub);
        return;
    }
    case kTask:
        SoundManager::PlayEffect(res::music_sound_13_mp3.str());
        // Hides the mark without stopping its wobble; prompt() stops a running one before it
        // starts another, so they don't pile up.
        taskAlert_->setVisible(false);
        if (TaskLayer* tasks = TaskLayer::create()) addChild(tasks, 1);
        // During the guide, opening the tasks counts as a step: the guide moves on and is asked to
        // show its full cover.
        if (NGLayer::InNG()) {
            if (NGLayerChild* child = NGLayer::getNGLayerChild()) child->ChangeSubID();
            NotificationCenter::instance().post(NGLayer::NG_NOTIFICATION_SHOW_FULLCOVER, Payload::integer(kGuideFullCover));
        }
        return;
    case kFormation:
        SoundManager::PlayEffect(res::music_sound_13_mp3.str());
        if (FormationLayer* formation = FormationLayer::create()) addChild(formation, kWindowZ);
        return;
    }
    if (tag >= 1 && tag <= kBigChapterCount) onBigChapter(tag);
}

void LevelScene::onBigChapter(int id) {
    // Both fields are set before the request, because showChaptersInfo() reads them when the
    // answer comes, which can be well after this method has returned.
    current_ = id;
    selectFlag = kFlagOpenPanel;
    const auto& fetched = userLocalData.vBigChapterFetched;
    // Big chapter 3 is looked up at index 2. An id beyond the list counts as not fetched and leads
    // to a request.
    if (id - 1 < static_cast<int>(fetched.size()) && fetched[id - 1] == 1) {
        showChaptersInfo();
        return;
    }
    netDispatcher.GetChapterForBigId(id);
}

void LevelScene::onChaptersFetched(const Payload&) { showChaptersInfo(); }

void LevelScene::markFetched(int bigChapterId) {
    auto& fetched = userLocalData.vBigChapterFetched;
    // An id of 0 or one beyond the list is ignored, so callers need not check it.
    if (bigChapterId >= 1 && bigChapterId <= static_cast<int>(fetched.size())) fetched[bigChapterId - 1] = 1;
}

void LevelScene::showChaptersInfo() {
    switch (selectFlag) {
    case kFlagOpenPanel: {
        // The panel opens on the group of the chapter that getMaxCanFightChapter() names. Groups
        // count from 1 in the data and from 0 in the panel: ChapterGroup 3 becomes 2, and a
        // chapter without a row opens group 0.
        const int chapter = userLocalData.getMaxCanFightChapter(current_);
        const tagChapterData* row = dataDispatcher.GetChapterData(chapter);
        const int group = row ? row->ChapterGroup - 1 : 0;
        if (ExploreLayer* panel = ExploreLayer::createWithChapterID(current_, group, -1)) addChild(panel, kPanelZ);
        markFetched(current_);
        return;
    }
    case kFlagChapter: {
        // Here the selection is a single chapter, so its row has to supply the big chapter to be
        // marked as fetched.
        const tagChapterData* row = dataDispatcher.GetChapterData(selectChapterId);
        if (row) markFetched(row->BigMapID);
        NotificationCenter::instance().post(BattleChapterNotification::kGetChaptersToShow);
        return;
    }
    case kFlagBigChapter:
        // The selection already is a big chapter and is marked directly.
        markFetched(selectChapterId);
        NotificationCenter::instance().post(BattleChapterNotification::kGetChaptersToShow);
        return;
    }
}

void LevelScene::keyBackClicked() {
    // A second press while the question is up takes it back.
    if (Node* asked = getChildByTag(kExitPopupTag)) return asked->removeFromParentAndCleanup(true);
    PopupWindow* popup = PopupWindow::create();
    if (!popup) return;
    popup->InitWithYesNo(res::ui2_general_btnGExecute_png, res::ui2_character_chrYes_png, res::ui2_character_chrNo_png);
    popup->SetString(text(kExitText));
    popup->SetDelegate(this);
    // The tag lets a second press find the question, and lets OnPopupYesClicked() tell it from
    // other popups.
    addChild(popup, kWindowZ, kExitPopupTag);
}

void LevelScene::OnPopupYesClicked(PopupWindow* window) {
    // Yes in any other popup goes to the default handling; a null window is treated as the exit
    // question.
    if (window && window->getTag() != kExitPopupTag) return PopupWindowDelegate::OnPopupYesClicked(window);
    // The host is told first, while the director is still running.
    HostBridge::instance().call("exit_game");
    Director::instance().end();
}

// ---------------------------------------------------------------- parallax

void LevelScene::scrollViewDidScroll(ScrollView* view) {
    if (view != map_ || !back_ || !front_) return;
    const float W = Director::instance().getWinSize().width;
    // The distance the map can travel: its offset runs from 0 at the left end to -span at the
    // right, plus kOverscroll on either side.
    const float span = map_->getContainer()->getContentSize().width - W;
    const float x = map_->getContentOffset().x;
    // Beyond the limit the offset is set back to it and the method returns before the parallax
    // step.
    if (x > kOverscroll) return map_->setContentOffset(Vec2(kOverscroll, 0), false);
    if (x < -(span + kOverscroll)) return map_->setContentOffset(Vec2(-(span + kOverscroll), 0), false);
    // With a span of 2000 and an offset of -500 the ratio is -0.25; a back strip with 800 to
    // travel then moves to -200. All strips thus reach their ends together however wide they are.
    // A span of 0 gives 0 instead of a division by zero.
    const float ratio = span > 0 ? x / span : 0;
    back_->setContentOffset(Vec2((back_->getContainer()->getContentSize().width - W) * ratio, 0), false);
    front_->setContentOffset(Vec2((front_->getContainer()->getContentSize().width - W) * ratio, 0), false);
}

// ---------------------------------------------------------------- figures and badges

void LevelScene::refurbish_topinfo() {
    if (!topBar_) return;
    tagUserLevelInfo exp;
    userLocalData.getUserLevelExp(userLocalData.experience, userLocalData.level, exp);
    // 150 points into a level of 600 show as 25 percent; a level with no span shows 0 instead of
    // dividing by it.
    topBar_->SetExpPercentage(exp.levelSpan > 0 ? static_cast<float>(double(exp.levelExp) / double(exp.levelSpan) * 100)
                                                : 0);
    onVitalityChanged(Payload());
    topBar_->setVipLevel();
    topBar_->setPlayerLevel();
    topBar_->setPlayerGold();
    topBar_->showUnit(0);
    topBar_->setPlayerDiamond();
    topBar_->showUnit(1);
}

void LevelScene::onRefurbish(const Payload&) { refurbish_topinfo(); }

void LevelScene::onVitalityChanged(const Payload&) {
    // The bar is full at 200: a vitality of 150 gives 75 percent, and anything above 200 stays at
    // 100.
    if (topBar_) topBar_->SetVitPercentage(std::min(100.0f, userLocalData.vitality * 100.0f / 200));
}

void LevelScene::prompt() {
    // A wobble still running is stopped first, so calling this repeatedly leaves one action on the
    // mark.
    taskAlert_->stopActionByTag(kPromptActionTag);
    // 340 degrees is the same tilt as 20 to the other side. One round takes 0.4 seconds of
    // movement and 2 of rest.
    Action* wobble = RepeatForever::create(Sequence::create(RotateTo::create(0.1f, kPromptDegrees),
                                                           RotateTo::create(0.2f, 360 - kPromptDegrees),
                                                           RotateTo::create(0.1f, 0), DelayTime::create(2)));
    wobble->setTag(kPromptActionTag);
    taskAlert_->runAction(wobble);
}

void LevelScene::stopPrompt() {
    taskAlert_->stopActionByTag(kPromptActionTag);
    // The wobble may have been stopped in mid-swing, so the mark is set upright for its next
    // showing.
    taskAlert_->setRotation(0);
    taskAlert_->setVisible(false);
}

void LevelScene::onTaskFinished(const Payload&) {
    // No second popup is opened while one is up; the mark below is still brought up to date.
    if (!TaskLayer::isPoping) {
        for (const auto& [id, task] : userLocalData.mapUserTask) {
            const tagTaskData* row = dataDispatcher.GetTaskData(static_cast<int>(id));
            // Tasks of other types, or without a row, bring no popup here.
            if (!row || row->TaskType != 1) continue;
            if (static_cast<uint32_t>(task.progress) < static_cast<uint32_t>(task.target)) continue;
            if (TaskLayer* popup = TaskLayer::createWithTaskID(id)) addChild(popup, kWindowZ);
            // One popup for each notification, for the first finished task found, even if several
            // are finished.
            break;
        }
    }
    // A mark that already shows keeps its wobble; it is not started anew.
    if (PlotTask::checkPlotTask() != 0 && !taskAlert_->isVisible()) {
        taskAlert_->setVisible(true);
        prompt();
    }
}

void LevelScene::onNoTaskFinish(const Payload&) { taskAlert_->setVisible(false); }

void LevelScene::onTaskDidNotFinish(const Payload&) {
    // Asks again before hiding, since another plot task may still call for the mark.
    if (PlotTask::checkPlotTask() == 0) stopPrompt();
}

// Daily tasks left: the base count and the VIP level's share, less those finished today.
int LevelScene::dailyTasksLeft(bool sameDayOnly) const {
    const tagVipData* vip = dataDispatcher.getVipData(userLocalData.vip);
    // Without a row for the VIP level its share is 0. A share of 5, 2 owned and 3 done leave 4.
    const int64_t amount = vip ? vip->DailyTaskAmount : 0;
    int64_t done = userLocalData.dailyTaskDone;
    if (sameDayOnly) {
        std::tm now{}, stamp{};
        const std::time_t n = static_cast<std::time_t>(userLocalData.getTimestamp());
        const std::time_t t = static_cast<std::time_t>(userLocalData.dailyTaskTime);
        // Finished tasks are dropped from the sum when the server stamp and the current time show
        // different days of the month in local time, or when either can't be converted.
        if (!localtime_r(&n, &now) || !localtime_r(&t, &stamp) || now.tm_mday != stamp.tm_mday) done = 0;
    }
    // Summed in 64 bits and clamped before the cast, so extreme values can't wrap round.
    return static_cast<int>(std::clamp<int64_t>(amount + userLocalData.dailyTaskOwned - done, INT32_MIN, INT32_MAX));
}

void LevelScene::showDailyCount(int left) {
    if (dailyCount_) dailyCount_->setString(FormatText("%u", static_cast<unsigned>(left)));
    const bool open = dataDispatcher.isOpen(static_cast<OpenLevel>(kDailyTaskFeature), userLocalData.level);
    // Needs both the feature to be open at the player's level and a count other than 0.
    dailyBadge_->setVisible(open && left != 0);
}

void LevelScene::onEveryTaskCount(const Payload&) {
    // Changes the number alone; whether the badge shows stays as it was.
    if (dailyCount_) dailyCount_->setString(FormatText("%u", static_cast<unsigned>(dailyTasksLeft(false))));
}

void LevelScene::onLevelChanged(const Payload&) {
    if (UpGradeLayer* popup = UpGradeLayer::createUpGrade(0)) addChild(popup, kUpgradeZ);
    UpGradeLayer::m_tagSence = 2;
    auto& opened = userLocalData.mapOpenedFeature;
    // Holds at exactly level 30, not above it, and while the feature is still listed as opened.
    // The daily tasks are then requested for the first time on this map, and the badge is shown
    // without looking at the count.
    if (userLocalData.level == kDailyTaskLevel && opened.count(kDailyTaskFeature)) {
        userLocalData.removeChangeOpenLevel(kDailyTaskFeature);
        netDispatcher.getDailyUserTask();
        if (dailyCount_) dailyCount_->setString(FormatText("%u", static_cast<unsigned>(dailyTasksLeft(false))));
        dailyBadge_->setVisible(true);
    }
    if (topBar_) topBar_->setPlayerLevel();
}

void LevelScene::onBuyVitality(const Payload& status) {
    const Size win = Director::instance().getWinSize();
    // The status picks the text: status 2 shows text 1012. Each status that can arrive therefore
    // needs its own text at that offset.
    TouchDispatcherLayer::SShowWarning(this, text(kBuyVitalityText + status.asStatus()), 50, kit::kFont1, 40,
                                       Vec2(win.width / 2, win.height - 200), Color3B(255, 255, 255),
                                       Vec2(0.5f, 0.5f));
}
