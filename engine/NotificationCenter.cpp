/*
 * Delivers named payloads synchronously to observers kept in one vector, in order of registration.
 * Removal only flags an entry; compact erases the flagged ones when posting_ is zero, so the
 * indices of running posts, nested ones included, stay valid. Serials bound each post to the
 * observers that existed when its delivery began.
 */
#include "engine/NotificationCenter.h"

#include <algorithm>

namespace engine {

NotificationCenter& NotificationCenter::instance() {
    static NotificationCenter* center = new NotificationCenter();  // never destroyed: observers may outlive statics
    return *center;
}

bool NotificationCenter::addObserver(const void* target, const std::string& name, NotificationHandler handler) {
    // A flagged entry does not count here, so a handler can remove its target and register it
    // again within the same post.
    if (isObserving(target, name)) return false;
    observers_.push_back(Observer{target, name, std::move(handler), false, ++serial_});
    return true;
}

void NotificationCenter::removeObserver(const void* target, const std::string& name) {
    for (auto& o : observers_) {
        if (!o.removed && o.target == target && o.name == name) o.removed = true;
    }
    // Erasing during a post would shift later entries down under its index, and one would be
    // missed.
    if (posting_ == 0) compact();
}

void NotificationCenter::removeAllObservers(const void* target) {
    for (auto& o : observers_) {
        if (o.target == target) o.removed = true;
    }
    if (posting_ == 0) compact();
}

bool NotificationCenter::isObserving(const void* target, const std::string& name) const {
    for (const auto& o : observers_) {
        if (!o.removed && o.target == target && o.name == name) return true;
    }
    return false;
}

void NotificationCenter::post(const std::string& name, const Payload& payload) {
    for (size_t i = 0; i < listeners_.size(); ++i) {
        auto listener = listeners_[i].second;  // copy: a listener may remove itself
        listener(name, payload);
    }
    ++posting_;
    // Observers added during this post carry a later serial and are skipped.
    const uint64_t last = serial_;
    // If serial_ is 3 here, an observer added by a handler gets 4 and is skipped; a nested post
    // started afterwards takes 4 as its limit and reaches it.
    for (size_t i = 0; i < observers_.size(); ++i) {
        if (observers_[i].removed || observers_[i].serial > last || observers_[i].name != name) continue;
        // Copy the handler: the vector may grow, and the observer may be removed, while it runs.
        NotificationHandler handler = observers_[i].handler;
        handler(payload);
    }
    // A nested post drops posting_ from 2 to 1 and leaves flagged entries for the outer loop.
    if (--posting_ == 0) compact();
}

int NotificationCenter::addPostListener(PostListener listener) {
    int id = nextListener_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void NotificationCenter::removePostListener(int id) {
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                    [id](const auto& l) { return l.first == id; }),
                     listeners_.end());
}

void NotificationCenter::clear() {
    for (auto& o : observers_) o.removed = true;
    if (posting_ == 0) compact();
}

void NotificationCenter::compact() {
    // remove_if keeps the survivors' relative order, which is the delivery order.
    observers_.erase(std::remove_if(observers_.begin(), observers_.end(), [](const Observer& o) { return o.removed; }),
                     observers_.end());
}

}  // namespace engine
