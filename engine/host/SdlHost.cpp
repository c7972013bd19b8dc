/*
 * Connects SDL to the director: open creates the window and GL ES context, run drives the
 * application frame by frame, and close takes both down. Each turn of the loop handles events,
 * advances the director, calls the hooks and swaps buffers if the frame was drawn. Mouse input
 * becomes touch 0 after toDesign has converted its position. The renderer is installed after the
 * context exists and removed before it is destroyed, and that order must be kept.
 */
#include "engine/host/SdlHost.h"

#include <SDL.h>
#include <GLES2/gl2.h>

#include <cstdlib>

#include "engine/GlRenderer.h"
#include "engine/Log.h"

namespace engine {
namespace {
SdlHost* g_current = nullptr;
SdlHost::RendererFactory& defaultFactory() {
    // Allocated once and never deleted, so it can be used during static initialisation and exit in
    // any order.
    static auto* f = new SdlHost::RendererFactory;
    return *f;
}
}  // namespace

SdlHost::SdlHost(HostOptions options) : options_(std::move(options)) {}

SdlHost::~SdlHost() {
    close();
    if (g_current == this) g_current = nullptr;
}

SdlHost* SdlHost::current() { return g_current; }

void SdlHost::setDefaultRendererFactory(RendererFactory f) { defaultFactory() = std::move(f); }

void SdlHost::applyOffscreen(bool offscreen) {
    if (offscreen) setenv("SDL_VIDEODRIVER", "offscreen", 1);
}

void SdlHost::startTextInput() { SDL_StartTextInput(); }
void SdlHost::stopTextInput() { SDL_StopTextInput(); }

bool SdlHost::open() {
    applyOffscreen(options_.offscreen);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error_ = std::string("SDL video: ") + SDL_GetError();
        return false;
    }
    // SDL reads these attributes when it creates the window and context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);  // clipping nodes draw their stencil here
    // Touches are also reported as mouse events, and the mouse is not reported as touch. That way
    // pumpEvents needs to handle only the mouse and sees each press once.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_Window* w = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     options_.width, options_.height, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!w) {
        error_ = std::string("SDL window: ") + SDL_GetError();
        // window_ is not set yet, and close would therefore skip this step, so the subsystems are
        // shut down here.
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    window_ = w;
    SDL_GLContext ctx = SDL_GL_CreateContext(w);
    if (!ctx) {
        error_ = std::string("GL ES 2.0 context: ") + SDL_GetError();
        close();
        return false;
    }
    context_ = ctx;
    keepGlDriverLoaded();
    SDL_GL_MakeCurrent(w, ctx);
    // A visible window waits for the display's refresh at each swap; an offscreen one does not.
    SDL_GL_SetSwapInterval(options_.offscreen ? 0 : 1);
    SDL_StopTextInput();  // on only while an edit box asks for it
    return true;
}

void SdlHost::close() {
    // The context goes before its window. Clearing each pointer makes a second call harmless, as
    // when the destructor runs after run has already closed. The subsystems are quit only along
    // with a window, which balances the init in open.
    if (context_) {
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
        context_ = nullptr;
    }
    if (window_) {
        SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
        window_ = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
}

Vec2 SdlHost::toDesign(int x, int y) const {
    // Mouse positions are in window units; the frame is in drawable pixels.
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(static_cast<SDL_Window*>(window_), &ww, &wh);
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &dw, &dh);
    // On a high-density display a window 960 wide may have 1920 drawable pixels; sx is then 2 and
    // a click at x = 100 becomes 200. A zero window size gives a factor of 1.
    float sx = ww > 0 ? static_cast<float>(dw) / ww : 1, sy = wh > 0 ? static_cast<float>(dh) / wh : 1;
    return Director::instance().view().frameToDesign(x * sx, y * sy);
}

bool SdlHost::pumpEvents(Application& app) {
    Director& d = Director::instance();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT: return false;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT) {
                mouseDown_ = true;
                d.touchDispatcher().touchDown(0, toDesign(e.button.x, e.button.y));
            }
            break;
        case SDL_MOUSEMOTION:
            // Movement counts only while the left button is held, since a touch has no hovering.
            if (mouseDown_) d.touchDispatcher().touchMove(0, toDesign(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && mouseDown_) {
                mouseDown_ = false;
                d.touchDispatcher().touchUp(0, toDesign(e.button.x, e.button.y));
            }
            break;
        case SDL_KEYDOWN:
            // Holding the key down must not send a series of back or menu actions.
            if (e.key.repeat) break;
            if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.scancode == SDL_SCANCODE_AC_BACK) {
                d.keypadDispatcher().dispatchBack();
            } else if (e.key.keysym.scancode == SDL_SCANCODE_MENU) {
                d.keypadDispatcher().dispatchMenu();
            }
            break;
        case SDL_TEXTINPUT:
            if (textHook_) textHook_(e.text.text);
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_MINIMIZED && !background_) {
                background_ = true;
                // The release may never arrive once the window is minimised, so the touch is
                // cancelled before the application is told. Clearing mouseDown_ makes a late
                // release be ignored.
                if (mouseDown_) {
                    mouseDown_ = false;
                    d.touchDispatcher().touchCancel(0);
                }
                app.applicationDidEnterBackground();
            } else if ((e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN) &&
                       background_) {
                background_ = false;
                app.applicationWillEnterForeground();
            }
            break;
        default: break;
        }
    }
    return true;
}

int SdlHost::run(Application& app) {
    if (!open()) {
        log("SdlHost: %s", error_.c_str());
        return 1;
    }
    g_current = this;
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &dw, &dh);
    Director& d = Director::instance();
    d.view().setFrameSize(static_cast<float>(dw), static_cast<float>(dh));
    // A factory set on this host takes precedence over the shared default. Either may be empty, or
    // may return null, and then haveRenderer stays false.
    RendererFactory factory = rendererFactory_ ? rendererFactory_ : defaultFactory();
    bool haveRenderer = false;
    if (factory) {
        if (auto r = factory()) {
            d.setRenderer(std::move(r));
            haveRenderer = true;
        }
    }
    if (app.run() != 0) {
        error_ = "the application did not launch";
        log("SdlHost: %s", error_.c_str());
        g_current = nullptr;
        close();
        return 1;
    }
    FramePacer pacer(d.getAnimationInterval());
    frames_ = 0;
    while (!d.isEnded()) {
        if (!pumpEvents(app)) break;
        // The policy gets the number of the frame about to run, counted from 1, which is the
        // number the hooks receive after the increment.
        const bool draw = !drawPolicy_ || drawPolicy_(frames_ + 1);
        // With no renderer from the factory, the host clears the buffer itself, so that the swap
        // shows black instead of undefined content.
        if (!haveRenderer && draw) {
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        d.mainLoop(draw);
        ++frames_;
        if (frameHook_) frameHook_(frames_);
        if (draw) {
            SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_));
            // An offscreen surface's swap neither hands the frame to the driver nor waits for
            // it: frames piled up until a texture change made the driver draw them all at once,
            // and a software rasteriser slower than the frame rate fell further behind every
            // frame until one frame waited for a second of backlog. Each offscreen frame is
            // finished before the next begins, as a window's swap paces them.
            if (options_.offscreen) glFinish();
        }
        if (presentHook_) presentHook_(frames_);
        // Tested after the frame is complete, so a limit of 3 runs exactly three frames; 0 means
        // no limit.
        if (options_.frameLimit && frames_ >= options_.frameLimit) break;
        if (options_.paced) {
            // The interval is read again each frame because the game may change it while running.
            pacer.setInterval(d.getAnimationInterval());
            pacer.wait();
        }
    }
    // Tear the scenes down while the GL context still exists.
    d.reset();
    d.setRenderer(nullptr);
    g_current = nullptr;
    close();
    return 0;
}

}  // namespace engine
