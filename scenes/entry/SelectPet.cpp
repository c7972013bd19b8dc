/*
 * Lets a new player look at three starter pets and confirm one. A tap on a ball and a tap on a
 * side button both end in menuCallBack, which swaps the shown picture, its description panel and
 * the light, and updates chosen_ and the buttons. Confirming sends chosen_, a position rather than
 * a pet id, to the server. The answer arrives as a notification at getFirstPetResult, which warns
 * or hands over to the loading scene for the main city. The panel is laid out from estimated text
 * heights, so its size and its rows depend on the same line count.
 */
#include "scenes/entry/SelectPet.h"

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "engine/Actions.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "net/NetDispatcher.h"
#include "net/messages/LoginPlayerNotifications.h"
#include "scenes/entry/LoadScene.h"
#include "ui/KitParts.h"
#include "ui/StretchButton.h"
#include "ui/TouchDispatcherLayer.h"
#include "ui/WindowLayout.h"
#include "util/ResourcePaths.h"
#include "util/SoundManager.h"
#include "util/TextureManager2.h"

using engine::Director;
using engine::Size;
using engine::Vec2;

namespace {

// The three pets: template id, element icon on the ball, panel row, picture and name picture.
struct PetChoice {
    // Stored on the ball as its user data and looked up again by choiceOf when the ball is tapped.
    int petId;
    const res::Path* element;
    // The key for GetPetData when the panel is filled; it is a different number from petId, so the
    // two cannot be exchanged.
    int panelRow;
    const res::Path* picture;
    const res::Path* name;
    // Horizontal place of the panel's left edge, counted from the left edge of the pet picture
    // because the panel is its child. A negative value puts the panel's left edge to the left of
    // the picture.
    float panelX;
    // Which of the three places the pet stands in; this is the value kept in chosen_ and sent on
    // confirming.
    int position;
};
const PetChoice kMiddlePet{3857, &res::ui2_general_iconGrass_png, 100, &res::ui2_SelectPet_sprout_png,
                        &res::ui2_character_chrYemiao_png, -280, SelectPet::kMiddle};
const PetChoice kLeftPet{3874, &res::ui2_general_iconFire_png, 102, &res::ui2_SelectPet_drake_png,
                         &res::ui2_character_chrHuoyanxi_png, 573, SelectPet::kLeft};
const PetChoice kRightPet{3891, &res::ui2_general_iconWater_png, 101, &res::ui2_SelectPet_tortoise_png,
                          &res::ui2_character_chrBolangui_png, -443, SelectPet::kRight};
const PetChoice* choiceOf(int petId) {
    for (const PetChoice* c : {&kMiddlePet, &kLeftPet, &kRightPet})
        if (c->petId == petId) return c;
    return nullptr;
}
const res::Path* nameOfRow(int row) {
    for (const PetChoice* c : {&kMiddlePet, &kLeftPet, &kRightPet})
        if (c->panelRow == row) return c->name;
    return nullptr;
}

// A style outside 1 to 4 gives null, and the panel then shows the style title without an icon.
// elementIcon follows the same rule for 1 to 5.
const char* styleIcon(int style) {
    switch (style) {
    case 1: return res::ui2_formation_iconAttack_png.c_str();
    case 2: return res::ui2_formation_iconDefense_png.c_str();
    case 3: return res::ui2_formation_iconCure_png.c_str();
    case 4: return res::ui2_formation_iconAverage_png.c_str();
    default: return nullptr;
    }
}
const char* elementIcon(int type) {
    switch (type) {
    case 1: return res::ui2_general_iconGrass_png.c_str();
    case 2: return res::ui2_general_iconThunder_png.c_str();
    case 3: return res::ui2_general_iconWind_png.c_str();
    case 4: return res::ui2_general_iconWater_png.c_str();
    case 5: return res::ui2_general_iconFire_png.c_str();
    default: return nullptr;
    }
}
// An unknown skill gives an empty text, so the panel can still be measured and built with a blank
// description.
std::string skillDescription(unsigned skillId) {
    const tagSkillData* skill = dataDispatcher.GetSkillData(static_cast<int>(skillId));
    return skill ? skill->Memo : std::string();
}
std::string skillName(unsigned skillId) {
    const tagSkillData* skill = dataDispatcher.GetSkillData(static_cast<int>(skillId));
    return skill ? skill->Name : std::string();
}
using kit::LayoutRow;
// On the window; the index of a row is the index of its node.
enum Row { kTitleRow = 1, kConfirmRow, kLeftRow, kRightRow };
// The order must match Row, whose values start at 1 because entry 0 is the background. init picks
// nodes by these indices and casts three of them to StretchButton without a check, so a row
// inserted in the middle needs its enum value too.
constexpr LayoutRow kRows[] = {
    LayoutRow::picture(res::ui2_SelectPet_selectPetBk_png, {0, 0}).from(0.5f, 0.5f),
    LayoutRow::picture(res::ui2_character_chooseStartPet_png, {0, -80}).from(0.5f, 1),
    LayoutRow::button(res::ui2_SelectPet_decitionBtn1_png, {0, 85}, SelectPet::kConfirmTag).from(0.5f, 0).z(2),
    LayoutRow::button(res::ui2_SelectPet_select_png, {-300, 95}, SelectPet::kLeftTag).from(0.5f, 0).z(2),
    LayoutRow::button(res::ui2_SelectPet_select_png, {300, 95}, SelectPet::kRightTag).from(0.5f, 0).z(2),
};

// Keeps the look and the touch state together, so a grey button does not react either.
void greyButton(StretchButton* b, bool grey) {
    if (!b) return;
    b->SetGray(grey);
    b->SetEnabled(!grey);
}
}  // namespace

engine::Scene* SelectPet::scene() {
    engine::Scene* s = engine::Scene::create();
    if (SelectPet* layer = create()) s->addChild(layer);
    return s;
}

SelectPet* SelectPet::create() { return engine::createWith<SelectPet>(); }

bool SelectPet::init() {
    if (!BaseLayer::init()) return false;
    schedule(&SelectPet::Dispatcher, 0.1f);
    chosen_ = kNone;
    // Negative means that no pet has been looked at yet; the first call of menuCallBack that finds
    // a pet sets it to 1 and unlocks the confirm button.
    firstChoice_ = -1;
    confirmEnabled_ = false;
    const Size win = Director::instance().getWinSize();
    middlePos_ = Vec2(win.width / 2, win.height / 2 + 70);
    leftPos_ = Vec2(win.width / 2 - 350, win.height / 2 + 70);
    rightPos_ = Vec2(win.width / 2 + 350, win.height / 2 + 70);

    const std::vector<engine::Node*> nodes = kit::buildLayout(this, kRows, this);
    title_ = nodes[kTitleRow];
    title_->runAction(engine::RepeatForever::create(engine::Sequence::create(
        {engine::FadeTo::create(0.5f, 50), engine::FadeTo::create(0.5f, 255)})));
    confirm_ = static_cast<StretchButton*>(nodes[kConfirmRow]);
    left_ = static_cast<StretchButton*>(nodes[kLeftRow]);
    right_ = static_cast<StretchButton*>(nodes[kRightRow]);
    // Both side buttons use the same picture, so the right one is turned half a circle.
    right_->setRotation(180);
    for (StretchButton* b : {confirm_, left_, right_}) greyButton(b, true);

    // Middle, left, right: positions, ids, balls_ and the lookup in ball() all rely on this order.
    const Vec2 positions[3] = {middlePos_, leftPos_, rightPos_};
    const int ids[3] = {kMiddlePet.petId, kLeftPet.petId, kRightPet.petId};
    for (int i = 0; i < 3; ++i) {
        balls_[i] = createSpriteBall(positions[i], ids[i]);
        engine::Menu* menu = engine::Menu::create({balls_[i]});
        // With the menu at the origin, a ball's own position can be used as a position in the
        // layer, which menuCallBack does when it places the pet picture.
        menu->setPosition(0, 0);
        menu->setUserObject(balls_[i]);
        addChild(menu, 1);
    }
    for (int i = 0; i < 3; ++i) {
        engine::Sprite* arrow = kit::picture(res::ui2_newbieguide_guideArrow_png);
        arrow->setFlipY(true);
        arrow->setPosition(positions[i].x, positions[i].y + 150);
        // The two moves cancel out, so an arrow returns to its start after each second and does
        // not drift.
        arrow->runAction(engine::RepeatForever::create(engine::Sequence::create(
            {engine::MoveBy::create(0.5f, Vec2(0, 60)), engine::MoveBy::create(0.5f, Vec2(0, -60))})));
        addChild(arrow, 3);
        arrows_[i] = arrow;
    }
    return true;
}

engine::MenuItemSprite* SelectPet::createSpriteBall(const Vec2& point, int petId) {
    engine::MenuItemSprite* item = engine::MenuItemSprite::create(
        kit::picture(res::ui2_SelectPet_petBall_png), kit::picture(res::ui2_SelectPet_petBall_png),
        [this](engine::Node* sender) { menuCallBack(sender); });
    // The id itself is packed into the pointer value; nothing is allocated and the pointer must
    // not be dereferenced. menuCallBack converts it back through intptr_t.
    item->setUserData(reinterpret_cast<void*>(static_cast<intptr_t>(petId)));
    item->setPosition(point);
    if (const PetChoice* c = choiceOf(petId)) {
        engine::Sprite* element = kit::picture(*c->element);
        element->setPosition(10, 10);
        element->setScale(1.5f);
        item->addChild(element, 100);
    }
    return item;
}

engine::MenuItemSprite* SelectPet::ball(int position) const {
    switch (position) {
    case kMiddle: return balls_[0];
    case kLeft: return balls_[1];
    case kRight: return balls_[2];
    default: return nullptr;
    }
}

void SelectPet::onEnter() {
    BaseLayer::onEnter();
    if (!engine::AudioEngine::instance().isBackgroundMusicPlaying())
        SoundManager::PlayBackSound(res::music_Music_4_mp3, true);
    engine::NotificationCenter::instance().addObserver(this, LoginPlayerNotification::kChangeFirstPet,
                                                       &SelectPet::getFirstPetResult);
}

void SelectPet::onExit() {
    engine::NotificationCenter::instance().removeObserver(this, LoginPlayerNotification::kChangeFirstPet);
    TextureManager2::SharedTextureManager()->removeUnusedRes();
    BaseLayer::onExit();
}

void SelectPet::Dispatcher(float) { netDispatcher.RunDispatcher(); }

// Shows the pet of the given ball. The hints, arrows and title, go away for good at the first
// choice. On later choices the previous ball is released and the old picture and light are removed
// before new ones are added under the same tags; the old panel goes with the picture, its parent.
// A sender that is no ball or has no known pet id changes nothing.
void SelectPet::menuCallBack(engine::Node* node) {
    auto* item = dynamic_cast<engine::MenuItemSprite*>(node);
    if (!item) return;
    const PetChoice* c = choiceOf(static_cast<int>(reinterpret_cast<intptr_t>(item->getUserData())));
    if (!c) return;
    for (engine::Node* arrow : arrows_) {
        if (!arrow) continue;
        arrow->stopAllActions();
        arrow->setVisible(false);
    }
    if (title_) {
        title_->stopAllActions();
        title_->setVisible(false);
    }
    if (firstChoice_ < 0) {
        firstChoice_ = 1;
        confirmEnabled_ = true;
        greyButton(confirm_, false);
    } else {
        if (shown_) shown_->unselected();
        removeChildByTag(kPetPictureTag);
        removeChildByTag(kLightTag);
    }
    shown_ = item;
    setUserObject(item);

    const Size win = Director::instance().getWinSize();
    Vec2 at = item->getPosition();
    // The left picture stands 50 further out than its ball, so 400 left of the window's centre
    // instead of 350.
    if (c->position == kLeft) at.x -= 50;
    engine::Node* pet = createPetAndIntroduction(*c->picture, at, c->panelRow, Vec2(c->panelX, 0));
    addChild(pet, 4, kPetPictureTag);
    // The side button that would lead past the end is greyed; for the middle pet both are live.
    greyButton(left_, c->position == kLeft);
    greyButton(right_, c->position == kRight);
    chosen_ = c->position;

    engine::Sprite* light = kit::picture(res::ui2_SelectPet_lightSource_png);
    light->setAnchorPoint(Vec2(0.5f, 1));
    // Anchored at its top centre, the light hangs from the window's upper edge straight above the
    // pet.
    light->setPosition(pet->getPositionX(), win.height);
    addChild(light, 5, kLightTag);
}

// Moves one place along left, middle, right. From either end the step is to the middle whichever
// button was used, which is enough because menuCallBack greys the outward one. Going through
// menuCallBack keeps this path and a direct tap on a ball in the same state.
void SelectPet::selectBtnCallBack(int position, bool right) {
    int next = kNone;
    if (position == kLeft || position == kRight) next = kMiddle;
    else if (position == kMiddle) next = right ? kRight : kLeft;
    if (engine::MenuItemSprite* b = ball(next)) menuCallBack(b);
}

void SelectPet::StrectButtonTouchEnded(int tag, engine::Node*) {
    switch (tag) {
    case kConfirmTag:
        if (chosen_ != kNone) netDispatcher.ChoiceFirstPet(chosen_);
        break;
    case kLeftTag: selectBtnCallBack(chosen_, false); break;
    case kRightTag: selectBtnCallBack(chosen_, true); break;
    default: break;
    }
}

engine::Node* SelectPet::createPetAndIntroduction(const std::string& picture, const Vec2& point, int panelRow,
                                                  const Vec2& panelPosition) {
    const Size win = Director::instance().getWinSize();
    engine::Sprite* pet = kit::picture(picture);
    pet->setPosition(point);
    engine::Node* panel = setPetAttribute(panelRow);
    panel->setAnchorPoint(Vec2(0, 1));
    // Puts the panel's top at the window's top whatever the picture's height. In a window 960 high
    // the pet's centre is at 550; a picture 400 high has its bottom at 350, the panel goes to 200
    // + 960 - 550 = 610 above that, and 350 + 610 is 960.
    panel->setPosition(panelPosition.x, pet->getContentSize().height / 2 + win.height - point.y);
    pet->addChild(panel);
    return pet;
}

int SelectPet::descriptionLines(const std::string& description) {
    return static_cast<int>((description.size() / 3 * 25 + 75) / 450);
}

engine::Node* SelectPet::setSkillString(unsigned skillId, int, int* height) {
    const std::string description = skillDescription(skillId);
    engine::Label* label = engine::Label::create(description, kit::kFont1, 25, Size(450, 0),
                                                 engine::TextHAlignment::Left, engine::TextVAlignment::Top);
    // Two lines are added to the rounded-down estimate, so 180 bytes reserve (3 + 2) * 25 = 125
    // and an empty text 50. The caller spaces the next title by this figure, not by the label's
    // real size.
    if (height) *height = (descriptionLines(description) + 2) * 25;
    return label;
}

// Height of the whole panel: a fixed 597 plus 25 for each estimated line of the three
// descriptions. Three texts of 180 bytes come to 9 lines and 822. The three blanks in front count
// as one more character, so the estimate here is never below the one in setSkillString. Without
// pet data the lines come to 0 and the height is 597.
int SelectPet::getBkSize(int panelRow) {
    const tagPetData* pet = dataDispatcher.GetPetData(panelRow);
    int lines = 0;
    if (pet) {
        for (int skill : {pet->InnateSkillFrist, pet->InnateSkillSecond, pet->InnateSkillThird})
            lines += descriptionLines("   " + skillDescription(static_cast<unsigned>(skill)));
    } else {
        lines = 3 * descriptionLines("   ");
    }
    return 25 * lines + 597;
}

engine::Node* SelectPet::setPetAttribute(int panelRow) {
    // Offsets in this method are meant from the top, but y grows upwards, so they are subtracted
    // from the panel height P.
    const float P = static_cast<float>(getBkSize(panelRow));
    engine::Node* panel = kit::nineSlice(res::ui2_SelectPet_contentFrame_png, Size(kPanelWidth, P));
    const tagPetData* pet = dataDispatcher.GetPetData(panelRow);
    if (const res::Path* name = nameOfRow(panelRow)) {
        engine::Sprite* s = kit::picture(*name);
        s->setPosition(kPanelWidth / 2.0f, P - 80);
        panel->addChild(s);
    }
    // Without pet data the panel holds at most the name picture.
    if (!pet) return panel;

    engine::Sprite* styleTitle = kit::picture(res::ui2_character_chrStyleTitle_png);
    styleTitle->setPosition(100, P - 150);
    panel->addChild(styleTitle);
    if (const char* icon = styleIcon(pet->Career)) {
        engine::Sprite* s = kit::picture(icon);
        s->setScale(0.6f);
        s->setPosition(styleTitle->getContentSize().width + 50, styleTitle->getContentSize().height / 2);
        styleTitle->addChild(s);
    }
    engine::Sprite* elementTitle = kit::picture(res::ui2_character_chrElementTitle_png);
    elementTitle->setPosition(100, P - 220);
    panel->addChild(elementTitle);
    const tagElementData* element = dataDispatcher.GetElementData(pet->ElementID);
    if (const char* icon = element ? elementIcon(element->ElementType) : nullptr) {
        engine::Sprite* s = kit::picture(icon);
        s->setScale(0.55f);
        s->setPosition(elementTitle->getContentSize().width + 50, elementTitle->getContentSize().height / 2);
        elementTitle->addChild(s);
    }

    const res::Path* titles[3] = {&res::ui2_character_chrTalentTitle1_png, &res::ui2_character_chrTalentTitle2_png,
                                  &res::ui2_character_chrTalentTitle3_png};
    const int skills[3] = {pet->InnateSkillFrist, pet->InnateSkillSecond, pet->InnateSkillThird};
    engine::Sprite* t[3];
    for (int i = 0; i < 3; ++i) t[i] = kit::picture(*titles[i]);
    int h[3] = {};
    engine::Node* d[3];
    // The descriptions are made before anything is placed, because the height of each one decides
    // where the next title goes.
    for (int i = 0; i < 3; ++i) d[i] = setSkillString(static_cast<unsigned>(skills[i]), 1, &h[i]);
    const float t1 = t[0]->getContentSize().height, t2 = t[1]->getContentSize().height,
                t3 = t[2]->getContentSize().height;
    // k1 and k2 are the depths at which the first and second descriptions end. With titles 40 high
    // and descriptions of 125, the first title is centred at 290 and its text runs from 315 to
    // 440, which is k1. The second title is then centred at 465 and its text ends at k2 = 615,
    // which puts the third title at 645.
    const int k1 = static_cast<int>(290 + h[0] + t1 / 2 + 5);
    const int k2 = static_cast<int>(k1 + h[1] + t2 + 10);
    const float y[3] = {P - 290, P - k1 - t2 / 2 - 5, P - k2 - t3 / 2 - 10};
    for (int i = 0; i < 3; ++i) {
        t[i]->setPosition(100, y[i]);
        panel->addChild(t[i]);
        engine::Label* name = engine::Label::create(skillName(static_cast<unsigned>(skills[i])), kit::kFont1, 28);
        name->setAnchorPoint(Vec2(0, 0.5f));
        name->setColor(engine::Color3B(255, 127, 0));
        name->setPosition(158, y[i]);
        panel->addChild(name);
        d[i]->setAnchorPoint(Vec2(0, 1));
        // The description hangs from its title, starting 5 below the title's lower edge; the 5 in
        // k1 accounts for that gap.
        d[i]->setPosition(10, -5);
        t[i]->addChild(d[i]);
    }
    return panel;
}

// Here status 0 is the refusal and any other value goes on, unlike the portrait screen, where 1
// alone is success. A refusal leaves the choice and the buttons as they are, so the player can
// confirm again.
void SelectPet::getFirstPetResult(const engine::Payload& p) {
    if (p.asStatus() == 0) {
        const Size win = Director::instance().getWinSize();
        TouchDispatcherLayer::SShowWarning(this, dataDispatcher.GetStringData(kRefusedTextId), 50, kit::kFont1, 30,
                                           Vec2(win.width / 2, 185), engine::Color3B(255, 255, 255),
                                           Vec2(0.5f, 0.5f));
        return;
    }
    // Prepared only once accepted: a dropped loading scene would leave the hub's list registered.
    TextureManager2::SharedTextureManager()->SetScene(JUMPSCENE_PRIMARYCITY);
    LoadScene* loading = LoadScene::Create(false, 0);
    // If no loading layer can be made, this screen stays and the account data and the music are
    // left alone.
    if (!loading) return;
    engine::Scene* next = engine::Scene::create();
    next->addChild(loading);
    // The saved login becomes the current one before the city's resources start loading.
    userLocalData.account = userLocalData.savedAccount;
    userLocalData.password = userLocalData.savedPassword;
    loading->LoadPrimaryCityRes();
    engine::AudioEngine::instance().stopBackgroundMusic();
    Director::instance().replaceScene(next);
}
