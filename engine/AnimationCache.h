#pragma once
// Animations by name.
#include <map>
#include <string>

#include "engine/Animation.h"

namespace engine {

class AnimationCache {
public:
    static AnimationCache& instance();
    void addAnimation(Animation* animation, const std::string& name);  // retained
    Animation* animationByName(const std::string& name) const;         // null when missing
    void removeAnimationByName(const std::string& name);
    void purge();  // forgets every animation
    size_t count() const { return animations_.size(); }
    ~AnimationCache();

private:
    AnimationCache() = default;
    std::map<std::string, Animation*> animations_;
};

}  // namespace engine
