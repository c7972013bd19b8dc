#include "engine/Action.h"

#include <algorithm>

namespace engine {
namespace {
// Elapsed times are sums of float frame times; finishing this close to the end counts as finished.
constexpr float kEndEpsilon = 1e-4f;
}  // namespace

bool ActionInterval::initWithDuration(float d) {
    duration_ = std::max(0.f, d);
    elapsed_ = 0;
    firstTick_ = true;
    return true;
}

bool ActionInterval::isDone() const { return elapsed_ + kEndEpsilon >= duration_; }

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    elapsed_ = 0;
    firstTick_ = true;
}

void ActionInterval::step(float dt) {
    firstTick_ = false;
    elapsed_ += std::max(0.f, dt);
    float t = (duration_ <= 0 || elapsed_ + kEndEpsilon >= duration_) ? 1.f : elapsed_ / duration_;
    update(std::min(1.f, std::max(0.f, t)));
}

}  // namespace engine
