#pragma once
// The OpenGL ES 2.0 backend and the SDL window setup it needs.
#include <memory>

#include "engine/Renderer.h"

struct SDL_Window;

namespace engine {

// Needs a current ES 2.0 context (with a stencil buffer for clipping). Each call starts a new
// context generation: textures and programs upload again on their next use.
std::unique_ptr<Renderer> makeGlRenderer();
// Pictures up to half a page's side (1024 pixels) share 2048-pixel atlas pages, with solid colour
// from a white block on the same page, so that neighbouring draws of different pictures batch.
// Without the shared atlas every picture is a texture of its own (for comparisons).
std::unique_ptr<Renderer> makeGlRenderer(bool sharedAtlas);

// Sets the SDL attributes for an ES 2.0 context with 8-bit RGBA and stencil; call before
// creating the window.
void setGlContextAttributes();

// Keeps the GL driver that the current context loaded in memory until the process exits.
// Mesa's drivers keep one-time allocations in their own globals; unloading the driver when the
// video subsystem quits turns those into leak reports that no tool can name.
void keepGlDriverLoaded();

// A hidden SDL window with a current ES 2.0 context, on the offscreen video driver when video
// is not initialised yet (EGL and the software rasteriser; no display needed).
class OffscreenGlContext {
public:
    static std::unique_ptr<OffscreenGlContext> create(int width, int height);  // null with a log line on failure
    ~OffscreenGlContext();
    SDL_Window* window() const { return window_; }
    int width() const { return width_; }
    int height() const { return height_; }
    void makeCurrent();

private:
    OffscreenGlContext() = default;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    int width_ = 0, height_ = 0;
};

}  // namespace engine
