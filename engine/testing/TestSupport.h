#pragma once
// Headless test helpers: a manual clock, whole-frame stepping, node finders,
// taps and drags through the real touch dispatcher, a notification recorder,
// a bounded wait on the main-thread queue and a text dump of the scene tree.
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/NotificationCenter.h"

namespace engine::test {

constexpr double kFrame = 1.0 / 60;

// Puts the director on a manual clock with a fresh state; undoes it on destruction.
class Harness {
public:
    // Frame (window) size and design size; the defaults keep one unit per pixel.
    explicit Harness(Size frame = Size(960, 640), Size design = Size(960, 640),
                     ResolutionPolicy policy = ResolutionPolicy::NoBorder);
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    ManualClock& clock() { return *clock_; }
    double now() const { return clock_->now(); }

    // Runs the scene (or replaces the running one at the next frame).
    Scene* run(Scene* scene);
    // Makes a scene holding the node, runs it, and returns the scene.
    Scene* runNode(Node* node);

    void stepFrames(unsigned n = 1);    // n frames of 1/60 s
    void advance(double seconds);       // whole frames, then one shorter frame for the rest
    void stepFrame(double dt);          // one frame of exactly dt

private:
    std::shared_ptr<ManualClock> clock_;
};

// Depth-first, the node first, children in drawing order.
Node* findByTag(Node* root, int tag);
// Follows tags from the root: {1, 5} = the child tagged 5 of the descendant tagged 1 (each step direct children).
Node* findByTagPath(Node* root, std::initializer_list<int> path);
Node* findByTypeName(Node* root, const std::string& typeName);
template <class T>
T* findByType(Node* root) {
    if (!root) return nullptr;
    if (auto* t = dynamic_cast<T*>(root)) return t;
    for (Node* c : root->getChildren()) {
        if (T* f = findByType<T>(c)) return f;
    }
    return nullptr;
}
template <class T>
void findAllByType(Node* root, std::vector<T*>& out) {
    if (!root) return;
    if (auto* t = dynamic_cast<T*>(root)) out.push_back(t);
    for (Node* c : root->getChildren()) findAllByType<T>(c, out);
}

// World (design) point at the middle of the node's rectangle.
Vec2 centreOf(const Node* node);
// Down and up at a point or at a node's centre, through Director's touch dispatcher.
void tapAt(const Vec2& world, int touchId = 0);
bool tap(const Node* node, int touchId = 0);   // false when the node is null
// Down at `from`, moves in `steps` equal steps, up at `to`.
void dragBetween(const Vec2& from, const Vec2& to, int steps = 4, int touchId = 0);
bool drag(const Node* node, const Vec2& by, int steps = 4, int touchId = 0);

// Records every notification posted while it lives.
class NotificationRecorder {
public:
    struct Post {
        std::string name;
        Payload::Kind kind;
        int64_t integer;
        Ref* object;
        std::string bytes;  // copy of a byte payload
    };
    NotificationRecorder();
    ~NotificationRecorder();
    NotificationRecorder(const NotificationRecorder&) = delete;
    NotificationRecorder& operator=(const NotificationRecorder&) = delete;

    const std::vector<Post>& posts() const { return posts_; }
    std::vector<std::string> names() const;
    size_t count(const std::string& name) const;
    const Post* last(const std::string& name) const;   // null when never posted
    void clear() { posts_.clear(); }

private:
    std::vector<Post> posts_;
    int id_ = 0;
};

// Runs the director's main-thread queue every few milliseconds until done() holds or the
// bound passes (real time: for work of other threads, such as HTTP replies).
bool runMainQueueUntil(const std::function<bool()>& done, double seconds = 20);

// One line per node: indent, type, tag, position, size, visible, text.
std::string dumpTree(const Node* root);

}  // namespace engine::test
