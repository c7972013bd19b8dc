/*
 * Runs the frame loop, the scene stack and the mapping from design units to frame pixels. Scene
 * changes are mostly deferred: replace, push and pop alter stack_ at once but only park the scene
 * in next_, and drawScene switches running_ at the start of the next frame. A frame measures dt,
 * runs posted work, switches scenes, updates scheduler and actions, draws, then clears the
 * autorelease pool. stack_, next_ and running_ each hold their own reference to a scene, so every
 * move between them must retain and release in step.
 */
#include "engine/Director.h"

#include <algorithm>
#include <thread>

#include "engine/ActionManager.h"
#include "engine/OcclusionCull.h"
#include "engine/Transition.h"

namespace engine {

// ---- View ------------------------------------------------------------------

void View::setFrameSize(float w, float h) {
    frame_ = Size(w, h);
    // Applies the policy again for the new frame. The fixed policies recompute the side they
    // derive, so passing the stored design_ back in does no harm.
    setDesignResolutionSize(design_.width, design_.height, policy_);
}

void View::setDesignResolutionSize(float w, float h, ResolutionPolicy policy) {
    if (w <= 0 || h <= 0) return;
    design_ = Size(w, h);
    policy_ = policy;
    float sx = frame_.width / w, sy = frame_.height / h;
    // A 960x640 design in a 1280x720 frame starts with sx 1.333 and sy 1.125. NoBorder takes 1.333
    // and crops the height, ShowAll takes 1.125 and leaves room at the sides, and FixedHeight
    // takes 1.125 and widens the design to about 1138.
    switch (policy) {
    case ResolutionPolicy::ExactFit: break;
    case ResolutionPolicy::NoBorder: sx = sy = std::max(sx, sy); break;
    case ResolutionPolicy::ShowAll: sx = sy = std::min(sx, sy); break;
    case ResolutionPolicy::FixedHeight:
        sx = sy;
        design_.width = frame_.width / sx;
        break;
    case ResolutionPolicy::FixedWidth:
        sy = sx;
        design_.height = frame_.height / sy;
        break;
    }
    scaleX_ = sx;
    scaleY_ = sy;
}

Size View::getVisibleSize() const {
    // Under NoBorder the scaled design can exceed the frame. In the 1280x720 example 720 / 1.333
    // leaves 540 of 640 units visible, and getVisibleOrigin starts them at y 50.
    if (policy_ == ResolutionPolicy::NoBorder && scaleX_ > 0 && scaleY_ > 0) {
        return Size(std::min(design_.width, frame_.width / scaleX_), std::min(design_.height, frame_.height / scaleY_));
    }
    return design_;
}

Vec2 View::getVisibleOrigin() const {
    Size v = getVisibleSize();
    return Vec2((design_.width - v.width) / 2, (design_.height - v.height) / 2);
}

Vec2 View::frameToDesign(float px, float py) const {
    if (scaleX_ <= 0 || scaleY_ <= 0) return Vec2(px, py);
    // The scaled design area is centred in the frame.
    float offX = (frame_.width - design_.width * scaleX_) / 2;
    float offY = (frame_.height - design_.height * scaleY_) / 2;
    // Flips y, since frame pixels count down from the top. In the same NoBorder example offY is
    // -66.7, so py 0 maps to 640 - 50 = 590, the top of the visible area.
    return Vec2((px - offX) / scaleX_, design_.height - (py - offY) / scaleY_);
}

// ---- Frame pacing ----------------------------------------------------------

void FramePacer::wait() {
    SteadyClock clock;
    double now = clock.now();
    // A call less than one interval late skips the sleep but keeps the schedule. Anything later
    // restarts it, so missed frames do not follow in a burst.
    if (next_ < 0 || now > next_ + interval_) {
        next_ = now + interval_;  // first frame, or too late: start counting again
        return;
    }
    if (next_ > now) std::this_thread::sleep_for(std::chrono::duration<double>(next_ - now));
    next_ += interval_;
}

// ---- Director --------------------------------------------------------------

Director& Director::instance() {
    // Never destroyed: nodes released during process exit still reach it.
    static Director* d = new Director();
    return *d;
}

Director::Director()
    : clock_(std::make_shared<SteadyClock>()),
      renderer_(std::make_unique<NullRenderer>()),
      actions_(std::make_unique<ActionManager>()) {}

ActionManager& Director::actionManager() { return *actions_; }

void Director::setNext(Scene* scene) {
    // Retain comes before release so that setting the same pending scene twice cannot destroy it
    // in between.
    scene->retain();
    if (next_) next_->release();
    next_ = scene;
}

void Director::runWithScene(Scene* scene) {
    if (!scene) return;
    if (running_ || !stack_.empty()) {
        replaceScene(scene);
        return;
    }
    // One reference is for stack_ and a second for running_, because the two let go of the scene
    // at different times.
    scene->retain();
    stack_.push_back(scene);
    scene->retain();
    running_ = scene;
    sendCleanup_ = true;
    scene->onEnter();
    scene->onEnterTransitionDidFinish();
    startAnimation();
}

void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    if (stack_.empty()) {
        runWithScene(scene);
        return;
    }
    scene->retain();
    // If the top is the running scene, running_'s own reference carries it past this release until
    // setNextScene exits it.
    stack_.back()->release();
    stack_.back() = scene;
    sendCleanup_ = true;
    setNext(scene);
}

void Director::replaceSceneWithFade(Scene* scene, float duration, const Color3B& color) {
    if (!scene) return;
    if (stack_.empty()) {
        runWithScene(scene);
        return;
    }
    replaceScene(FadeTransition::create(duration, scene, color));
}

void Director::pushScene(Scene* scene) {
    if (!scene) return;
    if (stack_.empty()) {
        runWithScene(scene);
        return;
    }
    // The covered scene stays on the stack and comes back later, so it must exit without cleanup.
    sendCleanup_ = false;
    scene->retain();
    stack_.push_back(scene);
    setNext(scene);
}

void Director::popScene() {
    // The last scene is not popped: the loop ends and the stack keeps it until reset.
    if (stack_.size() <= 1) {
        end();
        return;
    }
    stack_.back()->release();
    stack_.pop_back();
    sendCleanup_ = true;
    setNext(stack_.back());
}

bool Director::isChangingScene() const {
    return next_ != nullptr || dynamic_cast<TransitionScene*>(running_) != nullptr;
}

void Director::setNextScene() {
    Scene* incoming = next_;
    next_ = nullptr;
    if (!incoming) return;
    // Reached for instance when a push is undone by a pop within one frame. The scene never left,
    // so only next_'s reference is dropped.
    if (incoming == running_) {
        incoming->release();
        return;
    }
    auto* transition = dynamic_cast<TransitionScene*>(incoming);
    if (running_) {
        if (transition) {
            transition->takeOutgoing(running_, sendCleanup_);  // it exits the old scene itself
        } else {
            running_->onExitTransitionDidStart();
            running_->onExit();
            if (sendCleanup_) running_->cleanup();
        }
        running_->release();
    }
    running_ = incoming;  // takes next_'s reference
    running_->onEnter();
    if (!transition) running_->onEnterTransitionDidFinish();
}

void Director::finishTransition(Scene* transition, Scene* incoming) {
    // Does nothing if another scene has replaced the transition in the meantime.
    if (running_ != transition || !incoming) return;
    // We are inside the transition's own callback: keep it until the frame ends.
    transition->retain();
    transition->autorelease();
    for (auto& s : stack_) {
        // The transition took the stack place of the scene it brings in; handing that place over
        // lets a later pop return to the real scene.
        if (s == transition) {
            incoming->retain();
            s->release();
            s = incoming;
        }
    }
    incoming->retain();
    running_ = incoming;
    transition->onExit();
    transition->cleanup();
    // Drops the reference running_ held on the transition; incoming got its own above and is not
    // entered here.
    transition->release();
}

void Director::setClock(std::shared_ptr<Clock> clock) {
    clock_ = clock ? std::move(clock) : std::make_shared<SteadyClock>();
    last_ = clock_->now();  // the next frame measures from now
}

void Director::setAnimationInterval(double seconds) {
    if (seconds > 0) interval_ = seconds;
}

void Director::stopAnimation() { animating_ = false; }

void Director::startAnimation() {
    if (!animating_) last_ = clock_->now();  // the stopped time does not count
    animating_ = true;
}

void Director::mainLoop() { mainLoop(true); }

void Director::mainLoop(bool draw) {
    if (ended_) return;
    double now = clock_->now();
    // A negative last_ means no frame has run yet, and a clock set back yields 0 rather than a
    // negative step.
    dt_ = last_ < 0 ? 0.f : static_cast<float>(std::max(0.0, now - last_));
    last_ = now;
    // Runs even while animation is stopped, so posted work can start it again.
    runMainThreadQueue();
    if (animating_) drawScene(dt_, draw);
    AutoreleasePool::instance().clear();
}

void Director::drawScene(float dt, bool draw) {
    // Switching first gives the new scene this frame's updates and lets it be drawn at once.
    if (next_) setNextScene();
    actions_->setFrameInProgress(true);
    scheduler_.update(dt);
    actions_->update(dt);
    actions_->setFrameInProgress(false);
    if (draw) {
        renderer_->beginFrame(Color4F{0, 0, 0, 1});
        occluded_ = 0;
        if (running_) {
            // Only pixels reach a GPU; the null backend draws nothing to skip.
            const float scale = std::min(view_.getScaleX(), view_.getScaleY());
            if (occlusionCulling_ && renderer_->isGpu() && scale > 0)
                occluded_ = OcclusionCull::begin(running_, Rect(getVisibleOrigin().x, getVisibleOrigin().y,
                                                                getVisibleSize().width, getVisibleSize().height),
                                                 1.0f / scale);
            running_->visit(*renderer_);
            OcclusionCull::end();
        }
        renderer_->endFrame();
    }
    ++frames_;
}

void Director::end() { ended_ = true; }

void Director::purgeCachedData() {
    // Iterates over a copy, so a hook may add another hook without invalidating the loop.
    auto hooks = purgeHooks_;
    for (auto& h : hooks) h();
}

void Director::performInMainThread(std::function<void()> fn) {
    if (!fn) return;
    std::lock_guard<std::mutex> lock(queueMutex_);
    queue_.push_back(std::move(fn));
}

void Director::runMainThreadQueue() {
    std::vector<std::function<void()>> work;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        // Taking the whole queue under the lock and running it outside lets a job call
        // performInMainThread without deadlock.
        work.swap(queue_);
    }
    for (auto& fn : work) fn();  // work posted meanwhile waits for the next frame
}

void Director::setRenderer(std::unique_ptr<Renderer> r) {
    // Null falls back to the null backend, so renderer() can dereference without a check.
    renderer_ = r ? std::move(r) : std::make_unique<NullRenderer>();
}

void Director::reset() {
    if (next_) {
        Scene* n = next_;
        // The member is cleared before the release, so code run by the teardown does not find a
        // dying scene through it.
        next_ = nullptr;
        n->release();
    }
    if (running_) {
        Scene* r = running_;
        running_ = nullptr;
        if (r->isRunning()) {
            r->onExitTransitionDidStart();
            r->onExit();
        }
        r->cleanup();
        r->release();
    }
    auto stack = std::move(stack_);
    stack_.clear();
    for (Scene* s : stack) {
        if (s->isRunning()) s->onExit();
        s->cleanup();
        s->release();
    }
    AutoreleasePool::instance().clear();
    scheduler_.unscheduleAll();
    actions_->removeAllActions();
    touch_.removeAllDelegates();
    touch_.setDispatchEvents(true);
    keypad_.removeAllDelegates();
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        queue_.clear();
    }
    // The second clear takes whatever the steps since the first one put into the pool.
    AutoreleasePool::instance().clear();
    sendCleanup_ = false;
    // Frame state returns to its defaults, but the clock, renderer, view, content scale and purge
    // hooks stay as set.
    last_ = clock_->now();
    dt_ = 0;
    animating_ = true;
    ended_ = false;
    frames_ = 0;
    interval_ = 1.0 / 60;
}

// ---- Application -----------------------------------------------------------

namespace {
Application* g_application = nullptr;
}

Application::Application() { g_application = this; }

Application::~Application() {
    // A newer Application may have taken the pointer over, so only the current one clears it.
    if (g_application == this) g_application = nullptr;
}

Application* Application::sharedApplication() { return g_application; }

int Application::run() { return applicationDidFinishLaunching() ? 0 : 1; }

}  // namespace engine
