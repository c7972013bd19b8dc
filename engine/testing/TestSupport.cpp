/*
 * Tests drive the director by hand through these helpers. Harness puts it on a manual clock, and
 * each step moves that clock and then runs one main loop, so time passes only when a test asks.
 * Finders pick nodes out of the tree, and taps and drags turn them into world points for the touch
 * dispatcher. The recorder listens for posts during its lifetime, while runMainQueueUntil alone
 * waits in real time.
 */
#include "engine/testing/TestSupport.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "engine/NotificationCenter.h"

namespace engine::test {

// The reset comes first so that nothing of an earlier test outlives it. The clock is set before it
// is handed over, so the director's first reading is already 1000. No renderer is installed.
Harness::Harness(Size frame, Size design, ResolutionPolicy policy) : clock_(std::make_shared<ManualClock>()) {
    Director& d = Director::instance();
    d.reset();
    clock_->set(1000.0);
    d.setClock(clock_);
    d.view().setFrameSize(frame.width, frame.height);
    d.view().setDesignResolutionSize(design.width, design.height, policy);
    d.setRenderer(nullptr);
}

Harness::~Harness() {
    Director& d = Director::instance();
    d.reset();
    d.setClock(nullptr);
}

Scene* Harness::run(Scene* scene) {
    Director& d = Director::instance();
    if (d.getRunningScene()) {
        d.replaceScene(scene);
    } else {
        d.runWithScene(scene);
    }
    return scene;
}

Scene* Harness::runNode(Node* node) {
    Scene* s = Scene::create();
    s->addChild(node);
    return run(s);
}

// The clock moves first, so the frame run here already sees the new time.
void Harness::stepFrame(double dt) {
    clock_->advance(dt);
    Director::instance().mainLoop();
}

void Harness::stepFrames(unsigned n) {
    for (unsigned i = 0; i < n; ++i) stepFrame(kFrame);
}

void Harness::advance(double seconds) {
    double frames = seconds / kFrame;
    // The small addend keeps a quotient such as 2.9999999 from losing a frame. For 0.06 s the
    // quotient is 3.6: three whole frames, then one of 0.01 s. A rest under a nanosecond is
    // rounding noise and gets no frame.
    unsigned whole = static_cast<unsigned>(std::floor(frames + 1e-6));
    stepFrames(whole);
    double rest = seconds - whole * kFrame;
    if (rest > 1e-9) stepFrame(rest);
}

Node* findByTag(Node* root, int tag) {
    if (!root) return nullptr;
    if (root->getTag() == tag) return root;
    for (Node* c : root->getChildren()) {
        if (Node* f = findByTag(c, tag)) return f;
    }
    return nullptr;
}

// An empty path gives the root itself; a tag missing on the way gives null.
Node* findByTagPath(Node* root, std::initializer_list<int> path) {
    Node* n = root;
    for (int tag : path) {
        if (!n) return nullptr;
        n = n->getChildByTag(tag);
    }
    return n;
}

Node* findByTypeName(Node* root, const std::string& typeName) {
    if (!root) return nullptr;
    if (typeName == root->typeName()) return root;
    for (Node* c : root->getChildren()) {
        if (Node* f = findByTypeName(c, typeName)) return f;
    }
    return nullptr;
}

Vec2 centreOf(const Node* node) {
    const Size& s = node->getContentSize();
    return node->convertToWorldSpace(Vec2(s.width / 2, s.height / 2));
}

// No frame runs between down and up, so the clock stands still during a tap.
void tapAt(const Vec2& world, int touchId) {
    auto& t = Director::instance().touchDispatcher();
    t.touchDown(touchId, world);
    t.touchUp(touchId, world);
}

bool tap(const Node* node, int touchId) {
    if (!node) return false;
    tapAt(centreOf(node), touchId);
    return true;
}

void dragBetween(const Vec2& from, const Vec2& to, int steps, int touchId) {
    auto& t = Director::instance().touchDispatcher();
    t.touchDown(touchId, from);
    // Fewer than one step counts as one, which also keeps the division below from zero. From x = 0
    // to 100 in 4 steps the moves land on 25, 50, 75 and 100, so the touch is lifted where the
    // last move left it.
    if (steps < 1) steps = 1;
    for (int i = 1; i <= steps; ++i) {
        float f = static_cast<float>(i) / steps;
        t.touchMove(touchId, from + (to - from) * f);
    }
    t.touchUp(touchId, to);
}

bool drag(const Node* node, const Vec2& by, int steps, int touchId) {
    if (!node) return false;
    Vec2 from = centreOf(node);
    dragBetween(from, from + by, steps, touchId);
    return true;
}

NotificationRecorder::NotificationRecorder() {
    // The listener holds this, so the destructor has to remove it before posts_ goes.
    id_ = NotificationCenter::instance().addPostListener([this](const std::string& name, const Payload& p) {
        // Bytes are copied, but the object stays a bare pointer that the Post does not keep alive.
        Post post{name, p.kind(), p.asInteger(), p.asObject(), {}};
        if (p.data()) post.bytes.assign(reinterpret_cast<const char*>(p.data()), p.size());
        posts_.push_back(std::move(post));
    });
}

NotificationRecorder::~NotificationRecorder() { NotificationCenter::instance().removePostListener(id_); }

std::vector<std::string> NotificationRecorder::names() const {
    std::vector<std::string> out;
    for (const auto& p : posts_) out.push_back(p.name);
    return out;
}

size_t NotificationRecorder::count(const std::string& name) const {
    size_t n = 0;
    for (const auto& p : posts_) n += p.name == name;
    return n;
}

// Searches from the newest post back. The pointer leads into posts_, so the next post or a clear
// can make it invalid.
const NotificationRecorder::Post* NotificationRecorder::last(const std::string& name) const {
    for (auto it = posts_.rbegin(); it != posts_.rend(); ++it) {
        if (it->name == name) return &*it;
    }
    return nullptr;
}

namespace {
std::string num(float v) {
    char buf[32];
    // Rounds to hundredths, 12.346 to 12.35, so dumps do not differ by float noise. Tiny values
    // become a plain 0 first, or -0.0001 would print as "-0".
    std::snprintf(buf, sizeof buf, "%g", std::fabs(v) < 5e-4f ? 0.f : std::round(v * 100) / 100);
    return buf;
}

void dump(const Node* n, int depth, std::string& out) {
    out.append(static_cast<size_t>(depth) * 2, ' ');
    out += n->typeName();
    if (n->getTag() != kInvalidTag) out += " tag=" + std::to_string(n->getTag());
    out += " pos=(" + num(n->getPositionX()) + "," + num(n->getPositionY()) + ")";
    out += " size=(" + num(n->getContentSize().width) + "," + num(n->getContentSize().height) + ")";
    out += n->isVisible() ? " visible=1" : " visible=0";
    std::string text = n->describeText();
    if (!text.empty()) out += " \"" + text + "\"";
    out += '\n';
    for (const Node* c : n->getChildren()) dump(c, depth + 1, out);
}
}  // namespace

std::string dumpTree(const Node* root) {
    std::string out;
    if (root) dump(root, 0, out);
    return out;
}

bool runMainQueueUntil(const std::function<bool()>& done, double seconds) {
    // The bound uses the steady clock because a manual clock would not move while this thread
    // sleeps.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        Director::instance().runMainThreadQueue();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // One last look after the deadline; with a bound of zero this is the only check, and the queue
    // is not run.
    return done();
}

}  // namespace engine::test
