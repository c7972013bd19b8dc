/*
 * Holds the shared part of drawing, namely frame statistics and the stacks of render targets and
 * world adjustments, and a CPU rasteriser that draws into render targets. In the base class
 * triangles, clipping and readback are empty defaults for backends to override. In NullRenderer,
 * pushing a target copies its pixels into a working buffer, triangles are blended into the topmost
 * buffer, and popping writes that buffer back to the texture. With no target pushed its triangles
 * are dropped. targets_ and buffers_ must grow and shrink together.
 */
#include "engine/Renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/Director.h"
#include "engine/ShaderCache.h"
#include "engine/Texture2D.h"

namespace engine {

// This bottom entry is never popped, so adjust_.back() is valid at any time.
Renderer::Renderer() { adjust_.push_back(Affine()); }
Renderer::~Renderer() = default;

void Renderer::beginFrame(const Color4F&) {
    drawCalls_ = 0;
    drawTextures_.clear();
}

void Renderer::endFrame() {
    // Flushing comes first, so that draws it still issues can enter the figures taken below.
    flush();
    lastFrameDrawCalls_ = drawCalls_;
    // std::unique drops only neighbouring repeats, hence the sort: textures A, B, A count as 2.
    std::sort(drawTextures_.begin(), drawTextures_.end());
    lastFrameTextures_ = unsigned(std::unique(drawTextures_.begin(), drawTextures_.end()) - drawTextures_.begin());
}

void Renderer::drawSolidRect(const Affine& world, const Size& size, const Color4B& color) {
    Vertex q[4];
    // The corners go bottom left, bottom right, top left, top right, the order drawQuad splits.
    q[0].x = 0, q[0].y = 0;
    q[1].x = size.width, q[1].y = 0;
    q[2].x = 0, q[2].y = size.height;
    q[3].x = size.width, q[3].y = size.height;
    for (auto& v : q) v.color = color;
    drawQuad(DrawState(), world, q);
}

void Renderer::drawTriangles(const DrawState&, const Affine&, const Vertex*, size_t) {}

void Renderer::drawQuad(const DrawState& state, const Affine& world, const Vertex quad[4]) {
    // Both triangles share the diagonal between corners 1 and 2 and have the same winding.
    const Vertex tri[6] = {quad[0], quad[1], quad[2], quad[2], quad[1], quad[3]};
    drawTriangles(state, world, tri, 6);
}

void Renderer::beginClipMask(bool, float) {}
void Renderer::endClipMask() {}
void Renderer::popClip() {}
void Renderer::pushScissor(const Rect&) {}
void Renderer::popScissor() {}

void Renderer::pushRenderTarget(Texture2D* target, const Color4F*) {
    float scale = Director::instance().getContentScaleFactor();
    if (scale <= 0) scale = 1;
    // The size is kept in pixels and in points: 256 pixels at scale 2 are 128 points.
    // drawTriangles uses the ratio to scale coordinates.
    Target t{target, target->pixelsWide(), target->pixelsHigh(), float(target->pixelsWide()) / scale,
             float(target->pixelsHigh()) / scale};
    targets_.push_back(t);
}

void Renderer::popRenderTarget() {
    if (!targets_.empty()) targets_.pop_back();
}

bool Renderer::readPixel(int, int, Color4B&) { return false; }
bool Renderer::readFrame(std::vector<uint8_t>&, int&, int&) { return false; }

// Each entry already includes the ones below it, so the top alone is the full adjustment and a pop
// restores the former state without any inverse.
void Renderer::pushWorldAdjust(const Affine& a) { adjust_.push_back(a.concat(adjust_.back())); }

void Renderer::popWorldAdjust() {
    if (adjust_.size() > 1) adjust_.pop_back();
}

// ---- null backend: CPU rasteriser for render targets ----

namespace {

// Components run from 0 to 1 with alpha at index 3. An unknown factor counts as one.
float factor(uint32_t f, const float src[4], const float dst[4], int channel) {
    switch (f) {
    case kBlendZero: return 0;
    case kBlendOne: return 1;
    case kBlendSrcColor: return src[channel];
    case kBlendOneMinusSrcColor: return 1 - src[channel];
    case kBlendSrcAlpha: return src[3];
    case kBlendOneMinusSrcAlpha: return 1 - src[3];
    case kBlendDstAlpha: return dst[3];
    case kBlendOneMinusDstAlpha: return 1 - dst[3];
    case kBlendDstColor: return dst[channel];
    default: return 1;
    }
}

}  // namespace

void NullRenderer::pushRenderTarget(Texture2D* target, const Color4F* clear) {
    Renderer::pushRenderTarget(target, clear);
    // Starting from the texture's current pixels lets a pass without a clear colour add to what
    // was drawn before.
    std::vector<uint8_t> buf = target->pixels();
    if (clear) {
        // Clamping comes before the conversion because a value outside 0 to 255 would wrap in a
        // byte; 0.5 becomes 128.
        uint8_t c[4] = {uint8_t(std::lround(std::clamp(clear->r, 0.f, 1.f) * 255)),
                        uint8_t(std::lround(std::clamp(clear->g, 0.f, 1.f) * 255)),
                        uint8_t(std::lround(std::clamp(clear->b, 0.f, 1.f) * 255)),
                        uint8_t(std::lround(std::clamp(clear->a, 0.f, 1.f) * 255))};
        for (size_t i = 0; i + 3 < buf.size(); i += 4) std::copy(c, c + 4, &buf[i]);
    }
    buffers_.push_back(std::move(buf));
}

void NullRenderer::popRenderTarget() {
    if (targets_.empty()) return;
    Target t = targets_.back();
    // The buffer is handed to the texture before either stack shrinks, as both top entries belong
    // to the same pass.
    t.texture->setPixels(t.pixelsWide, t.pixelsHigh, std::move(buffers_.back()));
    buffers_.pop_back();
    Renderer::popRenderTarget();
}

bool NullRenderer::readPixel(int x, int y, Color4B& out) {
    if (targets_.empty()) return false;
    const Target& t = targets_.back();
    if (x < 0 || y < 0 || x >= t.pixelsWide || y >= t.pixelsHigh) return false;
    // Rows are stored from the top while y counts from the bottom: in a target 10 pixels high, y 0
    // is row 9.
    const uint8_t* p = &buffers_.back()[(size_t(t.pixelsHigh - 1 - y) * size_t(t.pixelsWide) + size_t(x)) * 4];
    out = Color4B(p[0], p[1], p[2], p[3]);
    return true;
}

void NullRenderer::drawTriangles(const DrawState& state, const Affine& world, const Vertex* v, size_t count) {
    if (targets_.empty() || count < 3) return;
    const Target& t = targets_.back();
    std::vector<uint8_t>& buf = buffers_.back();
    if (t.pixelsWide <= 0 || t.pixelsHigh <= 0) return;
    // The adjustment applies after the world transform, which is how RenderTexture::visitNode
    // cancels a parent's placement.
    const Affine m = world.concat(worldAdjust());
    // Pixels per point on each axis; the lower bound keeps a zero size from dividing by zero.
    const float sx = t.pixelsWide / std::max(t.pointsWide, 1e-6f), sy = t.pixelsHigh / std::max(t.pointsHigh, 1e-6f);
    const Texture2D* tex = state.texture;
    ShaderProgram::Kind kind = state.program ? state.program->kind() : ShaderProgram::Kind::Default;
    for (size_t i = 0; i + 2 < count; i += 3) {
        Vec2 p[3];
        for (int k = 0; k < 3; ++k) {
            Vec2 w = m.apply(Vec2(v[i + k].x, v[i + k].y));
            p[k] = Vec2(w.x * sx, w.y * sy);
        }
        // Twice the signed area, with the sign following the winding. Dividing the weights by it
        // makes them positive inside for either winding, so neither is culled. Degenerate
        // triangles are skipped, as the division would blow up.
        float area = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y);
        if (std::fabs(area) < 1e-9f) continue;
        // The bounding box is cut to the target, which keeps the buffer index below in range. A
        // triangle fully outside leaves an empty range.
        int x0 = std::max(0, int(std::floor(std::min({p[0].x, p[1].x, p[2].x}))));
        int x1 = std::min(t.pixelsWide - 1, int(std::ceil(std::max({p[0].x, p[1].x, p[2].x}))));
        int y0 = std::max(0, int(std::floor(std::min({p[0].y, p[1].y, p[2].y}))));
        int y1 = std::min(t.pixelsHigh - 1, int(std::ceil(std::max({p[0].y, p[1].y, p[2].y}))));
        for (int py = y0; py <= y1; ++py) {
            for (int px = x0; px <= x1; ++px) {
                float cx = px + 0.5f, cy = py + 0.5f;
                // Barycentric weights at the pixel centre: each is the share of the area facing
                // its corner, so at corner 0 the weights are 1, 0, 0. They sum to 1, which gives
                // w2 without a third area.
                float w0 = ((p[1].x - cx) * (p[2].y - cy) - (p[2].x - cx) * (p[1].y - cy)) / area;
                float w1 = ((p[2].x - cx) * (p[0].y - cy) - (p[0].x - cx) * (p[2].y - cy)) / area;
                float w2 = 1 - w0 - w1;
                // The small negative limit keeps pixel centres that rounding puts just outside an
                // edge.
                const float eps = -1e-5f;
                if (w0 < eps || w1 < eps || w2 < eps) continue;
                const Vertex &a = v[i], &b = v[i + 1], &c = v[i + 2];
                float col[4] = {(a.color.r * w0 + b.color.r * w1 + c.color.r * w2) / 255.f,
                                (a.color.g * w0 + b.color.g * w1 + c.color.g * w2) / 255.f,
                                (a.color.b * w0 + b.color.b * w1 + c.color.b * w2) / 255.f,
                                (a.color.a * w0 + b.color.a * w1 + c.color.a * w2) / 255.f};
                // Without a texture the texel stays white, so drawSolidRect shows the vertex
                // colour alone.
                float texel[4] = {1, 1, 1, 1};
                if (tex && tex->pixelsWide() > 0 && tex->pixelsHigh() > 0) {
                    float u = a.u * w0 + b.u * w1 + c.u * w2, vv = a.v * w0 + b.v * w1 + c.v * w2;
                    // Takes the nearest texel without filtering. On a texture 64 pixels wide, u of
                    // 1 gives 64, which is clamped to 63.
                    int tx = std::clamp(int(std::floor(u * tex->pixelsWide())), 0, tex->pixelsWide() - 1);
                    int ty = std::clamp(int(std::floor(vv * tex->pixelsHigh())), 0, tex->pixelsHigh() - 1);
                    Color4B tc = tex->pixelAt(tx, ty);
                    texel[0] = tc.r / 255.f, texel[1] = tc.g / 255.f, texel[2] = tc.b / 255.f, texel[3] = tc.a / 255.f;
                }
                float src[4];
                // Grey and Plain leave the vertex colour out, as their fragment shaders do.
                if (kind == ShaderProgram::Kind::Grey) {
                    float g = texel[0] * 0.299f + texel[1] * 0.587f + texel[2] * 0.114f;
                    src[0] = src[1] = src[2] = g;
                    src[3] = texel[3];
                } else if (kind == ShaderProgram::Kind::Plain) {
                    std::copy(texel, texel + 4, src);
                } else {
                    for (int k = 0; k < 4; ++k) src[k] = texel[k] * col[k];
                }
                uint8_t* d = &buf[(size_t(t.pixelsHigh - 1 - py) * size_t(t.pixelsWide) + size_t(px)) * 4];
                // A copy of the old pixel is needed, because d changes channel by channel while
                // the factors still read the former colour and alpha.
                float dst[4] = {d[0] / 255.f, d[1] / 255.f, d[2] / 255.f, d[3] / 255.f};
                for (int k = 0; k < 4; ++k) {
                    // With factors one and one-minus-source-alpha, a source of 0.25 at alpha 0.5
                    // over 1 gives 0.25 + 0.5 = 0.75, stored as 191.
                    float o = src[k] * factor(state.blend.src, src, dst, k) + dst[k] * factor(state.blend.dst, src, dst, k);
                    d[k] = uint8_t(std::lround(std::clamp(o, 0.f, 1.f) * 255));
                }
            }
        }
    }
}

}  // namespace engine
