/*
 * Draws 2D triangles through OpenGL ES 2 and sends as few draw calls as it can. drawTriangles
 * transforms vertices on the CPU and queues them for as long as texture, program, blend and alpha
 * threshold stay the same; flush sends the queue. Calls that change clip, scissor or target flush
 * first, because queued vertices need the GL state they were queued under. Small pictures are
 * copied into shared atlas pages, and the GPU record of each texture tells where. A frame starts
 * with beginFrame, which frees queued handles and moves postponed pictures into the atlas. A
 * current GL context is needed throughout, and the offscreen context at the end can supply one.
 */
#include "engine/GlRenderer.h"

#include <GLES2/gl2.h>
#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/ShaderCache.h"
#include "engine/Texture2D.h"

namespace engine {
namespace {

// A column-major 4x4 matrix, the layout glUniformMatrix4fv expects when its transpose flag is
// GL_FALSE.
struct Mat4 {
    float m[16];
    // Maps l..r and b..t to -1..1. With ortho(0, 200, 0, 100), m[0] is 0.01 and m[12] is -1, so x
    // = 200 lands at 1. Passing the larger value as b makes m[5] negative and turns the picture
    // upside down, which applyTarget relies on. l and r must differ, and so must b and t, or the
    // divisions have a zero divisor.
    static Mat4 ortho(float l, float r, float b, float t) {
        Mat4 o{};
        std::memset(o.m, 0, sizeof(o.m));
        o.m[0] = 2 / (r - l);
        o.m[5] = 2 / (t - b);
        o.m[10] = -1;
        o.m[12] = -(r + l) / (r - l);
        o.m[13] = -(t + b) / (t - b);
        o.m[15] = 1;
        return o;
    }
};

// Returns 0 on failure, with the GL log in error and the shader object already deleted; on success
// error is left untouched and the caller owns the shader.
GLuint compileShader(GLenum type, const std::string& src, std::string& error) {
    GLuint s = glCreateShader(type);
    const char* text = src.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buf[1024] = {0};
        glGetShaderInfoLog(s, sizeof(buf) - 1, nullptr, buf);
        error = buf;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Small pictures share atlas pages so that consecutive quads of different pictures go out in
// one draw call. Each region carries a one-pixel border copied from the picture's edge, so
// linear filtering at the edges samples what clamp-to-edge on a texture of its own would.
// Regions sit on shelves; a freed region is reused by a picture that fits its slot, and an
// empty page starts over.
class AtlasPage {
public:
    // Three texels wide so that the middle one has white neighbours on each side, even under
    // linear filtering.
    static constexpr int kWhite = 3;  // a white block at the origin for solid colour

    // The filter is a property of the whole texture, so it is fixed for the life of the page, and
    // pictures with another filter need another page. Passing nullptr leaves the texels undefined;
    // only the white block and uploaded regions hold meaningful pixels.
    AtlasPage(int size, bool linear) : size_(size), linear_(linear) {
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        GLint filter = linear ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        const std::vector<uint8_t> white(kWhite * kWhite * 4, 255);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWhite, kWhite, GL_RGBA, GL_UNSIGNED_BYTE, white.data());
        reset();
    }
    ~AtlasPage() { glDeleteTextures(1, &texture_); }
    AtlasPage(const AtlasPage&) = delete;
    AtlasPage& operator=(const AtlasPage&) = delete;

    GLuint texture() const { return texture_; }
    bool linear() const { return linear_; }
    int size() const { return size_; }
    // Counts allocated picture regions; the white block is not among them, so 0 means the page can
    // be dropped.
    int regions() const { return live_; }
    // The centre of the middle white texel: kWhite / 2 is the integer 1, so a 2048 page gives 1.5
    // / 2048. The same value serves for v because page and block are square.
    float whiteU() const { return (kWhite / 2 + 0.5f) / float(size_); }

    // A region of w x h; with dryRun only whether there is one.
    bool allocate(int w, int h, int& x, int& y, bool dryRun = false) {
        // Tries freed spans first, then the open end of a shelf, then a new shelf. x and y are
        // written only when a region is really taken, not on failure or in a dry run.
        if (w > size_ || h > size_) return false;
        // A freed slot of a shelf not much taller than the picture.
        for (Shelf& s : shelves_) {
            // The shelf must be at least h high but not above fitHeight(h), so that low pictures
            // do not use up tall shelves.
            if (s.h < h || s.h > fitHeight(h)) continue;
            for (size_t i = 0; i < s.free.size(); ++i) {
                Span& f = s.free[i];
                if (f.w < w) continue;
                if (dryRun) return true;
                x = f.x;
                y = s.y;
                // The region is cut from the left of the span and the rest stays free: a span {10,
                // 30} that gives 12 becomes {22, 18}.
                f.x += w;
                f.w -= w;
                // After this erase f no longer refers to the span, so nothing below may use it.
                if (f.w == 0) s.free.erase(s.free.begin() + std::ptrdiff_t(i));
                ++live_;
                return true;
            }
        }
        for (Shelf& s : shelves_) {
            // No freed span fits, so the region is appended where the used part of a shelf ends.
            if (s.h < h || s.h > fitHeight(h) || s.end + w > size_) continue;
            if (dryRun) return true;
            x = s.end;
            y = s.y;
            s.end += w;
            ++live_;
            return true;
        }
        // A new shelf gets exactly the height of the picture that opens it and keeps it until the
        // page is reset.
        if (top_ + h > size_) return false;
        if (dryRun) return true;
        shelves_.push_back(Shelf{top_, h, w, {}});
        x = 0;
        y = top_;
        top_ += h;
        ++live_;
        return true;
    }

    // x, y and w must be the values of the allocation. y alone identifies the shelf, since shelves
    // are stacked without overlap.
    void free(int x, int y, int w) {
        for (Shelf& s : shelves_) {
            if (s.y != y) continue;
            if (x + w == s.end) {
                s.end = x;
                // Free spans that now end the shelf give their room back too.
                bool merged = true;
                // With end at 30 and a free span {10, 10}, freeing x = 20, w = 10 moves end to 20;
                // the span now touches it and moves it on to 10. The scan restarts after each
                // merge, because the new end may meet a span that was already passed over.
                while (merged) {
                    merged = false;
                    for (size_t i = 0; i < s.free.size(); ++i)
                        if (s.free[i].x + s.free[i].w == s.end) {
                            s.end = s.free[i].x;
                            s.free.erase(s.free.begin() + std::ptrdiff_t(i));
                            merged = true;
                            break;
                        }
                }
            } else {
                // A region in the middle of the shelf becomes a span that allocate can hand out
                // again.
                s.free.push_back(Span{x, w});
            }
            break;
        }
        // With the last region gone the shelves are forgotten too, so their heights no longer
        // limit what fits.
        if (live_ > 0 && --live_ == 0) reset();
    }

private:
    struct Span { int x, w; };
    // Everything from end to the page's right edge is unused; the free spans all lie to the left
    // of end.
    struct Shelf { int y, h, end; std::vector<Span> free; };

    // The tallest shelf a region of height h may use: 10 gives 10 + 5 + 4 = 19. The constant 4
    // leaves very low regions some choice as well.
    static int fitHeight(int h) { return h + h / 2 + 4; }

    void reset() {
        shelves_.clear();
        // The white block is the first shelf's first slot and is never freed.
        shelves_.push_back(Shelf{0, kWhite, kWhite, {}});
        // The first shelf is only 3 high, yet a picture 1 pixel high needs exactly 3 with its
        // border, so such pictures sit right of the white block, from x = 3.
        top_ = kWhite;
        live_ = 0;
    }

    GLuint texture_ = 0;
    int size_;
    bool linear_;
    std::vector<Shelf> shelves_;
    int top_ = 0;
    int live_ = 0;
};

// Besides the batch, the class keeps GL state in step with its own stacks of clip levels, scissor
// boxes and targets. Flushing before such a stack changes is the rule that holds the methods
// together.
class GlRenderer : public Renderer {
public:
    GlRenderer() {
        // Each GPU record on a texture or program is compared with this number. A mismatch means
        // its GL names belong to another renderer and must be neither used nor deleted here.
        generation_ = gpu::newGeneration();
        const uint8_t white[4] = {255, 255, 255, 255};
        glGenTextures(1, &white_);
        glBindTexture(GL_TEXTURE_2D, white_);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
        GLint maxSize = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
        // Pages are no larger than the driver allows: a limit of 1024 gives 1024, a limit of 8192
        // gives 2048. maxSize starts at 0, so a query that writes nothing leaves no room for pages
        // and pictures get their own textures.
        pageSize_ = std::min<int>(kPageSize, std::max<GLint>(maxSize, 0));
    }
    explicit GlRenderer(bool sharedAtlas) : GlRenderer() { atlasOn_ = sharedAtlas; }
    // The atlas pages are members and delete their textures after this body has run, so the GL
    // context must still be current until the whole object is gone.
    ~GlRenderer() override {
        // Balances the retain made in defer for pictures whose next frame did not come.
        for (Texture2D* t : deferred_) t->release();
        glDeleteTextures(1, &white_);
        // Handles of this renderer are not freed by anyone after it. A renderer made before this
        // one was destroyed already owns the current generation and keeps it.
        if (gpu::currentGeneration() == generation_) {
            for (const auto& g : gpu::takeQueuedReleases()) release(g);
            // Records stamped with this renderer's generation stop being current from here on.
            gpu::newGeneration();
        }
    }

    const char* name() const override { return "gl"; }
    bool isGpu() const override { return true; }

    void beginFrame(const Color4F& clear) override {
        Renderer::beginFrame(clear);
        // Runs before enterDeferred, so that atlas room given back here can be used by the
        // pictures waiting to enter.
        for (const auto& g : gpu::takeQueuedReleases()) release(g);
        enterDeferred();
        targets_.clear();
        clipDepth_ = 0;
        scissors_.clear();
        // Returns to the screen's framebuffer before the projection, the clear and the warm-up
        // draws.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        applyFrameProjection();
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        // glClear obeys the scissor box and the colour mask, so both have to be opened before the
        // clear below can reach the whole frame.
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_STENCIL_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glStencilMask(0xff);
        if (!warmedUp_) warmUp();   // under the clear
        glClearColor(clear.r, clear.g, clear.b, clear.a);
        // The stencil is left as it is: each clipping level clears its own bit before use.
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_BLEND);
    }

    // Vertices are transformed here and not in the shader, so triangles with different world
    // transforms can share one batch.
    void drawTriangles(const DrawState& state, const Affine& world, const Vertex* v, size_t count) override {
        if (count < 3) return;
        if (state.texture && (state.texture->pixelsWide() <= 0 || state.texture->pixelsHigh() <= 0)) return;
        const ShaderProgram* program = state.program;
        float alpha = -1;
        // While a mask with a threshold below 1 is being drawn, the "alphaTest" program replaces
        // whatever program the state asks for. Elsewhere alpha stays -1, so mask quads and
        // ordinary quads do not end up in one batch.
        if (masking_ && maskThreshold_ < 1) {
            program = ShaderCache::instance().programForKey("alphaTest");
            alpha = maskThreshold_;
        }
        if (!program) program = defaultProgram();
        // An incomplete last triangle is dropped: 8 vertices become 6. It would otherwise shift
        // the grouping of the vertices queued after it.
        size_t n = count - count % 3;
        // Built-in programs read texture coordinates only to sample, so they may be remapped
        // into an atlas page; custom programs get the pictures and coordinates as they are.
        const bool remap = atlasOn_ && program->kind() != ShaderProgram::Kind::Custom;
        GLuint tex = white_;
        const AtlasPage* page = nullptr;
        const Texture2D::Gpu* region = nullptr;
        if (state.texture) {
            // Coordinates outside 0..1 would read neighbouring pictures on a page, so such draws
            // use the picture's own texture. The lookup comes before the batch comparison because
            // it may itself flush.
            if (remap && insideUnitSquare(v, n)) region = atlasRegion(state.texture, page);
            tex = page ? page->texture() : ensureTexture(state.texture);
        } else if (remap) {
            // Solid colour from the white block of the page in use, so it joins that batch.
            page = batchPage_ && batchTex_ == batchPage_->texture() ? batchPage_ : lastPage_;
            // Before any page has been drawn from there is none to borrow from, and the 1x1 white
            // texture stays in use.
            if (page) tex = page->texture();
        }
        // flush reads the batch members, so it has to run before they are overwritten below.
        if (!batch_.empty() && (tex != batchTex_ || program != batchProgram_ || state.blend != batchBlend_ ||
                                alpha != batchAlpha_))
            flush();
        batchTex_ = tex;
        batchPage_ = page;
        // Remembered beyond this batch: placeInAtlas tries this page first, and solid colour falls
        // back to it.
        if (page) lastPage_ = page;
        batchProgram_ = program;
        batchBlend_ = state.blend;
        batchAlpha_ = alpha;
        const Affine m = world.concat(worldAdjust());
        float su = 0, sv = 0, ou = 0, ov = 0;
        if (region) {
            const float inv = 1.0f / float(page->size());
            // Maps 0..1 onto the picture without its border. A 30x30 picture whose region starts
            // at x = 3 on a 2048 page has atlasW 32, so su = 30 / 2048 and ou = 4 / 2048; u = 1
            // then gives 34 / 2048, the right edge of its last column.
            su = float(region->atlasW - 2 * kPad) * inv;
            sv = float(region->atlasH - 2 * kPad) * inv;
            ou = float(region->atlasX + kPad) * inv;
            ov = float(region->atlasY + kPad) * inv;
        } else if (page) {
            // su and sv stay 0, so every vertex samples the same white texel whatever its own
            // coordinates are.
            ou = ov = page->whiteU();
        }
        for (size_t i = 0; i < n; ++i) {
            Vertex out = v[i];
            Vec2 p = m.apply(Vec2(v[i].x, v[i].y));
            out.x = p.x;
            out.y = p.y;
            if (page) {
                out.u = ou + v[i].u * su;
                out.v = ov + v[i].v * sv;
            }
            batch_.push_back(out);
        }
    }

    void beginClipMask(bool inverted, float alphaThreshold) override {
        flush();
        // The stencil has 8 bits and each level uses one. A deeper mask writes neither colour nor
        // stencil; overflow_ counts it so that popClip can match it later.
        if (clipDepth_ >= 8) {
            log("clipping nested deeper than 8 levels is drawn unclipped");
            ++overflow_;
            masking_ = true;
            maskThreshold_ = alphaThreshold;
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
            glStencilMask(0);
            return;
        }
        // Depth 0 uses bit 1, depth 2 uses bit 4. With the stencil mask set to that bit, the clear
        // below leaves the bits of the outer levels alone.
        GLuint bit = 1u << clipDepth_;
        glEnable(GL_STENCIL_TEST);
        glStencilMask(bit);
        // A normal mask starts from 0 and sets the bit where it is drawn; an inverted one starts
        // from 1 and takes the bit away there.
        glClearStencil(inverted ? 0xff : 0);
        glClear(GL_STENCIL_BUFFER_BIT);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        // GL_NEVER makes each mask fragment fail the stencil test, and GL_REPLACE on failure
        // writes the reference value. The mask is not cut by the outer levels here;
        // applyStencilTest does that by asking for all bits at once.
        glStencilFunc(GL_NEVER, inverted ? 0 : bit, bit);
        glStencilOp(GL_REPLACE, GL_KEEP, GL_KEEP);
        masking_ = true;
        maskThreshold_ = alphaThreshold;
    }

    void endClipMask() override {
        // The mask's last quads must go out while the mask's stencil operation and colour mask are
        // still set.
        flush();
        masking_ = false;
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // A level beyond the eighth adds no bit, so the content is tested against the eight that
        // exist.
        if (overflow_ > 0 && clipDepth_ >= 8) {
            applyStencilTest();
            return;
        }
        // From here the new bit belongs to the test that applyStencilTest sets up.
        ++clipDepth_;
        applyStencilTest();
    }

    void popClip() override {
        flush();
        // Levels without a bit are the innermost ones, so they are popped first and the stencil
        // test stays as it is.
        if (overflow_ > 0) {
            --overflow_;
            return;
        }
        if (clipDepth_ > 0) --clipDepth_;
        applyStencilTest();
    }

    void pushScissor(const Rect& world) override {
        flush();
        // World rectangle to target pixels through the current adjust and projection.
        Rect r = worldAdjust().apply(world);
        float x0 = r.minX(), x1 = r.maxX(), y0 = r.minY(), y1 = r.maxY();
        int px0, px1, py0, py1;
        if (targets_.empty()) {
            // Floor and ceil round outwards so that partly covered pixels are kept: with vpX_ 10
            // and vpSX_ 1.5, x from 3 to 5 is 14.5 to 17.5 and becomes 14 to 18.
            px0 = int(std::floor(vpX_ + x0 * vpSX_));
            px1 = int(std::ceil(vpX_ + x1 * vpSX_));
            py0 = int(std::floor(vpY_ + y0 * vpSY_));
            py1 = int(std::ceil(vpY_ + y1 * vpSY_));
        } else {
            const Target& t = targets_.back();
            float sx = t.pixelsWide / t.pointsWide, sy = t.pixelsHigh / t.pointsHigh;
            px0 = int(std::floor(x0 * sx));
            px1 = int(std::ceil(x1 * sx));
            // Targets are drawn upside down, so the upper edge gives the lower pixel row: in a
            // target 100 pixels high at scale 1, y from 10 to 30 becomes rows 70 to 90.
            py0 = int(std::floor(t.pixelsHigh - y1 * sy));
            py1 = int(std::ceil(t.pixelsHigh - y0 * sy));
        }
        // glScissor rejects negative sizes, so an inverted range is clamped to an empty box.
        Box b{px0, py0, std::max(0, px1 - px0), std::max(0, py1 - py0)};
        if (!scissors_.empty()) {
            const Box& o = scissors_.back();
            int ax = std::max(b.x, o.x), ay = std::max(b.y, o.y);
            int bx = std::min(b.x + b.w, o.x + o.w), by = std::min(b.y + b.h, o.y + o.h);
            // Nested boxes can only shrink. Boxes that do not meet give size 0, and nothing is
            // drawn until the pop.
            b = Box{ax, ay, std::max(0, bx - ax), std::max(0, by - ay)};
        }
        scissors_.push_back(b);
        applyScissor();
    }

    void popScissor() override {
        flush();
        if (!scissors_.empty()) scissors_.pop_back();
        applyScissor();
    }

    void pushRenderTarget(Texture2D* target, const Color4F* clear) override {
        flush();
        // Clip bits and pixel boxes belong to the framebuffer being left, so they are set aside
        // and the target starts with none.
        saved_.push_back(Saved{clipDepth_, scissors_});
        clipDepth_ = 0;
        scissors_.clear();
        Renderer::pushRenderTarget(target, clear);
        leaveAtlas(target->gpu());  // a target is drawn from its own texture
        GLuint tex = ensureTexture(target);
        auto& g = target->gpu();
        // Checked after ensureTexture, which empties a record of another generation. The
        // framebuffer and its stencil are made once per texture and then kept in the record.
        if (g.framebuffer == 0) {
            glGenFramebuffers(1, &g.framebuffer);
            glGenRenderbuffers(1, &g.stencil);
            glBindRenderbuffer(GL_RENDERBUFFER, g.stencil);
            // Eight stencil bits, to allow the same clipping depth as on the screen.
            glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, std::max(1, target->pixelsWide()),
                                  std::max(1, target->pixelsHigh()));
            glBindFramebuffer(GL_FRAMEBUFFER, g.framebuffer);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, g.stencil);
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
                log("render target %dx%d is incomplete", target->pixelsWide(), target->pixelsHigh());
        }
        applyTarget();
        // Targets may be drawn between frames (touch handlers), before any frame set the state.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_STENCIL_TEST);
        // Without a clear colour the target keeps its earlier pixels and the new drawing goes on
        // top.
        if (clear) {
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glStencilMask(0xff);
            glClearColor(clear->r, clear->g, clear->b, clear->a);
            glClearStencil(0);
            glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        }
    }

    void popRenderTarget() override {
        if (targets_.empty()) return;
        // The remaining quads have to land in the target before its pixels are read and the
        // framebuffer changes.
        flush();
        // A copy, because the entry is needed until the pixels are stored while the stack is about
        // to change.
        Target t = targets_.back();
        // The pixels are read back so that the texture's CPU copy, from which ensureTexture and
        // uploadPadded upload, holds what was drawn.
        std::vector<uint8_t> px(size_t(t.pixelsWide) * size_t(t.pixelsHigh) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        if (!px.empty()) glReadPixels(0, 0, t.pixelsWide, t.pixelsHigh, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        t.texture->setPixels(t.pixelsWide, t.pixelsHigh, std::move(px));  // rows already top first
        t.texture->markGpuCurrent();
        Renderer::popRenderTarget();
        if (!saved_.empty()) {
            clipDepth_ = saved_.back().clipDepth;
            scissors_ = saved_.back().scissors;
            saved_.pop_back();
        }
        // Targets nest, so this returns either to the outer target or to the screen, each with its
        // own projection.
        if (targets_.empty()) {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            applyFrameProjection();
        } else {
            applyTarget();
        }
        // pushRenderTarget turned both tests off; they are set again from the members just
        // restored.
        applyScissor();
        applyStencilTest();
    }

    // x and y are pixels of the current target, or of the screen when there is none, with y
    // counted from the bottom. Points outside give false and leave out unchanged.
    bool readPixel(int x, int y, Color4B& out) override {
        flush();
        int gx = x, gy = y;
        if (!targets_.empty()) {
            const Target& t = targets_.back();
            if (x < 0 || y < 0 || x >= t.pixelsWide || y >= t.pixelsHigh) return false;
            // The first row of a target is its top, so y is turned round: in a target 100 pixels
            // high, y = 0 reads row 99.
            gy = t.pixelsHigh - 1 - y;
        } else if (x < 0 || y < 0 || x >= fbW_ || y >= fbH_) {
            return false;
        }
        uint8_t p[4] = {0, 0, 0, 0};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(gx, gy, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        out = Color4B(p[0], p[1], p[2], p[3]);
        return true;
    }

    bool readFrame(std::vector<uint8_t>& rgba, int& width, int& height) override {
        flush();
        // Only the screen can be read here; inside a render target the bound framebuffer would be
        // the wrong one.
        if (!targets_.empty()) return false;
        width = fbW_;
        height = fbH_;
        if (width <= 0 || height <= 0) return false;
        std::vector<uint8_t> raw(size_t(width) * size_t(height) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
        rgba.resize(raw.size());
        size_t row = size_t(width) * 4;
        // GL delivers the bottom row first and the caller gets the top row first: with a height of
        // 3, output row 0 comes from raw row 2.
        for (int y = 0; y < height; ++y)
            std::memcpy(&rgba[size_t(y) * row], &raw[size_t(height - 1 - y) * row], row);
        return true;
    }

protected:
    void flush() override {
        if (batch_.empty()) return;
        const ShaderProgram* program = batchProgram_;
        GLuint prog = ensureProgram(program);
        // A program that cannot be built is replaced by the default one. If that fails too, the
        // queue is dropped, so it does not grow from frame to frame.
        if (!prog) {
            program = defaultProgram();
            prog = ensureProgram(program);
        }
        if (!prog) {
            batch_.clear();
            return;
        }
        const auto& g = program->gpu();
        glUseProgram(prog);
        // A location is -1 when the program does not have that uniform.
        if (g.mvp >= 0) glUniformMatrix4fv(g.mvp, 1, GL_FALSE, projection_.m);
        if (g.texture >= 0) glUniform1i(g.texture, 0);
        if (g.alphaValue >= 0) glUniform1f(g.alphaValue, batchAlpha_);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, batchTex_);
        glBlendFunc(batchBlend_.src, batchBlend_.dst);
        // With no buffer bound, the attribute pointers below are plain memory addresses into
        // batch_. The vector must not change before glDrawArrays, which has read the vertices by
        // the time it returns.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        const char* base = reinterpret_cast<const char*>(batch_.data());
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glEnableVertexAttribArray(2);
        // Slots 0, 1 and 2 are the ones ensureProgram binds to position, colour and texture
        // coordinates; both places must change together.
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), base + offsetof(Vertex, x));
        // Normalised, so a colour byte of 255 reaches the shader as 1.0.
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), base + offsetof(Vertex, color));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), base + offsetof(Vertex, u));
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(batch_.size()));
        countDrawCall();
        // This is how drawnThisFrame learns that a page has been read, and why such a page is not
        // written again in this frame.
        countDrawTexture(batchTex_);
        batch_.clear();
        // No queued quad is left that could still refer to a freed region.
        freedSinceFlush_ = false;
    }

private:
    // In framebuffer pixels as glScissor takes them, x and y being the lower corner.
    struct Box { int x, y, w, h; };
    struct Saved { int clipDepth; std::vector<Box> scissors; };

    const ShaderProgram* defaultProgram() { return ShaderCache::instance().programForKey("default"); }

    // A software rasteriser builds machine code for each combination of program, blend and
    // kind of picture (filter, and whether each side is a power of two) when it is first
    // drawn: tens of milliseconds each, which a frame of a new screen would wait for. The
    // combinations the UI draws with are drawn once, a few pixels each, before the first
    // frame's clear, so that the code is ready (and a driver with a shader cache keeps it).
    void warmUp() {
        warmedUp_ = true;
        struct Kind { int w, h; GLint filter; };
        // Sizes 2 and 3 stand for a power of two and not one, on each side separately; the last
        // two entries repeat the pure cases with nearest filtering.
        const Kind kinds[] = {{2, 2, GL_LINEAR}, {3, 3, GL_LINEAR}, {2, 3, GL_LINEAR}, {3, 2, GL_LINEAR},
                              {2, 2, GL_NEAREST}, {3, 3, GL_NEAREST}};
        struct Use { const char* program; BlendFunc blend; bool everyKind; };
        const Use uses[] = {{"default", BlendFunc::alpha(), true}, {"default", BlendFunc::premultiplied(), true},
                            {"default", BlendFunc::additive(), false}, {"grey", BlendFunc::alpha(), true},
                            {"plain", BlendFunc::alpha(), true}};
        GLuint textures[std::size(kinds)];
        glGenTextures(GLsizei(std::size(kinds)), textures);
        // Large enough for the biggest kind, 3x3; smaller ones read only the beginning.
        const std::vector<uint8_t> white(3 * 3 * 4, 255);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        for (size_t k = 0; k < std::size(kinds); ++k) {
            glBindTexture(GL_TEXTURE_2D, textures[k]);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, kinds[k].filter);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, kinds[k].filter);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kinds[k].w, kinds[k].h, 0, GL_RGBA, GL_UNSIGNED_BYTE, white.data());
        }
        glEnable(GL_BLEND);
        for (const Use& u : uses) {
            const ShaderProgram* program = ShaderCache::instance().programForKey(u.program);
            if (!program) continue;
            // Uses without everyKind draw only the first kind, so the table comes to at most 4 * 6
            // + 1 = 25 small draws.
            for (size_t k = 0; k < (u.everyKind ? std::size(kinds) : 1); ++k) {
                Vertex q[6];
                // Two triangles forming a 4x4 square at the origin; dividing the corners by 4
                // gives texture coordinates from 0 to 1.
                const float corner[6][2] = {{0, 0}, {4, 0}, {0, 4}, {0, 4}, {4, 0}, {4, 4}};
                for (int i = 0; i < 6; ++i) {
                    q[i].x = corner[i][0], q[i].y = corner[i][1];
                    q[i].u = corner[i][0] / 4, q[i].v = corner[i][1] / 4;
                }
                // The batch is filled directly, past drawTriangles, so that these textures are
                // used as they are and are not moved into the atlas.
                batch_.assign(q, q + 6);
                batchTex_ = textures[k];
                batchPage_ = nullptr;
                batchProgram_ = program;
                batchBlend_ = u.blend;
                batchAlpha_ = -1;
                flush();
            }
        }
        glDeleteTextures(GLsizei(std::size(kinds)), textures);
        // flush counted the warm-up quads, and they must not show up in the frame's statistics or
        // in its list of drawn textures.
        drawCalls_ = 0;   // not the frame's own
        drawTextures_.clear();
    }

    // An upper limit; pageSize_ holds the size really used.
    static constexpr int kPageSize = 2048;
    static constexpr int kPad = 1;        // border copied from the picture's edge

    static bool insideUnitSquare(const Vertex* v, size_t n) {
        for (size_t i = 0; i < n; ++i)
            if (v[i].u < 0 || v[i].u > 1 || v[i].v < 0 || v[i].v > 1) return false;
        return true;
    }

    // The texture's atlas region, uploaded; null (and page null) when it stands alone.
    //
    // A page that draws of this frame have read is not written again before the frame is
    // over: a software rasteriser would first have to finish everything queued so far (once
    // per new picture: a frame with twenty new labels drew its background twenty times). A
    // picture that would have to go there stands alone for this frame and enters the atlas
    // when the next one begins.
    const Texture2D::Gpu* atlasRegion(const Texture2D* tex, const AtlasPage*& page) {
        // Callers tell the two outcomes apart by page, so it is cleared before the first early
        // return.
        page = nullptr;
        auto& g = tex->gpu();
        // A record from another renderer is emptied without deleting anything, since its names
        // mean nothing in this one.
        if (g.generation != generation_) g = Texture2D::Gpu{};
        // Once put off, the picture stays alone for the rest of the frame, which also keeps it
        // from being deferred twice.
        if (g.atlasDeferred) return nullptr;
        const int w = tex->pixelsWide(), h = tex->pixelsHigh();
        if (w <= 0 || h <= 0 || g.framebuffer != 0) return nullptr;
        // The border adds a pixel on each side: 30x20 needs a region of 32x22.
        const int pw = w + 2 * kPad, ph = h + 2 * kPad;
        // The slot of a page that has been given back is empty, and a record still pointing there
        // counts as having no region.
        if (g.atlasPage >= 0 && (size_t(g.atlasPage) >= pages_.size() || !pages_[size_t(g.atlasPage)]))
            g.atlasPage = -1;
        if (g.atlasPage >= 0) {
            AtlasPage* p = pages_[size_t(g.atlasPage)].get();
            if (g.atlasVersion == tex->version()) {
                page = p;
                return &g;
            }
            // New pixels: same slot when the size and filter still fit, else a new one.
            if (g.atlasW != pw || g.atlasH != ph || p->linear() != tex->isLinearFiltered()) leaveAtlas(g);
            else if (drawnThisFrame(*p)) return defer(tex);
        }
        // Tells a region just allocated, which queued quads can use only if it was freed since the
        // last flush, from one rewritten in place.
        bool fresh = false;
        if (g.atlasPage < 0) {
            // The picture already has an up-to-date texture, so copying it into a page would only
            // repeat the upload.
            if (g.texture != 0 && g.version == tex->version()) return nullptr;  // already stands alone
            // On a 2048 page the limit is 1024 with the border, so a picture may be up to 1022
            // pixels on a side.
            if (pw > pageSize_ / 2 || ph > pageSize_ / 2) return nullptr;
            switch (placeInAtlas(g, tex->isLinearFiltered(), pw, ph)) {
            case Placed: break;
            case OnlyOnDrawnPages: return defer(tex);
            case NoRoom: return nullptr;
            }
            // Stamped only now that the record holds something of this renderer; without it
            // leaveAtlas and release would ignore the region.
            g.generation = generation_;
            fresh = true;
        }
        AtlasPage* p = pages_[size_t(g.atlasPage)].get();
        // Quads still queued must keep the pixels they were given: writing a region they may
        // use (this picture's own, or one freed since they were queued) sends them out first.
        if (!batch_.empty() && batchTex_ == p->texture() && (!fresh || freedSinceFlush_)) flush();
        uploadPadded(*p, g, *tex);
        // The next lookup compares this with the texture's version and returns early while the
        // pixels are unchanged.
        g.atlasVersion = tex->version();
        page = p;
        return &g;
    }

    // Pages are added as they fill: a picture that fits half a page never stands alone, and
    // a page whose last picture is gone gives its memory back (freeRegion). The page last
    // drawn from is tried first, so that pictures first drawn next to each other share one.
    // Pages this frame has drawn from are not written (see atlasRegion); when only they have
    // room, no page is added for it.
    enum Placement { Placed, OnlyOnDrawnPages, NoRoom };
    // Fills in the atlas fields of g only when it returns Placed; the pixels are uploaded by the
    // caller.
    Placement placeInAtlas(Texture2D::Gpu& g, bool linear, int pw, int ph) {
        // An index past the end means there is no preferred page; the range check in the loop then
        // skips it.
        size_t preferred = pages_.size();
        for (size_t i = 0; i < pages_.size(); ++i)
            if (pages_[i] && pages_[i].get() == lastPage_) preferred = i;
        bool roomOnDrawn = false;
        // Round 0 tries the preferred page, later rounds try index k - 1 and skip the preferred
        // one: with three pages and preferred 2 the order is 2, 0, 1.
        for (size_t k = 0; k <= pages_.size(); ++k) {
            const size_t i = k == 0 ? preferred : k - 1;
            if ((k > 0 && i == preferred) || i >= pages_.size()) continue;
            if (!pages_[i] || pages_[i]->linear() != linear) continue;
            int x = 0, y = 0;
            if (drawnThisFrame(*pages_[i])) {
                // A dry run, so that the page is only asked for room and nothing is reserved on
                // it.
                roomOnDrawn = roomOnDrawn || pages_[i]->allocate(pw, ph, x, y, true);
                continue;
            }
            if (pages_[i]->allocate(pw, ph, x, y)) {
                g.atlasPage = int(i);
                g.atlasX = x, g.atlasY = y, g.atlasW = pw, g.atlasH = ph;
                return Placed;
            }
        }
        if (roomOnDrawn) return OnlyOnDrawnPages;
        if (pageSize_ < 64) return NoRoom;
        // Empty slots are filled again and the vector is never compacted, because pictures
        // remember their page by index.
        size_t slot = 0;
        while (slot < pages_.size() && pages_[slot]) ++slot;
        if (slot == pages_.size()) pages_.emplace_back();
        pages_[slot] = std::make_unique<AtlasPage>(pageSize_, linear);
        int x = 0, y = 0;
        if (!pages_[slot]->allocate(pw, ph, x, y)) return NoRoom;
        g.atlasPage = int(slot);
        g.atlasX = x, g.atlasY = y, g.atlasW = pw, g.atlasH = ph;
        return Placed;
    }

    // Looks at what flush has sent. Quads still queued do not count yet; atlasRegion flushes those
    // itself when it has to.
    bool drawnThisFrame(const AtlasPage& page) const {
        return std::find(drawTextures_.begin(), drawTextures_.end(), page.texture()) != drawTextures_.end();
    }

    // Returns null so that callers can pass it straight on, which makes drawTriangles use the
    // picture's own texture. The reference taken here keeps the pointer valid until enterDeferred
    // or the destructor releases it.
    const Texture2D::Gpu* defer(const Texture2D* tex) {
        auto* t = const_cast<Texture2D*>(tex);
        t->gpu().atlasDeferred = true;
        t->retain();   // until the next frame begins
        deferred_.push_back(t);
        return nullptr;
    }

    // At the start of a frame no page is being read: the pictures put off enter the atlas,
    // and their own textures go.
    void enterDeferred() {
        std::vector<Texture2D*> waiting;
        // Swapped out first, because atlasRegion may defer a picture again and would then append
        // to the list being walked.
        waiting.swap(deferred_);
        for (Texture2D* t : waiting) {
            auto& g = t->gpu();
            g.atlasDeferred = false;
            // A count of 1 means only this list still holds the picture, so placing it would be
            // wasted work.
            if (t->referenceCount() > 1 && g.generation == generation_) {
                const GLuint own = g.texture;
                const unsigned ownVersion = g.version;
                // With its own texture still recorded, atlasRegion would take the picture as
                // standing alone and return null. The name is kept aside and put back if no place
                // is found.
                g.texture = 0;
                const AtlasPage* page = nullptr;
                if (atlasRegion(t, page)) {
                    if (own) glDeleteTextures(1, &own);
                    g.version = 0;
                } else {
                    g.texture = own;
                    g.version = ownVersion;
                }
            }
            t->release();
        }
    }

    void uploadPadded(const AtlasPage& page, const Texture2D::Gpu& g, const Texture2D& tex) {
        const int w = tex.pixelsWide(), h = tex.pixelsHigh(), pw = g.atlasW, ph = g.atlasH;
        const uint8_t* src = tex.pixels().data();
        // The buffer is a member, so its memory is reused from one upload to the next.
        padded_.resize(size_t(pw) * size_t(ph) * 4);
        for (int y = 0; y < ph; ++y) {
            // Border rows repeat the nearest picture row: at height 20, rows 0 and 1 both take
            // source row 0, and row 21 takes source row 19.
            const int sy = std::clamp(y - kPad, 0, h - 1);
            const uint8_t* row = src + size_t(sy) * size_t(w) * 4;
            uint8_t* out = &padded_[size_t(y) * size_t(pw) * 4];
            for (int k = 0; k < kPad; ++k) {
                // The first and last pixel of the row fill the side borders; on the border rows
                // this fills the corners too.
                std::memcpy(out + size_t(k) * 4, row, 4);
                std::memcpy(out + size_t(kPad + w + k) * 4, row + size_t(w - 1) * 4, 4);
            }
            std::memcpy(out + size_t(kPad) * 4, row, size_t(w) * 4);
        }
        glBindTexture(GL_TEXTURE_2D, page.texture());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, g.atlasX, g.atlasY, pw, ph, GL_RGBA, GL_UNSIGNED_BYTE, padded_.data());
    }

    // Gives up only the region; a texture of the picture's own stays in the record. A region of
    // another generation is forgotten and not freed, as its page index refers to another
    // renderer's pages.
    void leaveAtlas(Texture2D::Gpu& g) {
        if (g.generation == generation_) freeRegion(g);
        g.atlasPage = -1;
        g.atlasVersion = 0;
    }

    // Leaves the record as it is, so a caller that keeps the record must clear atlasPage
    // afterwards, or the region would be freed twice.
    void freeRegion(const Texture2D::Gpu& g) {
        if (g.atlasPage < 0 || size_t(g.atlasPage) >= pages_.size() || !pages_[size_t(g.atlasPage)]) return;
        AtlasPage* p = pages_[size_t(g.atlasPage)].get();
        p->free(g.atlasX, g.atlasY, g.atlasW);
        // Queued quads may still read this region, so atlasRegion must flush before anything new
        // is written there.
        if (!batch_.empty()) freedSinceFlush_ = true;
        // lastPage_ and batchPage_ are plain pointers to pages; destroying the page behind either
        // would leave it dangling.
        if (p->regions() == 0 && p != lastPage_ && p != batchPage_) {
            pages_[size_t(g.atlasPage)].reset();  // an empty page gives its memory back
        }
    }

    void release(const Texture2D::Gpu& g) {
        // GL names are small numbers that get reused, so deleting those of another generation
        // could hit objects of this renderer.
        if (g.generation != generation_) return;
        freeRegion(g);
        if (g.texture) glDeleteTextures(1, &g.texture);
        if (g.framebuffer) glDeleteFramebuffers(1, &g.framebuffer);
        if (g.stencil) glDeleteRenderbuffers(1, &g.stencil);
    }

    // Returns the picture's own texture, made on first use and uploaded again when its version has
    // changed. Rebinding GL_TEXTURE_2D here does not disturb the batch, since flush binds its
    // texture itself.
    GLuint ensureTexture(const Texture2D* tex) {
        auto& g = tex->gpu();
        if (g.generation != generation_) g = Texture2D::Gpu{};
        // An empty picture has nothing to upload, so the caller gets the white texture and not a
        // name of 0.
        if (tex->pixelsWide() <= 0 || tex->pixelsHigh() <= 0) return white_;
        if (g.texture == 0) {
            glGenTextures(1, &g.texture);
            g.generation = generation_;
        }
        if (g.version != tex->version()) {
            glBindTexture(GL_TEXTURE_2D, g.texture);
            GLint filter = tex->isLinearFiltered() ? GL_LINEAR : GL_NEAREST;
            // ES 2 treats a texture without mipmaps as incomplete under the default minifying
            // filter, and sizes that are not powers of two also need clamp-to-edge; either would
            // sample as black.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, tex->pixelsWide(), tex->pixelsHigh(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         tex->pixels().data());
            g.version = tex->version();
        }
        return g.texture;
    }

    GLuint ensureProgram(const ShaderProgram* p) {
        if (!p) return 0;
        auto& g = p->gpu();
        unsigned version = ShaderCache::instance().reloadVersion();
        // Failures are remembered too, so a broken shader is compiled and logged once per reload
        // and not at each flush.
        if (g.generation == generation_ && g.version == version) return g.failed ? 0 : g.program;
        if (g.generation == generation_ && g.program) glDeleteProgram(g.program);
        g = ShaderProgram::Gpu{};
        g.generation = generation_;
        g.version = version;
        std::string error;
        GLuint vs = compileShader(GL_VERTEX_SHADER, p->vertexSource(), error);
        // The fragment shader is skipped when the vertex shader failed, so error still holds the
        // first message.
        GLuint fs = vs ? compileShader(GL_FRAGMENT_SHADER, p->fragmentSource(), error) : 0;
        if (!vs || !fs) {
            log("shader does not compile: %s", error.c_str());
            if (vs) glDeleteShader(vs);
            g.failed = true;
            return 0;
        }
        GLuint prog = glCreateProgram();
        glAttachShader(prog, vs);
        glAttachShader(prog, fs);
        // Attribute slots take effect at link time, so they have to be bound before glLinkProgram.
        glBindAttribLocation(prog, 0, "a_position");
        glBindAttribLocation(prog, 1, "a_color");
        glBindAttribLocation(prog, 2, "a_texCoord");
        glLinkProgram(prog);
        // The shaders are still attached, so GL only marks them and frees them together with the
        // program.
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint ok = 0;
        glGetProgramiv(prog, GL_LINK_STATUS, &ok);
        if (!ok) {
            char buf[1024] = {0};
            glGetProgramInfoLog(prog, sizeof(buf) - 1, nullptr, buf);
            log("shader does not link: %s", buf);
            glDeleteProgram(prog);
            g.failed = true;
            return 0;
        }
        g.program = prog;
        g.mvp = glGetUniformLocation(prog, "u_mvp");
        g.texture = glGetUniformLocation(prog, "u_texture");
        g.alphaValue = glGetUniformLocation(prog, "u_alphaValue");
        return prog;
    }

    void applyFrameProjection() {
        View& view = Director::instance().view();
        Size frame = view.getFrameSize(), design = view.getDesignResolutionSize();
        // The frame size is in window units while GL needs pixels; on dense displays SDL reports a
        // larger drawable, and px and py carry the ratio.
        int dw = int(frame.width), dh = int(frame.height);
        if (SDL_Window* w = SDL_GL_GetCurrentWindow()) SDL_GL_GetDrawableSize(w, &dw, &dh);
        fbW_ = dw;
        fbH_ = dh;
        float px = frame.width > 0 ? dw / frame.width : 1, py = frame.height > 0 ? dh / frame.height : 1;
        float sx = view.getScaleX() * px, sy = view.getScaleY() * py;
        // Without a usable design size or scale, one unit is one drawable pixel.
        if (design.width <= 0 || design.height <= 0 || sx <= 0 || sy <= 0) {
            design = Size(float(dw), float(dh));
            sx = sy = 1;
        }
        float vw = design.width * sx, vh = design.height * sy;
        // Centres the design area. A design of 300x300 at view scale 2 and pixel ratio 2 covers
        // 1200x1200; in a 1600x1200 drawable vpX_ is 200 and vpY_ is 0. A design larger than the
        // drawable gives a negative offset.
        vpX_ = (dw - vw) / 2;
        vpY_ = (dh - vh) / 2;
        vpSX_ = sx;
        vpSY_ = sy;
        glViewport(GLint(std::lround(vpX_)), GLint(std::lround(vpY_)), GLsizei(std::lround(vw)), GLsizei(std::lround(vh)));
        projection_ = Mat4::ortho(0, design.width, 0, design.height);
    }

    // Needs at least one entry in targets_ and a framebuffer already made by pushRenderTarget.
    void applyTarget() {
        const Target& t = targets_.back();
        glBindFramebuffer(GL_FRAMEBUFFER, t.texture->gpu().framebuffer);
        glViewport(0, 0, t.pixelsWide, t.pixelsHigh);
        // Top of the picture lands in the texture's first row, as pictures from files do.
        projection_ = Mat4::ortho(0, t.pointsWide, t.pointsHigh, 0);
    }

    void applyScissor() {
        if (scissors_.empty()) {
            glDisable(GL_SCISSOR_TEST);
            return;
        }
        const Box& b = scissors_.back();
        glEnable(GL_SCISSOR_TEST);
        glScissor(b.x, b.y, b.w, b.h);
    }

    void applyStencilTest() {
        if (clipDepth_ == 0) {
            glDisable(GL_STENCIL_TEST);
            glStencilMask(0xff);
            return;
        }
        // One bit per open level: depth 3 gives 7, so a pixel passes only where all three masks
        // allow it.
        GLuint all = (1u << clipDepth_) - 1;
        glEnable(GL_STENCIL_TEST);
        // Drawing clipped content must not change the bits that clip it.
        glStencilMask(0);
        glStencilFunc(GL_EQUAL, all, all);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    }

    unsigned generation_ = 0;
    GLuint white_ = 0;
    // Positions are already transformed and texture coordinates already remapped, so the vertices
    // depend on their region keeping its place and pixels until the flush.
    std::vector<Vertex> batch_;
    GLuint batchTex_ = 0;
    const AtlasPage* batchPage_ = nullptr;  // the page batchTex_ belongs to, if any
    const AtlasPage* lastPage_ = nullptr;   // the page last drawn from, for solid colour
    // Indexed by the atlasPage of the texture records; a null entry is the slot of a page given
    // back.
    std::vector<std::unique_ptr<AtlasPage>> pages_;
    std::vector<Texture2D*> deferred_;   // retained: pictures waiting for the next frame
    std::vector<uint8_t> padded_;
    int pageSize_ = kPageSize;
    bool atlasOn_ = true;
    bool warmedUp_ = false;
    bool freedSinceFlush_ = false;
    const ShaderProgram* batchProgram_ = nullptr;
    BlendFunc batchBlend_;
    // -1 stands for drawing without a threshold.
    float batchAlpha_ = -1;
    Mat4 projection_ = Mat4::ortho(0, 1, 0, 1);
    // Offset and scale from design units to drawable pixels, set by applyFrameProjection and used
    // by pushScissor for the screen.
    float vpX_ = 0, vpY_ = 0, vpSX_ = 1, vpSY_ = 1;
    int fbW_ = 0, fbH_ = 0;
    int clipDepth_ = 0;
    // Open clip levels beyond the eighth, which have no stencil bit.
    int overflow_ = 0;
    bool masking_ = false;
    float maskThreshold_ = 1;
    std::vector<Box> scissors_;
    std::vector<Saved> saved_;
};

}  // namespace

// The constructor makes GL calls at once, so a context has to be current already.
std::unique_ptr<Renderer> makeGlRenderer() { return std::make_unique<GlRenderer>(); }
std::unique_ptr<Renderer> makeGlRenderer(bool sharedAtlas) { return std::make_unique<GlRenderer>(sharedAtlas); }

// SDL reads these when the window and context are created, so they must be set before that. The 8
// stencil bits are what the clipping levels live in.
void setGlContextAttributes() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

// Returns null on any failure. The partly built object is then destroyed on return, and its
// destructor skips whatever was not created.
std::unique_ptr<OffscreenGlContext> OffscreenGlContext::create(int width, int height) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        // Set only when video is not running yet, because SDL picks its driver at initialisation;
        // the last argument overrides a value already in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            log("offscreen video does not start: %s", SDL_GetError());
            return nullptr;
        }
    }
    setGlContextAttributes();
    std::unique_ptr<OffscreenGlContext> c(new OffscreenGlContext());
    c->window_ = SDL_CreateWindow("offscreen", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!c->window_) {
        log("offscreen window fails: %s", SDL_GetError());
        return nullptr;
    }
    c->context_ = SDL_GL_CreateContext(c->window_);
    if (!c->context_) {
        log("offscreen GL context fails: %s", SDL_GetError());
        return nullptr;
    }
    // Called after the context exists, because only libraries loaded by then are found and pinned.
    keepGlDriverLoaded();
    c->width_ = width;
    c->height_ = height;
    c->makeCurrent();
    return c;
}

void OffscreenGlContext::makeCurrent() { SDL_GL_MakeCurrent(window_, context_); }

// The context goes before the window it was created for.
OffscreenGlContext::~OffscreenGlContext() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
}

}  // namespace engine
