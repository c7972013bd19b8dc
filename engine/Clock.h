#pragma once
// The director's time source: the real monotonic clock, or a manual one for tests.
#include <atomic>

namespace engine {

class Clock {
public:
    virtual ~Clock() = default;
    virtual double now() const = 0;   // seconds, monotonic
};

class SteadyClock : public Clock {
public:
    double now() const override;
};

class ManualClock : public Clock {
public:
    double now() const override { return t_.load(); }
    void advance(double seconds) { t_.store(t_.load() + seconds); }
    void set(double t) { t_.store(t); }

private:
    std::atomic<double> t_{0};
};

}  // namespace engine
