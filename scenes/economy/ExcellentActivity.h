#pragma once
// The activity centre: a column of tabs, one per timed activity running for this player, and
// the selected activity's panel beside it. Its statics also tell the hub whether the activity
// button should glow (something can be fed or claimed).
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "data/ConfigRecords.h"
#include "engine/Animation.h"
#include "engine/NotificationCenter.h"
#include "engine/TableView.h"
#include "ui/Delegates.h"
#include "ui/TouchDispatcherLayer.h"

namespace engine {
class Armature;
}
class StretchButton;

class ExcellentActivity : public TouchDispatcherLayer,
                          public StretchButtonDelgate,
                          public engine::TableViewDataSource,
                          public engine::TableViewDelegate,
                          public DialogDelegate {
public:
    // Button tags; a tab's tag is its activity id + kTabBase, except activities 3 and 4, whose
    // tag is the id itself.
    enum Tag {
        kClose = 1000, kFeed = 1001, kTabBase = 1100, kBuyPet = 1200, kLuckyCat = 1300, kServerLogin = 1400,
        kRanking = 1500, kEggBase = 1600, kDrawBase = 1700, kBuyVitality = 1800,
    };
    static constexpr int kPanelTag = 1100;       // the panel in the content panel
    static constexpr int kOpenedWindowZ = 10000;   // windows opened in the centre's place
    static constexpr int kOpenedWindowTag = 9;
    static constexpr int kHubEffect = 1;           // the hub's activity-button glow
    static constexpr float kPanelWidth = 765, kPanelHeight = 754;
    static constexpr unsigned kFirstPlaceholder = 5, kLastActivity = 10;

    static const char* const EA_NOTIFICATION_REFRESHTABLEVIEW;
    static const unsigned EggDiamond[3];
    static const unsigned MiJingDiamond[3];
    // The activities of the list in ascending id, and the same by id.
    static std::vector<tagActivityData> m_vecActivityData;
    static std::map<unsigned, tagActivityData> m_mapActivityEfficient;

    static ExcellentActivity* create();
    bool init() override;
    const char* typeName() const override { return "ExcellentActivity"; }
    void onEnter() override;
    void onExit() override;
    void keyBackClicked() override;

    // The centre while it is open, else null.
    static ExcellentActivity* instance() { return ms_instance; }

    // Rebuilds the list: the configuration's activities 1 to 4 that the player's level lets
    // in, and the switch-driven activities 5 to 10 as rows of the list's own.
    static void MapFilter();
    static bool CanFeed();
    static bool CanWithdraw();
    static bool canWithDrawByActivityID(unsigned id);
    // begin lies after the moment n days before now (same time of the day, local calendar).
    static bool IsInFirstNDays(unsigned n, int64_t now, int64_t begin);
    // Frames prefix + "%d.png" (first .. first + count - 1) of the prompt sheet; null without any.
    static engine::Animation* createAnimation(const std::string& prefix, unsigned first, unsigned count, float delay);

    // The panel of one activity (765 x 754), never null.
    engine::Layer* showActivity(unsigned id);

    // ---- the list
    engine::Size tableCellSizeForIndex(engine::TableView* table, unsigned idx) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, unsigned idx) override;
    unsigned numberOfCellsInTableView(engine::TableView* table) override;

    void StrectButtonTouchEnded(int tag, engine::Node* button) override;
    void RightClick() override;
    void LeftClick() override {}

    // A feeding or a tier reward was claimed while the window was open.
    void setClaimed() { claimed_ = true; }
    bool claimed() const { return claimed_; }

    // Inspection (tests, the scripted player).
    int selectedIndex() const { return selected_; }
    engine::TableView* tabList() const { return tabs_; }
    engine::Node* contentPanel() const { return content_; }
    engine::Node* panel() const;
    StretchButton* closeButton() const { return close_; }
    StretchButton* feedButton() const { return feedButton_; }
    StretchButton* buyPetButton() const { return buyPetButton_; }
    StretchButton* serverLoginButton() const { return serverLoginButton_; }
    StretchButton* luckyCatButton() const { return luckyCatButton_; }
    const std::vector<engine::Armature*>& eggs() const { return eggs_; }
    bool eggPlaying(size_t i) const { return i < eggPlaying_.size() && eggPlaying_[i]; }
    // The tab button of an activity while its row is built, else null.
    StretchButton* tabButton(unsigned id) const;
    static int tabTag(unsigned id) { return id == 3 || id == 4 ? static_cast<int>(id) : static_cast<int>(id) + kTabBase; }
    const std::string& titlePicture(unsigned id) const;

private:
    void onFeedResult(const engine::Payload& p);
    void onRefreshTabs(const engine::Payload& p);
    void onBuyPetResult(const engine::Payload& p);
    void onServerLoginResult(const engine::Payload& p);
    void onDrawResult(const engine::Payload& p);
    void OpenEggAnimCallBack(engine::Armature* egg, int movementEvent);
    void selectTab(int index);
    void reloadTabs();
    void toast(int textId);
    void openInstead(engine::Node* window);
    void close();

    // ---- the panels (ExcellentActivityPanels.cpp)
    engine::Layer* feedPanel();
    engine::Layer* salePanel();
    engine::Layer* luckyCatPanel();
    engine::Layer* serverLoginPanel();
    engine::Layer* treasurePanel();
    engine::Layer* eggPanel();
    engine::Layer* timedPanel(int topText, unsigned record, int rulesText, int buttonTag, const std::string& caption);
    void addRewardBag();

    static ExcellentActivity* ms_instance;

    bool claimed_ = false;
    engine::Node* content_ = nullptr;
    engine::TableView* tabs_ = nullptr;
    std::map<unsigned, std::string> titles_;
    int selected_ = -1;
    StretchButton* close_ = nullptr;
    StretchButton* feedButton_ = nullptr;
    StretchButton* buyPetButton_ = nullptr;
    StretchButton* serverLoginButton_ = nullptr;
    StretchButton* luckyCatButton_ = nullptr;
    std::vector<engine::Armature*> eggs_;
    std::vector<bool> eggPlaying_;
    bool closing_ = false;
};
