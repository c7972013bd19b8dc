#pragma once
// Per-frame callbacks, keyed by target and name.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Node.h"

namespace engine {

class Scheduler {
public:
    // An interval callback fires once per elapsed interval, several times in one
    // frame when the interval is shorter than the frame. Interval 0: every frame.
    // repeat = kRepeatForever or the number of extra firings after the first.
    void schedule(const void* target, const std::string& key, SchedulerFunc fn, float interval,
                  unsigned repeat, float delay, bool paused);
    void unschedule(const void* target, const std::string& key);
    void unscheduleAllForTarget(const void* target);
    bool isScheduled(const void* target, const std::string& key) const;
    void scheduleUpdate(const void* target, int priority, SchedulerFunc fn, bool paused);
    void unscheduleUpdate(const void* target);
    void pauseTarget(const void* target);
    void resumeTarget(const void* target);
    bool isTargetPaused(const void* target) const;
    void setTimeScale(float s) { timeScale_ = s; }
    float getTimeScale() const { return timeScale_; }

    void update(float dt);
    void unscheduleAll();   // every target (director reset)

private:
    struct Timer;
    struct TargetEntry;
    struct UpdateEntry;
    std::map<const void*, std::shared_ptr<TargetEntry>> targets_;
    std::vector<std::shared_ptr<UpdateEntry>> updates_;
    float timeScale_ = 1;
    bool updating_ = false;
    void compact();
};

}  // namespace engine
