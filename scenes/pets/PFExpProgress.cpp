/*
 * Shows pet or element experience as a bar with a level plate, and the expected gain blinking
 * beside it. Each PFD_NOTIFICATION_UPDATEFUSION recomputes the level from the base in PFData plus
 * the gain in ms_fusionInfo. A zero payload changes only the gain text, while a nonzero one also
 * runs the bar to its new place. During a run hold_ is told true, and false once it ends or is cut
 * short.
 */
#include "scenes/pets/PFExpProgress.h"

#include "engine/Actions.h"
#include "engine/Label.h"
#include "engine/ProgressTimer.h"
#include "scenes/pets/PFData.h"
#include "ui/KitParts.h"
#include "util/FormatText.h"
#include "util/ResourcePaths.h"

using namespace engine;

namespace {
constexpr int kBlinkTag = 77;
constexpr Size kBarSize(420, 34);
}

PFExpProgress* PFExpProgress::create(bool isElement) {
    return engine::createWithInit<PFExpProgress>([&](PFExpProgress* p) { return p->initWithKind(isElement); });
}

// Passes 0 for the kind of experience this bar doesn't show and reads back only its own half of
// the result.
void PFExpProgress::levelOf(int64_t value, int& level, int64_t& into, int64_t& span) const {
    tagLevelExpInfo info;
    userLocalData.getCurrentLevelExp(element_ ? 0 : value, element_ ? value : 0, info);
    level = element_ ? info.elementLevel : info.petLevel;
    into = element_ ? info.elementExp : info.petExp;
    span = element_ ? info.elementSpan : info.petSpan;
}

// Shares kRunSeconds by distance, so the bar moves at one speed across the level change. From 80
// to 60 of the next level, the parts are 20 and 60, so the first gets a quarter of the time. From
// 100 to 0 there is no distance, and the first part gets it all.
void PFExpProgress::splitRun(float c, float p, float& first, float& second) {
    const float up = 100 - c;
    first = up + p > 0 ? kRunSeconds * up / (up + p) : kRunSeconds;
    second = kRunSeconds - first;
}

bool PFExpProgress::initWithKind(bool isElement) {
    if (!Layer::init()) return false;
    element_ = isElement;
    ignoreAnchorPointForPosition(false);
    setAnchorPoint(Vec2(0, 0.5f));
    setContentSize(kBarSize);
    Node* frame = kit::nineSlice(res::ui2_general_GExpFrame_png, kBarSize);
    frame->setPosition(kBarSize.width / 2, kBarSize.height / 2);
    addChild(frame);
    bar_ = ProgressTimer::create(kit::picture(isElement ? res::ui2_general_GExpProgress2_png : res::ui2_general_GExpProgress_png));
    if (!bar_) return false;
    bar_->setType(ProgressTimer::Type::Bar);
    // Midpoint at the left edge and change along x only: the bar fills from left to right.
    bar_->setMidpoint(Vec2(0, 0.5f));
    bar_->setBarChangeRate(Vec2(1, 0));
    bar_->setPosition(kBarSize.width / 2, kBarSize.height / 2);
    addChild(bar_, 1);
    amount_ = Label::create("", kit::kFont1, 24);
    gain_ = Label::create("", kit::kFont1, 35);
    level_ = Label::create("", kit::kFont1, 26);
    if (!amount_ || !gain_ || !level_) return false;
    // On a dark strip of its own, readable over the filled and the empty track alike.
    Node* strip = kit::nineSlice(res::ui2_PetHouse_captionFrame_png, Size(150, 28));
    strip->setPosition(kBarSize.width / 2, kBarSize.height / 2);
    addChild(strip, 2);
    amount_->setPosition(kBarSize.width / 2, kBarSize.height / 2);
    addChild(amount_, 2);
    gain_->setAnchorPoint(Vec2(0, 0.5f));
    gain_->setPosition(kBarSize.width + 12, kBarSize.height / 2);
    gain_->setColor(Color3B(0, 120, 50));
    addChild(gain_, 2);
    Sprite* plate = kit::picture(res::ui2_PetHouse_levelPlate_png);
    plate->setAnchorPoint(Vec2(1, 0.5f));
    plate->setPosition(-6, kBarSize.height / 2);
    addChild(plate, 1);
    level_->setPosition(plate->getContentSize().width / 2, plate->getContentSize().height / 2);
    plate->addChild(level_);

    int level = 0;
    int64_t into = 0, span = 0;
    levelOf(isElement ? PFData::ms_elementExp : PFData::ms_petExp, level, into, span);
    show(level, into, span);
    return true;
}

void PFExpProgress::show(int level, int64_t into, int64_t span) {
    shownLevel_ = level;
    percent_ = static_cast<float>(UserLocalData::levelBarPercent(into, span));
    bar_->setPercentage(percent_);
    amount_->setString(FormatText("%u/%u", static_cast<unsigned>(into), static_cast<unsigned>(span)));
    level_->setString(FormatText("%u", static_cast<unsigned>(level)));
}

void PFExpProgress::onEnter() {
    Layer::onEnter();
    NotificationCenter::instance().addObserver(this, PFData::PFD_NOTIFICATION_UPDATEFUSION, &PFExpProgress::callFuncForUpdate);
}

void PFExpProgress::onExit() {
    NotificationCenter::instance().removeAllObservers(this);
    // Leaving in the middle of a run gives the touches back.
    if (running_) endRun();
    Layer::onExit();
}

// Called at the end of a run, on a restart and on leaving; running_ ensures that each hold_(true)
// is answered by one hold_(false).
void PFExpProgress::endRun() {
    if (!running_) return;
    running_ = false;
    if (hold_) hold_(false);
}

void PFExpProgress::callFuncForUpdate(const Payload& after) {
    PFData::ms_bProgressChange = after.asInteger() != 0;
    const int64_t base = element_ ? PFData::ms_elementExp : PFData::ms_petExp;
    const int64_t gain = element_ ? PFData::ms_fusionInfo.elementExperience : PFData::ms_fusionInfo.experience;
    int level = 0;
    int64_t into = 0, span = 0;
    levelOf(base + gain, level, into, span);
    // Has to come before show, which overwrites shownLevel_ with the new level. Only the pet bar
    // writes this flag.
    if (!element_) PFData::ms_bLevelUp = level > shownLevel_;

    gain_->stopActionByTag(kBlinkTag);
    // The stopped blink may have left the label in its hidden phase.
    gain_->setVisible(true);
    if (gain == 0) gain_->setString("");
    else {
        gain_->setString(FormatText("+%lld", static_cast<long long>(gain)));
        Action* blink = RepeatForever::create(Blink::create(1, 1));
        blink->setTag(kBlinkTag);
        gain_->runAction(blink);
    }
    if (!PFData::ms_bProgressChange) return;

    // show below overwrites both values and jumps the bar to its end, so they are saved here and
    // the bar is set back to from. The labels show the final figures straight away.
    const float from = percent_;
    const int oldLevel = shownLevel_;
    show(level, into, span);
    bar_->setPercentage(from);
    if (running_) endRun();
    running_ = true;
    if (hold_) hold_(true);
    FiniteTimeAction* run = nullptr;
    if (level == oldLevel) run = ProgressTo::create(kRunSeconds, percent_);
    else {
        float first = 0, second = 0;
        splitRun(from, percent_, first, second);
        // Fills to the top, then starts from empty. A gain of several levels also makes just one
        // such wrap.
        run = Sequence::create(ProgressTo::create(first, 100), ProgressFromTo::create(second, 0, percent_));
    }
    // Drops an older run together with its closing callback, which would otherwise end the new
    // hold too early.
    bar_->stopAllActions();
    bar_->runAction(Sequence::create(run, CallFunc::create([this] { endRun(); })));
}
