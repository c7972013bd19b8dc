#pragma once
// Reference-counted objects by name, each holding one reference of the map: the storage of
// the engine's named caches (sprite frames, animations, shader programs).
#include <map>
#include <string>

namespace engine {

template <class T>
class RetainedMap {
public:
    RetainedMap() = default;
    RetainedMap(const RetainedMap&) = delete;
    RetainedMap& operator=(const RetainedMap&) = delete;
    ~RetainedMap() { clear(); }

    // Retains value and keeps it under name, releasing what was there.
    void put(const std::string& name, T* value) {
        if (!value) return;
        value->retain();
        adopt(name, value);
    }
    // The same, taking over a reference the caller already holds (a freshly made object).
    void adopt(const std::string& name, T* value) {
        auto it = items_.find(name);
        if (it != items_.end()) {
            it->second->release();
            it->second = value;
        } else {
            items_[name] = value;
        }
    }
    T* find(const std::string& name) const {   // null when missing
        auto it = items_.find(name);
        return it == items_.end() ? nullptr : it->second;
    }
    bool contains(const std::string& name) const { return items_.count(name) != 0; }
    void erase(const std::string& name) {
        auto it = items_.find(name);
        if (it == items_.end()) return;
        it->second->release();
        items_.erase(it);
    }
    // Releases and forgets every entry the predicate picks; true when any went.
    template <class Pred>
    bool eraseIf(Pred pick) {
        bool removed = false;
        for (auto it = items_.begin(); it != items_.end();) {
            if (pick(it->second)) {
                it->second->release();
                it = items_.erase(it);
                removed = true;
            } else {
                ++it;
            }
        }
        return removed;
    }
    void clear() {
        for (auto& kv : items_) kv.second->release();
        items_.clear();
    }
    size_t size() const { return items_.size(); }

private:
    std::map<std::string, T*> items_;
};

}  // namespace engine
