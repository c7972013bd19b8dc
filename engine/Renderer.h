#pragma once
// The drawing backend interface. The null backend records nothing but keeps
// everything measurable; the GL backend draws through OpenGL ES 2.0.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Types.h"

namespace engine {

class Texture2D;
class ShaderProgram;

// Blend factors carry the GL enum values so both backends read them alike.
constexpr uint32_t kBlendZero = 0;
constexpr uint32_t kBlendOne = 1;
constexpr uint32_t kBlendSrcColor = 0x0300;
constexpr uint32_t kBlendOneMinusSrcColor = 0x0301;
constexpr uint32_t kBlendSrcAlpha = 0x0302;
constexpr uint32_t kBlendOneMinusSrcAlpha = 0x0303;
constexpr uint32_t kBlendDstAlpha = 0x0304;
constexpr uint32_t kBlendOneMinusDstAlpha = 0x0305;
constexpr uint32_t kBlendDstColor = 0x0306;

struct BlendFunc {
    uint32_t src = kBlendSrcAlpha, dst = kBlendOneMinusSrcAlpha;
    bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
    bool operator!=(const BlendFunc& o) const { return !(*this == o); }
    static constexpr BlendFunc alpha() { return {kBlendSrcAlpha, kBlendOneMinusSrcAlpha}; }
    static constexpr BlendFunc premultiplied() { return {kBlendOne, kBlendOneMinusSrcAlpha}; }
    static constexpr BlendFunc additive() { return {kBlendSrcAlpha, kBlendOne}; }
};

// One vertex in a node's own space; texture coordinates run from the picture's top-left.
struct Vertex {
    float x = 0, y = 0;
    Color4B color;
    float u = 0, v = 0;
};

struct DrawState {
    const Texture2D* texture = nullptr;      // null: solid colour
    const ShaderProgram* program = nullptr;  // null: the default program
    BlendFunc blend;
};

class Renderer {
public:
    Renderer();
    virtual ~Renderer();
    virtual const char* name() const = 0;
    virtual void beginFrame(const Color4F& clear);
    virtual void endFrame();
    // Solid rectangle in world (design) coordinates with the node's transform applied.
    virtual void drawSolidRect(const Affine& world, const Size& size, const Color4B& color);
    virtual unsigned drawCallsLastFrame() const { return lastFrameDrawCalls_; }
    unsigned drawCallsThisFrame() const { return drawCalls_; }
    // Distinct GPU textures the last frame's draw calls sampled (0 for the null backend).
    unsigned texturesLastFrame() const { return lastFrameTextures_; }

    // Triangles (three vertices each) in the node's space, drawn with its world transform.
    // Consecutive draws with the same state are batched into one draw call.
    virtual void drawTriangles(const DrawState& state, const Affine& world, const Vertex* vertices, size_t count);
    // Quad given as bottom-left, bottom-right, top-left, top-right.
    void drawQuad(const DrawState& state, const Affine& world, const Vertex quad[4]);

    // Stencil clipping: draws between beginClipMask and endClipMask only mark the mask
    // (fragments with alpha at or below the threshold are dropped when threshold < 1);
    // draws after endClipMask are clipped to it until popClip. Nests.
    virtual void beginClipMask(bool inverted, float alphaThreshold);
    virtual void endClipMask();
    virtual void popClip();
    // Scissor in world coordinates, intersected with the enclosing one.
    virtual void pushScissor(const Rect& world);
    virtual void popScissor();

    // Render targets: draws go into the texture until the matching pop. The target's
    // projection maps (0,0)-(width,height) in points onto the texture.
    virtual void pushRenderTarget(Texture2D* target, const Color4F* clear);
    virtual void popRenderTarget();
    bool hasRenderTarget() const { return !targets_.empty(); }
    // One pixel of the current target (origin bottom-left), or of the frame when none is active.
    virtual bool readPixel(int x, int y, Color4B& out);
    // The whole frame as RGBA rows, top row first. False when the backend keeps no frame.
    virtual bool readFrame(std::vector<uint8_t>& rgba, int& width, int& height);

    // A transform applied after every node's world transform; render targets and stencils
    // use it to draw nodes outside their place in the tree. Nests (inner applies first).
    void pushWorldAdjust(const Affine& a);
    void popWorldAdjust();
    const Affine& worldAdjust() const { return adjust_.back(); }

    // Whether pixels really reach a GPU (false for the null backend).
    virtual bool isGpu() const { return false; }

protected:
    virtual void flush() {}
    void countDrawCall() { ++drawCalls_; }
    void countDrawTexture(unsigned texture) { drawTextures_.push_back(texture); }

    struct Target {
        Texture2D* texture;
        int pixelsWide, pixelsHigh;
        float pointsWide, pointsHigh;
    };
    std::vector<Target> targets_;
    std::vector<Affine> adjust_;
    unsigned drawCalls_ = 0;
    unsigned lastFrameDrawCalls_ = 0;
    std::vector<unsigned> drawTextures_;
    unsigned lastFrameTextures_ = 0;
};

// No window, no GPU. Render targets are rasterised on the CPU so pixel read-backs
// answer from the pictures' own alpha; everything else is dropped.
class NullRenderer : public Renderer {
public:
    const char* name() const override { return "null"; }
    void drawTriangles(const DrawState& state, const Affine& world, const Vertex* vertices, size_t count) override;
    void pushRenderTarget(Texture2D* target, const Color4F* clear) override;
    void popRenderTarget() override;
    bool readPixel(int x, int y, Color4B& out) override;

private:
    std::vector<std::vector<uint8_t>> buffers_;  // one per pushed target, rows top first
};

}  // namespace engine
