#pragma once
// The town hub: a panorama of three strips that scroll together, nine animated buildings
// that open the features, the status bar, the ball menu, the task, recharge and chat
// buttons, a row of reward and activity buttons, the world-chat ticker and the rolling
// notice. Every feature window opens over it at z 10000, tagged with its button's tag.
#include <map>
#include <string>
#include <vector>

#include "engine/ScrollView.h"
#include "ui/BaseLayer.h"
#include "ui/Delegates.h"

namespace engine {
class Label;
class Sprite;
}  // namespace engine
class ExtSprite;
class MainCityDownBar;
class MainCityTopBar;
class ScrollText;
class SpriteButton;
class LoadList;

// One reward or activity button of the hub's row.
struct ICONDATA {
    bool visible = false;
    bool fromFrame = false;   // the picture is a sprite frame, else an image file
    int tag = -1;             // the button's tag, also the tag of the window it opens
    int order = -1;           // its place in the fixed list, 1..5
    std::string picture;
    void Clear() { *this = ICONDATA(); }
};

class PrimaryCity : public BaseLayer,
                    public ExtSpriteDelegate,
                    public StretchButtonDelgate,
                    public SpriteButtonDelegate,
                    public PopupWindowDelegate,
                    public engine::ScrollViewDelegate {
public:
    // Building tags (also the tags of the windows they open).
    enum Building { kHospital = 7, kMail = 8, kShop = 9, kArena = 10, kBoard = 11, kTower = 12, kSmithy = 13,
                    kSummon = 31, kWay = 32 };
    // Icon-button tags.
    enum Icon { kTask = 5, kActivity = 14, kOnlineReward = 15, kFirstRecharge = 16, kDailyRewards = 17,
                kFund = 18, kRecharge = 19, kChat = 33 };
    // Glow holders, one per icon.
    enum Glow { kGlowOnline = 0, kGlowActivity = 1, kGlowFirstRecharge = 2, kGlowDaily = 3, kGlowFund = 4,
                kGlowCount = 6 };
    // The buildings that carry a new-feature badge, in the order of the badge slots.
    static constexpr int kBadgedBuildings[4] = {kHospital, kShop, kArena, kSmithy};
    static constexpr int kWindowZ = 10000;
    static constexpr int kGuideZ = 10001;
    static constexpr int kExitPopupTag = 1015;
    static constexpr int kInitialBuildNode = 100;

    // Tag of the screen last opened from the hub (the chapter map sets 32).
    static int buildNode;
    // Set by the battle result before it returns from an arena fight: the hub reopens the arena.
    static bool isPVP;
    static const char* const ACTIVITYOVER;
    static const char* const CLOSEPRIMARYCITYEFFECT;
    static const char* const OPENPRIMARYCITYEFFECT;
    // Design positions of the guided buildings: [0] smithy, [1] hospital, [2] arena, [3] summon.
    static const engine::Vec2 buildPositionAbs[4];
    // Feature id of a functional guide -> device-pixel point of the building it points at.
    static std::map<int, engine::Size> mapBuildPosition;

    static engine::Scene* scene();
    static PrimaryCity* create();
    // What the hub draws, for the loading scene to preload under "PrimaryCity".
    static void addResources(LoadList& list);

    bool init() override;
    void onEnter() override;
    void onExit() override;
    void keyBackClicked() override;
    bool touchBegan(engine::Touch*) override { return true; }   // claims what nothing above takes
    const char* typeName() const override { return "PrimaryCity"; }

    // Timers.
    void Dispatcher(float dt);
    void checkTime(float dt);
    void second(float dt);

    // Taps: a building (ExtSprite) or an icon button.
    void StrectButtonTouchEnded(int tag, engine::Node* button) override;
    void SpriteButtonTouchEnded(int tag, engine::Sprite* button) override;
    void OnPopupYesClicked(PopupWindow* window) override;
    void scrollViewDidScroll(engine::ScrollView* view) override;

    // The activity buttons and their glows.
    void isCreateCheck();
    void setIconPos();
    void playEffect(engine::Sprite* holder);
    void toUpdateDailyRewardBtnEffect();

    void setPricityGuidePosition(int guideBuild);
    // Closes the windows open over the town, so the guide's control can be reached.
    void closeWindowsForGuide();
    void taskFinish();
    void prompt();
    void OnEveryCount();
    void getTimeDate();
    void setChat();
    void ToRunRollingNotice();

    // Observers.
    void NotificationGetNewMsg(const engine::Payload&);
    void ChangeNextRollingNotice(const engine::Payload& noticeId);
    void activityOver(const engine::Payload&);
    void ClosePriEffect(const engine::Payload& code);
    void OpenPriEffect(const engine::Payload&);
    void consumption(const engine::Payload&);

    // Inspection (tests, the scripted player).
    engine::ScrollView* frontStrip() const { return front_; }
    engine::ScrollView* middleStrip() const { return middle_; }
    engine::ScrollView* backStrip() const { return back_; }
    ExtSprite* building(int tag) const;
    engine::Sprite* newBadge(int tag) const;   // hospital, shop, arena or smithy
    engine::Sprite* mailBadge() const { return mailBadge_; }
    engine::Sprite* taskMark() const { return taskMark_; }
    engine::Sprite* dailyBadge() const { return dailyBadge_; }
    engine::Label* dailyCountLabel() const { return dailyCountLabel_; }
    engine::Label* chatLabel() const { return chatLabel_; }
    engine::Node* chatStrip() const { return chatStrip_; }
    engine::Sprite* shieldMark() const { return shieldMark_; }
    engine::Label* countdownLabel() const { return countdownLabel_; }
    int countdown() const { return countdown_; }
    engine::Sprite* glow(int index) const { return index >= 0 && index < kGlowCount ? glow_[index] : nullptr; }
    const std::vector<ICONDATA>& icons() const { return icons_; }
    SpriteButton* iconButton(int tag) const;
    SpriteButton* taskButton() const { return taskButton_; }
    SpriteButton* chatButton() const { return chatButton_; }
    SpriteButton* rechargeButton() const { return rechargeButton_; }
    MainCityTopBar* topBar() const { return topBar_; }
    MainCityDownBar* downBar() const { return downBar_; }
    ScrollText* rollingNotice() const { return rolling_; }
    bool guideStarted() const { return guideStarted_; }

private:
    void onMenuOpen(const engine::Payload&);
    void onMenuClose(const engine::Payload&);
    void onShield(const engine::Payload&);
    void onLevelChanged(const engine::Payload&);
    void onExperienceChanged(const engine::Payload&);
    void onVipChanged(const engine::Payload&);
    void onGoldChanged(const engine::Payload&);
    void onDiamondChanged(const engine::Payload&);
    void onVitalityChanged(const engine::Payload&);
    void onTaskCheck(const engine::Payload&);
    void onNoTaskFinish(const engine::Payload&);
    void onTaskNotFinished(const engine::Payload&);
    void onMailArrived(const engine::Payload&);
    void onMailState(const engine::Payload& unread);
    void onFriendRequests(const engine::Payload&);
    void onFriendRequestCount(const engine::Payload& count);
    void onBuyVitality(const engine::Payload& status);
    void onEveryTaskCount(const engine::Payload&);

    void buildPanorama();
    void buildBuildings();
    void buildBars();
    void buildButtons();
    void buildIconButtons();
    void openWindow(engine::Node* window, int tag);
    void showClosedToast(int feature);
    void toast(const std::string& text, const engine::Vec2& at);
    void goToChapterMap();
    void dropNewBadge(int tag);
    void showNewBadge(int feature);
    void refreshMailBadge();
    void refreshCountdownLabel();
    void checkActivityGlow();
    int dailyTaskCount(bool sameDayOnly) const;
    void showDailyCount(int count);
    void startPrompt();
    void stopPrompt();
    void addChatLine(const std::string& line);
    void showChatLines();
    void toggleChatStrip();
    void slideChat(float fromY, float byY);
    void removeRollingNotice();
    void newlyOpenedFeatures();
    engine::Sprite* makeGlowHolder(SpriteButton* button, float x, float y);

    engine::ScrollView* front_ = nullptr;
    engine::ScrollView* middle_ = nullptr;
    engine::ScrollView* back_ = nullptr;
    MainCityDownBar* downBar_ = nullptr;
    MainCityTopBar* topBar_ = nullptr;
    engine::Sprite* glow_[kGlowCount] = {};
    engine::Node* chatStrip_ = nullptr;
    engine::Label* chatLabel_ = nullptr;
    std::string previousLine_;
    std::string latestLine_;
    engine::Sprite* taskMark_ = nullptr;
    engine::Sprite* mailBadge_ = nullptr;
    bool guideStarted_ = false;
    std::vector<ICONDATA> icons_;
    std::vector<SpriteButton*> iconButtons_;
    engine::Label* countdownLabel_ = nullptr;
    int countdown_ = 0;
    engine::Label* dailyCountLabel_ = nullptr;
    engine::Sprite* dailyBadge_ = nullptr;
    engine::Sprite* newBadges_[4] = {};   // hospital, shop, arena, smithy
    engine::Sprite* shieldMark_ = nullptr;
    ScrollText* rolling_ = nullptr;
    float scale_ = 1;   // device frame height / design height
    engine::Node* titleBatch_ = nullptr;   // the name plates' sheet
    engine::Node* widgets_ = nullptr;   // the hub widget sheet's batch
    SpriteButton* taskButton_ = nullptr;
    SpriteButton* chatButton_ = nullptr;
    SpriteButton* rechargeButton_ = nullptr;
    bool exiting_ = false;
};
