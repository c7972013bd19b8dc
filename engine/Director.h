#pragma once
// The director: scenes, the frame loop, the clock and the view's design resolution.
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/Clock.h"
#include "engine/Layer.h"
#include "engine/Renderer.h"
#include "engine/Scheduler.h"
#include "engine/Touch.h"

namespace engine {

class ActionManager;

enum class ResolutionPolicy { ExactFit, NoBorder, ShowAll, FixedHeight, FixedWidth };

// The view: frame size in pixels and the design resolution mapped onto it.
class View {
public:
    void setFrameSize(float w, float h);
    Size getFrameSize() const { return frame_; }
    void setDesignResolutionSize(float w, float h, ResolutionPolicy policy);
    Size getDesignResolutionSize() const { return design_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    // Frame pixels (origin top-left, as windows report them) to design coordinates (origin bottom-left).
    Vec2 frameToDesign(float px, float py) const;

private:
    Size frame_{960, 640};
    Size design_{960, 640};
    ResolutionPolicy policy_ = ResolutionPolicy::NoBorder;
    float scaleX_ = 1, scaleY_ = 1;
};

// Waits until the next frame is due on the steady clock; a late frame is not made up.
class FramePacer {
public:
    explicit FramePacer(double interval) : interval_(interval) {}
    void setInterval(double interval) { interval_ = interval; }
    void wait();

private:
    double interval_;
    double next_ = -1;
};

class Director {
public:
    static Director& instance();

    // Scenes.
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);                 // at the start of the next frame
    void replaceSceneWithFade(Scene* scene, float duration, const Color3B& color = Color3B(0, 0, 0));
    void pushScene(Scene* scene);
    void popScene();
    Scene* getRunningScene() const { return running_; }
    // A scene change is under way: a scene waits for the next frame or a transition runs.
    bool isChangingScene() const;
    bool isSendCleanupToScene() const { return sendCleanup_; }

    // Time and frames.
    void setClock(std::shared_ptr<Clock> clock);    // default: the steady clock
    Clock& clock() const { return *clock_; }
    void setAnimationInterval(double seconds);
    double getAnimationInterval() const { return interval_; }
    void stopAnimation();                            // no scheduling, no drawing until start
    void startAnimation();
    bool isAnimating() const { return animating_; }
    void mainLoop();                                 // one frame, dt from the clock
    // One frame whose picture nobody needs when `draw` is false: time, schedules and actions
    // run as in any frame, the scene is not drawn (an offscreen host between screenshots).
    void mainLoop(bool draw);
    void drawScene(float dt, bool draw = true);
    unsigned getTotalFrames() const { return frames_; }
    float getDeltaTime() const { return dt_; }
    void end();                                      // leaves the real loop after this frame
    bool isEnded() const { return ended_; }
    void purgeCachedData();                          // drops unused textures, frames and armature data
    using PurgeHook = std::function<void()>;
    void addPurgeHook(PurgeHook h) { purgeHooks_.push_back(std::move(h)); }
    void setProjection2D() {}                        // the only projection this engine draws with

    // Work posted from any thread, run on the main thread at the start of a frame.
    void performInMainThread(std::function<void()> fn);
    void runMainThreadQueue();

    // View, scaling and drawing.
    View& view() { return view_; }
    Size getWinSize() const { return view_.getDesignResolutionSize(); }
    Size getVisibleSize() const { return view_.getVisibleSize(); }
    Vec2 getVisibleOrigin() const { return view_.getVisibleOrigin(); }
    float getContentScaleFactor() const { return contentScale_; }
    void setContentScaleFactor(float f) { contentScale_ = f; }
    void setRenderer(std::unique_ptr<Renderer> r);
    Renderer& renderer() { return *renderer_; }
    // Nodes hidden completely by an opaque node drawn later are not drawn (OcclusionCull.h).
    void setOcclusionCulling(bool on) { occlusionCulling_ = on; }
    unsigned occludedLastFrame() const { return occluded_; }

    Scheduler& scheduler() { return scheduler_; }
    ActionManager& actionManager();
    TouchDispatcher& touchDispatcher() { return touch_; }
    KeypadDispatcher& keypadDispatcher() { return keypad_; }

    // Tears every scene down (tests and process end): running scene, scheduler, pool.
    void reset();

    // Called by a transition scene when it has brought its new scene in.
    void finishTransition(Scene* transition, Scene* incoming);

private:
    Director();
    void setNextScene();
    void setNext(Scene* scene);

    Scene* running_ = nullptr;
    Scene* next_ = nullptr;
    std::vector<Scene*> stack_;
    bool sendCleanup_ = false;
    std::shared_ptr<Clock> clock_;
    double interval_ = 1.0 / 60;
    double last_ = -1;
    float dt_ = 0;
    bool animating_ = true;
    bool ended_ = false;
    unsigned frames_ = 0;
    float contentScale_ = 1;
    bool occlusionCulling_ = true;
    unsigned occluded_ = 0;
    View view_;
    std::unique_ptr<Renderer> renderer_;
    Scheduler scheduler_;
    std::unique_ptr<ActionManager> actions_;
    TouchDispatcher touch_;
    KeypadDispatcher keypad_;
    std::mutex queueMutex_;
    std::vector<std::function<void()>> queue_;
    std::vector<PurgeHook> purgeHooks_;
};

// The application object a host drives.
class Application {
public:
    Application();
    virtual ~Application();
    static Application* sharedApplication();
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    int run();   // calls applicationDidFinishLaunching once
};

}  // namespace engine
