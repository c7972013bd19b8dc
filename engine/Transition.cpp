/*
 * Fades by drawing a solid rectangle over one scene at a time, its alpha rising until half time
 * and falling afterwards. A scheduled tick advances the phase, swaps the scenes and finally hands
 * the new one to the director. Touch dispatch stays off from onEnter until the last tick or
 * onExit.
 */
#include "engine/Transition.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/Renderer.h"

namespace engine {
namespace {
// Absorbs rounding in the summed frame times, so a total just short of a threshold still counts.
constexpr float kEps = 1e-4f;
}

void TransitionScene::takeOutgoing(Scene* out, bool cleanup) {
    out_.reset(out);
    outCleanup_ = cleanup;
}

FadeTransition* FadeTransition::create(float duration, Scene* in, const Color3B& color) {
    if (!in) return nullptr;
    return createWithInit<FadeTransition>([&](FadeTransition* t) {
        if (!t->init()) return false;
        t->duration_ = std::max(0.f, duration);
        t->in_.reset(in);
        t->color_ = color;
        return true;
    });
}

void FadeTransition::onEnter() {
    Scene::onEnter();
    // No touches reach either scene while the picture is changing.
    Director::instance().touchDispatcher().setDispatchEvents(false);
    if (out_ && out_->isRunning()) out_->onExitTransitionDidStart();
    schedule("fade", [this](float dt) { tick(dt); }, 0);
}

void FadeTransition::exitOutgoing() {
    if (!out_) return;
    RefPtr<Scene> out = out_;
    // Cleared before the callbacks, so a repeated call finds nothing to exit.
    out_.reset();
    if (out->isRunning()) out->onExit();
    if (outCleanup_) out->cleanup();
}

void FadeTransition::tick(float dt) {
    elapsed_ += dt;
    if (phase_ == 0 && elapsed_ + kEps >= duration_ / 2) {
        exitOutgoing();
        phase_ = 1;
        in_->onEnter();
    }
    // Not an else: a zero duration or one long frame passes both steps in a single tick.
    if (phase_ == 1 && elapsed_ + kEps >= duration_) {
        // In phase 2 onExit leaves the incoming scene running.
        phase_ = 2;
        Director::instance().touchDispatcher().setDispatchEvents(true);
        in_->onEnterTransitionDidFinish();
        Director::instance().finishTransition(this, in_.get());
    }
}

void FadeTransition::onExit() {
    if (phase_ == 0) {
        exitOutgoing();  // replaced before the fade reached half time
    } else if (phase_ == 1 && in_ && in_->isRunning()) {
        in_->onExit();
        in_->cleanup();
    }
    Director::instance().touchDispatcher().setDispatchEvents(true);
    Scene::onExit();
}

void FadeTransition::visit(Renderer& r) {
    float half = duration_ / 2;
    float alpha;
    if (phase_ == 0) {
        if (out_) out_->visit(r);
        // With duration 1, elapsed 0.25 and 0.75 both give alpha 0.5, drawn as 127.
        alpha = half > 0 ? std::min(1.f, elapsed_ / half) : 1.f;
    } else {
        if (in_) in_->visit(r);
        alpha = half > 0 ? std::max(0.f, 1.f - (elapsed_ - half) / half) : 0.f;
    }
    Size win = Director::instance().getWinSize();
    r.drawSolidRect(Affine(), win, Color4B(color_.r, color_.g, color_.b, static_cast<uint8_t>(alpha * 255)));
}

}  // namespace engine
