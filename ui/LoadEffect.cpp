/*
 * Runs the busy indicator on two timers that start when the layer enters the stage: one steps the
 * bar and sets off the element animation when it is full, the other adds dots to the text.
 * changeType builds the pictures for a style and leaves the layer hidden; setType clears the old
 * ones first, rebuilds and schedules show. The timers do not depend on visibility, so show resets
 * both counters to begin a fresh cycle.
 */
#include "ui/LoadEffect.h"

#include <cstdio>
#include <vector>

#include "data/DataDispatcher.h"
#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/Director.h"
#include "engine/SpriteFrameCache.h"
#include "ui/KitParts.h"
#include "util/ResourcePaths.h"

using namespace engine;

namespace {
// The paths are references, so the resource constants must outlive the table.
struct Style {
    const char* baseName;
    const res::Path& bar;
    const res::Path& panel;
    const res::Path& frameList;
    const res::Path& framePicture;
    const char* frameFormat;
    int frames;
};

// The order is the style number minus one: style 3 reads the third entry. The last value is the
// number of frames, which are numbered from 0.
const Style kStyles[] = {
    {"grassLoadingBg", res::ui2_baseLayer_grassLoadingBg1_png, res::ui2_baseLayer_grassLoadingBg2_png,
     res::ui2_baseLayer_Cao_xulie0_plist, res::ui2_baseLayer_Cao_xulie0_png, "Cao_xulie%d.png", 20},
    {"fireLoadingBg", res::ui2_baseLayer_fireLoadingBg1_png, res::ui2_baseLayer_fireLoadingBg2_png,
     res::ui2_baseLayer_Huo_xulie0_plist, res::ui2_baseLayer_Huo_xulie0_png, "Huo_xulie%d.png", 8},
    {"thunderLoading", res::ui2_baseLayer_thunderLoading1_png, res::ui2_baseLayer_thunderLoading2_png,
     res::ui2_baseLayer_Lei_xulie0_plist, res::ui2_baseLayer_Lei_xulie0_png, "Lei_xulie%d.png", 4},
    {"waterLoadingBg", res::ui2_baseLayer_waterLoadingBg1_png, res::ui2_baseLayer_waterLoadingBg2_png,
     res::ui2_baseLayer_Shui_xulie0_plist, res::ui2_baseLayer_Shui_xulie0_png, "Shui_xulie%d.png", 10},
};

// Pictures of a style outside 1..4 are style 1's; it keeps its own number (and so no animation).
const Style& pictures(int style) { return kStyles[(style >= 1 && style <= 4) ? style - 1 : 0]; }
// Null outside 1..4, which makes setPercent skip the animation even though pictures() still
// supplies a picture set.
const Style* animation(int style) { return (style >= 1 && style <= 4) ? &kStyles[style - 1] : nullptr; }

constexpr float kFontSize = 35;
constexpr float kAnimDelay = 0.1f;
constexpr float kThunderInset = 25;
}  // namespace

LoadEffect* LoadEffect::Create(int style) {
    return engine::createWithInit<LoadEffect>([&](LoadEffect* effect) {
        effect->text_.clear();
        return effect->init(style);
    });
}

bool LoadEffect::init(int style) {
    dots_ = 0;
    text_ = dataDispatcher.GetStringData(kTextId);
    changeType(style);
    return true;
}

std::string LoadEffect::getEffectName(int style) { return pictures(style).baseName; }

// Expects a layer without children: it overwrites the part pointers and adds new nodes, but
// removes nothing. setType empties the layer before calling it.
void LoadEffect::changeType(int style) {
    percent_ = 0;
    style_ = style;
    // Just forgets the sprite; it belonged to the old panel and goes with it.
    anim_ = nullptr;
    const Style& s = pictures(style);

    // The layer's own init makes it window-sized again; how its owner placed it stays.
    const bool ignoreAnchor = isIgnoreAnchorPointForPosition();
    const Vec2 anchor = getAnchorPoint();
    Layer::init();
    // On the first build there is no owner's placement to restore, so the values set by
    // Layer::init stay.
    if (built_) {
        ignoreAnchorPointForPosition(ignoreAnchor);
        setAnchorPoint(anchor);
    }
    built_ = true;
    const Size win = Director::instance().getWinSize();
    setContentSize(win);

    Node* dim = kit::nineSlice(res::ui2_general_GLayerBg_png, win);
    dim->setAnchorPoint(Vec2(0.5f, 0.5f));
    dim->setPosition(win.width / 2, win.height / 2);
    addChild(dim);

    panel_ = kit::picture(s.panel);
    panel_->setPosition(win.width / 2, win.height / 2);
    addChild(panel_);

    bar_ = ProgressTimer::create(kit::picture(s.bar));
    bar_->setPosition(getContentSize().width / 2, getContentSize().height / 2);
    bar_->setType(ProgressTimer::Type::Bar);
    // The bar grows in height only, and the midpoint at y 0 pins its lower edge, so it fills
    // upwards.
    bar_->setBarChangeRate(Vec2(0, 1));
    bar_->setMidpoint(Vec2(0.5f, 0));
    bar_->setPercentage(0);
    addChild(bar_);

    label_ = Label::create(dataDispatcher.GetStringData(kTextId), kit::kFont1, kFontSize);
    if (label_) {
        // Anchored at its left edge, so the text does not shift as dots are added.
        label_->setAnchorPoint(Vec2(0, 0.5f));
        label_->setPosition(0, -60);
        panel_->addChild(label_);
    }

    setVisible(false);
}

void LoadEffect::setType(int style) {
    // A new wait starts its own 2 s; an appearance still pending from the last one is dropped.
    stopAllActions();
    // From here until changeType has run, the part pointers refer to removed nodes; nothing may
    // use them in between.
    removeAllChildren(true);
    changeType(style);
    runAction(Sequence::create(DelayTime::create(kShowDelay), CallFunc::create([this] { show(); })));
}

void LoadEffect::show() {
    setVisible(true);
    percent_ = 0;
    dots_ = 0;
    // The text follows its dot count, so a restart does not run on past three dots.
    text_ = dataDispatcher.GetStringData(kTextId);
    if (label_) label_->setString(text_);
}

void LoadEffect::hideEffect() {
    if (anim_) anim_->setVisible(false);
}

void LoadEffect::createAnim(const std::string& framePicture, const std::string& frameList,
                            const std::string& frameFormat, int frames, float delay) {
    // hideEffect merely hides a finished animation, so the sprite of the last full bar is still
    // here and is removed before a new one is made.
    if (anim_) {
        anim_->removeFromParentAndCleanup(true);
        anim_ = nullptr;
    }
    if (!panel_) return;
    auto& cache = SpriteFrameCache::instance();
    cache.addSpriteFramesWithFile(frameList, framePicture);

    anim_ = Sprite::create();
    panel_->addChild(anim_);

    std::vector<SpriteFrame*> list;
    char name[128];
    for (int i = 0; i < frames; ++i) {
        std::snprintf(name, sizeof name, frameFormat.c_str(), i);
        // A frame missing from the sheet is skipped and shortens the animation. If none is found,
        // the sprite stays empty and no action runs.
        if (SpriteFrame* f = cache.spriteFrameByName(name)) list.push_back(f);
    }
    if (!list.empty()) {
        anim_->setDisplayFrame(list.front());
        Animation* a = Animation::createWithSpriteFrames(list, delay);
        // Plays once and then hides. 20 frames at 0.1 s take 2 s, about as long as the bar needs
        // to fill again.
        anim_->runAction(Sequence::create(Animate::create(a), CallFunc::create([this] { hideEffect(); })));
    }
    const Size ps = panel_->getContentSize();
    // Centred on the panel's top edge, except for style 3, which sits 25 in from the right: at a
    // panel width of 400 that is x 375 instead of 200.
    anim_->setPosition(style_ == 3 ? ps.width - kThunderInset : ps.width / 2, ps.height);
}

void LoadEffect::setPercent(float) {
    // The check comes before the step, so the count runs 1 to 101 and then starts again at 1. It
    // equals 100 once per round, which starts one animation per round.
    if (percent_ > 100) percent_ = 0;
    ++percent_;
    if (percent_ == 100) {
        if (const Style* s = animation(style_)) createAnim(s->framePicture, s->frameList, s->frameFormat, s->frames, kAnimDelay);
    }
    if (bar_) bar_->setPercentage(static_cast<float>(percent_));
}

void LoadEffect::setLabelText(float) {
    ++dots_;
    // The dot count goes 1, 2, 3, 0 and repeats, which at 0.5 s a step takes 2 s. At 0 the text is
    // fetched anew to drop its dots.
    if (dots_ > 3) {
        dots_ = 0;
        text_ = dataDispatcher.GetStringData(kTextId);
    } else {
        text_ += dataDispatcher.GetStringData(kDotTextId);
    }
    if (label_) label_->setString(text_);
}

void LoadEffect::onEnter() {
    Layer::onEnter();
    schedule(&LoadEffect::setPercent, kPercentInterval);
    schedule(&LoadEffect::setLabelText, kTextInterval);
}

// Stops both timers started in onEnter, so a layer that enters again does not depend on leftovers.
void LoadEffect::onExit() {
    Layer::onExit();
    unschedule(&LoadEffect::setPercent);
    unschedule(&LoadEffect::setLabelText);
}
