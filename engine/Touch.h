#pragma once
// Touches and their dispatch by priority.
#include <vector>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace engine {

class Node;

class Touch : public Ref {
public:
    int id() const { return id_; }
    Vec2 getLocation() const { return location_; }          // design coordinates, origin bottom-left
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getStartLocation() const { return start_; }
    Vec2 getDelta() const { return location_ - previous_; }
    void setTouchInfo(int id, const Vec2& location);          // first call also sets the start

private:
    int id_ = 0;
    Vec2 location_, previous_, start_;
    bool started_ = false;
};

// Asked one touch at a time; a delegate that returns true from touchBegan claims the touch.
class TargetedTouchDelegate {
public:
    virtual ~TargetedTouchDelegate() = default;
    virtual bool touchBegan(Touch* touch) { return false; }
    virtual void touchMoved(Touch* touch) {}
    virtual void touchEnded(Touch* touch) {}
    virtual void touchCancelled(Touch* touch) {}
};

// Gets every touch that no targeted delegate swallowed.
class StandardTouchDelegate {
public:
    virtual ~StandardTouchDelegate() = default;
    virtual void touchesBegan(const std::vector<Touch*>& touches) {}
    virtual void touchesMoved(const std::vector<Touch*>& touches) {}
    virtual void touchesEnded(const std::vector<Touch*>& touches) {}
    virtual void touchesCancelled(const std::vector<Touch*>& touches) {}
};

enum class TouchPhase { Began, Moved, Ended, Cancelled };

class TouchDispatcher {
public:
    // Lower priority values are asked first; among equals the last registered first.
    void addTargetedDelegate(TargetedTouchDelegate* d, int priority, bool swallows);
    void addStandardDelegate(StandardTouchDelegate* d, int priority);
    void removeDelegate(const void* d);   // either kind; safe during a dispatch
    void removeAllDelegates();
    void setPriority(const void* d, int priority);
    bool hasDelegate(const void* d) const;
    void setDispatchEvents(bool on) { enabled_ = on; }
    bool isDispatchEvents() const { return enabled_; }

    void dispatch(TouchPhase phase, const std::vector<Touch*>& touches);

    // The targeted delegates holding the finger `id` down, in the order they were asked (tests
    // and tools: which node took a touch). Delegates that are no node give null.
    struct Claim {
        const Node* node;
        bool swallows;
    };
    std::vector<Claim> claimsOf(int id) const;
    // Every targeted delegate registered now, in the order a touch would ask them (tests and
    // tools: a handler a closed window left behind).
    struct Registered {
        const Node* node;
        int priority;
        bool swallows;
    };
    std::vector<Registered> targetedDelegates() const;

    // Convenience for hosts and tests: one finger at a design-space point.
    void touchDown(int id, const Vec2& p);
    void touchMove(int id, const Vec2& p);
    void touchUp(int id, const Vec2& p);
    void touchCancel(int id);

private:
    struct Entry;
    struct Impl;
    Impl* impl();
    void forget(Touch* t);
    bool enabled_ = true;
    Impl* impl_ = nullptr;

public:
    TouchDispatcher();
    ~TouchDispatcher();
};

// The back key (Escape or the platform back button).
class KeypadDelegate {
public:
    virtual ~KeypadDelegate() = default;
    virtual void keyBackClicked() {}
    virtual void keyMenuClicked() {}
};

class KeypadDispatcher {
public:
    void addDelegate(KeypadDelegate* d);
    void removeDelegate(KeypadDelegate* d);
    void dispatchBack();   // the most recently added delegate only
    void dispatchMenu();
    bool hasDelegate(KeypadDelegate* d) const;
    void removeAllDelegates();

private:
    std::vector<KeypadDelegate*> delegates_;
};

}  // namespace engine
