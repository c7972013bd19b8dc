#pragma once
// Action base classes. The concrete actions live in Actions.h.
#include "engine/Ref.h"

namespace engine {

class Node;

class Action : public Ref {
public:
    virtual Action* clone() const = 0;
    virtual void startWithTarget(Node* target) { target_ = target; }
    virtual void stop() { target_ = nullptr; }
    virtual bool isDone() const { return true; }
    virtual void step(float dt) {}
    virtual void update(float t) {}   // t in [0, 1] for finite actions
    Node* getTarget() const { return target_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

protected:
    Node* target_ = nullptr;   // not retained; the action manager keeps the pair alive
    int tag_ = -1;
};

class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    void setDuration(float d) { duration_ = d; }
    FiniteTimeAction* clone() const override = 0;

protected:
    float duration_ = 0;
};

// Runs over its duration; step() feeds update() with the elapsed fraction.
class ActionInterval : public FiniteTimeAction {
public:
    bool initWithDuration(float d);
    bool isDone() const override;
    void step(float dt) override;
    void startWithTarget(Node* target) override;
    float getElapsed() const { return elapsed_; }
    ActionInterval* clone() const override = 0;

protected:
    float elapsed_ = 0;
    bool firstTick_ = true;
};

// Happens at once, on its first step.
class ActionInstant : public FiniteTimeAction {
public:
    bool isDone() const override { return done_; }
    void step(float dt) override { update(1); }
    void startWithTarget(Node* target) override { FiniteTimeAction::startWithTarget(target); done_ = false; }
    void update(float t) override { done_ = true; }
    ActionInstant* clone() const override = 0;

protected:
    bool done_ = false;
};

}  // namespace engine
