#pragma once
// The drawing backend interface. The null backend records nothing but keeps
// everything measurable; the GL backend draws through OpenGL ES 2.0.
#include <cstdint>

#include "engine/Types.h"

namespace engine {

class Renderer {
public:
    virtual ~Renderer() = default;
    virtual const char* name() const = 0;
    virtual void beginFrame(const Color4F& clear) {}
    virtual void endFrame() {}
    // Solid rectangle in world (design) coordinates with the node's transform applied.
    virtual void drawSolidRect(const Affine& world, const Size& size, const Color4B& color) {}
    virtual unsigned drawCallsLastFrame() const { return 0; }
};

class NullRenderer : public Renderer {
public:
    const char* name() const override { return "null"; }
};

}  // namespace engine
