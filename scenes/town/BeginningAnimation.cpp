/*
 * Plays a two-picture story as a chain of actions in which each step starts the next.
 * PlayAnimation stores the window size and starts picture 0; playPicture grows it, holds it and
 * calls pictureDone, which shrinks it towards a corner. After picture 0 that leads to picture 1,
 * after picture 1 to the help panel and a notification. pictures_ carries each sprite from
 * playPicture to pictureDone, and win_ must be set before the first picture is placed.
 */
#include "scenes/town/BeginningAnimation.h"

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/NotificationCenter.h"
#include "engine/ProgressTimer.h"
#include "scenes/town/NGLayer.h"
#include "scenes/town/NGXiaoming.h"
#include "ui/KitParts.h"
#include "ui/TouchDispatcherLayer.h"
#include "util/ResourcePaths.h"

using namespace engine;

namespace {
constexpr float kGrowSeconds = 0.15f;
constexpr float kTurnSeconds = 0.05f;
constexpr float kShrunk = 0.6f;
constexpr float kNextPictureWait = 0.05f;
constexpr uint8_t kPanelDim = 50;

const res::Path* const kPictures[] = {&res::ui2_newbieguide_newbieGuidePic1_png,
                                      &res::ui2_newbieguide_newbieGuidePic2_png};
const res::Path* const kCaptions[] = {&res::ui2_character_chrGuidePic1_png, &res::ui2_character_chrGuidePic2_png};
// Where each picture goes to make room for the next: its top left, then its lower right corner.
const Vec2 kShrinkAnchor[] = {Vec2(0, 1), Vec2(1, 0)};
}  // namespace

BeginningAnimation* BeginningAnimation::create() { return createWith<BeginningAnimation>(); }

bool BeginningAnimation::init() {
    if (!Layer::init()) return false;
    if (TouchDispatcherLayerChild* blocker = TouchDispatcherLayerChild::Create(true, NGLayer::kPriority))
        addChild(blocker, 0);
    addChild(LayerColor::create(Color4B(0, 0, 0, 255)), 0);
    return true;
}

void BeginningAnimation::addCaption(Sprite* picture, const std::string& caption, float wait, float reveal) {
    // A missing picture, bar image or timer just ends the call, so the story goes on without that
    // caption.
    if (!picture) return;
    Sprite* bar = Sprite::create(caption);
    if (!bar) return;
    ProgressTimer* timer = ProgressTimer::create(bar);
    if (!timer) return;
    timer->setType(ProgressTimer::Type::Bar);
    // The midpoint at x = 0 and a change rate along x alone pin the bar's left edge and let it
    // open to the right at full height.
    timer->setMidpoint(Vec2(0, 0.5f));
    timer->setBarChangeRate(Vec2(1, 0));
    timer->setPercentage(0);
    timer->setAnchorPoint(Vec2(0.5f, 0));
    timer->setPosition(picture->getContentSize().width / 2, 10);
    picture->addChild(timer, 1);
    timer->runAction(Sequence::create(DelayTime::create(wait), ProgressTo::create(reveal, 100), DelayTime::create(0.5f),
                                      RemoveSelf::create()));
}

void BeginningAnimation::PlayAnimation() {
    win_ = Director::instance().getWinSize();
    playPicture(0);
}

void BeginningAnimation::playPicture(int index) {
    if (index < 0 || index > 1) return;
    Sprite* picture = kit::picture(*kPictures[index]);
    picture->setPosition(win_.width / 2, win_.height / 2);
    picture->setScale(0.001f);
    picture->setOpacity(0);
    addChild(picture, 1);
    pictures_[index] = picture;
    // The caption lasts 0.35 + 1.25 + 0.5 = 2.1 s, while the picture grows and stays for 0.15 + 2
    // = 2.15 s, so the caption is gone just before the shrinking starts. Keep this sum in mind
    // when changing kPictureStays.
    addCaption(picture, *kCaptions[index], 0.35f, 1.25f);
    // Three full turns of 0.05 s take 0.15 s, the same as the fade and the growth, so the picture
    // lands upright at full size.
    picture->runAction(Sequence::create(
        Spawn::create(FadeIn::create(kGrowSeconds), ScaleTo::create(kGrowSeconds, 1),
                      Repeat::create(RotateBy::create(kTurnSeconds, 360), 3)),
        DelayTime::create(kPictureStays), CallFunc::create([this, index] { pictureDone(index); })));
}

void BeginningAnimation::pictureDone(int index) {
    Sprite* picture = pictures_[index];
    if (!picture) return;
    // Re-anchored at a corner without moving, then shrunk towards it.
    const Size s = picture->getContentSize();
    const Vec2 anchor = kShrinkAnchor[index];
    const Vec2 old = picture->getAnchorPoint();
    picture->setAnchorPoint(anchor);
    // The position moves by the anchor's change times the size, which is exact because the picture
    // is at scale 1 here. A 600 by 400 picture centred at (480, 320) with anchor (0, 1) moves to
    // (180, 520), where its top left corner already was.
    picture->setPosition(picture->getPositionX() + (anchor.x - old.x) * s.width,
                         picture->getPositionY() + (anchor.y - old.y) * s.height);
    if (index == 0) {
        picture->runAction(Sequence::create(ScaleTo::create(kGrowSeconds, kShrunk), DelayTime::create(kNextPictureWait),
                                            CallFunc::create([this] { playPicture(1); })));
        return;
    }
    picture->runAction(Sequence::create(ScaleTo::create(kGrowSeconds, kShrunk), CallFunc::create([this] {
                                            if (NGXiaoming* panel = NGXiaoming::create()) {
                                                panel->setColor(Color3B(0, 0, 0));
                                                panel->setOpacity(kPanelDim);
                                                panel->InitWithType(NGTYPE_HELP);
                                                addChild(panel, 2);
                                            }
                                            // Posted even when the panel could not be created, so
                                            // listeners still learn that the story has ended.
                                            NotificationCenter::instance().post(
                                                NGLayer::NG_NOTIFICATION_SHOW_FULLCOVER_AUTO,
                                                Payload::integer(NGLayer::kAutoShowHidden));
                                        })));
}
