/*
 * Draws antialiased shapes and text in memory and converts the result to an SDL surface. Pixels
 * are floats with colour already multiplied by alpha. Most shapes supply a signed distance,
 * negative inside, which fill() turns into coverage per pixel; a Paint gives the colour there and
 * blend() lays it over what is present. Later calls therefore cover earlier ones. Text goes
 * through SDL_ttf with fonts shared by all canvases behind one mutex, and setFonts must have
 * supplied paths before it can draw.
 */
#include "tools/resgen/Canvas.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

namespace art {

namespace {

float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// SDL_ttf keeps state per font; pictures are drawn on several threads.
std::mutex gFontMutex;
// The paths and the font map below are guarded by gFontMutex.
std::string gRegular, gBold, gWide;
// Keyed by face and size. A failed open is stored as null and not tried again until closeFonts,
// and a path changed by setFonts likewise does not replace a font already opened at that size.
std::map<std::pair<int, int>, TTF_Font*> gFonts;

// Face 0 regular, 1 bold, 2 the one with Chinese glyphs.
TTF_Font* font(int face, int size) {
    // Takes no lock itself: the caller must hold gFontMutex, which text() does until its glyphs
    // are rendered.
    auto key = std::make_pair(face, size);
    auto it = gFonts.find(key);
    if (it != gFonts.end()) return it->second;
    // A missing bold or wide path falls back to the regular one.
    const std::string& path = face == 2 && !gWide.empty() ? gWide : face == 1 && !gBold.empty() ? gBold : gRegular;
    TTF_Font* f = path.empty() ? nullptr : TTF_OpenFont(path.c_str(), size);
    gFonts[key] = f;
    return f;
}

// Signed distance to the edge, negative inside. At the centre of a 100 by 40 box with radius 10,
// qx is -40 and qy is -10, so the result is -10 - 10 = -20, half the height. The radius is cut to
// half the shorter side, so a large one gives a pill shape.
float roundBoxDistance(float x, float y, const Box& b, float r) {
    const float hx = b.w() / 2, hy = b.h() / 2;
    r = std::min(r, std::min(hx, hy));
    const float qx = std::fabs(x - b.cx()) - hx + r, qy = std::fabs(y - b.cy()) - hy + r;
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

float segmentDistance(float px, float py, float ax, float ay, float bx, float by) {
    const float vx = bx - ax, vy = by - ay, wx = px - ax, wy = py - ay;
    const float len = vx * vx + vy * vy;
    // Clamping keeps the nearest point between the two ends. A segment of zero length is treated
    // as a point, which avoids dividing by zero.
    const float t = len > 0 ? clamp01((wx * vx + wy * vy) / len) : 0;
    const float dx = wx - t * vx, dy = wy - t * vy;
    return std::sqrt(dx * dx + dy * dy);
}

// Reads pts[0], so the list must not be empty; polygon() returns earlier for fewer than three
// points.
Box boundsOf(const std::vector<Point>& pts, float grow) {
    Box b{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
    for (const Point& p : pts) {
        b.x0 = std::min(b.x0, p.x);
        b.y0 = std::min(b.y0, p.y);
        b.x1 = std::max(b.x1, p.x);
        b.y1 = std::max(b.y1, p.y);
    }
    return Box{b.x0 - grow, b.y0 - grow, b.x1 + grow, b.y1 + grow};
}

}  // namespace

// Does not clamp t; the gradient paints do so before calling. Alpha is mixed along with the
// colour.
Colour Colour::mix(const Colour& o, float t) const {
    return Colour(r + (o.r - r) * t, g + (o.g - g) * t, b + (o.b - b) * t, a + (o.a - a) * t);
}

Paint solid(Colour c) {
    return [c](float, float) { return c; };
}

Paint vertical(Colour top, Colour bottom, float y0, float y1) {
    // An empty or reversed range gives the top colour everywhere. The values are captured by copy,
    // so the paint may outlive this call.
    return [=](float, float y) { return top.mix(bottom, y1 > y0 ? clamp01((y - y0) / (y1 - y0)) : 0); };
}

Paint radial(Colour inner, Colour outer, float cx, float cy, float radius) {
    return [=](float x, float y) {
        const float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
        return inner.mix(outer, radius > 0 ? clamp01(d / radius) : 1);
    };
}

// Sizes below 1 are raised to 1, so there is at least one pixel; the zeros mean fully transparent.
Canvas::Canvas(int width, int height) : w_(std::max(1, width)), h_(std::max(1, height)), px_(size_t(w_) * size_t(h_) * 4, 0) {}

// Does no bounds check, so callers clip x and y first. Opaque red at coverage 0.5 on an empty
// pixel stores 0.5, 0, 0, 0.5: the colour is scaled by alpha on the way in.
void Canvas::blend(int x, int y, const Colour& c, float coverage) {
    const float a = clamp01(c.a * coverage);
    if (a <= 0) return;
    float* p = &px_[(size_t(y) * size_t(w_) + size_t(x)) * 4];
    const float keep = 1 - a;
    p[0] = c.r * a + p[0] * keep;
    p[1] = c.g * a + p[1] * keep;
    p[2] = c.b * a + p[2] * keep;
    p[3] = a + p[3] * keep;
}

// Distance is measured at pixel centres and the edge is one pixel wide: -0.5 or less covers fully,
// 0 covers half, 0.5 or more not at all. Pixels outside bounds are not visited, so bounds must
// enclose the shape.
void Canvas::fill(const Box& bounds, const std::function<float(float, float)>& distance, const Paint& paint) {
    const int x0 = std::max(0, int(std::floor(bounds.x0))), y0 = std::max(0, int(std::floor(bounds.y0)));
    const int x1 = std::min(w_, int(std::ceil(bounds.x1)) + 1), y1 = std::min(h_, int(std::ceil(bounds.y1)) + 1);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const float fx = x + 0.5f, fy = y + 0.5f;
            const float coverage = clamp01(0.5f - distance(fx, fy));
            if (coverage > 0) blend(x, y, paint(fx, fy), coverage);
        }
}

void Canvas::roundRect(const Box& b, float radius, const Paint& p) {
    fill(b, [&](float x, float y) { return roundBoxDistance(x, y, b, radius); }, p);
}

void Canvas::roundFrame(const Box& b, float radius, float border, const Paint& p) {
    const Box in = b.inset(border);
    const float inner = std::max(0.0f, radius - border);
    // The larger of the two distances is negative only inside the outer box and outside the inner
    // one. Reducing the inner radius by the border keeps the corners as thick as the sides.
    auto d = [&](float x, float y) { return std::max(roundBoxDistance(x, y, b, radius), -roundBoxDistance(x, y, in, inner)); };
    // Only the band along the edges: four strips that do not overlap.
    const float band = std::max(border, radius) + 2;
    // Here the strips would meet or overlap, and a translucent paint would be blended twice, so a
    // single fill covers the whole box.
    if (b.w() <= 2 * band || b.h() <= 2 * band) return fill(b, d, p);
    const float top = std::floor(b.y0 + band), bottom = std::ceil(b.y1 - band);
    // fill() goes one row past its lower bound, so passing top - 1 ends this strip at the row
    // before top, where the side strips begin. The same holds for bottom - 1.
    fill(Box{b.x0, b.y0, b.x1, top - 1}, d, p);
    fill(Box{b.x0, bottom, b.x1, b.y1}, d, p);
    fill(Box{b.x0, top, b.x0 + band, bottom - 1}, d, p);
    fill(Box{b.x1 - band, top, b.x1, bottom - 1}, d, p);
}

void Canvas::fillBelow(const std::function<float(float)>& top, const Paint& p) {
    for (int x = 0; x < w_; ++x) {
        const float t = top(x + 0.5f);
        for (int y = std::max(0, int(std::floor(t))); y < h_; ++y) {
            // y grows downwards. With the edge at 10.25, row 10 is covered by 0.75 and row 11
            // fully.
            const float coverage = clamp01(y + 0.5f - t + 0.5f);
            if (coverage > 0) blend(x, y, p(x + 0.5f, y + 0.5f), coverage);
        }
    }
}

Canvas Canvas::resized(int width, int height) const {
    Canvas out(width, height);
    for (int y = 0; y < out.h_; ++y) {
        // Lines up pixel centres: halving 4 rows to 2 gives 0.5 for the first, an even mix of rows
        // 0 and 1. The limits repeat the border pixels instead of reading outside.
        const float sy = std::max(0.0f, (y + 0.5f) * h_ / out.h_ - 0.5f);
        const int y0 = std::min(h_ - 1, int(sy)), y1 = std::min(h_ - 1, y0 + 1);
        const float fy = sy - y0;
        for (int x = 0; x < out.w_; ++x) {
            const float sx = std::max(0.0f, (x + 0.5f) * w_ / out.w_ - 0.5f);
            const int x0 = std::min(w_ - 1, int(sx)), x1 = std::min(w_ - 1, x0 + 1);
            const float fx = sx - x0;
            float* o = &out.px_[(size_t(y) * size_t(out.w_) + size_t(x)) * 4];
            for (int k = 0; k < 4; ++k) {
                auto at = [&](int xx, int yy) { return px_[(size_t(yy) * size_t(w_) + size_t(xx)) * 4 + size_t(k)]; };
                // Mixing premultiplied values keeps transparent neighbours from tinting the edges.
                o[k] = (at(x0, y0) * (1 - fx) + at(x1, y0) * fx) * (1 - fy) + (at(x0, y1) * (1 - fx) + at(x1, y1) * fx) * fy;
            }
        }
    }
    return out;
}

void Canvas::ellipse(float cx, float cy, float rx, float ry, const Paint& p) {
    if (rx <= 0 || ry <= 0) return;
    const float k = std::min(rx, ry);
    fill(Box{cx - rx - 1, cy - ry - 1, cx + rx + 1, cy + ry + 1}, [&](float x, float y) {
        const float dx = (x - cx) / rx, dy = (y - cy) / ry;
        // Exact for a circle, approximate otherwise: with radii 40 and 10, a point one pixel
        // beyond the long end yields 0.25, so the edge is softer there.
        return (std::sqrt(dx * dx + dy * dy) - 1) * k;
    }, p);
}

void Canvas::ring(float cx, float cy, float r, float width, const Paint& p) {
    fill(Box{cx - r - 1, cy - r - 1, cx + r + 1, cy + r + 1}, [&](float x, float y) {
        const float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
        // r is the outer radius. With r 20 and width 4 the band is centred on 18 and reaches from
        // 16 to 20.
        return std::fabs(d - (r - width / 2)) - width / 2;
    }, p);
}

void Canvas::polygon(const std::vector<Point>& pts, const Paint& p) {
    if (pts.size() < 3) return;
    fill(boundsOf(pts, 1), [&](float x, float y) {
        float d = 1e9f;
        bool inside = false;
        for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
            d = std::min(d, segmentDistance(x, y, pts[j].x, pts[j].y, pts[i].x, pts[i].y));
            // Counts edges crossed by a ray to the right, an odd number meaning inside, so areas a
            // path overlaps twice become holes. The first condition also ensures the two y values
            // differ before the division.
            if (((pts[i].y > y) != (pts[j].y > y)) &&
                x < (pts[j].x - pts[i].x) * (y - pts[i].y) / (pts[j].y - pts[i].y) + pts[i].x)
                inside = !inside;
        }
        return inside ? -d : d;
    }, p);
}

void Canvas::line(float x0, float y0, float x1, float y1, float width, const Paint& p) {
    const float r = width / 2;
    fill(Box{std::min(x0, x1) - r - 1, std::min(y0, y1) - r - 1, std::max(x0, x1) + r + 1, std::max(y0, y1) + r + 1},
         [&](float x, float y) { return segmentDistance(x, y, x0, y0, x1, y1) - r; }, p);
}

void Canvas::star(float cx, float cy, float outer, float inner, int points, float turn, const Paint& p) {
    std::vector<Point> pts;
    for (int i = 0; i < points * 2; ++i) {
        const float r = i % 2 ? inner : outer;
        // Subtracting a quarter turn puts the first tip straight up when turn is 0. Outer and
        // inner corners alternate, 36 degrees apart for five points.
        const float a = turn + float(M_PI) * i / points - float(M_PI) / 2;
        pts.push_back(Point{cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    polygon(pts, p);
}

bool Canvas::text(const std::string& utf8, const Box& b, float size, Colour fill, Colour outline, float outlineWidth,
                  bool bold) {
    // Nothing to draw counts as success; false is kept for a font that could not be opened.
    if (utf8.empty() || b.w() < 4 || b.h() < 4) return true;
    SDL_Surface* glyphs = nullptr;
    // One byte outside ASCII sends the whole string to the wide face, and bold is then ignored.
    const bool wide = std::any_of(utf8.begin(), utf8.end(), [](char ch) { return static_cast<unsigned char>(ch) >= 0x80; });
    const int face = wide ? 2 : bold ? 1 : 0;
    {
        std::lock_guard<std::mutex> lock(gFontMutex);
        // Largest size up to the one asked for at which the text fits the box.
        int s = std::max(6, int(size));
        // Drops by a tenth while above 24 and by one after that: 48, 43, 38, 34, 30, 27, 24, 23
        // and so on.
        for (; s >= 6; s = s > 24 ? s * 9 / 10 : s - 1) {
            TTF_Font* f = font(face, s);
            if (!f) return false;
            int tw = 0, th = 0;
            TTF_SizeUTF8(f, utf8.c_str(), &tw, &th);
            // SDL_ttf reports the descent as a negative number, so subtracting it adds the part
            // below the baseline.
            if (tw + 2 * outlineWidth <= b.w() && TTF_FontAscent(f) - TTF_FontDescent(f) <= b.h() + 2) break;
        }
        // If no size fitted, s has run down to 5; it is put back to 6 and the text may stick out
        // of the box.
        TTF_Font* f = font(face, std::max(6, s));
        if (!f) return false;
        glyphs = TTF_RenderUTF8_Blended(f, utf8.c_str(), SDL_Color{255, 255, 255, 255});
        if (glyphs) {
            // A known byte order puts alpha in the fourth byte, the one coverageAt reads; the
            // glyphs' white is not used.
            SDL_Surface* rgba = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(glyphs);
            glyphs = rgba;
        }
    }
    if (!glyphs) return true;
    const int gx = int(b.cx() - glyphs->w / 2.0f), gy = int(b.cy() - glyphs->h / 2.0f);
    SDL_LockSurface(glyphs);
    auto coverageAt = [&](int x, int y) -> float {
        // Returning 0 outside lets the outline pass probe beyond the glyph surface.
        if (x < 0 || y < 0 || x >= glyphs->w || y >= glyphs->h) return 0;
        return static_cast<const uint8_t*>(glyphs->pixels)[y * glyphs->pitch + x * 4 + 3] / 255.0f;
    };
    const int o = int(std::ceil(outlineWidth));
    if (o > 0) {
        for (int y = -o; y < glyphs->h + o; ++y)
            for (int x = -o; x < glyphs->w + o; ++x) {
                const int cx = gx + x, cy = gy + y;
                if (cx < 0 || cy < 0 || cx >= w_ || cy >= h_) continue;
                float c = 0;
                // Spreads the glyphs by taking the strongest coverage within a disc of radius o.
                // Each pixel is blended once, so a translucent outline stays even, and full
                // coverage ends the search early. This runs before the fill so that the letters
                // lie on top.
                for (int dy = -o; dy <= o && c < 1; ++dy)
                    for (int dx = -o; dx <= o; ++dx)
                        if (dx * dx + dy * dy <= o * o) c = std::max(c, coverageAt(x + dx, y + dy));
                if (c > 0) blend(cx, cy, outline, c);
            }
    }
    for (int y = 0; y < glyphs->h; ++y)
        for (int x = 0; x < glyphs->w; ++x) {
            const int cx = gx + x, cy = gy + y;
            if (cx < 0 || cy < 0 || cx >= w_ || cy >= h_) continue;
            const float c = coverageAt(x, y);
            if (c > 0) blend(cx, cy, fill, c);
        }
    SDL_UnlockSurface(glyphs);
    SDL_FreeSurface(glyphs);
    return true;
}

void Canvas::fadeAll(float alpha) {
    // Scaling all four channels keeps the colour unchanged, because it is stored multiplied by
    // alpha.
    for (float& v : px_) v *= alpha;
}

// The caller owns the surface and must free it; null means SDL could not create it.
SDL_Surface* Canvas::toSurface() const {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w_, h_, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    SDL_LockSurface(s);
    for (int y = 0; y < h_; ++y) {
        // Rows are stepped by pitch, which may be larger than four bytes per pixel.
        uint8_t* row = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < w_; ++x) {
            const float* p = &px_[(size_t(y) * size_t(w_) + size_t(x)) * 4];
            const float a = p[3];
            // Divides alpha back out, since the surface gets plain colour: 0.5, 0, 0, 0.5 becomes
            // 255, 0, 0, 128. A transparent pixel turns to zeros without a division by zero.
            const float k = a > 0 ? 1 / a : 0;
            row[x * 4 + 0] = uint8_t(std::lround(clamp01(p[0] * k) * 255));
            row[x * 4 + 1] = uint8_t(std::lround(clamp01(p[1] * k) * 255));
            row[x * 4 + 2] = uint8_t(std::lround(clamp01(p[2] * k) * 255));
            row[x * 4 + 3] = uint8_t(std::lround(clamp01(a) * 255));
        }
    }
    SDL_UnlockSurface(s);
    return s;
}

void setFonts(const std::string& regular, const std::string& bold, const std::string& wide) {
    std::lock_guard<std::mutex> lock(gFontMutex);
    gRegular = regular;
    gBold = bold;
    gWide = wide;
}

// Has to run before TTF_Quit and while no text is being drawn with these fonts. Emptying the map
// lets font() open them again later from the current paths.
void closeFonts() {
    std::lock_guard<std::mutex> lock(gFontMutex);
    for (auto& [key, f] : gFonts)
        if (f) TTF_CloseFont(f);
    gFonts.clear();
}

}  // namespace art
