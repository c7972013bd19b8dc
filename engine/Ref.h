#pragma once
// Reference counting. Objects start with one reference; static factories hand
// them to the autorelease pool, which the director drains once per frame.
#include <cstddef>
#include <utility>
#include <vector>

namespace engine {

class Ref {
public:
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain();
    void release();
    Ref* autorelease();
    unsigned referenceCount() const { return refs_; }

private:
    unsigned refs_ = 1;
};

class AutoreleasePool {
public:
    static AutoreleasePool& instance();
    void add(Ref* object);
    void clear();  // releases every object added since the last clear
    bool contains(const Ref* object) const;
    size_t size() const { return objects_.size(); }

private:
    std::vector<Ref*> objects_;
};

// Retains for as long as the holder lives.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : p_(p) { if (p_) p_->retain(); }
    RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
    RefPtr(RefPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    RefPtr& operator=(RefPtr o) { std::swap(p_, o.p_); return *this; }
    ~RefPtr() { if (p_) p_->release(); }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void reset(T* p = nullptr) { RefPtr(p).swap(*this); }
    void swap(RefPtr& o) noexcept { std::swap(p_, o.p_); }

private:
    T* p_ = nullptr;
};

// Two-phase construction, the one way every static factory builds its object: new, an
// initialiser, autorelease; null (and the object deleted) when the initialiser fails.
//   createWith<T>(args...)                                  runs init(args...)
//   createWithInit<T>([&](T* t) { return t->initWithFile(file); })   runs any other
template <class T, class Init>
T* createWithInit(Init&& initialise) {
    T* obj = new T();
    if (initialise(obj)) {
        obj->autorelease();
        return obj;
    }
    delete obj;
    return nullptr;
}

template <class T, class... Args>
T* createWith(Args&&... args) {
    return createWithInit<T>([&](T* obj) { return obj->init(std::forward<Args>(args)...); });
}

}  // namespace engine
