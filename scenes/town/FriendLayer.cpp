/*
 * Runs the friends window: three tabs of players (friends, recommendations, requests), each with
 * its own grid, plus a name search, a mood chooser and pop-ups for actions and details. The grids
 * draw from lists_, which holds copies of the maps in userLocalData; a handler first refreshes the
 * copy, then reloads the grid and redraws the badge or counter that depends on it. Button presses
 * arrive in StrectButtonTouchEnded by tag and mostly send a request through netDispatcher. Answers
 * come back as notifications observed between onEnter and onExit. The player an action applies to
 * is remembered by tab, index and id, and touched() checks that memory again before it is used.
 */
#include "scenes/town/FriendLayer.h"

#include <algorithm>
#include <cstdio>

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "engine/Director.h"
#include "net/NetDispatcher.h"
#include "net/ResultObjects.h"
#include "net/messages/FriendMailChatNotifications.h"
#include "scenes/town/MailLayer.h"
#include "scenes/town/PopUpLayer.h"
#include "scenes/town/SocialIcons.h"
#include "scenes/town/SocialText.h"
#include "ui/GraySprite.h"
#include "ui/ItemLayer.h"
#include "ui/KitParts.h"
#include "ui/PopUpButton.h"
#include "ui/PopupWindow.h"
#include "ui/StretchButton.h"
#include "ui/WindowLayout.h"
#include "util/FormatText.h"
#include "util/ResourcePaths.h"
#include "util/TextureManager2.h"

using engine::Size;
using engine::Vec2;
using kit::LayoutRow;
namespace N = FriendMailChatNotification;

namespace {
// Text ids passed to social::text. The refusal ids do not follow the status order: status 1 maps
// to 411 and status 2 to 410, see refusalText.
constexpr int kLevelText = 400, kRankText = 401, kRemoveBefore = 403, kRemoveAfter = 404, kBadNameText = 405;
constexpr int kNoneFoundText = 406, kSearchHint = 407, kRemovedText = 408, kFailedText = 409;
constexpr int kRefused2Text = 410, kRefused1Text = 411, kRefused3Text = 412, kRefused4Text = 413, kGoneText = 414;
constexpr float kRise = 50;
// Compared with std::string::size(), so a character that takes several bytes counts more than
// once.
constexpr size_t kShortestName = 4, kLongestName = 16;   // bytes
constexpr Size kBox(1280, 960);                // the window's design box, centred in the screen
constexpr Size kContent(1150, 600);
constexpr Size kGridView(1150, 470);   // two rows of cells
constexpr Size kCell(204, 211);
constexpr float kCellSpacing = 12;
constexpr Vec2 kTabsAt(65, 80);
constexpr Vec2 kMoodAt(150, 850);
const engine::Color3B kInk(70, 40, 20);

// On the design box; the index of a row is the index of its node.
enum Row { kFrameRow, kCloseRow, kMoodButtonRow, kFieldRow, kQueryRow, kCountCaptionRow, kRefreshRow, kCountdownRow };
// Refresh and countdown stand on the same spot, (1110, 712); showRefreshOrCountdown keeps them
// from being visible together.
constexpr LayoutRow kRows[] = {
    LayoutRow::nineSlice(res::ui2_general_GOuterFrame_png, {640, 470}, {1200, 900}),
    LayoutRow::button(res::ui2_general_btnClose_png, {1234, 914}, FriendLayer::kClose).z(20),
    LayoutRow::button(res::ui2_general_btnGExecute_png, {300, 850}, FriendLayer::kMood)
        .caption(res::ui2_character_chrChangeMood_png),
    LayoutRow::nineSlice(res::ui2_general_frameChrPopup_png, {700, 850}, {420, 80}),
    LayoutRow::button(res::ui2_general_btnGExecute_png, {1020, 850}, FriendLayer::kSearch)
        .caption(res::ui2_character_chrSearchFriend_png),
    LayoutRow::picture(res::ui2_character_chrFriendNumber_png, {800, 712}),
    LayoutRow::button(res::ui2_general_btnGExecute_png, {1110, 712}, FriendLayer::kRefresh)
        .caption(res::ui2_character_chrRefresh_png),
    LayoutRow::button(res::ui2_general_btnGExecuteGrey_png, {1110, 712}, FriendLayer::kCountdown),
};

// Captions and hints are both indexed by tab number, so their order is tied to the tab constants.
const res::Path* const kTabCaptions[] = {&res::ui2_character_chrMyFriend_png, &res::ui2_character_chrFriendRecommend_png,
                                         &res::ui2_character_chrFriendRequests_png};
const res::Path* const kHints[] = {&res::ui2_character_chrPSGreet_png, &res::ui2_character_chrPSGreetedAndBonus_png,
                                   &res::ui2_character_chrPSMoreFriend_png};

// The buttons of the action menu of each tab, top to bottom, with their captions.
struct MenuButton { int tag; const res::Path* caption; };
// The first index is the tab, the second the position from the top. openMenu reads exactly three
// entries per tab, so a tab with fewer actions would need a change there too.
const MenuButton kMenus[3][3] = {
    {{FriendLayer::kMail, &res::ui2_character_chrPrivateChat_png}, {FriendLayer::kRemove, &res::ui2_character_chrDeletePal_png},
     {FriendLayer::kDetail, &res::ui2_character_chrView_png}},
    {{FriendLayer::kMail, &res::ui2_character_chrPrivateChat_png}, {FriendLayer::kAdd, &res::ui2_character_chrAddFriend_png},
     {FriendLayer::kDetail, &res::ui2_character_chrView_png}},
    {{FriendLayer::kReject, &res::ui2_character_chrReject_png}, {FriendLayer::kAccept, &res::ui2_character_chrAgree_png},
     {FriendLayer::kDetail, &res::ui2_character_chrView_png}},
};

// Returns null if no button could be created. If only the initialisation fails, the button comes
// back without caption or delegate, so callers that test for null will still place it.
StretchButton* captionButton(const std::string& background, const std::string& caption, int tag, StretchButtonDelgate* d) {
    StretchButton* b = StretchButton::create();
    if (!b || !b->initWithBackground(background, background, tag)) return b;
    b->AddBackgroundCenter(kit::picture(caption));
    b->SetDelegate(d);
    return b;
}

std::string portraitName(unsigned photo) { return FormatText("icon/people/iconHead%u.png", photo); }

// An id without a table row, or a row without a face picture, falls back to the happy face, so
// callers can pass ids they have not checked.
std::string moodFace(int moodId) {
    auto it = dataDispatcher.moodTable.find(moodId);
    if (it == dataDispatcher.moodTable.end() || it->second.face.empty()) return res::ui2_friend_friendHappyFace_png;
    return "ui2/friend/" + it->second.face;
}

// Turns the map into a vector so that a grid index can address a player. The order is ascending by
// map key, and later changes to the map do not show until the copy is taken again.
std::vector<tagUserFriend> copyOf(const std::map<unsigned, tagUserFriend>& m) {
    std::vector<tagUserFriend> out;
    out.reserve(m.size());
    for (const auto& [id, f] : m) out.push_back(f);
    return out;
}

// The device clock the recommendation cooldown is kept in.
int64_t deviceNow() { return userLocalData.getTimestamp() - userLocalData.serverTimeOffset; }
}  // namespace

FriendLayer* FriendLayer::create() { return engine::createWith<FriendLayer>(); }

// Minutes are not padded, seconds are: 299 gives "4:59", 65 gives "1:05", and a negative rest is
// shown as "0:00".
std::string FriendLayer::countdownText(int64_t seconds) {
    if (seconds < 0) seconds = 0;
    return FormatText("%d:%02d", static_cast<int>(seconds / 60), static_cast<int>(seconds % 60));
}

// Builds the whole window once: the fixed layout, the search field, the counter, the mood picture
// and the tabs with their grids. The data is filled in afterwards, because reloadList and
// redrawBadge need the grids and tab cards to exist.
bool FriendLayer::init() {
    if (!TouchDispatcherLayer::Init(true, true, 0)) return false;
    const Size win = engine::Director::instance().getWinSize();
    setContentSize(win);
    kit::addShade(this);
    box_ = engine::Node::create();
    box_->setContentSize(kBox);
    // Centres the design box without scaling: on a 1920 by 1080 screen it starts at (320, 60).
    box_->setPosition((win.width - kBox.width) / 2, (win.height - kBox.height) / 2);
    addChild(box_);

    const std::vector<engine::Node*> rows = kit::buildLayout(box_, kRows, this);
    // The casts give null for a node that is not a StretchButton, which is why these members are
    // tested before use elsewhere.
    close_ = dynamic_cast<StretchButton*>(rows[kCloseRow]);
    query_ = dynamic_cast<StretchButton*>(rows[kQueryRow]);
    mood_ = dynamic_cast<StretchButton*>(rows[kMoodButtonRow]);
    refresh_ = dynamic_cast<StretchButton*>(rows[kRefreshRow]);
    countdown_ = dynamic_cast<StretchButton*>(rows[kCountdownRow]);
    if (countdown_) {
        countdownLabel_ = engine::Label::create(countdownText(kRefreshSeconds), kit::kFont1, 36);
        if (countdownLabel_) countdown_->AddBackgroundCenter(countdownLabel_);
        // The countdown is a button only for its looks; disabled, it serves as a backing for the
        // label.
        countdown_->SetEnabled(false);
        countdown_->setVisible(false);
    }

    const engine::Node* field = rows[kFieldRow];
    // The edit box is 30 units narrower than its frame and takes the frame's centre, leaving a
    // margin at both ends.
    search_ = engine::EditBox::create(Size(field->getContentSize().width - 30, 64));
    if (search_) {
        search_->setMaxLength(8);
        search_->setPlaceHolder(" " + social::text(kSearchHint));
        search_->setFont(kit::kFont1, 36);
        search_->setAnchorPoint(Vec2(0.5f, 0.5f));
        search_->setPosition(field->getPosition());
        box_->addChild(search_, 3);
    }

    // The glyph strip starts at '/', the character just before '0' in ASCII, so one strip serves
    // both the digits and the separator.
    friendCount_ = engine::CharMapLabel::create("0/0", res::ui2_character_digits1_png, 20, 30, '/');
    if (friendCount_) {
        const engine::Node* caption = rows[kCountCaptionRow];
        friendCount_->setAnchorPoint(Vec2(0, 0.5f));
        // Half the caption's width plus 12 puts the left-anchored number just right of the
        // caption, whatever the picture's size.
        friendCount_->setPosition(caption->getPositionX() + caption->getContentSize().width / 2 + 12, caption->getPositionY());
        box_->addChild(friendCount_, 2);
    }

    moodHolder_ = engine::Node::create();
    moodHolder_->setPosition(kMoodAt);
    box_->addChild(moodHolder_, 2);
    setMoodPicture(userLocalData.mood);

    tabs_ = TableControl::create();
    const TabPictures card{res::ui2_general_tabUnselected_png, res::ui2_general_tabSelected_png};
    // If the tab control cannot be set up, grids_ and hints_ stay unset; the methods using them
    // check for that.
    if (tabs_ && tabs_->initWithBackground(0, 0, 12, kContent, res::ui2_general_GContentBg_png, {card, card, card})) {
        tabs_->setAnchorPoint(Vec2(0, 0));
        tabs_->setPosition(kTabsAt);
        // Bounded by the three slots of grids_ and hints_ and also by the number of cards the
        // control really made.
        for (int t = 0; t < 3 && size_t(t) < tabs_->cards().size(); ++t) {
            engine::Node* c = tabs_->cards()[size_t(t)].card;
            engine::Sprite* caption = kit::picture(*kTabCaptions[t]);
            caption->setPosition(c->getContentSize().width / 2, c->getContentSize().height / 2);
            c->addChild(caption, 1);

            engine::Node* page = engine::Node::create();
            page->setContentSize(kContent);
            GridView* g = GridView::create();
            g->SetDelegate(this);
            g->setAnchorPoint(Vec2(0, 0));
            // 600 - 470 - 10 puts the grid's bottom at 120, which leaves room below for the hint
            // centred at 40.
            g->setPosition(0, kContent.height - kGridView.height - 10);
            page->addChild(g, 1);
            grids_[t] = g;
            engine::Sprite* hint = kit::picture(*kHints[t]);
            hint->setPosition(kContent.width / 2, 40);
            page->addChild(hint, 1);
            hints_[t] = hint;
            tabs_->SetContent(t, page);
        }
        box_->addChild(tabs_, 1);
    }

    // Each list has to be filled before reloadList, which takes the grid's size from it.
    lists_[kFriendsTab] = copyOf(userLocalData.mapUserFriend);
    lists_[kRecommendTab] = copyOf(userLocalData.mapFriendRecommend);
    lists_[kRequestsTab] = copyOf(userLocalData.mapFriendRequest);
    for (int t = 0; t < 3; ++t) {
        reloadList(t);
        // The friends tab is the one opened first; from then on SelectCardChange and
        // UnselectCardChange switch grids and hints.
        if (grids_[t]) grids_[t]->SetEnabled(t == kFriendsTab);
        if (hints_[t]) hints_[t]->setVisible(t == kFriendsTab);
    }
    redrawBadge(kRecommendTab);
    redrawBadge(kRequestsTab);
    redrawFriendCount();
    showRefreshOrCountdown();
    if (refresh_) refresh_->setVisible(false);   // shown on the recommendation tab only
    if (tabs_) {
        // The delegate is connected after lists and grids are ready, because SelectCardChange
        // reads and reloads them.
        tabs_->SetDelegate(this);
        tabs_->SetSelected(kFriendsTab);
    }
    // The one-second tick keeps the cooldown label moving and brings the refresh button back when
    // the wait ends.
    schedule(&FriendLayer::tick, 1.0f);
    setKeypadEnabled(true);
    return true;
}

// Observers are registered on entering and dropped in onExit, so the reply handlers do not run on
// a window that has left the scene.
void FriendLayer::onEnter() {
    TouchDispatcherLayer::onEnter();
    ShowUI(true);
    auto& c = engine::NotificationCenter::instance();
    c.addObserver(this, N::kProtocolGetFriendsRecommendResult, &FriendLayer::onRecommends);
    c.addObserver(this, N::kProtocolGetFriendsFindResult, &FriendLayer::onFound);
    c.addObserver(this, N::kProtocolGetFriendsRequestResult, &FriendLayer::onRequests);
    c.addObserver(this, N::kProtocolDeleteFriendResult, &FriendLayer::onRemoved);
    c.addObserver(this, N::kProtocolFriendAdd, &FriendLayer::onFriendAdded);
    c.addObserver(this, N::kFriendDetailResult, &FriendLayer::onDetail);
    c.addObserver(this, N::kRequestFriendResult, &FriendLayer::onRequestResult);
    c.addObserver(this, N::kAcceptFriendResult, &FriendLayer::onAcceptResult);
}

void FriendLayer::onExit() {
    engine::NotificationCenter::instance().removeAllObservers(this);
    TouchDispatcherLayer::onExit();
    TextureManager2::SharedTextureManager()->removeUnusedRes();
}

// The back key takes the same path as the close button, including sending the chosen mood and the
// guard against closing twice.
void FriendLayer::keyBackClicked() { StrectButtonTouchEnded(kClose, close_); }

// ---------------------------------------------------------------- lists, badges, counters

void FriendLayer::reloadList(int tab) {
    GridView* g = grid(tab);
    if (!g) return;
    const int n = static_cast<int>(lists_[tab].size());
    // Two rows that scroll sideways, one band per two players.
    g->SetGrid(Size(std::max(1, (n + 1) / 2), 2), kCellSpacing, kCell, kGridView, engine::ScrollDirection::Horizontal);
    g->ReloadData();
}

// Replaces the badge with a new one showing the list's size. Only the recommendation and request
// tabs have a badge; any other tab number would be taken for the request badge.
void FriendLayer::redrawBadge(int tab) {
    engine::Node*& badge = tab == kRecommendTab ? recommendBadge_ : requestBadge_;
    if (badge) {
        badge->removeFromParentAndCleanup(true);
        badge = nullptr;
    }
    const size_t n = lists_[tab].size();
    // The old badge is already gone at this point, so an empty list ends up with no badge rather
    // than a zero.
    if (n == 0 || !tabs_ || size_t(tab) >= tabs_->cards().size()) return;
    engine::Sprite* back = kit::picture(res::ui2_friend_friendDigitsShowBk_png);
    // The number is capped at 999, so 1200 entries are shown as 999.
    engine::Label* count = engine::Label::create(FormatText("%d", static_cast<int>(std::min<size_t>(n, 999))), kit::kFont1, 20);
    if (count) {
        count->setPosition(25, 25);
        back->addChild(count);
    }
    // Over the card's top right corner, clear of its caption.
    const engine::Node* c = tabs_->cards()[size_t(tab)].card;
    const Vec2 corner = c->convertToWorldSpace(Vec2(c->getContentSize().width - 6, c->getContentSize().height + 14));
    // The badge is a child of box_, not of the card, so the card's corner goes through world space
    // into the box's coordinates.
    back->setPosition(box_->convertToNodeSpace(corner));
    box_->addChild(back, 10);
    badge = back;
}

void FriendLayer::redrawFriendCount() {
    if (friendCount_)
        friendCount_->setString(FormatText("%d/%d", static_cast<int>(lists_[kFriendsTab].size()), userLocalData.getMaxFriend()));
}

// Decides between the refresh button and the countdown from two causes of waiting: a request still
// unanswered, or a cooldown not yet over. The button also needs the recommendation tab to be
// selected. While a request is unanswered the label keeps the text it got when the button was
// pressed.
void FriendLayer::showRefreshOrCountdown() {
    const int64_t remaining = userLocalData.recommendRefreshTime - deviceNow();
    const bool waiting = refreshing_ || remaining > 0;
    const bool onTab = selected_ == kRecommendTab;
    if (refresh_) refresh_->setVisible(onTab && !waiting);
    if (countdown_) countdown_->setVisible(waiting);
    if (countdownLabel_ && waiting && !refreshing_) countdownLabel_->setString(countdownText(remaining));
}

// Works only while the countdown is visible. When the time is up it hides the countdown and offers
// the refresh button, provided the recommendation tab is showing.
void FriendLayer::tick(float) {
    if (!countdown_ || !countdown_->isVisible() || !countdownLabel_) return;
    const int64_t remaining = userLocalData.recommendRefreshTime - deviceNow();
    if (refreshing_) return;   // the new list sets the end of the wait
    if (remaining > 0) {
        countdownLabel_->setString(countdownText(remaining));
        return;
    }
    countdown_->setVisible(false);
    if (refresh_) refresh_->setVisible(selected_ == kRecommendTab);
}

void FriendLayer::setMoodPicture(int moodId) {
    if (!moodHolder_) return;
    // The holder carries nothing but the mood picture, so emptying it removes the old face before
    // the new one is added.
    moodHolder_->removeAllChildren(true);
    moodPicture_ = kit::picture(moodFace(moodId));
    moodHolder_->addChild(moodPicture_);
}

// ---------------------------------------------------------------- tabs and grids

void FriendLayer::SelectCardChange(int card, engine::Node*) {
    if (card < 0 || card > 2) return;
    selected_ = card;
    // Leaving the recommendation tab ends a search, so coming back shows the recommendations and
    // not the old search result.
    if (card != kRecommendTab) searchMode_ = false;
    if (card == kFriendsTab) {
        lists_[kFriendsTab] = copyOf(userLocalData.mapUserFriend);
        reloadList(kFriendsTab);
        redrawFriendCount();
    } else if (card == kRecommendTab) {
        // In search mode the list holds the player found by name; copying the recommendations here
        // would overwrite that result.
        if (!searchMode_) {
            lists_[kRecommendTab] = copyOf(userLocalData.mapFriendRecommend);
            reloadList(kRecommendTab);
            redrawBadge(kRecommendTab);
        }
    } else {
        lists_[kRequestsTab] = copyOf(userLocalData.mapFriendRequest);
        reloadList(kRequestsTab);
    }
    if (grids_[card]) grids_[card]->SetEnabled(true);
    if (hints_[card]) hints_[card]->setVisible(true);
    showRefreshOrCountdown();
}

// The counterpart of SelectCardChange: the tab left behind stops its grid and hides its hint. The
// refresh button goes too, since it belongs to the recommendation tab.
void FriendLayer::UnselectCardChange(int card, engine::Node*) {
    if (card < 0 || card > 2) return;
    if (grids_[card]) grids_[card]->SetEnabled(false);
    if (hints_[card]) hints_[card]->setVisible(false);
    if (card == kRecommendTab && refresh_) refresh_->setVisible(false);
}

// Maps a list index to its grid place: two players share a band, so index 5 lies in band 2, row 1.
// Null comes back for a tab without a grid or a negative index.
engine::Layer* FriendLayer::cellOf(int tab, int index) const {
    GridView* g = grid(tab);
    if (!g || index < 0) return nullptr;
    return g->GetCellLayer(Vec2(float(index / 2), float(index % 2)));
}

// Fills one cell for the grid that asks. The grid is matched to its tab by pointer, since the
// three grids share this delegate.
void FriendLayer::ActiveAtIndex(void* gridPtr, engine::Layer* cell, int index) {
    int tab = -1;
    for (int t = 0; t < 3; ++t)
        if (grids_[t] == gridPtr) tab = t;
    // With an odd number of players the last band has a cell without a player; it is left empty
    // here.
    if (tab < 0 || !cell || index < 0 || size_t(index) >= lists_[tab].size()) return;
    const tagUserFriend& f = lists_[tab][size_t(index)];
    engine::Node* plate = kit::nineSlice(res::ui2_friend_friendCellBg_png, kCell);
    plate->setPosition(kCell.width / 2, kCell.height / 2);
    cell->addChild(plate);
    if (ItemLayer* face = social::iconCell(portraitName(f.photo), ItemBackgroundPortrait, ItemBorder4)) {
        face->setAnchorPoint(Vec2(0.5f, 0.5f));
        face->ignoreAnchorPointForPosition(false);
        face->setPosition(kCell.width / 2, 122);
        cell->addChild(face, 1);
    }
    if (engine::Label* name = engine::Label::create(social::oneLine(f.name, 12), kit::kFont1, 26)) {
        name->setColor(kInk);
        social::fitWidth(name, kCell.width - 16);
        name->setPosition(kCell.width / 2, 30);
        cell->addChild(name, 1);
    }
    // The small mood face in the corner is drawn for friends and left out for recommendations and
    // requests.
    if (tab == kFriendsTab) {
        engine::Sprite* mood = kit::picture(moodFace(static_cast<int>(f.moodId)));
        mood->setScale(0.5f);
        mood->setPosition(kCell.width - 34, kCell.height - 34);
        cell->addChild(mood, 2);
    }
}

// Opens the action menu for the touched player. Touches from a grid whose tab is not selected are
// dropped, as are cells past the end of the list.
void FriendLayer::TouchAtIndex(void* gridPtr, engine::Layer* cell, int index) {
    int tab = -1;
    for (int t = 0; t < 3; ++t)
        if (grids_[t] == gridPtr) tab = t;
    if (tab < 0 || tab != selected_ || index < 0 || size_t(index) >= lists_[tab].size()) return;
    openMenu(tab, index, cell);
}

// ---------------------------------------------------------------- pop-ups

StretchButton* FriendLayer::popupButton(int tag) const {
    for (PopUpLayer* p : {friendFloor_, changeHeadFloor_, detail_}) {
        if (!p) continue;
        std::vector<engine::Node*> stack{p};
        while (!stack.empty()) {
            engine::Node* n = stack.back();
            stack.pop_back();
            if (auto* b = dynamic_cast<StretchButton*>(n); b && b->getButtonTag() == tag) return b;
            for (engine::Node* c : n->getChildren()) stack.push_back(c);
        }
    }
    return nullptr;
}

// The member is cleared before the menu is removed, so nothing run by the removal sees a pointer
// to it. menuList_, menuIndex_ and menuFriendId_ stay as they are, because touched() is still
// needed after the menu has gone.
void FriendLayer::closeMenu() {
    if (!friendFloor_) return;
    PopUpLayer* menu = friendFloor_;
    friendFloor_ = nullptr;
    menu->removeFromParentAndCleanup(true);
}

// Remembers which player was touched and shows the three actions of that tab beside the cell. The
// caller must pass a valid index, as lists_ is read without a check.
void FriendLayer::openMenu(int tab, int index, engine::Layer* cell) {
    closeMenu();
    menuList_ = tab;
    menuIndex_ = index;
    // The id is kept besides the index because a reload can put another player at the same index.
    menuFriendId_ = lists_[tab][size_t(index)].userId;
    friendFloor_ = PopUpLayer::create([this] { friendFloor_ = nullptr; });
    if (!friendFloor_) return;
    const Size frameSize(240, 300);
    engine::Node* frame = kit::nineSlice(res::ui2_general_bgPopupFrame_png, frameSize);
    // Beside the touched cell, on the side with room, inside the screen.
    const Size win = engine::Director::instance().getWinSize();
    Vec2 at = cell ? cell->convertToWorldSpace(Vec2(kCell.width + frameSize.width / 2, kCell.height / 2)) : Vec2(win.width / 2, win.height / 2);
    // Moves the frame to the cell's left side. With a 1280 screen and a cell starting at 1000, the
    // centre is first 1324; taking off 444 gives 880, so the frame ends at 1000, flush with the
    // cell.
    if (at.x + frameSize.width / 2 > win.width) at.x -= kCell.width + frameSize.width;
    // Keeps the whole frame on screen by holding its centre at least half a frame away from each
    // edge.
    at.x = std::max(frameSize.width / 2, std::min(win.width - frameSize.width / 2, at.x));
    at.y = std::max(frameSize.height / 2, std::min(win.height - frameSize.height / 2, at.y));
    frame->setPosition(at);
    friendFloor_->addChild(frame);
    friendFloor_->setFrame(frame);
    for (int i = 0; i < 3; ++i) {
        const MenuButton& m = kMenus[tab][i];
        if (StretchButton* b = captionButton(res::ui2_general_btnGExecute_png, *m.caption, m.tag, this)) {
            // The buttons stand 90 apart from the top down, at heights 240, 150 and 60 in the 300
            // high frame.
            b->setPosition(frameSize.width / 2, frameSize.height - 60 - i * 90.0f);
            frame->addChild(b);
        }
    }
    addChild(friendFloor_, 50);
}

void FriendLayer::openMoodChooser() {
    if (changeHeadFloor_) return;
    // The callback clears the member, otherwise the guard above would refuse to open the chooser a
    // second time.
    changeHeadFloor_ = PopUpLayer::create([this] { changeHeadFloor_ = nullptr; });
    if (!changeHeadFloor_) return;
    const Size win = engine::Director::instance().getWinSize();
    engine::Node* outer = kit::nineSlice(res::ui2_general_GOuterFrame_png, Size(565, 670));
    outer->setPosition(win.width / 2, win.height / 2);
    changeHeadFloor_->addChild(outer);
    engine::Node* frame = kit::nineSlice(res::ui2_general_GColorPopupFrame_png, Size(545, 650));
    frame->setPosition(565 / 2.0f, 670 / 2.0f);
    outer->addChild(frame);
    changeHeadFloor_->setFrame(outer);
    for (const auto& [id, row] : dataDispatcher.moodTable) {
        if (id < 1 || id > kMoods) continue;   // the frame holds three rows of three
        // Read from the top left: the first row stands highest.
        const float x = ((id - 1) % 3) * 180.0f + 100, y = (2 - (id - 1) / 3) * 210.0f + 140;
        StretchButton* b = StretchButton::create();
        // The tag carries the mood id; StrectButtonTouchEnded subtracts the same offset to get it
        // back.
        if (b && b->initWithBackground("ui2/friend/" + row.face, "ui2/friend/" + row.face, id + kMoodTagOffset)) {
            b->SetDelegate(this);
            b->setPosition(x, y);
            frame->addChild(b);
        }
        engine::Sprite* desc = kit::picture("ui2/friend/" + row.desc);
        desc->setPosition(x, y - 90);
        frame->addChild(desc);
    }
    addChild(changeHeadFloor_, 50);
}

// Builds the detail pop-up for one player, with the portrait and texts on the right and the pets
// on the left. The player is read only while building, so the reference need not outlive the call.
void FriendLayer::openDetail(const tagUserFriend& player) {
    if (detail_) detail_->close();
    detail_ = PopUpLayer::create([this] { detail_ = nullptr; });
    if (!detail_) return;
    const Size win = engine::Director::instance().getWinSize();
    const Size outerSize(780, 560), innerSize(750, 530);
    engine::Node* outer = kit::nineSlice(res::ui2_general_GOuterFrame_png, outerSize);
    outer->setPosition(win.width / 2, win.height / 2);
    detail_->addChild(outer);
    detail_->setFrame(outer);
    engine::Node* frame = kit::nineSlice(res::ui2_general_GColorPopupFrame_png, innerSize);
    frame->setPosition(outerSize.width / 2, outerSize.height / 2);
    outer->addChild(frame);
    if (StretchButton* close = StretchButton::create()) {
        if (close->initWithBackground(res::ui2_general_btnClose_png, res::ui2_general_btnClose_png, kCloseDetail)) {
            close->SetDelegate(this);
            close->setPosition(outerSize.width - 6, outerSize.height - 6);
            outer->addChild(close, 5);
        }
    }
    // The player on the right: portrait, name, level and arena rank.
    if (ItemLayer* face = social::iconCell(portraitName(player.photo), ItemBackgroundPortrait, ItemBorder4)) {
        face->setAnchorPoint(Vec2(0.5f, 0.5f));
        face->ignoreAnchorPointForPosition(false);
        face->setPosition(560, 400);
        frame->addChild(face);
    }
    const std::string lines[] = {social::oneLine(player.name, 12),
                                 FormatText("%s : %u", social::text(kLevelText), player.level),
                                 FormatText("%s: %u", social::text(kRankText), player.rank)};
    for (int i = 0; i < 3; ++i) {
        if (engine::Label* l = engine::Label::create(lines[i], kit::kFont1, 32)) {
            l->setPosition(560, 270 - i * 55.0f);
            frame->addChild(l);
        }
    }
    // The six seats on the left: two columns, three rows.
    const float xs[2] = {215, 50}, ys[3] = {340, 187, 34};
    for (int seat = 0; seat < 6; ++seat) {
        const Vec2 at(xs[seat % 2], ys[seat / 2]);
        // The model is found in two steps, pet then ModelID. A seat of 0, an unknown pet or an
        // unknown model all end as an empty cell without stars or level.
        const tagPetData* pet = player.seatPet[seat] ? dataDispatcher.GetPetData(static_cast<int>(player.seatPet[seat])) : nullptr;
        const tagModelData* model = pet ? dataDispatcher.GetModelData(pet->ModelID) : nullptr;
        ItemLayer* cell = social::iconCell(model ? model->icon : std::string(), ItemBackgroundNormal, ItemBorder1);
        if (!cell) continue;
        if (cell->picture()) cell->picture()->setVisible(model != nullptr);   // an empty seat
        cell->setAnchorPoint(Vec2(0, 0));
        cell->ignoreAnchorPointForPosition(false);
        cell->setPosition(at);
        frame->addChild(cell);
        if (!model) continue;
        // The detail array holds the six levels first and the six star counts after them, so seat
        // 2 uses entries 2 and 8.
        const unsigned level = player.detail[seat], star = player.detail[6 + seat];
        const unsigned shown = std::min(star, 5u);
        for (unsigned s = 0; s < shown; ++s) {
            // At most five stars are drawn, and those above five turn the first ones gold: 7 stars
            // give two gold and three ordinary ones. Testing star > 5 first keeps the unsigned
            // subtraction from wrapping.
            const bool gold = star > 5 && s < star - 5;
            engine::Sprite* pic = kit::picture(gold ? res::ui2_general_GIconStar2_png : res::ui2_general_GIconStar3_png);
            pic->setScale(0.4f);
            pic->setPosition(at.x + 20 + s * 25.0f, at.y + cell->getContentSize().height + 12);
            frame->addChild(pic, 2);
        }
        engine::Sprite* lv = kit::picture(res::ui2_character_chrLv_png);
        lv->setAnchorPoint(Vec2(0, 0));
        lv->setScale(0.6f);
        lv->setPosition(at.x + 4, at.y + 4);
        frame->addChild(lv, 2);
        if (engine::CharMapLabel* digits = engine::CharMapLabel::create(FormatText("%u", level), res::ui2_character_digits2_png, 32, 36, '/')) {
            digits->setAnchorPoint(Vec2(0, 0));
            digits->setScale(0.6f);
            // getContentSize ignores the node's scale, so the width is multiplied by 0.6 to place
            // the digits right behind the scaled level mark.
            digits->setPosition(at.x + 4 + lv->getContentSize().width * 0.6f, at.y + 4);
            frame->addChild(digits, 2);
        }
    }
    addChild(detail_, 60);
}

// ---------------------------------------------------------------- buttons

bool FriendLayer::friendStillThere(unsigned id) const { return userLocalData.mapUserFriend.count(id) != 0; }

// Tells the user the friend no longer exists and takes a fresh copy of the map, so the stale cell
// disappears.
void FriendLayer::friendGone() {
    toastCentre(social::text(kGoneText));
    lists_[kFriendsTab] = copyOf(userLocalData.mapUserFriend);
    reloadList(kFriendsTab);
    redrawFriendCount();
}

// Gives the player the last menu was opened for, or null if the list has changed so that the index
// no longer holds the same id. The pointer goes into lists_ and is valid only until that list is
// changed.
const tagUserFriend* FriendLayer::touched() const {
    const auto& l = lists_[menuList_];
    if (menuIndex_ < 0 || size_t(menuIndex_) >= l.size() || l[size_t(menuIndex_)].userId != menuFriendId_) return nullptr;
    return &l[size_t(menuIndex_)];
}

void FriendLayer::toastAt(const std::string& text, const Vec2& at) {
    ShowWarning(this, text, kRise, kit::kFont1, 40, at, engine::Color3B(255, 255, 255), Vec2(0.5f, 0.5f));
}

void FriendLayer::toastCentre(const std::string& text) {
    toastAt(text, Vec2(getContentSize().width / 2, getContentSize().height / 2));
}

// Handles the buttons of the window and its pop-ups by tag. Mood tags form a range and are handled
// first; the remaining tags go through the switch.
void FriendLayer::StrectButtonTouchEnded(int tag, engine::Node*) {
    if (tag >= kFirstMood && tag < kFirstMood + kMoods) {
        // The choice is only remembered and shown here. The request is sent on closing, so trying
        // several moods costs one message at most.
        chosenMood_ = tag - kMoodTagOffset;
        if (changeHeadFloor_) changeHeadFloor_->close();
        setMoodPicture(chosenMood_);
        return;
    }
    // Looked up for each tag, though only the player actions need it; those return at once when it
    // is null.
    const tagUserFriend* player = touched();
    switch (tag) {
    case kClose:
        // closing_ is shared with the mail action, so RemoveUI is not called a second time by a
        // repeated press.
        if (closing_) return;
        closing_ = true;
        // Zero means no mood was picked, and picking the current mood again sends nothing.
        if (chosenMood_ != 0 && chosenMood_ != userLocalData.mood) netDispatcher.ChangeMood(chosenMood_);
        RemoveUI(true);
        break;
    case kSearch: {
        const std::string name = search_ ? search_->getText() : std::string();
        if (name.size() < kShortestName || name.size() > kLongestName) {
            // The button's position is in its parent's coordinates, so it goes through world space
            // into this layer's; the message appears 70 above the button.
            const Vec2 above = query_ ? query_->getParent()->convertToWorldSpace(query_->getPosition() + Vec2(0, 70))
                                      : Vec2(getContentSize().width / 2, getContentSize().height / 2);
            toastAt(social::text(kBadNameText), convertToNodeSpace(above));
            return;
        }
        netDispatcher.FindFriend(name);
        break;
    }
    case kMood: openMoodChooser(); break;
    case kRefresh:
        // Ignores the press while the cooldown runs or an earlier request has not been answered.
        if (userLocalData.recommendRefreshTime > deviceNow() || refreshing_) return;
        netDispatcher.FriendRecommends();
        refreshing_ = true;
        if (refresh_) refresh_->setVisible(false);
        if (countdown_) countdown_->setVisible(true);
        // A full five minutes is shown straight away and stands still, since tick leaves the label
        // alone while refreshing_ is set.
        if (countdownLabel_) countdownLabel_->setString(FormatText("%d:%02d", 5, 0));
        break;
    case kMail: {
        if (!player) return;
        closeMenu();
        // Closing the menu leaves lists_ untouched, so player is still valid here. Only friends
        // are checked, because the other tabs hold players who need not be in the friend map.
        if (menuList_ == kFriendsTab && !friendStillThere(player->userId)) return friendGone();
        if (MailLayer* mail = MailLayer::CreateToWriteMail(player->name)) {
            // The mail window goes to this window's parent and not to the window itself, which is
            // removed just below.
            if (getParent()) getParent()->addChild(mail, 10000);
        }
        if (!closing_) {
            closing_ = true;
            RemoveUI(true);
        }
        break;
    }
    case kRemove: {
        if (!player) return;
        closeMenu();
        // Checked before asking, so the question is not put for a friend who is already gone.
        if (!friendStillThere(player->userId)) return friendGone();
        PopupWindow* ask = PopupWindow::create();
        if (!ask) return;
        // The cancel caption goes to the first button and OK to the second, so agreement arrives
        // in OnPopupNoClicked. Swapping the captions means swapping the two handlers as well.
        ask->InitWithYesNo(res::ui2_general_btnGExecute_png, res::ui2_character_chrCancel_png, res::ui2_character_chrOK_png);
        ask->SetString(social::text(kRemoveBefore) + " " + social::oneLine(player->name, 50) + " " + social::text(kRemoveAfter));
        ask->SetDelegate(this);
        removeQuestion_ = ask;
        addChild(ask, 70);
        break;
    }
    case kDetail: {
        if (!player) return;
        closeMenu();
        // Tells the server and later onDetail where the player comes from: 0 friends, 1 requests,
        // 2 recommendations, 3 the player found by search.
        int kind = menuList_ == kFriendsTab ? 0 : menuList_ == kRequestsTab ? 1 : searchMode_ ? 3 : 2;
        if (kind == 0 && !friendStillThere(player->userId)) return friendGone();
        netDispatcher.GetFriendDetail(static_cast<int>(player->userId), kind);
        break;
    }
    case kAdd:
        if (!player) return;
        closeMenu();
        netDispatcher.RequestFriend(static_cast<int>(player->userId));
        break;
    case kReject: {
        if (!player) return;
        // The id is copied because the erase below changes the list that player points into.
        const unsigned id = player->userId;
        closeMenu();
        netDispatcher.RejectFriend(static_cast<int>(id));
        auto& l = lists_[kRequestsTab];
        // The request leaves the list at once, without waiting for an answer; grid and badge are
        // then redrawn from the shortened list.
        l.erase(std::remove_if(l.begin(), l.end(), [id](const tagUserFriend& f) { return f.userId == id; }), l.end());
        reloadList(kRequestsTab);
        redrawBadge(kRequestsTab);
        // Passes on the number of requests left in the list to whoever observes FRIENDREQUEST.
        engine::NotificationCenter::instance().post(FRIENDREQUEST, engine::Payload::integer(static_cast<int64_t>(l.size())));
        break;
    }
    case kAccept:
        if (!player) return;
        closeMenu();
        netDispatcher.AcceptFriend(static_cast<int>(player->userId));
        break;
    case kCloseDetail:
        if (detail_) detail_->close();
        break;
    default: break;
    }
}

void FriendLayer::OnPopupYesClicked(PopupWindow* window) {
    // The first button carries the cancel caption.
    removeQuestion_ = nullptr;
    if (window) window->removeFromParentAndCleanup(true);
}

// Confirms the removal, as the second button carries the OK caption. The player is looked up anew,
// because replies may have changed the list while the question was open.
void FriendLayer::OnPopupNoClicked(PopupWindow* window) {
    const tagUserFriend* player = touched();
    const unsigned id = player ? player->userId : 0;
    removeQuestion_ = nullptr;
    if (window) window->removeFromParentAndCleanup(true);
    // An id of 0 stands for no player; that case and a friend already gone both show the failure
    // text and refresh the list instead of sending a request.
    if (!id || !friendStillThere(id)) {
        toastCentre(social::text(kFailedText));
        lists_[kFriendsTab] = copyOf(userLocalData.mapUserFriend);
        reloadList(kFriendsTab);
        redrawFriendCount();
        return;
    }
    netDispatcher.RemoveFriend(static_cast<int>(id));
}

// ---------------------------------------------------------------- replies

void FriendLayer::onRecommends(const engine::Payload&) {
    refreshing_ = false;
    searchMode_ = false;
    lists_[kRecommendTab] = copyOf(userLocalData.mapFriendRecommend);
    reloadList(kRecommendTab);
    redrawBadge(kRecommendTab);
    showRefreshOrCountdown();
}

void FriendLayer::onFound(const engine::Payload& p) {
    const int64_t status = p.isNone() ? 0 : p.asInteger(2);
    // Status 2 is a failure and leaves the current list and the typed name alone. Status 0 brings
    // a player and 1 means nobody was found.
    if (status == 2) return toastCentre(social::text(kFailedText));
    // Must be set before SetSelected below: SelectCardChange would otherwise fill the list with
    // recommendations and lose the search result.
    searchMode_ = true;
    if (search_) search_->setText("");
    lists_[kRecommendTab].clear();
    // With status 1 the list stays empty, so the grid is cleared and the message at the end
    // explains why.
    if (status == 0) lists_[kRecommendTab].push_back(userLocalData.foundPlayer);
    if (tabs_ && selected_ != kRecommendTab) tabs_->SetSelected(kRecommendTab);
    reloadList(kRecommendTab);
    showRefreshOrCountdown();
    if (status == 1) toastCentre(social::text(kNoneFoundText));
}

void FriendLayer::onRequests(const engine::Payload&) {
    lists_[kRequestsTab] = copyOf(userLocalData.mapFriendRequest);
    reloadList(kRequestsTab);
    redrawBadge(kRequestsTab);
}

void FriendLayer::onRemoved(const engine::Payload& p) {
    // Status 1 is the one treated as a successful removal; other values change nothing on screen.
    if (p.asInteger(0) != 1) return;
    toastCentre(social::text(kRemovedText));
    lists_[kFriendsTab] = copyOf(userLocalData.mapUserFriend);
    reloadList(kFriendsTab);
    redrawFriendCount();
}

// A new friend can affect two tabs, so both lists are copied and redrawn together with the request
// badge and the friend counter.
void FriendLayer::onFriendAdded(const engine::Payload&) {
    lists_[kFriendsTab] = copyOf(userLocalData.mapUserFriend);
    lists_[kRequestsTab] = copyOf(userLocalData.mapFriendRequest);
    // An accepted request is a friend now, even before the server withdraws the request.
    auto& requests = lists_[kRequestsTab];
    requests.erase(std::remove_if(requests.begin(), requests.end(),
                                  [](const tagUserFriend& f) { return userLocalData.mapUserFriend.count(f.userId) != 0; }),
                   requests.end());
    reloadList(kFriendsTab);
    reloadList(kRequestsTab);
    redrawBadge(kRequestsTab);
    redrawFriendCount();
}

// Opens the detail pop-up if the reply reports success and the player can still be found. The type
// returned is the kind sent with the request and selects where to look.
void FriendLayer::onDetail(const engine::Payload& p) {
    const FriendDetail* d = p.as<FriendDetail>();
    if (!d || d->getResult() != 0) return;
    const unsigned id = static_cast<unsigned>(d->getId());
    const tagUserFriend* player = nullptr;
    switch (d->getType()) {
    case 0: if (auto it = userLocalData.mapUserFriend.find(id); it != userLocalData.mapUserFriend.end()) player = &it->second; break;
    case 1: if (auto it = userLocalData.mapFriendRequest.find(id); it != userLocalData.mapFriendRequest.end()) player = &it->second; break;
    case 2: if (auto it = userLocalData.mapFriendRecommend.find(id); it != userLocalData.mapFriendRecommend.end()) player = &it->second; break;
    // A searched player need not be in any of the maps, so it is read from foundPlayer without
    // comparing the id.
    case 3: player = &userLocalData.foundPlayer; break;
    default: break;
    }
    if (player) openDetail(*player);
}

namespace {
// Maps the refusal statuses 1 to 4 to text ids. Zero stands for no refusal text, covering success
// as well as unknown statuses, and lets callers test the result directly.
int refusalText(int64_t status) {
    switch (status) {
    case 1: return kRefused1Text;
    case 2: return kRefused2Text;
    case 3: return kRefused3Text;
    case 4: return kRefused4Text;
    default: return 0;
    }
}
}  // namespace

// Speaks up only for a known refusal; other statuses pass silently.
void FriendLayer::onRequestResult(const engine::Payload& p) {
    if (const int t = refusalText(p.asInteger(0))) toastCentre(social::text(t));
}

void FriendLayer::onAcceptResult(const engine::Payload& p) {
    const int64_t status = p.asInteger(0);
    // A known refusal shows its text and ends here; other non-zero statuses stop at the next check
    // without a message.
    if (const int t = refusalText(status)) return toastCentre(social::text(t));
    if (status != 0) return;
    lists_[kRecommendTab] = copyOf(userLocalData.mapFriendRecommend);
    if (!searchMode_) reloadList(kRecommendTab);
    redrawBadge(kRecommendTab);
}
