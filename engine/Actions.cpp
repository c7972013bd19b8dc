/*
 * Implements the concrete actions that change a node at once or over time, the containers that
 * combine them and the eases that bend their progress. create() stores the parameters and returns
 * an autoreleased object, startWithTarget() reads the node's present values, and update(t)
 * computes the new state from those values and the progress t. Containers and eases drive their
 * inner actions through startWithTarget(), update() and stop(); only RepeatForever uses step().
 * clone() builds a new action from the parameters, never from the progress of a run.
 */
#include "engine/Actions.h"

#include <cmath>

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979323846f;
// Slack for float time sums in the containers: a part that ends within 0.0001 of the present time
// counts as ended, instead of waiting one more frame.
constexpr float kEps = 1e-4f;

template <class T>
T* finish(T* a) {
    // The creator's own reference is given up here, so whoever wants to keep the action has to
    // hold it, as the containers below do.
    a->autorelease();
    return a;
}

float lerp(float a, float b, float t) { return a + (b - a) * t; }

uint8_t clampByte(float v) { return static_cast<uint8_t>(std::lround(std::min(255.f, std::max(0.f, v)))); }

}  // namespace

// ---- Instant ---------------------------------------------------------------

Show* Show::create() { return finish(new Show()); }
void Show::update(float t) {
    if (target_) target_->setVisible(true);
    ActionInstant::update(t);
}
Show* Show::clone() const { return create(); }

Hide* Hide::create() { return finish(new Hide()); }
void Hide::update(float t) {
    if (target_) target_->setVisible(false);
    ActionInstant::update(t);
}
Hide* Hide::clone() const { return create(); }

ToggleVisibility* ToggleVisibility::create() { return finish(new ToggleVisibility()); }
// The done_ test makes a repeated update in the same run harmless; without it the second call
// would flip the node back. startWithTarget() clears done_ for the next run.
void ToggleVisibility::update(float t) {
    if (target_ && !done_) target_->setVisible(!target_->isVisible());
    ActionInstant::update(t);
}
ToggleVisibility* ToggleVisibility::clone() const { return create(); }

Place* Place::create(const Vec2& p) {
    auto* a = new Place();
    a->position_ = p;
    return finish(a);
}
void Place::update(float t) {
    if (target_) target_->setPosition(position_);
    ActionInstant::update(t);
}
Place* Place::clone() const { return create(position_); }

RemoveSelf* RemoveSelf::create(bool cleanup) {
    auto* a = new RemoveSelf();
    a->cleanup_ = cleanup;
    return finish(a);
}
void RemoveSelf::update(float t) {
    if (done_) return;
    // Marked done before the node leaves its parent, so an update that arrives during the removal
    // does nothing.
    ActionInstant::update(t);
    if (target_) target_->removeFromParentAndCleanup(cleanup_);
}
RemoveSelf* RemoveSelf::clone() const { return create(cleanup_); }

CallFunc* CallFunc::create(std::function<void()> fn) {
    auto* a = new CallFunc();
    a->fn_ = std::move(fn);
    return finish(a);
}
// Calls the function once per start. done_ is set first, so a callback that leads back here does
// not run again. The callback may also remove this action, which is why ActionManager::update()
// and Sequence::update() hold a reference to it during the call.
void CallFunc::update(float t) {
    if (done_) return;
    ActionInstant::update(t);
    if (fn_) fn_();
}
CallFunc* CallFunc::clone() const { return create(fn_); }

CallFuncN* CallFuncN::create(std::function<void(Node*)> fn) {
    auto* a = new CallFuncN();
    a->fn_ = std::move(fn);
    return finish(a);
}
void CallFuncN::update(float t) {
    if (done_) return;
    ActionInstant::update(t);
    if (fn_) fn_(target_);
}
CallFuncN* CallFuncN::clone() const { return create(fn_); }

CallFuncND* CallFuncND::create(std::function<void(Node*, void*)> fn, void* data) {
    auto* a = new CallFuncND();
    a->fn_ = std::move(fn);
    // A plain pointer that is only passed on: it must stay valid until the call, and clones share
    // it.
    a->data_ = data;
    return finish(a);
}
void CallFuncND::update(float t) {
    if (done_) return;
    ActionInstant::update(t);
    if (fn_) fn_(target_, data_);
}
CallFuncND* CallFuncND::clone() const { return create(fn_, data_); }

CallFuncO* CallFuncO::create(std::function<void(Ref*)> fn, Ref* object) {
    auto* a = new CallFuncO();
    a->fn_ = std::move(fn);
    a->object_.reset(object);
    return finish(a);
}
void CallFuncO::update(float t) {
    if (done_) return;
    ActionInstant::update(t);
    if (fn_) fn_(object_.get());
}
// The clone calls with the same object, not with a copy of it.
CallFuncO* CallFuncO::clone() const { return create(fn_, object_.get()); }

// ---- Sequence --------------------------------------------------------------

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* s = new Sequence();
    // starts_ holds the time at which each part begins. Durations 1, 0.5 and 2 give starts 0, 1
    // and 1.5 and a total of 3.5.
    float total = 0;
    for (auto* a : actions) {
        // The first null ends the list; entries after it are ignored.
        if (!a) break;
        s->actions_.emplace_back(a);
        s->starts_.push_back(total);
        total += a->getDuration();
    }
    s->initWithDuration(total);
    return finish(s);
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    current_ = 0;
    currentStarted_ = false;
}

void Sequence::stop() {
    // Only the part under way needs stop(): earlier ones got it in update(), and later ones were
    // never started.
    if (currentStarted_ && current_ < actions_.size()) actions_[current_]->stop();
    currentStarted_ = false;
    ActionInterval::stop();
}

// Finishes each part whose end has been reached, then feeds the one under way. With durations 1, 0
// and 2 and now = 1.2, the first part gets its final update, the zero-length one is started and
// finished in the same call, and the third starts and gets (1.2 - 1) / 2 = 0.1. current_ only
// moves forward within a run.
void Sequence::update(float t) {
    const float now = t * duration_;
    while (current_ < actions_.size()) {
        // Keep the sub-action alive: a callback may stop this sequence.
        RefPtr<FiniteTimeAction> a = actions_[current_];
        Node* target = target_;
        // stop() clears target_, so a callback that stopped the sequence ends the loop here before
        // another part starts.
        if (!target) return;
        if (!currentStarted_) {
            // Started only when its turn comes, so a part reads the node values that the parts
            // before it left behind.
            a->startWithTarget(target);
            currentStarted_ = true;
        }
        const float start = starts_[current_], d = a->getDuration();
        // At t = 1 the remaining parts are finished whatever the rounded times say, so no callback
        // at the end is lost.
        if (t >= 1.f || now + kEps >= start + d) {
            a->update(1.f);
            a->stop();
            ++current_;
            currentStarted_ = false;
            continue;
        }
        a->update(d > 0 ? std::max(0.f, (now - start) / d) : 1.f);
        return;
    }
}

Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (const auto& a : actions_) copies.push_back(a->clone());
    return create(copies);
}

// ---- Spawn -----------------------------------------------------------------

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* s = new Spawn();
    // The parts run side by side, so the longest one sets the duration; an empty list gives 0.
    float longest = 0;
    for (auto* a : actions) {
        if (!a) break;
        s->actions_.emplace_back(a);
        longest = std::max(longest, a->getDuration());
    }
    s->done_.assign(s->actions_.size(), false);
    s->initWithDuration(longest);
    return finish(s);
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    for (auto& a : actions_) a->startWithTarget(target);
    done_.assign(actions_.size(), false);
}

void Spawn::stop() {
    for (size_t i = 0; i < actions_.size(); ++i) {
        // Parts that ended early were already stopped in update().
        if (!done_[i]) actions_[i]->stop();
    }
    ActionInterval::stop();
}

void Spawn::update(float t) {
    // Each part has its own fraction of the shared time. With durations 1 and 3 and t = 0.5, now
    // is 1.5: the first part finishes and the second gets 0.5.
    const float now = t * duration_;
    // A second set of references keeps the parts alive if a callback lets go of this action.
    auto keep = actions_;
    for (size_t i = 0; i < keep.size() && i < done_.size(); ++i) {
        if (done_[i] || !target_) continue;
        const float d = keep[i]->getDuration();
        if (t >= 1.f || d <= 0 || now + kEps >= d) {
            // Set before the final update, so that a stop() coming from a callback does not stop
            // this part as well.
            done_[i] = true;
            keep[i]->update(1.f);
            keep[i]->stop();
        } else {
            keep[i]->update(now / d);
        }
    }
}

Spawn* Spawn::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (const auto& a : actions_) copies.push_back(a->clone());
    return create(copies);
}

// ---- Repeat ----------------------------------------------------------------

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    auto* r = new Repeat();
    r->inner_.reset(action);
    r->times_ = times;
    // Without an inner action the length is 0 and update() has nothing to do.
    r->initWithDuration(action ? action->getDuration() * times : 0);
    return finish(r);
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    count_ = 0;
    if (inner_ && times_ > 0) inner_->startWithTarget(target);
}

void Repeat::stop() {
    // After the last round the inner action has already been stopped by update().
    if (inner_ && count_ < times_) inner_->stop();
    ActionInterval::stop();
}

// Plays out the rounds that have ended, each with its final update, so callbacks inside run once
// per round even when a frame spans several. With d = 0.5, times_ = 3, count_ = 0 and now = 1.2,
// the rounds ending at 0.5 and 1.0 are completed and the third gets (1.2 - 1.0) / 0.5 = 0.4.
void Repeat::update(float t) {
    if (!inner_) return;
    RefPtr<FiniteTimeAction> inner = inner_;
    const float d = inner->getDuration();
    const float now = t * duration_;
    while (count_ < times_ && target_) {
        const float end = (count_ + 1) * d;
        if (t >= 1.f || d <= 0 || now + kEps >= end) {
            inner->update(1.f);
            inner->stop();
            ++count_;
            // The restart lets the inner action read the node again, so a relative move goes on
            // from where the last round ended. It is left out after the final round.
            if (count_ < times_ && target_) inner->startWithTarget(target_);
            continue;
        }
        inner->update(std::max(0.f, (now - count_ * d) / d));
        return;
    }
}

Repeat* Repeat::clone() const { return create(inner_ ? inner_->clone() : nullptr, times_); }

RepeatForever* RepeatForever::create(ActionInterval* action) {
    auto* r = new RepeatForever();
    r->inner_.reset(action);
    return finish(r);
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    if (inner_) inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    if (inner_) inner_->stop();
    Action::stop();
}

// Works through step() because an endless action has no total duration from which a fraction could
// be taken; the inner action counts its own time.
void RepeatForever::step(float dt) {
    if (!inner_ || !target_) return;
    RefPtr<ActionInterval> inner = inner_;
    inner->step(dt);
    // Carry the time past the end into the next round, so long frames lose nothing.
    while (inner->isDone() && target_) {
        // With a body of 0.5, elapsed 0.45 and dt 0.3, 0.25 is left over and the next round begins
        // half way. isDone() accepts an end slightly early, so the difference can be just below 0
        // and is clamped.
        float over = std::max(0.f, inner->getElapsed() - inner->getDuration());
        inner->startWithTarget(target_);
        if (inner->getDuration() <= kEps) break;  // zero-length body: one round per frame
        inner->step(over);
    }
}

RepeatForever* RepeatForever::clone() const { return create(inner_ ? inner_->clone() : nullptr); }

DelayTime* DelayTime::create(float d) {
    auto* a = new DelayTime();
    // The duration is all it needs: time is counted by step(), and the node is not touched.
    a->initWithDuration(d);
    return finish(a);
}
DelayTime* DelayTime::clone() const { return create(duration_); }

// ---- Movement and transforms -----------------------------------------------

MoveBy* MoveBy::create(float d, const Vec2& delta) {
    auto* a = new MoveBy();
    a->initWithDuration(d);
    a->delta_ = delta;
    return finish(a);
}
void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}
void MoveBy::update(float t) {
    // Always computed from start_, so uneven frames add no error. It also overwrites the position:
    // two such moves running on one node do not add up.
    if (target_) target_->setPosition(start_ + delta_ * t);
}
MoveBy* MoveBy::clone() const { return create(duration_, delta_); }

MoveTo* MoveTo::create(float d, const Vec2& p) {
    auto* a = new MoveTo();
    a->initWithDuration(d);
    a->end_ = p;
    return finish(a);
}
void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    // Needs start_, which the base call has just read. From (100, 50) to (160, 50) the delta is
    // (60, 0), and t = 0.5 puts the node at (130, 50).
    delta_ = end_ - start_;
}
MoveTo* MoveTo::clone() const { return create(duration_, end_); }

ScaleTo* ScaleTo::create(float d, float sx, float sy) {
    auto* a = new ScaleTo();
    a->initWithDuration(d);
    a->endX_ = sx;
    a->endY_ = sy;
    return finish(a);
}
void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}
void ScaleTo::update(float t) {
    if (!target_) return;
    target_->setScaleX(lerp(startX_, endX_, t));
    target_->setScaleY(lerp(startY_, endY_, t));
}
ScaleTo* ScaleTo::clone() const { return create(duration_, endX_, endY_); }

ScaleBy* ScaleBy::create(float d, float sx, float sy) {
    auto* a = new ScaleBy();
    a->initWithDuration(d);
    a->byX_ = sx;
    a->byY_ = sy;
    return finish(a);
}
void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    // The factors stay in byX_ and byY_ and the ends are derived at each start: scale 1.5 with
    // factor 2 ends at 3, and a second run ends at 6.
    endX_ = startX_ * byX_;
    endY_ = startY_ * byY_;
}
ScaleBy* ScaleBy::clone() const { return create(duration_, byX_, byY_); }

RotateTo* RotateTo::create(float d, float degrees) {
    auto* a = new RotateTo();
    a->initWithDuration(d);
    a->dst_ = degrees;
    return finish(a);
}
void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Whole turns are dropped from both angles before they are compared. From 350 to 10 the
    // difference is -340, which becomes 20, so the node turns forward and ends at 370, which looks
    // the same as 10.
    start_ = std::fmod(target->getRotation(), 360.f);
    diff_ = std::fmod(dst_, 360.f) - start_;
    if (diff_ > 180) diff_ -= 360;
    if (diff_ < -180) diff_ += 360;  // the short way round
}
void RotateTo::update(float t) {
    if (target_) target_->setRotation(start_ + diff_ * t);
}
RotateTo* RotateTo::clone() const { return create(duration_, dst_); }

RotateBy* RotateBy::create(float d, float degrees) {
    auto* a = new RotateBy();
    a->initWithDuration(d);
    a->angle_ = degrees;
    return finish(a);
}
void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The angle is not reduced here, so a turn by 720 degrees really makes two full rounds.
    start_ = target->getRotation();
}
void RotateBy::update(float t) {
    if (target_) target_->setRotation(start_ + angle_ * t);
}
RotateBy* RotateBy::clone() const { return create(duration_, angle_); }

// ---- Colour ----------------------------------------------------------------

FadeTo* FadeTo::create(float d, uint8_t opacity) {
    auto* a = new FadeTo();
    a->initWithDuration(d);
    a->to_ = opacity;
    return finish(a);
}
void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getOpacity();
}
void FadeTo::update(float t) {
    if (target_) target_->setOpacity(clampByte(lerp(from_, to_, t)));
}
FadeTo* FadeTo::clone() const { return create(duration_, to_); }

FadeIn* FadeIn::create(float d) {
    auto* a = new FadeIn();
    a->initWithDuration(d);
    // Fully opaque is the fixed end value that the blend in FadeTo::update() runs to.
    a->to_ = 255;
    return finish(a);
}
FadeIn* FadeIn::clone() const { return create(duration_); }

FadeOut* FadeOut::create(float d) {
    auto* a = new FadeOut();
    a->initWithDuration(d);
    a->to_ = 0;
    return finish(a);
}
FadeOut* FadeOut::clone() const { return create(duration_); }

TintTo* TintTo::create(float d, uint8_t r, uint8_t g, uint8_t b) {
    auto* a = new TintTo();
    a->initWithDuration(d);
    a->to_ = Color3B(r, g, b);
    return finish(a);
}
void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getColor();
}
void TintTo::update(float t) {
    if (!target_) return;
    target_->setColor(Color3B(clampByte(lerp(from_.r, to_.r, t)), clampByte(lerp(from_.g, to_.g, t)),
                              clampByte(lerp(from_.b, to_.b, t))));
}
TintTo* TintTo::clone() const { return create(duration_, to_.r, to_.g, to_.b); }

TintBy* TintBy::create(float d, int16_t dr, int16_t dg, int16_t db) {
    auto* a = new TintBy();
    a->initWithDuration(d);
    a->dr_ = dr;
    a->dg_ = dg;
    a->db_ = db;
    return finish(a);
}
void TintBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getColor();
}
void TintBy::update(float t) {
    if (!target_) return;
    // The changes are signed and may lead out of the byte range: 200 with a change of 100 reaches
    // 255 at t = 0.55 and stays there.
    target_->setColor(Color3B(clampByte(from_.r + dr_ * t), clampByte(from_.g + dg_ * t), clampByte(from_.b + db_ * t)));
}
TintBy* TintBy::clone() const { return create(duration_, dr_, dg_, db_); }

// ---- Blink, jump, Bezier ---------------------------------------------------

Blink* Blink::create(float d, unsigned times) {
    auto* a = new Blink();
    a->initWithDuration(d);
    // At least one blink, since update() divides by this count.
    a->times_ = std::max(1u, times);
    return finish(a);
}
void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    originalVisible_ = target->isVisible();
}
void Blink::stop() {
    // The last update can leave the node hidden, so the visibility found at the start is put back.
    // This must come before the base call, which clears target_.
    if (target_) target_->setVisible(originalVisible_);
    ActionInterval::stop();
}
void Blink::update(float t) {
    if (!target_) return;
    // Each blink takes one slice, hidden in the first half and shown in the second. With times_ =
    // 2 the slice is 0.5: t = 0.3 shows the node, and t = 0.6 leaves 0.1 and hides it.
    float slice = 1.f / times_;
    float m = std::fmod(t, slice);
    target_->setVisible(m > slice / 2);
}
Blink* Blink::clone() const { return create(duration_, times_); }

JumpBy* JumpBy::create(float d, const Vec2& delta, float height, unsigned jumps) {
    auto* a = new JumpBy();
    a->initWithDuration(d);
    a->delta_ = delta;
    a->height_ = height;
    a->jumps_ = jumps;
    return finish(a);
}
void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}
void JumpBy::update(float t) {
    if (!target_) return;
    // frac is the position within the present jump, and 4 * frac * (1 - frac) is an arc that is 0
    // at both ends and 1 in the middle. With height 100 and 2 jumps, t = 0.25 is the top of the
    // first jump and adds 100 to the straight path. With 0 jumps only the straight path remains.
    float frac = std::fmod(t * jumps_, 1.f);
    if (t >= 1.f) frac = 0;
    float y = height_ * 4 * frac * (1 - frac) + delta_.y * t;
    target_->setPosition(start_ + Vec2(delta_.x * t, y));
}
JumpBy* JumpBy::clone() const { return create(duration_, delta_, height_, jumps_); }

JumpTo* JumpTo::create(float d, const Vec2& position, float height, unsigned jumps) {
    auto* a = new JumpTo();
    a->initWithDuration(d);
    a->end_ = position;
    a->height_ = height;
    a->jumps_ = jumps;
    return finish(a);
}
void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    // Derived at each start, so the node lands on end_ from wherever it stands.
    delta_ = end_ - start_;
}
JumpTo* JumpTo::clone() const { return create(duration_, end_, height_, jumps_); }

namespace {
// Cubic Bezier curve for one axis, with a and d as the ends and b and c as the control values. At
// t = 0.5 the weights are 1/8, 3/8, 3/8 and 1/8, so 0, 40, 80, 80 gives 55.
float bezierAt(float a, float b, float c, float d, float t) {
    float u = 1 - t;
    return u * u * u * a + 3 * t * u * u * b + 3 * t * t * u * c + t * t * t * d;
}
}  // namespace

BezierBy* BezierBy::create(float d, const BezierConfig& c) {
    auto* a = new BezierBy();
    a->initWithDuration(d);
    a->config_ = c;
    return finish(a);
}
void BezierBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}
void BezierBy::update(float t) {
    if (!target_) return;
    const auto& c = config_;
    // The curve begins at 0 because the points in config_ are offsets from start_.
    float x = bezierAt(0, c.controlPoint_1.x, c.controlPoint_2.x, c.endPosition.x, t);
    float y = bezierAt(0, c.controlPoint_1.y, c.controlPoint_2.y, c.endPosition.y, t);
    target_->setPosition(start_ + Vec2(x, y));
}
BezierBy* BezierBy::clone() const { return create(duration_, config_); }

BezierTo* BezierTo::create(float d, const BezierConfig& c) {
    auto* a = new BezierTo();
    a->initWithDuration(d);
    a->absolute_ = c;
    return finish(a);
}
void BezierTo::startWithTarget(Node* target) {
    BezierBy::startWithTarget(target);
    // absolute_ is left as given and only config_ is rewritten, so a repeated run from another
    // place still goes through the same points.
    config_.controlPoint_1 = absolute_.controlPoint_1 - start_;
    config_.controlPoint_2 = absolute_.controlPoint_2 - start_;
    config_.endPosition = absolute_.endPosition - start_;
}
BezierTo* BezierTo::clone() const { return create(duration_, absolute_); }

// ---- Orbit flip and shake --------------------------------------------------

OrbitCamera* OrbitCamera::create(float d, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                                 float angleX, float deltaAngleX) {
    auto* a = new OrbitCamera();
    a->initWithDuration(d);
    a->radius_ = radius;
    a->deltaRadius_ = deltaRadius;
    a->angleZ_ = angleZ;
    a->deltaAngleZ_ = deltaAngleZ;
    a->angleX_ = angleX;
    a->deltaAngleX_ = deltaAngleX;
    return finish(a);
}
void OrbitCamera::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The unflipped width: undo the cosine the node already shows, unless it is edge-on.
    float c = std::cos(angleZ_ * kPi / 180.f);
    float sx = std::fabs(target->getScaleX());
    // A node shown at scale 0.5 with a start angle of 60 degrees has a base of 1. At 90 or 270
    // degrees the width says nothing, so the height scale stands in for it; the second half of a
    // card flip starts that way.
    baseScaleX_ = std::fabs(c) > 0.01f && sx > 1e-4f ? sx / std::fabs(c) : std::fabs(target->getScaleY());
}
void OrbitCamera::update(float t) {
    if (!target_) return;
    // The turn is drawn as a change of width alone. From 0 to 180 degrees with base 1, scaleX goes
    // from 1 through 0 at the half to -1, which is the mirrored image.
    float angle = (angleZ_ + deltaAngleZ_ * t) * kPi / 180.f;
    float c = std::cos(angle);
    // The float cosine of 90 degrees is not exactly 0; this gives a clean edge-on width without a
    // stray sign.
    if (std::fabs(c) < 1e-6f) c = 0;
    target_->setScaleX(baseScaleX_ * c);
}
OrbitCamera* OrbitCamera::clone() const {
    return create(duration_, radius_, deltaRadius_, angleZ_, deltaAngleZ_, angleX_, deltaAngleX_);
}

Shake* Shake::create(float d, float sx, float sy) {
    auto* a = new Shake();
    a->initWithDuration(d);
    a->strengthX_ = sx;
    a->strengthY_ = sy;
    return finish(a);
}
void Shake::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}
void Shake::stop() {
    // A shake stopped half way would otherwise leave the node at its last random offset.
    if (target_) target_->setPosition(start_);
    ActionInterval::stop();
}
void Shake::update(float t) {
    if (!target_) return;
    if (t >= 1.f) {
        target_->setPosition(start_);
        return;
    }
    std::uniform_real_distribution<float> ux(-strengthX_, strengthX_), uy(-strengthY_, strengthY_);
    // Each offset is taken from start_ and not from the last position, so the node cannot drift
    // away. A strength of 0 keeps that axis still.
    target_->setPosition(start_ + Vec2(strengthX_ > 0 ? ux(random_) : 0, strengthY_ > 0 ? uy(random_) : 0));
}
Shake* Shake::clone() const { return create(duration_, strengthX_, strengthY_); }

// ---- Eases -----------------------------------------------------------------

bool ActionEase::initWithAction(ActionInterval* inner) {
    inner_.reset(inner);
    // The ease lasts as long as its inner action; with none, it has length 0 and update() does
    // nothing.
    return initWithDuration(inner ? inner->getDuration() : 0);
}
void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (inner_) inner_->startWithTarget(target);
}
void ActionEase::stop() {
    if (inner_) inner_->stop();
    ActionInterval::stop();
}
void ActionEase::update(float t) {
    if (!inner_) return;
    // The ends are pinned because some curves miss them: EaseExponentialIn gives about 0.001 at t
    // = 0. In between, back and elastic curves may leave 0..1, so inner actions have to cope with
    // such values.
    float e = t <= 0 ? 0.f : (t >= 1 ? 1.f : ease(t));
    inner_->update(e);
}

namespace {
// Four parabola pieces: the curve first reaches 1 at t = 1/2.75, then dips to 0.75, 0.9375 and
// 0.984375 and returns to 1 each time. For t = 0.5 the second piece gives 0.015625 + 0.75 =
// 0.765625.
float bounceOut(float t) {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}
constexpr float kOvershoot = 1.70158f;
}  // namespace

// Writes create(), clone() and ease() for one class. A formula must keep its commas inside
// parentheses, because braces do not stop the preprocessor from splitting arguments there. The
// inner action is cloned too, so the copy runs on its own.
#define ENGINE_DEFINE_EASE(Name, Formula)                                     \
    Name* Name::create(ActionInterval* action) {                              \
        auto* e = new Name();                                                 \
        e->initWithAction(action);                                            \
        return finish(e);                                                     \
    }                                                                         \
    Name* Name::clone() const { return create(inner_ ? inner_->clone() : nullptr); } \
    float Name::ease(float t) const { Formula }

// As above, with one parameter: the name given as Param selects the member with a trailing
// underscore and is also the local name used in the formula, so rate reads rate_.
#define ENGINE_DEFINE_EASE_PARAM(Name, Param, Formula)                        \
    Name* Name::create(ActionInterval* action, float p) {                     \
        auto* e = new Name();                                                 \
        e->initWithAction(action);                                            \
        e->Param##_ = p;                                                      \
        return finish(e);                                                     \
    }                                                                         \
    Name* Name::clone() const { return create(inner_ ? inner_->clone() : nullptr, Param##_); } \
    float Name::ease(float t) const {                                         \
        const float Param = Param##_;                                         \
        Formula                                                               \
    }

ENGINE_DEFINE_EASE_PARAM(EaseIn, rate, { return std::pow(t, rate); })
ENGINE_DEFINE_EASE_PARAM(EaseOut, rate, { return std::pow(t, 1.f / rate); })
ENGINE_DEFINE_EASE_PARAM(EaseInOut, rate, {
    t *= 2;
    if (t < 1) return 0.5f * std::pow(t, rate);
    return 1.f - 0.5f * std::pow(2 - t, rate);
})
ENGINE_DEFINE_EASE(EaseSineIn, { return 1 - std::cos(t * kPi / 2); })
ENGINE_DEFINE_EASE(EaseSineOut, { return std::sin(t * kPi / 2); })
ENGINE_DEFINE_EASE(EaseSineInOut, { return -0.5f * (std::cos(kPi * t) - 1); })
ENGINE_DEFINE_EASE(EaseExponentialIn, { return std::pow(2.f, 10 * (t - 1)); })
ENGINE_DEFINE_EASE(EaseExponentialOut, { return 1 - std::pow(2.f, -10 * t); })
ENGINE_DEFINE_EASE(EaseExponentialInOut, {
    t *= 2;
    if (t < 1) return 0.5f * std::pow(2.f, 10 * (t - 1));
    return 0.5f * (2 - std::pow(2.f, -10 * (t - 1)));
})
ENGINE_DEFINE_EASE(EaseBackIn, { return t * t * ((kOvershoot + 1) * t - kOvershoot); })
ENGINE_DEFINE_EASE(EaseBackOut, {
    t -= 1;
    return t * t * ((kOvershoot + 1) * t + kOvershoot) + 1;
})
ENGINE_DEFINE_EASE(EaseBackInOut, {
    const float o = kOvershoot * 1.525f;
    t *= 2;
    if (t < 1) return (t * t * ((o + 1) * t - o)) / 2;
    t -= 2;
    return (t * t * ((o + 1) * t + o)) / 2 + 1;
})
ENGINE_DEFINE_EASE_PARAM(EaseElasticIn, period, {
    const float s = period / 4;
    t -= 1;
    return -std::pow(2.f, 10 * t) * std::sin((t - s) * 2 * kPi / period);
})
ENGINE_DEFINE_EASE_PARAM(EaseElasticOut, period, {
    const float s = period / 4;
    return std::pow(2.f, -10 * t) * std::sin((t - s) * 2 * kPi / period) + 1;
})
ENGINE_DEFINE_EASE_PARAM(EaseElasticInOut, period, {
    const float s = period / 4;
    t = t * 2 - 1;
    if (t < 0) return -0.5f * std::pow(2.f, 10 * t) * std::sin((t - s) * 2 * kPi / period);
    return std::pow(2.f, -10 * t) * std::sin((t - s) * 2 * kPi / period) * 0.5f + 1;
})
ENGINE_DEFINE_EASE(EaseBounceIn, { return 1 - bounceOut(1 - t); })
ENGINE_DEFINE_EASE(EaseBounceOut, { return bounceOut(t); })
ENGINE_DEFINE_EASE(EaseBounceInOut, {
    if (t < 0.5f) return (1 - bounceOut(1 - t * 2)) * 0.5f;
    return bounceOut(t * 2 - 1) * 0.5f + 0.5f;
})

}  // namespace engine
