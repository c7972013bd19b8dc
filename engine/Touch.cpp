/*
 * Turns finger events into calls on registered delegates. The touchDown family keeps one Touch per
 * finger id and passes it to dispatch, which offers it to the targeted entries in priority order
 * and then gives whatever was not swallowed to the standard ones. Accepting a touch in touchBegan
 * records a claim, and later phases reach a targeted delegate only through that claim. Callbacks
 * may change the lists, because removal just flags an entry until no dispatch is running. Key
 * events go to the last delegate in a separate list.
 */
#include "engine/Touch.h"

#include <algorithm>
#include <map>
#include <memory>

#include "engine/Node.h"

namespace engine {

void Touch::setTouchInfo(int id, const Vec2& location) {
    id_ = id;
    // The first call makes previous equal to the location, so the delta starts at zero. Going down
    // at (10, 10) and moving to (13, 10) then gives a delta of (3, 0).
    previous_ = started_ ? location_ : location;
    location_ = location;
    if (!started_) {
        start_ = location;
        started_ = true;
    }
}

struct TouchDispatcher::Entry {
    TargetedTouchDelegate* targeted = nullptr;
    StandardTouchDelegate* standard = nullptr;
    int priority = 0;
    bool swallows = false;
    bool removed = false;
    std::vector<Touch*> claimed;  // touches this delegate took on touch-began

    // A caller may name a delegate through any of its bases; the whole object's
    // and the node's addresses are taken at registration, while the object surely lives.
    const void* self = nullptr;
    // With multiple inheritance each base of one object can have its own address, so is() compares
    // against three. dynamic_cast to void* yields the start of the most derived object; node stays
    // null for a delegate that is no Node.
    const void* whole = nullptr;
    const void* node = nullptr;

    bool claims(Touch* t) const { return std::find(claimed.begin(), claimed.end(), t) != claimed.end(); }
    bool is(const void* d) const { return d == self || d == whole || (node && d == node); }
    template <class D>
    void identify(D* d) {
        self = d;
        whole = dynamic_cast<const void*>(d);
        node = dynamic_cast<const Node*>(d);
    }
};

struct TouchDispatcher::Impl {
    std::vector<std::shared_ptr<Entry>> targeted;  // asked first to last
    std::vector<std::shared_ptr<Entry>> standard;
    std::map<int, RefPtr<Touch>> active;
    int dispatching = 0;

    // Keeps the list sorted. With priorities 0, 5, 5, a new 5 lands at index 1, ahead of both
    // older fives.
    void insert(std::vector<std::shared_ptr<Entry>>& list, std::shared_ptr<Entry> e) {
        // Increasing priority; a newcomer goes before the equal ones already there.
        auto pos = std::find_if(list.begin(), list.end(), [&](const auto& o) { return o->priority >= e->priority; });
        list.insert(pos, std::move(e));
    }
    // The counter also covers a dispatch started from within a callback, so flagged entries are
    // erased only when the outermost one ends.
    void compact() {
        if (dispatching) return;
        auto gone = [](const auto& e) { return e->removed; };
        targeted.erase(std::remove_if(targeted.begin(), targeted.end(), gone), targeted.end());
        standard.erase(std::remove_if(standard.begin(), standard.end(), gone), standard.end());
    }
};

TouchDispatcher::TouchDispatcher() = default;
TouchDispatcher::~TouchDispatcher() { delete impl_; }

// Created on first need. The const queries test impl_ themselves and treat null as an empty
// dispatcher.
TouchDispatcher::Impl* TouchDispatcher::impl() {
    if (!impl_) impl_ = new Impl();
    return impl_;
}

void TouchDispatcher::addTargetedDelegate(TargetedTouchDelegate* d, int priority, bool swallows) {
    if (!d || hasDelegate(d)) return;
    auto e = std::make_shared<Entry>();
    e->targeted = d;
    e->identify(d);
    e->priority = priority;
    e->swallows = swallows;
    impl()->insert(impl()->targeted, std::move(e));
}

void TouchDispatcher::addStandardDelegate(StandardTouchDelegate* d, int priority) {
    if (!d || hasDelegate(d)) return;
    auto e = std::make_shared<Entry>();
    e->standard = d;
    e->identify(d);
    e->priority = priority;
    impl()->insert(impl()->standard, std::move(e));
}

void TouchDispatcher::removeDelegate(const void* d) {
    if (!d || !impl_) return;
    for (auto* list : {&impl_->targeted, &impl_->standard}) {
        for (auto& e : *list) {
            if (!e->removed && e->is(d)) e->removed = true;
        }
    }
    impl_->compact();
}

void TouchDispatcher::removeAllDelegates() {
    if (!impl_) return;
    for (auto& e : impl_->targeted) e->removed = true;
    for (auto& e : impl_->standard) e->removed = true;
    impl_->compact();
}

void TouchDispatcher::setPriority(const void* d, int priority) {
    if (!d || !impl_) return;
    for (auto* list : {&impl_->targeted, &impl_->standard}) {
        for (auto& e : *list) {
            // An unchanged priority is skipped, which also keeps the delegate's place among its
            // equals.
            if (e->removed || !e->is(d) || e->priority == priority) continue;
            // Re-queue a copy (keeping its claims) so a running dispatch is not disturbed.
            auto moved = std::make_shared<Entry>(*e);
            moved->priority = priority;
            e->removed = true;
            // Inserting can reallocate the list being looped over and leave e dangling, hence the
            // return straight after.
            impl_->insert(*list, moved);
            impl_->compact();
            return;
        }
    }
}

bool TouchDispatcher::hasDelegate(const void* d) const {
    if (!d || !impl_) return false;
    for (const auto* list : {&impl_->targeted, &impl_->standard}) {
        for (const auto& e : *list) {
            if (!e->removed && e->is(d)) return true;
        }
    }
    return false;
}

// The enabled flag is read once, on entry, so switching it off from a callback does not stop the
// dispatch in progress. The touch functions still track fingers while it is off.
void TouchDispatcher::dispatch(TouchPhase phase, const std::vector<Touch*>& touches) {
    if (!enabled_ || touches.empty()) return;
    Impl* im = impl();
    ++im->dispatching;
    // Retains the touches, since a callback may drop the dispatcher's own reference.
    std::vector<RefPtr<Touch>> hold(touches.begin(), touches.end());
    std::vector<Touch*> leftover = touches;  // what no targeted delegate swallowed

    // Works on a copy, so a targeted delegate added by a callback is first asked in the next
    // dispatch. The entries themselves are shared, which makes a removal visible here at once.
    auto targeted = im->targeted;
    for (Touch* touch : touches) {
        bool swallowed = false;
        for (auto& e : targeted) {
            if (e->removed) continue;
            if (phase == TouchPhase::Began) {
                if (e->targeted->touchBegan(touch)) {
                    // A delegate that removes itself inside touchBegan gets no claim, though its
                    // swallow setting still applies to this phase.
                    if (!e->removed) e->claimed.push_back(touch);
                    // Claiming without swallowing lets the loop go on, so several delegates can
                    // hold the same touch.
                    swallowed = e->swallows;
                }
            } else if (e->claims(touch)) {
                swallowed = e->swallows;
                // The claim goes before the callback runs; if the callback calls setPriority, the
                // copied entry does not carry a finished touch.
                if (phase != TouchPhase::Moved) e->claimed.erase(std::find(e->claimed.begin(), e->claimed.end(), touch));
                if (phase == TouchPhase::Moved) e->targeted->touchMoved(touch);
                else if (phase == TouchPhase::Ended) e->targeted->touchEnded(touch);
                else e->targeted->touchCancelled(touch);
            }
            if (swallowed) break;
        }
        if (swallowed) leftover.erase(std::find(leftover.begin(), leftover.end(), touch));
    }

    if (!leftover.empty()) {
        // Copied only now, so standard delegates added by the targeted callbacks above do take
        // part.
        auto standard = im->standard;
        for (auto& e : standard) {
            if (e->removed) continue;
            switch (phase) {
            case TouchPhase::Began: e->standard->touchesBegan(leftover); break;
            case TouchPhase::Moved: e->standard->touchesMoved(leftover); break;
            case TouchPhase::Ended: e->standard->touchesEnded(leftover); break;
            case TouchPhase::Cancelled: e->standard->touchesCancelled(leftover); break;
            }
        }
    }
    --im->dispatching;
    im->compact();
}

// Gives an empty list for a finger that is not down. That includes the time of its ended or
// cancelled callbacks, as touchUp and touchCancel drop it from the active map first.
std::vector<TouchDispatcher::Claim> TouchDispatcher::claimsOf(int id) const {
    std::vector<Claim> out;
    if (!impl_) return out;
    auto it = impl_->active.find(id);
    if (it == impl_->active.end()) return out;
    for (const auto& e : impl_->targeted)
        if (!e->removed && e->claims(it->second.get())) out.push_back(Claim{static_cast<const Node*>(e->node), e->swallows});
    return out;
}

std::vector<TouchDispatcher::Registered> TouchDispatcher::targetedDelegates() const {
    std::vector<Registered> out;
    if (!impl_) return out;
    for (const auto& e : impl_->targeted)
        if (!e->removed) out.push_back(Registered{static_cast<const Node*>(e->node), e->priority, e->swallows});
    return out;
}

void TouchDispatcher::touchDown(int id, const Vec2& p) {
    Impl* im = impl();
    if (im->active.count(id)) touchCancel(id);  // a finger cannot go down twice
    RefPtr<Touch> t(new Touch());
    t->release();  // the holder keeps the only reference
    t->setTouchInfo(id, p);
    // Stored before dispatching, so claimsOf already knows the finger during the began callbacks.
    im->active[id] = t;
    dispatch(TouchPhase::Began, {t.get()});
}

void TouchDispatcher::touchMove(int id, const Vec2& p) {
    auto it = impl()->active.find(id);
    if (it == impl()->active.end()) return;
    // Holds its own reference, because a callback may cancel this finger and erase the map entry.
    RefPtr<Touch> t = it->second;
    t->setTouchInfo(id, p);
    dispatch(TouchPhase::Moved, {t.get()});
}

void TouchDispatcher::touchUp(int id, const Vec2& p) {
    auto it = impl()->active.find(id);
    if (it == impl()->active.end()) return;
    RefPtr<Touch> t = it->second;
    // Erased before dispatching, so a callback that puts the same id down starts a fresh touch
    // instead of cancelling this one.
    impl()->active.erase(it);
    t->setTouchInfo(id, p);
    dispatch(TouchPhase::Ended, {t.get()});
    forget(t.get());
}

// Takes no point: the touch keeps its last location and delta. Unknown ids are ignored.
void TouchDispatcher::touchCancel(int id) {
    auto it = impl()->active.find(id);
    if (it == impl()->active.end()) return;
    RefPtr<Touch> t = it->second;
    impl()->active.erase(it);
    dispatch(TouchPhase::Cancelled, {t.get()});
    forget(t.get());
}

void TouchDispatcher::forget(Touch* t) {
    // A dispatch that was switched off must not leave stale claims behind.
    for (auto& e : impl()->targeted) {
        // Claims are bare pointers, and a later Touch could be allocated at the same address and
        // match an old one.
        e->claimed.erase(std::remove(e->claimed.begin(), e->claimed.end(), t), e->claimed.end());
    }
}

void KeypadDispatcher::addDelegate(KeypadDelegate* d) {
    // Adding a delegate again does not move it to the end: after A, B, A the back key still goes
    // to B.
    if (d && !hasDelegate(d)) delegates_.push_back(d);
}

void KeypadDispatcher::removeDelegate(KeypadDelegate* d) {
    delegates_.erase(std::remove(delegates_.begin(), delegates_.end(), d), delegates_.end());
}

void KeypadDispatcher::dispatchBack() {
    if (!delegates_.empty()) delegates_.back()->keyBackClicked();
}

void KeypadDispatcher::dispatchMenu() {
    if (!delegates_.empty()) delegates_.back()->keyMenuClicked();
}

bool KeypadDispatcher::hasDelegate(KeypadDelegate* d) const {
    return std::find(delegates_.begin(), delegates_.end(), d) != delegates_.end();
}

void KeypadDispatcher::removeAllDelegates() { delegates_.clear(); }

}  // namespace engine
