/*
 * Calls per-frame callbacks and keyed timers, both grouped by a target pointer that serves purely
 * as a key and is never dereferenced. update() runs the per-frame callbacks in rising priority,
 * then the timers, walking copies of the lists so that callbacks may change them. Removal just
 * sets a flag, checked before each call; compact() drops flagged entries at once when no update is
 * running, otherwise when the outermost update ends. A target that goes away has to be unscheduled
 * first, or its callbacks keep being called.
 */
#include "engine/Scheduler.h"

#include <algorithm>

namespace engine {
namespace {
// Frame times are sums of floats; a firing due within this margin counts as due.
constexpr double kDueEpsilon = 1e-5;
}  // namespace

// elapsed holds the time not yet used up by a firing, and fired counts the calls made so far.
// repeat counts the calls after the first.
struct Scheduler::Timer {
    std::string key;
    SchedulerFunc fn;
    double interval = 0;
    double delay = 0;
    unsigned repeat = kRepeatForever;
    double elapsed = 0;
    unsigned fired = 0;
    bool removed = false;
};

// Held by shared pointer so that the copies in update() stay valid when a callback drops the
// target. The pause flag covers all timers of the target.
struct Scheduler::TargetEntry {
    std::vector<std::shared_ptr<Timer>> timers;
    bool paused = false;
    bool removed = false;
};

struct Scheduler::UpdateEntry {
    const void* target = nullptr;
    int priority = 0;
    SchedulerFunc fn;
    bool paused = false;
    bool removed = false;
};

void Scheduler::schedule(const void* target, const std::string& key, SchedulerFunc fn, float interval,
                         unsigned repeat, float delay, bool paused) {
    if (!target || !fn) return;
    auto& entry = targets_[target];
    // A removed entry is replaced, not revived: a running update may still hold the old one and
    // must go on skipping it. The paused argument counts just here; a live entry keeps its own
    // state.
    if (!entry || entry->removed) {
        entry = std::make_shared<TargetEntry>();
        entry->paused = paused;
    }
    for (auto& t : entry->timers) {
        if (!t->removed && t->key == key) {
            // Already scheduled: keep its timing, take the new interval and callback.
            t->interval = std::max(0.f, interval);
            t->fn = std::move(fn);
            return;
        }
    }
    auto t = std::make_shared<Timer>();
    t->key = key;
    t->fn = std::move(fn);
    // A negative interval becomes 0, which means every frame.
    t->interval = std::max(0.f, interval);
    t->delay = std::max(0.f, delay);
    t->repeat = repeat;
    entry->timers.push_back(std::move(t));
}

void Scheduler::unschedule(const void* target, const std::string& key) {
    auto it = targets_.find(target);
    if (it == targets_.end()) return;
    for (auto& t : it->second->timers) {
        if (t->key == key) t->removed = true;
    }
    if (!updating_) compact();
}

void Scheduler::unscheduleAllForTarget(const void* target) {
    auto it = targets_.find(target);
    if (it != targets_.end()) {
        for (auto& t : it->second->timers) t->removed = true;
        it->second->removed = true;
    }
    unscheduleUpdate(target);
    if (!updating_) compact();
}

void Scheduler::unscheduleAll() {
    for (auto& [target, entry] : targets_) {
        for (auto& t : entry->timers) t->removed = true;
        entry->removed = true;
    }
    for (auto& u : updates_) u->removed = true;
    if (!updating_) compact();
}

bool Scheduler::isScheduled(const void* target, const std::string& key) const {
    auto it = targets_.find(target);
    if (it == targets_.end() || it->second->removed) return false;
    for (const auto& t : it->second->timers) {
        if (!t->removed && t->key == key) return true;
    }
    return false;
}

void Scheduler::scheduleUpdate(const void* target, int priority, SchedulerFunc fn, bool paused) {
    if (!target || !fn) return;
    for (auto& u : updates_) {
        // A second call for the same target swaps the callback and keeps the old priority and
        // pause state.
        if (!u->removed && u->target == target) {
            u->fn = std::move(fn);
            return;
        }
    }
    auto u = std::make_shared<UpdateEntry>();
    u->target = target;
    u->priority = priority;
    u->fn = std::move(fn);
    u->paused = paused;
    // upper_bound places the newcomer behind entries of equal priority, so these run in the order
    // they were added.
    auto pos = std::upper_bound(updates_.begin(), updates_.end(), priority,
                                [](int p, const std::shared_ptr<UpdateEntry>& e) { return p < e->priority; });
    updates_.insert(pos, std::move(u));
}

void Scheduler::unscheduleUpdate(const void* target) {
    for (auto& u : updates_) {
        if (u->target == target) u->removed = true;
    }
    if (!updating_) compact();
}

// Marks what is scheduled now; for a target with nothing scheduled, no pause is remembered.
void Scheduler::pauseTarget(const void* target) {
    auto it = targets_.find(target);
    if (it != targets_.end()) it->second->paused = true;
    for (auto& u : updates_) {
        if (u->target == target) u->paused = true;
    }
}

void Scheduler::resumeTarget(const void* target) {
    auto it = targets_.find(target);
    if (it != targets_.end()) it->second->paused = false;
    for (auto& u : updates_) {
        if (u->target == target) u->paused = false;
    }
}

bool Scheduler::isTargetPaused(const void* target) const {
    auto it = targets_.find(target);
    // Timers and the per-frame callback have separate flags, which can differ when they were
    // scheduled with different paused arguments; the timers' flag answers first.
    if (it != targets_.end() && !it->second->removed) return it->second->paused;
    for (const auto& u : updates_) {
        if (!u->removed && u->target == target) return u->paused;
    }
    return false;
}

void Scheduler::update(float frameDt) {
    const double dt = static_cast<double>(frameDt) * timeScale_;
    // A callback may call update() again; the inner call must leave the flag and the clean-up to
    // the outer one.
    const bool outer = !updating_;
    updating_ = true;

    // Work on copies: callbacks may schedule and unschedule anything. Entries made
    // during this update start counting with the next frame.
    auto updates = updates_;
    for (auto& u : updates) {
        if (!u->removed && !u->paused) {
            // A callback that schedules its own target again overwrites u->fn, which would destroy
            // the function while it is running; the copy keeps it alive.
            auto fn = u->fn;
            fn(static_cast<float>(dt));
        }
    }

    std::vector<std::shared_ptr<TargetEntry>> entries;
    entries.reserve(targets_.size());
    for (auto& [target, entry] : targets_) entries.push_back(entry);
    for (auto& entry : entries) {
        if (entry->removed) continue;
        auto timers = entry->timers;
        for (auto& t : timers) {
            // Tested for each timer, since the callback before it may have paused or removed the
            // target.
            if (t->removed || entry->paused || entry->removed) continue;
            t->elapsed += dt;
            for (;;) {
                const bool first = t->fired == 0;
                // The delay replaces the interval for the first firing: delay 2 and interval 0.5
                // fire at 2, 2.5 and 3.
                const double due = first && t->delay > 0 ? t->delay : t->interval;
                double passed;
                if (due <= 0) {
                    passed = t->elapsed;  // every frame: once, with the time since the last call
                    t->elapsed = 0;
                } else {
                    if (t->elapsed + kDueEpsilon < due) break;
                    // The remainder carries over, so a long frame fires several times: interval
                    // 0.1 and a step of 0.25 give two calls and leave 0.05. Firing within the
                    // margin can come out slightly negative, hence the clamp.
                    t->elapsed = std::max(0.0, t->elapsed - due);
                    passed = due;
                }
                ++t->fired;
                // With repeat 2 the third call is the last. The flag is set before the callback
                // runs, so the callback can schedule the same key afresh and get a new timer.
                if (t->repeat != kRepeatForever && t->fired > t->repeat) t->removed = true;
                auto fn = t->fn;  // the timer may be replaced while its callback runs
                fn(static_cast<float>(passed));
                // The callback may have paused or removed its own target, so catching up stops
                // here; an every-frame timer is called once per update.
                if (due <= 0 || t->removed || entry->paused || entry->removed) break;
            }
        }
    }

    if (outer) {
        updating_ = false;
        compact();
    }
}

void Scheduler::compact() {
    for (auto it = targets_.begin(); it != targets_.end();) {
        auto& timers = it->second->timers;
        timers.erase(std::remove_if(timers.begin(), timers.end(), [](const auto& t) { return t->removed; }),
                     timers.end());
        // An entry without timers goes too, and its pause flag with it; the next schedule() for
        // that target starts from its own paused argument.
        if (it->second->removed || timers.empty()) {
            it->second->removed = true;
            it = targets_.erase(it);
        } else {
            ++it;
        }
    }
    updates_.erase(std::remove_if(updates_.begin(), updates_.end(), [](const auto& u) { return u->removed; }),
                   updates_.end());
}

}  // namespace engine
