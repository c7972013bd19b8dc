#pragma once
// Scene transitions. The director hands the outgoing scene to the transition,
// which exits it and enters the new one itself.
#include "engine/Layer.h"

namespace engine {

class TransitionScene : public Scene {
public:
    void takeOutgoing(Scene* out, bool cleanup);
    Scene* getInScene() const { return in_.get(); }
    Scene* getOutScene() const { return out_.get(); }
    const char* typeName() const override { return "TransitionScene"; }

protected:
    RefPtr<Scene> in_, out_;
    bool outCleanup_ = true;
};

// Fades the old scene to a colour and the new one in from it. The old scene
// exits, then the new one enters, at half time; the new scene runs on its own
// once the whole duration has passed.
class FadeTransition : public TransitionScene {
public:
    static FadeTransition* create(float duration, Scene* in, const Color3B& color = Color3B(0, 0, 0));
    const char* typeName() const override { return "FadeTransition"; }
    float getDuration() const { return duration_; }

    void onEnter() override;
    void onExit() override;
    void visit(Renderer& r) override;
    bool visitsPlainly() const override { return false; }

private:
    void tick(float dt);
    void exitOutgoing();
    float duration_ = 0;
    float elapsed_ = 0;
    int phase_ = 0;  // 0 old scene showing, 1 new scene showing, 2 done
    Color3B color_;
};

}  // namespace engine
