/*
 * Slides a strip of five icons in from the window's right edge and out again when a ball is
 * pressed, and opens a window for a tapped icon. init builds the parts in their closed places;
 * menuCallBack then picks toSpriteBallExpand or toSpriteBallContract by the ball item's tag, 1 for
 * open and 0 for closed. Both begin with stopMoves, play a frame animation through playBall and
 * start moves that stopMoves can cancel by tag. A press switches the menu off, and the end of the
 * strip's slide switches it on again. Icon windows go to the bar's parent.
 */
#include "scenes/town/MainCityDownBar.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/NotificationCenter.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "scenes/pets/FormationLayer.h"
#include "scenes/pets/KnapsackLayer.h"
#include "scenes/pets/PetInfoLayer.h"
#include "scenes/pets/PetMapLayer.h"
#include "scenes/town/FriendLayer.h"
#include "scenes/town/FunctionalGuide.h"
#include "scenes/town/NGLayer.h"
#include "scenes/town/PrimaryCity.h"
#include "scenes/town/TownNotifications.h"
#include "ui/KitParts.h"
#include "ui/SpriteButton.h"
#include "ui/TouchDispatcherLayer.h"
#include "ui/WindowLayout.h"
#include "util/FormatText.h"
#include "util/ResourcePaths.h"
#include "util/SoundManager.h"

using namespace engine;

// Static, so one flag serves every bar: init sets it back to false, and menuCallBack flips it on a
// press. Calling toSpriteBallExpand or toSpriteBallContract directly leaves it as it was.
bool MainCityDownBar::ballIsOpen = false;

namespace {

constexpr int kClosedFeatureText = 15030;
constexpr int kGuideFullCover = 1250501, kGuideFullCoverAuto = 125050051;
constexpr float kBallSeconds = 0.25f, kStripSeconds = 0.3f, kBallFrameSeconds = 0.03f;
constexpr int kBallFrames = 10;
constexpr float kLift = 6;
// Shared by the ball's move and the strip's slide; they run on different nodes, so stopping one by
// tag leaves the other alone. kBallAnimationTag marks a child node, not an action.
constexpr int kMoveTag = 601;
constexpr int kBallAnimationTag = 602;
constexpr const char* kOpenFrames = "openBall%d.png";
constexpr const char* kCloseFrames = "closeBall%d.png";
constexpr Size kFallbackStrip(960, 120);

using kit::LayoutRow;

// The five icons on the strip, from its start; the index of a row is the icon's tag.
constexpr LayoutRow kIconRows[] = {
    LayoutRow::frameButton(res::frame_menuicon1_png, {81.5f, 7}, MainCityDownBar::kPetInfo).anchor(0.5f, 0).z(1),
    LayoutRow::frameButton(res::frame_menuicon2_png, {237.5f, 3}, MainCityDownBar::kKnapsack).anchor(0.5f, 0).z(1),
    LayoutRow::frameButton(res::frame_menuicon3_png, {392, -2}, MainCityDownBar::kFormation).anchor(0.5f, 0).z(1),
    LayoutRow::frameButton(res::frame_menuicon4_png, {549.5f, 3}, MainCityDownBar::kFriends).anchor(0.5f, 0).z(1),
    LayoutRow::frameButton(res::frame_menuicon5_png, {703.5f, 3}, MainCityDownBar::kAtlas).anchor(0.5f, 0).z(1),
};
// The friend-request badge near the friends icon's top-right corner.
constexpr LayoutRow kBadgeRow = LayoutRow::picture(res::ui2_mail_mailNewCount_png, {-10, -10}).from(1, 1).z(2).hidden();

// Looks the frame up before creating the sprite and falls back to an empty sprite, so init can go
// on building when a picture is missing.
Sprite* frameSprite(const std::string& frame) {
    if (SpriteFrameCache::instance().spriteFrameByName(frame)) {
        if (Sprite* s = Sprite::createWithSpriteFrameName(frame)) return s;
    }
    return Sprite::create();
}

bool friendsOpen() {
    return dataDispatcher.isOpen(static_cast<OpenLevel>(MainCityDownBar::kFriendFeature), userLocalData.level);
}

// Calls ChangeSubID before posting, so observers run after the guide's child has changed. Only
// kGuideFullCover selects the plain full-cover notification; another number posts the AUTO one,
// and the number itself travels as payload.
void advanceGuide(int cover) {
    if (NGLayerChild* child = NGLayer::getNGLayerChild()) child->ChangeSubID();
    const char* name = cover == kGuideFullCover ? NGLayer::NG_NOTIFICATION_SHOW_FULLCOVER
                                                : NGLayer::NG_NOTIFICATION_SHOW_FULLCOVER_AUTO;
    NotificationCenter::instance().post(name, Payload::integer(cover));
}

}  // namespace

MainCityDownBar* MainCityDownBar::create() { return createWith<MainCityDownBar>(); }

bool MainCityDownBar::init() {
    if (!Sprite::init()) return false;
    win_ = Director::instance().getWinSize();
    auto& frames = SpriteFrameCache::instance();
    frames.addSpriteFramesWithFile(res::effect_uiEffect_openBall0_plist);
    frames.addSpriteFramesWithFile(res::effect_uiEffect_closeBall0_plist);

    // The strip: its two background halves and the five icons, waiting off the right edge.
    strip_ = Node::create();
    float x = 0, height = 0;
    for (const res::Path* part : {&res::frame_cityDown01_png, &res::frame_cityDown02_png}) {
        Sprite* piece = frameSprite(*part);
        piece->setAnchorPoint(Vec2(0, 0));
        piece->setPosition(x, 0);
        strip_->addChild(piece);
        x += piece->getContentSize().width;
        height = std::max(height, piece->getContentSize().height);
    }
    // Without either picture the width stays 0; the fallback of 960 by 120 still gives the strip a
    // size.
    if (x <= 0) {
        x = kFallbackStrip.width;
        height = kFallbackStrip.height;
    }
    strip_->setContentSize(Size(x, height));
    const std::vector<Node*> icons = kit::buildLayout(strip_, kIconRows, nullptr, this);
    for (int tag = 0; tag < 5; ++tag) icons_[tag] = dynamic_cast<SpriteButton*>(icons[tag]);
    // Placed by its lower-left corner, as wide as the window.
    setAnchorPoint(Vec2(0, 0));
    setContentSize(Size(win_.width, std::max(height, kFallbackStrip.height)));
    // stripPosition reads the bar's content size, so this has to follow setContentSize. In a
    // window 1136 wide the closed strip starts at x 1136, just past the right edge, and the open
    // one at 1136 - 960 = 176.
    strip_->setPosition(stripPosition(false));
    strip_->setVisible(false);
    addChild(strip_, 1);

    Node* friends = icons[kFriends];
    badge_ = dynamic_cast<Sprite*>(kit::buildLayout(friends, &kBadgeRow, 1)[0]);
    if (!badge_) badge_ = Sprite::create();
    badgeLabel_ = Label::create("0", kit::kFont1, 35);
    if (badgeLabel_) {
        badgeLabel_->setPosition(badge_->getContentSize().width / 2, badge_->getContentSize().height / 2);
        badge_->addChild(badgeLabel_);
    }

    // The ball: a menu item that moves, and a button that opens and closes the same way.
    ballItem_ = MenuItemSprite::create(frameSprite(res::frame_oSpriteBall_png), frameSprite(res::frame_cSpriteBall_png),
                                       [this](Node* sender) { menuCallBack(sender); });
    if (ballItem_) {
        ballItem_->setAnchorPoint(Vec2(0, 0));
        ballItem_->setPosition(ballPosition(false));
        ballItem_->setTag(0);
        menu_ = Menu::create({ballItem_});
        if (menu_) {
            menu_->setPosition(0, 0);
            addChild(menu_, 9);
        }
    }
    ballButton_ = SpriteButton::createWithFrameName(res::frame_oSpriteBall_png, kBall);
    if (ballButton_) {
        ballButton_->SetDelegate(this);
        // The menu item is the ball on show; the button only mirrors its state.
        ballButton_->setVisible(false);
        addChild(ballButton_, 9);
    }
    ballIsOpen = false;
    ballButtonOpen_ = false;
    return true;
}

void MainCityDownBar::onExit() {
    Sprite::onExit();
    // The caches are shared, so another user of these two sheets loses them as well. Loading
    // happens in init, not on entering the scene.
    auto& frames = SpriteFrameCache::instance();
    frames.removeSpriteFramesFromFile(res::effect_uiEffect_openBall0_plist);
    frames.removeSpriteFramesFromFile(res::effect_uiEffect_closeBall0_plist);
    auto& textures = TextureCache::instance();
    textures.removeTextureForKey(res::effect_uiEffect_openBall0_png);
    textures.removeTextureForKey(res::effect_uiEffect_closeBall0_png);
}

// The bar stands 6 below the window's bottom; its ball and strip stand that much up in it, so
// their rims are not cut by the edge.
Vec2 MainCityDownBar::ballPosition(bool open) const {
    // In a window 1136 wide the closed ball stands at x 836 and the open one at 96, left of the
    // strip's 176.
    return Vec2(getContentSize().width - (open ? kBallOpenFromRight : kBallClosedFromRight), kLift);
}

Vec2 MainCityDownBar::stripPosition(bool open) const {
    return Vec2(getContentSize().width + (open ? kStripOpenX : kStripClosedX), kLift);
}

// ---------------------------------------------------------------- badge

void MainCityDownBar::setNumber(int n) {
    // Below the required level the badge is hidden and its text keeps the old number. With the
    // feature open a count of 0 still shows, as "0".
    if (!friendsOpen()) return badge_->setVisible(false);
    badge_->setVisible(true);
    if (badgeLabel_) badgeLabel_->setString(FormatText("%d", n));
}

// The argument goes straight to setVisible, so true shows the badge, whatever the player's level
// is.
void MainCityDownBar::setHide(bool shown) { badge_->setVisible(shown); }

// ---------------------------------------------------------------- opening and closing

// A closing animation still running would move the ball and strip back after it ends.
void MainCityDownBar::stopMoves() {
    if (ballItem_) ballItem_->stopActionByTag(kMoveTag);
    // Cutting the slide short also drops its final callback, which switches the menu on, so the
    // caller has to start another slide. Removing the animation sprite likewise discards a
    // callback still waiting in its sequence.
    strip_->stopActionByTag(kMoveTag);
    while (Node* running = getChildByTag(kBallAnimationTag)) running->removeFromParentAndCleanup(true);
}

void MainCityDownBar::playBall(const char* frameFormat, FiniteTimeAction* then) {
    std::vector<SpriteFrame*> frames;
    for (int i = 1; i <= kBallFrames; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, frameFormat, i);
        if (SpriteFrame* f = SpriteFrameCache::instance().spriteFrameByName(name)) frames.push_back(f);
    }
    Sprite* ball = Sprite::create();
    ball->setAnchorPoint(Vec2(0, 0));
    ball->setPosition(win_.width - 860 - 87.5f, kLift);
    addChild(ball, 8, kBallAnimationTag);
    std::vector<FiniteTimeAction*> steps;
    // With no frames at all the sequence holds just `then` and the removal, so a closing still
    // moves the ball and strip.
    if (!frames.empty()) steps.push_back(Animate::create(Animation::createWithSpriteFrames(frames, kBallFrameSeconds)));
    if (then) steps.push_back(then);
    steps.push_back(RemoveSelf::create());
    ball->runAction(Sequence::create(steps));
}

// Sets the tag at once and moves ball and strip together, the ball for 0.25 s and the strip for
// 0.3 s, with the menu enabled again at the end of the slide. The open notification goes out as
// the movement starts; `quiet` suppresses only the two guide calls after it.
void MainCityDownBar::toSpriteBallExpand(bool quiet) {
    stopMoves();
    if (ballItem_) {
        ballItem_->setTag(1);
        Action* move = MoveTo::create(kBallSeconds, ballPosition(true));
        move->setTag(kMoveTag);
        ballItem_->runAction(move);
    }
    playBall(kOpenFrames, nullptr);
    strip_->setVisible(true);
    Action* slide = Sequence::create(MoveTo::create(kStripSeconds, stripPosition(true)), CallFunc::create([this] {
                                         if (menu_) menu_->setEnabled(true);
                                     }));
    slide->setTag(kMoveTag);
    strip_->runAction(slide);
    NotificationCenter::instance().post(TownNotification::kMainMenuOpen);
    if (quiet) return;
    if (NGLayer::InNG()) advanceGuide(kGuideFullCoverAuto);
    FunctionalGuide::FunctionGuideDrive();
}

// Works in two stages: the closing frames run for 0.3 s, then the ball and strip move, so with all
// ten frames the menu comes back after about 0.6 s. The tag and the close notification do not wait
// for either stage.
void MainCityDownBar::toSpriteBallContract() {
    stopMoves();
    if (ballItem_) ballItem_->setTag(0);
    // The ball and the strip go back once the closing animation has run (its sprite is the
    // bar's child, so the bar is there when it ends).
    playBall(kCloseFrames, CallFunc::create([this] {
        MainCityDownBar* bar = this;
        if (bar->ballItem_) {
            Action* move = MoveTo::create(kBallSeconds, bar->ballPosition(false));
            move->setTag(kMoveTag);
            bar->ballItem_->runAction(move);
        }
        // Off the right edge the strip is put away.
        Action* slide = Sequence::create(MoveTo::create(kStripSeconds, bar->stripPosition(false)),
                                         CallFunc::create([bar] {
                                             bar->strip_->setVisible(false);
                                             if (bar->menu_) bar->menu_->setEnabled(true);
                                         }));
        slide->setTag(kMoveTag);
        bar->strip_->runAction(slide);
    }));
    NotificationCenter::instance().post(TownNotification::kMainMenuClose);
}

void MainCityDownBar::menuCallBack(Node*) {
    ballIsOpen = !ballIsOpen;
    SoundManager::PlayEffect(res::music_sound_11_mp3.str());
    // Off until the slide's callback, so a second press cannot land in the middle of the movement.
    if (menu_) menu_->setEnabled(false);
    stopMoves();
    // The choice rests on the item's tag, not on ballIsOpen: expand and contract keep the tag
    // current even when they are called directly.
    if (ballItem_ && ballItem_->getTag() == 1) toSpriteBallContract();
    else toSpriteBallExpand(false);
}

void MainCityDownBar::CloseBall() {
    // Activating the item runs menuCallBack, so the flag, the sound and the moves change together
    // as in a real press; a closed menu is left alone.
    if (ballIsOpen && ballItem_) ballItem_->activate();
}

// ---------------------------------------------------------------- taps

void MainCityDownBar::SpriteButtonTouchEnded(int tag, Sprite*) {
    if (tag == kBall) {
        SoundManager::PlayEffect(res::music_sound_11_mp3.str());
        // The button goes by its own ballButtonOpen_ and calls expand or contract without passing
        // through menuCallBack, so ballIsOpen does not change here.
        if (ballButtonOpen_) {
            if (ballButton_) ballButton_->SetSpriteButtonDisplayFrame(
                SpriteFrameCache::instance().spriteFrameByName(res::frame_cSpriteBall_png));
            ballButtonOpen_ = false;
            toSpriteBallContract();
        } else {
            if (ballButton_) ballButton_->SetSpriteButtonDisplayFrame(
                SpriteFrameCache::instance().spriteFrameByName(res::frame_oSpriteBall_png));
            ballButtonOpen_ = true;
            toSpriteBallExpand(false);
        }
        return;
    }
    SoundManager::PlayEffect(res::music_sound_13_mp3.str());
    Node* parent = getParent();
    if (!parent) return;
    Node* window = nullptr;
    switch (tag) {
    case kPetInfo:
        if (PetInfoLayer* info = PetInfoLayer::create()) {
            // With the anchor point honoured, the layer's middle lands on the window's centre, at
            // (568, 320) in a window of 1136 by 640.
            info->ignoreAnchorPointForPosition(false);
            info->setAnchorPoint(Vec2(0.5f, 0.5f));
            info->setPosition(win_.width / 2, win_.height / 2);
            window = info;
        }
        break;
    case kKnapsack: window = KnapsackLayer::Create(0); break;
    case kFormation: window = FormationLayer::create(); break;
    case kFriends:
        // Too low a level shows a warning with the level needed, or 0 if the feature has no row,
        // and returns before buildNode changes.
        if (!friendsOpen()) {
            const tagOpenLevelData* row = dataDispatcher.getOpenLevel(static_cast<OpenLevel>(kFriendFeature));
            TouchDispatcherLayer::SShowWarning(parent, FormatText(dataDispatcher.GetStringData(kClosedFeatureText),
                                                                  row ? row->Level : 0),
                                               50, kit::kFont1, 40, Vec2(win_.width / 2, win_.height / 2),
                                               Color3B(255, 255, 255), Vec2(0.5f, 0.5f));
            return;
        }
        window = FriendLayer::create();
        break;
    case kAtlas: window = PetMapLayer::create(); break;
    default: return;
    }
    if (!window) return;
    parent->addChild(window, kWindowZ, tag);
    PrimaryCity::buildNode = tag;
    if (tag == kPetInfo) FunctionalGuide::FunctionGuideDrive();
    if (tag == kFormation && NGLayer::InNG()) advanceGuide(kGuideFullCover);
}
