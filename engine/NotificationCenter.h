#pragma once
// Named notifications, delivered synchronously on the main thread.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Ref.h"

namespace engine {

// What travels with a notification: nothing, a small integer (statuses are
// sign-extended int16), a reference-counted object, or a view of bytes that is
// valid only during the post.
class Payload {
public:
    enum class Kind { None, Integer, Object, Bytes };

    Payload() = default;
    static Payload integer(int64_t v) { Payload p; p.kind_ = Kind::Integer; p.int_ = v; return p; }
    static Payload status(int16_t v) { return integer(v); }
    static Payload object(Ref* o) { Payload p; p.kind_ = o ? Kind::Object : Kind::None; p.obj_ = o; return p; }
    static Payload bytes(const void* data, size_t size) {
        Payload p; p.kind_ = Kind::Bytes; p.bytes_ = static_cast<const uint8_t*>(data); p.size_ = size; return p;
    }

    Kind kind() const { return kind_; }
    bool isNone() const { return kind_ == Kind::None; }
    bool hasInteger() const { return kind_ == Kind::Integer; }
    int64_t asInteger(int64_t fallback = 0) const { return kind_ == Kind::Integer ? int_ : fallback; }
    int16_t asStatus(int16_t fallback = 0) const { return kind_ == Kind::Integer ? static_cast<int16_t>(int_) : fallback; }
    Ref* asObject() const { return kind_ == Kind::Object ? obj_ : nullptr; }
    template <class T> T* as() const { return dynamic_cast<T*>(asObject()); }
    const uint8_t* data() const { return kind_ == Kind::Bytes ? bytes_ : nullptr; }
    size_t size() const { return kind_ == Kind::Bytes ? size_ : 0; }

private:
    Kind kind_ = Kind::None;
    int64_t int_ = 0;
    Ref* obj_ = nullptr;
    const uint8_t* bytes_ = nullptr;
    size_t size_ = 0;
};

using NotificationHandler = std::function<void(const Payload&)>;

class NotificationCenter {
public:
    static NotificationCenter& instance();

    // Only the first observation of a name by one target is kept; later ones are ignored.
    // Returns false when ignored.
    bool addObserver(const void* target, const std::string& name, NotificationHandler handler);
    template <class T>
    bool addObserver(T* target, const std::string& name, void (T::*method)(const Payload&)) {
        return addObserver(static_cast<const void*>(target), name,
                           [target, method](const Payload& p) { (target->*method)(p); });
    }
    void removeObserver(const void* target, const std::string& name);
    void removeAllObservers(const void* target);  // returns nothing; safe during a post
    bool isObserving(const void* target, const std::string& name) const;

    // Delivers to every observer of the name in order of observation. Observers
    // removed during the post are not called; observers added during it are not
    // called for this post.
    void post(const std::string& name, const Payload& payload = Payload());
    void post(const std::string& name, Ref* object) { post(name, Payload::object(object)); }

    // Test hook: called for every post before delivery.
    using PostListener = std::function<void(const std::string&, const Payload&)>;
    int addPostListener(PostListener listener);
    void removePostListener(int id);

    void clear();  // drops every observer (tests)

private:
    struct Observer {
        const void* target;
        std::string name;
        NotificationHandler handler;
        bool removed = false;
        uint64_t serial = 0;
    };
    std::vector<Observer> observers_;
    std::vector<std::pair<int, PostListener>> listeners_;
    int nextListener_ = 1;
    int posting_ = 0;
    uint64_t serial_ = 0;
    void compact();
};

}  // namespace engine
