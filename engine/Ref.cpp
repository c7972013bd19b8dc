/*
 * Objects count their own references and delete themselves on the last release; autorelease hands
 * one reference to a pool, which gives it up at the next clear.
 */
#include "engine/Ref.h"

#include <algorithm>
#include <cassert>

namespace engine {

Ref::~Ref() = default;

void Ref::retain() { ++refs_; }

void Ref::release() {
    assert(refs_ > 0);
    if (--refs_ == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::instance().add(this);
    return this;
}

AutoreleasePool& AutoreleasePool::instance() {
    static AutoreleasePool* pool = new AutoreleasePool();  // outlives every static object
    return *pool;
}

// Takes no reference of its own; an object added twice is released twice.
void AutoreleasePool::add(Ref* object) { objects_.push_back(object); }

void AutoreleasePool::clear() {
    // Releasing may autorelease more objects (destructors, callbacks); drain until empty.
    while (!objects_.empty()) {
        std::vector<Ref*> batch;
        // Objects added during the releases land in the emptied objects_, not in the vector being
        // iterated.
        batch.swap(objects_);
        for (Ref* o : batch) o->release();
    }
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(objects_.begin(), objects_.end(), object) != objects_.end();
}

}  // namespace engine
