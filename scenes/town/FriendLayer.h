#pragma once
// The friends window: the player's friends, recommended players (or the player found by a
// search) and the friend requests in three tabs of grids; a touch on a player opens a small
// action menu (mail, remove, add, accept, reject, details). The player's mood is changed here,
// and the recommendations are refreshed at most every 300 s. Opened by the hub at z 10000.
#include <string>
#include <vector>

#include "data/UserRecords.h"
#include "engine/CharMapLabel.h"
#include "engine/EditBox.h"
#include "engine/Label.h"
#include "engine/NotificationCenter.h"
#include "ui/Delegates.h"
#include "ui/GridView.h"
#include "ui/TableControl.h"
#include "ui/TouchDispatcherLayer.h"

class PopUpLayer;
class PopupWindow;
class StretchButton;

class FriendLayer : public TouchDispatcherLayer,
                    public StretchButtonDelgate,
                    public TableControlDelgate,
                    public GridViewDelgate,
                    public PopupWindowDelegate {
public:
    // Posted with the number of requests still open after one was rejected (the hub's badge).
    static constexpr const char* FRIENDREQUEST = "FRIENDREQUEST";
    enum Tab { kFriendsTab = 0, kRecommendTab = 1, kRequestsTab = 2 };
    enum Tag {
        kClose = 0, kSearch = 1, kMood = 2, kMail = 3, kRemove = 4, kDetail = 5, kAdd = 6, kReject = 7,
        kAccept = 8, kCloseDetail = 9, kRefresh = 12, kCountdown = 13, kFirstMood = 20,
    };
    static constexpr int kMoodTagOffset = 19;       // a mood button's tag is its id plus this
    static constexpr int kMoods = 9;                // the chooser's three rows of three
    static constexpr int64_t kRefreshSeconds = 300;

    static FriendLayer* create();
    bool init() override;
    const char* typeName() const override { return "FriendLayer"; }

    void onEnter() override;
    void onExit() override;
    void keyBackClicked() override;
    void StrectButtonTouchEnded(int tag, engine::Node* button) override;
    void SelectCardChange(int card, engine::Node* content) override;
    void UnselectCardChange(int card, engine::Node* content) override;
    void ActiveAtIndex(void* grid, engine::Layer* cell, int index) override;
    void TouchAtIndex(void* grid, engine::Layer* cell, int index) override;
    void OnPopupYesClicked(PopupWindow* window) override;
    void OnPopupNoClicked(PopupWindow* window) override;

    // What the window shows, for tests and the scripted player.
    TableControl* tabs() const { return tabs_; }
    GridView* grid(int tab) const { return tab >= 0 && tab < 3 ? grids_[tab] : nullptr; }
    const std::vector<tagUserFriend>& list(int tab) const { return lists_[tab >= 0 && tab < 3 ? tab : 0]; }
    engine::EditBox* searchBox() const { return search_; }
    engine::CharMapLabel* friendCount() const { return friendCount_; }
    engine::Node* badge(int tab) const { return tab == kRecommendTab ? recommendBadge_ : tab == kRequestsTab ? requestBadge_ : nullptr; }
    StretchButton* refreshButton() const { return refresh_; }
    StretchButton* queryButton() const { return query_; }
    StretchButton* moodButton() const { return mood_; }
    StretchButton* closeButton() const { return close_; }
    StretchButton* countdownButton() const { return countdown_; }
    engine::Label* countdownLabel() const { return countdownLabel_; }
    engine::Sprite* moodPicture() const { return moodPicture_; }
    int chosenMood() const { return chosenMood_; }
    bool inSearchMode() const { return searchMode_; }
    PopUpLayer* actionMenu() const { return friendFloor_; }
    PopUpLayer* moodChooser() const { return changeHeadFloor_; }
    PopUpLayer* detailCard() const { return detail_; }
    // The button with the tag inside the open menu, chooser or detail card.
    StretchButton* popupButton(int tag) const;
    // The cell layer of player index of a tab's list, or null while it is not built.
    engine::Layer* cellOf(int tab, int index) const;
    static std::string countdownText(int64_t seconds);

private:
    void reloadList(int tab);
    void redrawBadge(int tab);
    void redrawFriendCount();
    void showRefreshOrCountdown();
    void tick(float);
    void openMenu(int tab, int index, engine::Layer* cell);
    void openMoodChooser();
    void openDetail(const tagUserFriend& player);
    void closeMenu();
    bool friendStillThere(unsigned id) const;
    void friendGone();
    void toastAt(const std::string& text, const engine::Vec2& at);
    void toastCentre(const std::string& text);
    void setMoodPicture(int moodId);
    const tagUserFriend* touched() const;

    void onRecommends(const engine::Payload&);
    void onFound(const engine::Payload&);
    void onRequests(const engine::Payload&);
    void onRemoved(const engine::Payload&);
    void onFriendAdded(const engine::Payload&);
    void onDetail(const engine::Payload&);
    void onRequestResult(const engine::Payload&);
    void onAcceptResult(const engine::Payload&);

    std::vector<tagUserFriend> lists_[3];
    TableControl* tabs_ = nullptr;
    GridView* grids_[3] = {};
    engine::Node* hints_[3] = {};
    engine::Node* box_ = nullptr;
    engine::EditBox* search_ = nullptr;
    engine::Sprite* moodPicture_ = nullptr;
    engine::Node* moodHolder_ = nullptr;
    int chosenMood_ = 0;
    engine::CharMapLabel* friendCount_ = nullptr;
    StretchButton* refresh_ = nullptr;
    StretchButton* countdown_ = nullptr;
    StretchButton* query_ = nullptr;
    StretchButton* mood_ = nullptr;
    StretchButton* close_ = nullptr;
    engine::Label* countdownLabel_ = nullptr;
    engine::Node* recommendBadge_ = nullptr;
    engine::Node* requestBadge_ = nullptr;
    int selected_ = kFriendsTab;
    bool searchMode_ = false;
    bool refreshing_ = false;        // a refresh was asked and its list has not come yet
    int menuList_ = 0;               // the list the open menu belongs to
    int menuIndex_ = -1;
    unsigned menuFriendId_ = 0;
    PopUpLayer* friendFloor_ = nullptr;
    PopUpLayer* changeHeadFloor_ = nullptr;
    PopUpLayer* detail_ = nullptr;
    PopupWindow* removeQuestion_ = nullptr;
    bool closing_ = false;
};
