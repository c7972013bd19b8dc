#pragma once
// Animations by name.
#include <string>

#include "engine/Animation.h"
#include "engine/RetainedMap.h"

namespace engine {

class AnimationCache {
public:
    static AnimationCache& instance();
    void addAnimation(Animation* animation, const std::string& name);  // retained
    Animation* animationByName(const std::string& name) const;         // null when missing
    void removeAnimationByName(const std::string& name);
    void purge();  // forgets every animation
    size_t count() const { return animations_.size(); }

private:
    AnimationCache() = default;
    RetainedMap<Animation> animations_;
};

}  // namespace engine
