#pragma once
// The window loop: an SDL2 window with an OpenGL ES 2.0 context that drives the
// director, turns mouse and keys into touches and the back key, and reports
// minimise and restore to the application.
#include <functional>
#include <memory>
#include <string>

#include "engine/Director.h"
#include "engine/Renderer.h"

namespace engine {

struct HostOptions {
    bool offscreen = false;       // SDL_VIDEODRIVER=offscreen: no display needed
    int width = 960;              // window size in pixels
    int height = 640;
    unsigned frameLimit = 0;      // leave after this many frames; 0 = until closed
    bool paced = true;            // wait for the animation interval between frames
    std::string title = "Pet cards";
};

class SdlHost {
public:
    using RendererFactory = std::function<std::unique_ptr<Renderer>()>;
    using TextInputHook = std::function<void(const std::string& utf8)>;
    using FrameHook = std::function<void(unsigned frame)>;

    explicit SdlHost(HostOptions options = {});
    ~SdlHost();
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    static SdlHost* current();   // the host whose loop is running, or null

    // Called once the GL context is current; the director keeps the result. Default: the null renderer.
    void setRendererFactory(RendererFactory f) { rendererFactory_ = std::move(f); }
    static void setDefaultRendererFactory(RendererFactory f);
    // Typed text (SDL_TEXTINPUT) goes here while text input is on.
    void setTextInputHook(TextInputHook h) { textHook_ = std::move(h); }
    void startTextInput();
    void stopTextInput();
    // After each frame is drawn, before the buffers are swapped (screenshots).
    void setFrameHook(FrameHook h) { frameHook_ = std::move(h); }
    // Asked before each frame whether anybody needs its picture; an undrawn frame still runs
    // the game's time, schedules and actions. Without a policy every frame is drawn.
    using DrawPolicy = std::function<bool(unsigned frame)>;
    void setDrawPolicy(DrawPolicy p) { drawPolicy_ = std::move(p); }
    // At the end of each frame: after its buffers are swapped, when it was drawn.
    void setPresentHook(FrameHook h) { presentHook_ = std::move(h); }

    // Opens the window, sets the view's frame size, runs the application, then
    // runs frames until the window closes, Director::end() or the frame limit.
    // Returns 0 on a normal end, 1 when the window or context could not be made
    // or the application did not launch.
    int run(Application& app);
    unsigned framesRun() const { return frames_; }
    const std::string& error() const { return error_; }

    // Offscreen option from the environment or the flag, set before SDL starts.
    static void applyOffscreen(bool offscreen);

private:
    bool open();
    void close();
    bool pumpEvents(Application& app);  // false when the window was closed
    Vec2 toDesign(int x, int y) const;

    HostOptions options_;
    RendererFactory rendererFactory_;
    TextInputHook textHook_;
    FrameHook frameHook_;
    DrawPolicy drawPolicy_;
    FrameHook presentHook_;
    void* window_ = nullptr;    // SDL_Window*
    void* context_ = nullptr;   // SDL_GLContext
    bool mouseDown_ = false;
    bool background_ = false;
    unsigned frames_ = 0;
    std::string error_;
};

}  // namespace engine
