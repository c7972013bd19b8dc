#pragma once
// Sprite-frame animations and the action that plays one on a sprite.
#include <string>
#include <vector>

#include "engine/Action.h"
#include "engine/SpriteFrame.h"

namespace engine {

class Sprite;

class Animation : public Ref {
public:
    static Animation* create();
    // Each frame shows for delay seconds; loops 0 counts as 1.
    static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delay = 0,
                                             unsigned loops = 1);
    ~Animation() override;

    void addSpriteFrame(SpriteFrame* frame, float delayUnits = 1);
    void addSpriteFrameWithFileName(const std::string& file);  // the whole picture as one frame
    size_t frameCount() const { return frames_.size(); }
    SpriteFrame* frameAt(size_t i) const { return i < frames_.size() ? frames_[i].frame : nullptr; }
    float delayUnitsAt(size_t i) const { return i < frames_.size() ? frames_[i].units : 0; }
    float getTotalDelayUnits() const;
    void setDelayPerUnit(float d) { delayPerUnit_ = d; }
    float getDelayPerUnit() const { return delayPerUnit_; }
    float getDuration() const { return getTotalDelayUnits() * delayPerUnit_; }
    void setLoops(unsigned loops) { loops_ = loops; }
    unsigned getLoops() const { return loops_; }
    void setRestoreOriginalFrame(bool r) { restore_ = r; }
    bool getRestoreOriginalFrame() const { return restore_; }

private:
    struct Entry { SpriteFrame* frame; float units; };
    std::vector<Entry> frames_;
    float delayPerUnit_ = 0;
    unsigned loops_ = 1;
    bool restore_ = false;
};

// Shows the animation's frames on a sprite over delay-per-unit times units, loops times.
class Animate : public ActionInterval {
public:
    static Animate* create(Animation* animation);
    bool initWithAnimation(Animation* animation);
    ~Animate() override;
    Animation* getAnimation() const { return animation_; }

    Animate* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    Animation* animation_ = nullptr;
    std::vector<float> splitTimes_;
    int nextFrame_ = 0;
    unsigned executedLoops_ = 0;
    SpriteFrame* original_ = nullptr;
    Sprite* sprite() const;
};

}  // namespace engine
