#pragma once
// The hub's ball menu: a ball that opens and closes a strip of five menu icons (pet detail,
// knapsack, formation, friends, atlas), and a badge that counts pending friend requests.
// The hub places it at the bottom of the window and tells it the request count.
#include "engine/Sprite.h"
#include "ui/Delegates.h"

namespace engine {
class FiniteTimeAction;
class Label;
class Menu;
class MenuItemSprite;
}  // namespace engine
class SpriteButton;

class MainCityDownBar : public engine::Sprite, public SpriteButtonDelegate {
public:
    enum Tag { kPetInfo = 0, kKnapsack = 1, kFormation = 2, kFriends = 3, kAtlas = 4, kBall = 5 };
    static constexpr int kWindowZ = 10000;
    static constexpr int kFriendFeature = 120;
    static constexpr float kStripOpenX = -960;   // the strip, from the bar's right edge
    static constexpr float kStripClosedX = 0;
    static constexpr float kBallOpenFromRight = 1040;
    static constexpr float kBallClosedFromRight = 300;

    static bool ballIsOpen;

    static MainCityDownBar* create();
    bool init() override;
    void onExit() override;
    const char* typeName() const override { return "MainCityDownBar"; }

    // The friend-request badge: hidden while the friends feature is closed.
    void setNumber(int n);
    void setHide(bool shown);
    // Closes the menu when it is open.
    void CloseBall();
    void toSpriteBallExpand(bool quiet);
    void toSpriteBallContract();
    void menuCallBack(engine::Node* sender);
    void SpriteButtonTouchEnded(int tag, engine::Sprite* button) override;

    engine::MenuItemSprite* ballItem() const { return ballItem_; }
    engine::Menu* ballMenu() const { return menu_; }
    engine::Node* strip() const { return strip_; }
    SpriteButton* icon(int tag) const { return tag >= 0 && tag < 5 ? icons_[tag] : nullptr; }
    SpriteButton* ballButton() const { return ballButton_; }
    engine::Sprite* badge() const { return badge_; }
    engine::Label* badgeLabel() const { return badgeLabel_; }

private:
    void playBall(const char* frameFormat, engine::FiniteTimeAction* then);
    engine::Vec2 ballPosition(bool open) const;
    engine::Vec2 stripPosition(bool open) const;
    void stopMoves();

    engine::Size win_;
    engine::Node* strip_ = nullptr;
    engine::Menu* menu_ = nullptr;
    engine::MenuItemSprite* ballItem_ = nullptr;
    SpriteButton* ballButton_ = nullptr;
    SpriteButton* icons_[5] = {};
    engine::Sprite* badge_ = nullptr;
    engine::Label* badgeLabel_ = nullptr;
    bool ballButtonOpen_ = false;
};
