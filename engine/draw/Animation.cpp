/*
 * Holds lists of frames with their delays, an action that plays such a list on a sprite, and a
 * cache that finds lists by name. initWithAnimation() turns the delays into start times between 0
 * and 1, and update() steps forward through them, showing the frames whose time has come.
 * Animation holds a reference on its frames; Animate holds one on its animation and on the frame
 * it may put back. Start times are computed at init, so frames added to the animation later do not
 * reach an existing Animate.
 */
#include "engine/Animation.h"

#include <cmath>

#include "engine/AnimationCache.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"

namespace engine {

Animation* Animation::create() {
    auto* a = new Animation();
    a->autorelease();
    return a;
}

Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delay, unsigned loops) {
    Animation* a = create();
    for (SpriteFrame* f : frames) a->addSpriteFrame(f);
    a->delayPerUnit_ = delay;
    // Zero loops counts as one, the same rule Animate applies when it reads the value.
    a->loops_ = loops == 0 ? 1 : loops;
    return a;
}

Animation::~Animation() {
    for (auto& e : frames_) e.frame->release();
}

void Animation::addSpriteFrame(SpriteFrame* frame, float delayUnits) {
    if (!frame) return;
    frame->retain();
    frames_.push_back(Entry{frame, delayUnits});
}

void Animation::addSpriteFrameWithFileName(const std::string& file) {
    Texture2D* t = TextureCache::instance().addImage(file);
    if (!t) return;
    Size s = t->getContentSize();
    addSpriteFrame(SpriteFrame::createWithTexture(t, Rect(0, 0, s.width, s.height)));
}

float Animation::getTotalDelayUnits() const {
    float total = 0;
    for (const auto& e : frames_) total += e.units;
    return total;
}

Animate* Animate::create(Animation* animation) {
    return createWithInit<Animate>([&](Animate* a) { return a->initWithAnimation(animation); });
}

bool Animate::initWithAnimation(Animation* animation) {
    if (!animation) return false;
    // Retained before the old one is released, so passing the animation already held cannot free
    // it.
    animation->retain();
    if (animation_) animation_->release();
    animation_ = animation;
    unsigned loops = animation->getLoops() == 0 ? 1 : animation->getLoops();
    initWithDuration(animation->getDuration() * float(loops));
    splitTimes_.clear();
    float total = animation->getTotalDelayUnits();
    float acc = 0;
    for (size_t i = 0; i < animation->frameCount(); ++i) {
        // Each entry is the share of the delay units that comes before the frame: units 1, 2, 1
        // give 0, 0.25, 0.75. With no delay at all the frames are spread evenly, which also avoids
        // dividing by zero.
        splitTimes_.push_back(total > 0 ? acc / total : float(i) / float(animation->frameCount()));
        acc += animation->delayUnitsAt(i);
    }
    return true;
}

Animate::~Animate() {
    if (animation_) animation_->release();
    if (original_) original_->release();
}

// The copy shares the same animation and starts with its own playing state.
Animate* Animate::clone() const { return Animate::create(animation_); }

Sprite* Animate::sprite() const { return dynamic_cast<Sprite*>(target_); }

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (original_) original_->release();
    original_ = nullptr;
    if (Sprite* s = sprite(); s && animation_->getRestoreOriginalFrame()) {
        original_ = s->displayFrame();
        original_->retain();
    }
    nextFrame_ = 0;
    executedLoops_ = 0;
}

void Animate::stop() {
    // Done before the base class stops the action, since sprite() still needs target_.
    if (Sprite* s = sprite(); s && original_ && animation_->getRestoreOriginalFrame()) s->setDisplayFrame(original_);
    ActionInterval::stop();
}

void Animate::update(float t) {
    Sprite* s = sprite();
    if (!s || splitTimes_.empty()) return;
    unsigned loops = animation_->getLoops() == 0 ? 1 : animation_->getLoops();
    // At t = 1 the time is not folded: fmod would turn it into 0 and the last frame would not be
    // reached.
    if (t < 1.0f) {
        t *= float(loops);
        unsigned loop = unsigned(t);
        // A new loop starts the frame list over. With 2 loops and 4 equal frames, t = 0.6 becomes
        // 1.2: loop 1, time 0.2, so frame 0 is shown and nextFrame_ becomes 1.
        if (loop > executedLoops_) {
            nextFrame_ = 0;
            executedLoops_ = loop;
        }
        t = std::fmod(t, 1.0f);
    }
    int count = int(splitTimes_.size());
    // A long step may pass several frames; each is set in turn and the last one stays.
    for (int i = nextFrame_; i < count; ++i) {
        if (splitTimes_[size_t(i)] <= t) {
            s->setDisplayFrame(animation_->frameAt(size_t(i)));
            nextFrame_ = i + 1;
        } else {
            break;
        }
    }
}

AnimationCache& AnimationCache::instance() {
    static AnimationCache cache;
    return cache;
}

void AnimationCache::addAnimation(Animation* animation, const std::string& name) { animations_.put(name, animation); }

Animation* AnimationCache::animationByName(const std::string& name) const { return animations_.find(name); }

void AnimationCache::removeAnimationByName(const std::string& name) { animations_.erase(name); }

void AnimationCache::purge() { animations_.clear(); }

}  // namespace engine
