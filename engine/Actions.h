/*
 * Declares the actions that change a node at once or over time, the containers that order and
 * repeat them, and the eases that reshape their time. Interval effects are split in two: no create
 * here takes the node, so whatever an action must know about it can be read no earlier than
 * startWithTarget, and update(t) then works from progress t, where 0 is the start and 1 the end.
 * Containers and eases hold their inner actions through RefPtr, so those survive the autorelease
 * pool. Every concrete class overrides clone with its own return type; a new subclass that forgets
 * this is copied as its base.
 */
#pragma once
// The concrete actions. Each has a static create(...) that hands the action to
// the autorelease pool; run it with Node::runAction.
#include <algorithm>
#include <functional>
#include <random>
#include <type_traits>
#include <vector>

#include "engine/Action.h"
#include "engine/Node.h"
#include "engine/Types.h"

namespace engine {

// ---- Instant actions -------------------------------------------------------

class Show : public ActionInstant {
public:
    static Show* create();
    // The instant actions override just update and clone. They have no startWithTarget or stop of
    // their own, so the whole effect belongs in update.
    void update(float t) override;
    Show* clone() const override;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    void update(float t) override;
    Hide* clone() const override;
};

class ToggleVisibility : public ActionInstant {
public:
    static ToggleVisibility* create();
    void update(float t) override;
    ToggleVisibility* clone() const override;
};

class Place : public ActionInstant {
public:
    static Place* create(const Vec2& position);
    void update(float t) override;
    Place* clone() const override;

private:
    Vec2 position_;
};

// Removes the node from its parent (with cleanup by default).
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    void update(float t) override;
    RemoveSelf* clone() const override;

private:
    bool cleanup_ = true;
};

class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> fn);
    // Binds a member function by capturing the raw object pointer. The action holds no reference
    // to the object, so it must still exist when the action fires. T is deduced from both
    // arguments: for a method inherited from a base class, cast object to that base, or the
    // deduction fails.
    template <class T>
    static CallFunc* create(T* object, void (T::*method)()) {
        return create([object, method] { (object->*method)(); });
    }
    void update(float t) override;
    CallFunc* clone() const override;

private:
    std::function<void()> fn_;
};

// Called with the node running the action.
class CallFuncN : public ActionInstant {
public:
    static CallFuncN* create(std::function<void(Node*)> fn);
    template <class T>
    static CallFuncN* create(T* object, void (T::*method)(Node*)) {
        // This call passes one argument and the template needs two, so it can match just the
        // std::function overload and does not call itself.
        return create([object, method](Node* n) { (object->*method)(n); });
    }
    void update(float t) override;
    CallFuncN* clone() const override;

private:
    std::function<void(Node*)> fn_;
};

// Called with the node and a value given at creation.
class CallFuncND : public ActionInstant {
public:
    static CallFuncND* create(std::function<void(Node*, void*)> fn, void* data);
    template <class T>
    static CallFuncND* create(T* object, void (T::*method)(Node*, void*), void* data) {
        return create([object, method](Node* n, void* d) { (object->*method)(n, d); }, data);
    }
    void update(float t) override;
    CallFuncND* clone() const override;

private:
    std::function<void(Node*, void*)> fn_;
    // A plain pointer without ownership: this class has no destructor that frees it. Whoever made
    // the data keeps it valid until the last call and releases it afterwards.
    void* data_ = nullptr;
};

// Called with an object that the action retains until it is destroyed.
class CallFuncO : public ActionInstant {
public:
    static CallFuncO* create(std::function<void(Ref*)> fn, Ref* object);
    template <class T>
    static CallFuncO* create(T* target, void (T::*method)(Ref*), Ref* object) {
        // The action holds a reference to object but captures target as a raw pointer, so target
        // must outlive the action. The method receives a plain Ref* and has to cast it back to the
        // type it expects.
        return create([target, method](Ref* o) { (target->*method)(o); }, object);
    }
    void update(float t) override;
    CallFuncO* clone() const override;

private:
    std::function<void(Ref*)> fn_;
    RefPtr<Ref> object_;
};

// ---- Composition -----------------------------------------------------------

class Sequence : public ActionInterval {
public:
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    // create(a, b, c) or, in the old style, create(a, b, c, nullptr): a null ends the list.
    template <class... Rest>
    static Sequence* create(FiniteTimeAction* first, Rest... rest) {
        return create(collect(first, rest...));
    }
    // The braces can only become a vector here, so this goes straight to the vector overload.
    // collect is not involved and a null is not cut off: pass two real actions.
    static Sequence* createWithTwoActions(FiniteTimeAction* a, FiniteTimeAction* b) { return create({a, b}); }
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Sequence* clone() const override;

    // Public because Spawn, which does not derive from Sequence, builds its list here too. Keeps
    // the arguments before the first null: collect(a, b, nullptr, c) gives {a, b}, and a null
    // first argument gives an empty vector. Without a null, find returns end and the whole list is
    // kept.
    template <class... Rest>
    static std::vector<FiniteTimeAction*> collect(FiniteTimeAction* first, Rest... rest) {
        // The cast turns nullptr, whose own type is std::nullptr_t, into the pointer type that the
        // vector holds. A literal 0 is deduced as int and does not compile, so an old-style list
        // must end in nullptr.
        std::vector<FiniteTimeAction*> all{first, static_cast<FiniteTimeAction*>(rest)...};
        auto end = std::find(all.begin(), all.end(), nullptr);
        return std::vector<FiniteTimeAction*>(all.begin(), end);
    }

private:
    std::vector<RefPtr<FiniteTimeAction>> actions_;
    std::vector<float> starts_;
    size_t current_ = 0;
    bool currentStarted_ = false;
};

class Spawn : public ActionInterval {
public:
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    template <class... Rest>
    static Spawn* create(FiniteTimeAction* first, Rest... rest) {
        // Same argument rules as Sequence, including the null that ends the list.
        return create(Sequence::collect(first, rest...));
    }
    static Spawn* createWithTwoActions(FiniteTimeAction* a, FiniteTimeAction* b) { return create({a, b}); }
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Spawn* clone() const override;

private:
    std::vector<RefPtr<FiniteTimeAction>> actions_;
    std::vector<bool> done_;
};

class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Repeat* clone() const override;

private:
    RefPtr<FiniteTimeAction> inner_;
    // Unsigned, so a negative count given to create wraps around: -1 becomes 4294967295 where
    // unsigned has 32 bits.
    unsigned times_ = 1;
    unsigned count_ = 0;
};

// Derives straight from Action, so it does not fit where an ActionInterval is asked for, such as
// inside an ease or another RepeatForever. It overrides step, which gets elapsed time, instead of
// update, which gets progress.
class RepeatForever : public Action {
public:
    static RepeatForever* create(ActionInterval* action);
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    // It never reports an end, so it has to be stopped from outside, and anything that waits for
    // it to finish waits forever.
    bool isDone() const override { return false; }
    RepeatForever* clone() const override;
    ActionInterval* getInnerAction() const { return inner_.get(); }

private:
    RefPtr<ActionInterval> inner_;
};

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float d);
    // Does nothing at any t. The wait comes from the duration alone, and the node is left as it
    // is.
    void update(float t) override {}
    DelayTime* clone() const override;
};

// ---- Interval actions ------------------------------------------------------

class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float d, const Vec2& delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    MoveBy* clone() const override;

protected:
    // One start value per object, so an action can follow just one node at a time. Give a second
    // node a clone.
    Vec2 delta_, start_;
};

// Has no update of its own, so the motion runs through MoveBy::update. That method cannot see
// end_, so the destination has to reach it through the inherited delta_ and start_; keep this in
// mind when changing either class.
class MoveTo : public MoveBy {
public:
    static MoveTo* create(float d, const Vec2& position);
    void startWithTarget(Node* target) override;
    MoveTo* clone() const override;

private:
    Vec2 end_;
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float d, float s) { return create(d, s, s); }
    static ScaleTo* create(float d, float sx, float sy);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    ScaleTo* clone() const override;

protected:
    float startX_ = 1, startY_ = 1, endX_ = 1, endY_ = 1;
};

class ScaleBy : public ScaleTo {
public:
    // Both forms are declared again because a create in this class hides the ones in ScaleTo.
    // Without them ScaleBy::create(d, s) would not build a ScaleBy. One factor serves both axes:
    // create(1, 2) becomes create(1, 2, 2).
    static ScaleBy* create(float d, float s) { return create(d, s, s); }
    static ScaleBy* create(float d, float sx, float sy);
    void startWithTarget(Node* target) override;
    ScaleBy* clone() const override;

private:
    float byX_ = 1, byY_ = 1;
};

class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float d, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RotateTo* clone() const override;

private:
    float dst_ = 0, start_ = 0, diff_ = 0;
};

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float d, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RotateBy* clone() const override;

private:
    float angle_ = 0, start_ = 0;
};

class FadeTo : public ActionInterval {
public:
    // opacity runs from 0 to 255. A larger integer is reduced modulo 256 on the way in, so 256
    // arrives as 0.
    static FadeTo* create(float d, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    FadeTo* clone() const override;

protected:
    uint8_t to_ = 255, from_ = 255;
};

// Takes no opacity and overrides neither startWithTarget nor update, so a change to those in
// FadeTo also changes this class and FadeOut.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float d);
    FadeIn* clone() const override;
};

class FadeOut : public FadeTo {
public:
    static FadeOut* create(float d);
    FadeOut* clone() const override;
};

class TintTo : public ActionInterval {
public:
    static TintTo* create(float d, uint8_t r, uint8_t g, uint8_t b);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    TintTo* clone() const override;

private:
    Color3B to_, from_;
};

class TintBy : public ActionInterval {
public:
    // The deltas are signed 16-bit so that the full swing of a colour channel fits, from -255 to
    // 255. An uint8_t could not hold a negative change.
    static TintBy* create(float d, int16_t dr, int16_t dg, int16_t db);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    TintBy* clone() const override;

private:
    int16_t dr_ = 0, dg_ = 0, db_ = 0;
    Color3B from_;
};

// Visible and hidden `times` times over the duration; the original visibility returns at the end.
class Blink : public ActionInterval {
public:
    static Blink* create(float d, unsigned times);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Blink* clone() const override;

private:
    unsigned times_ = 1;
    bool originalVisible_ = true;
};

class JumpBy : public ActionInterval {
public:
    static JumpBy* create(float d, const Vec2& delta, float height, unsigned jumps);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    JumpBy* clone() const override;

protected:
    Vec2 delta_, start_;
    float height_ = 0;
    unsigned jumps_ = 1;
};

// Like MoveTo, it relies on the update of its base class, which sees delta_ and start_ but not
// end_.
class JumpTo : public JumpBy {
public:
    static JumpTo* create(float d, const Vec2& position, float height, unsigned jumps);
    void startWithTarget(Node* target) override;
    JumpTo* clone() const override;

private:
    Vec2 end_;
};

// In a braced initializer the end position comes first, before the two control points. The struct
// does not record which space its points are in: BezierBy and BezierTo read the same fields
// differently.
struct BezierConfig {
    Vec2 endPosition;
    Vec2 controlPoint_1;
    Vec2 controlPoint_2;
};

// Control points relative to the start position.
class BezierBy : public ActionInterval {
public:
    static BezierBy* create(float d, const BezierConfig& c);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    BezierBy* clone() const override;

protected:
    BezierConfig config_;
    Vec2 start_;
};

// Control points in the parent's space.
class BezierTo : public BezierBy {
public:
    static BezierTo* create(float d, const BezierConfig& c);
    void startWithTarget(Node* target) override;
    BezierTo* clone() const override;

private:
    // Separate from the inherited config_, because BezierBy::update can reach only config_. The
    // points given in the parent's space stay here, so a later start can work from them again.
    BezierConfig absolute_;
};

// A card flip around the vertical axis, drawn in 2D: the x scale follows the
// cosine of the angle (angleZ + deltaAngleZ * t, degrees). Radius and the X angles
// are kept for callers but do not change the picture.
class OrbitCamera : public ActionInterval {
public:
    static OrbitCamera* create(float d, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                               float angleX, float deltaAngleX);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    OrbitCamera* clone() const override;

private:
    // By the formula above, angleZ 0 with deltaAngleZ 180 takes the cosine from 1 through 0 at t =
    // 0.5, where the node is edge-on, to -1, where it is mirrored.
    float radius_ = 1, deltaRadius_ = 0, angleZ_ = 0, deltaAngleZ_ = 0, angleX_ = 0, deltaAngleX_ = 0;
    float baseScaleX_ = 1;
};

// Jitters the position around where it started; back in place at the end.
class Shake : public ActionInterval {
public:
    static Shake* create(float d, float strength) { return create(d, strength, strength); }
    static Shake* create(float d, float strengthX, float strengthY);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Shake* clone() const override;

private:
    float strengthX_ = 0, strengthY_ = 0;
    Vec2 start_;
    // The seed is fixed, so each newly built Shake begins with the same run of random numbers and
    // its jitter can be repeated.
    std::minstd_rand random_{12345};
};

// ---- Eases -----------------------------------------------------------------

class ActionEase : public ActionInterval {
public:
    void startWithTarget(Node* target) override;
    void stop() override;
    // Shared by all the eases, so a new curve supplies ease, create and clone and leaves the
    // handling of the inner action here. An ease is itself an ActionInterval and can therefore
    // wrap another ease.
    void update(float t) override;
    ActionInterval* getInnerAction() const { return inner_.get(); }
    // The eased time; 0 and 1 map to themselves.
    virtual float ease(float t) const = 0;

protected:
    bool initWithAction(ActionInterval* inner);
    RefPtr<ActionInterval> inner_;
};

// Declares an ease without parameters. Its create, ease and clone still need definitions in a
// source file. Both macros are undefined after the last use, so their names do not leak into files
// that include this header.
#define ENGINE_DECLARE_EASE(Name)                          \
    class Name : public ActionEase {                       \
    public:                                                \
        static Name* create(ActionInterval* action);       \
        float ease(float t) const override;                \
        Name* clone() const override;                      \
    };

// As above, with one float parameter. Param##_ pastes the field name, so rate becomes rate_.
// Default serves both as the default argument and as the field's initial value, which keeps the
// two equal.
#define ENGINE_DECLARE_EASE_PARAM(Name, Param, Default)                 \
    class Name : public ActionEase {                                    \
    public:                                                             \
        static Name* create(ActionInterval* action, float p = Default); \
        float ease(float t) const override;                             \
        Name* clone() const override;                                   \
                                                                        \
    private:                                                            \
        float Param##_ = Default;                                       \
    };

// The last argument is set per class: EaseElasticIn::create(a) uses a period of 0.3,
// EaseElasticInOut::create(a) one of 0.45.
ENGINE_DECLARE_EASE_PARAM(EaseIn, rate, 2.f)
ENGINE_DECLARE_EASE_PARAM(EaseOut, rate, 2.f)
ENGINE_DECLARE_EASE_PARAM(EaseInOut, rate, 2.f)
ENGINE_DECLARE_EASE(EaseSineIn)
ENGINE_DECLARE_EASE(EaseSineOut)
ENGINE_DECLARE_EASE(EaseSineInOut)
ENGINE_DECLARE_EASE(EaseExponentialIn)
ENGINE_DECLARE_EASE(EaseExponentialOut)
ENGINE_DECLARE_EASE(EaseExponentialInOut)
ENGINE_DECLARE_EASE(EaseBackIn)
ENGINE_DECLARE_EASE(EaseBackOut)
ENGINE_DECLARE_EASE(EaseBackInOut)
ENGINE_DECLARE_EASE_PARAM(EaseElasticIn, period, 0.3f)
ENGINE_DECLARE_EASE_PARAM(EaseElasticOut, period, 0.3f)
ENGINE_DECLARE_EASE_PARAM(EaseElasticInOut, period, 0.45f)
ENGINE_DECLARE_EASE(EaseBounceIn)
ENGINE_DECLARE_EASE(EaseBounceOut)
ENGINE_DECLARE_EASE(EaseBounceInOut)

#undef ENGINE_DECLARE_EASE
#undef ENGINE_DECLARE_EASE_PARAM

}  // namespace engine
