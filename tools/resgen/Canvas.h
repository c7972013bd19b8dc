#pragma once
// A small raster for the sample pictures: shapes given by signed distances (so their edges are
// smooth), flat and graded paints, and text set with SDL_ttf. Coordinates in pixels from the
// top-left corner, y down.
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace art {

struct Colour {
    float r = 0, g = 0, b = 0, a = 1;   // 0..1, straight alpha
    Colour() = default;
    constexpr Colour(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    static Colour rgb(int r, int g, int b, int a = 255) { return Colour(r / 255.f, g / 255.f, b / 255.f, a / 255.f); }
    Colour mix(const Colour& o, float t) const;
    Colour lighter(float t) const { return mix(Colour(1, 1, 1, a), t); }
    Colour darker(float t) const { return mix(Colour(0, 0, 0, a), t); }
    Colour withAlpha(float alpha) const { return Colour(r, g, b, alpha); }
};

// What fills a shape at a pixel.
using Paint = std::function<Colour(float x, float y)>;
Paint solid(Colour c);
Paint vertical(Colour top, Colour bottom, float y0, float y1);
Paint radial(Colour inner, Colour outer, float cx, float cy, float radius);

struct Box {
    float x0, y0, x1, y1;
    float w() const { return x1 - x0; }
    float h() const { return y1 - y0; }
    float cx() const { return (x0 + x1) / 2; }
    float cy() const { return (y0 + y1) / 2; }
    Box inset(float d) const { return Box{x0 + d, y0 + d, x1 - d, y1 - d}; }
};

struct Point {
    float x, y;
};

class Canvas {
public:
    Canvas(int width, int height);
    int width() const { return w_; }
    int height() const { return h_; }
    Box box() const { return Box{0, 0, float(w_), float(h_)}; }

    // The shape where distance(x, y) < 0, with a smooth edge; `bounds` limits the work.
    void fill(const Box& bounds, const std::function<float(float, float)>& distance, const Paint& paint);

    void rect(const Box& b, const Paint& p) { roundRect(b, 0, p); }
    void roundRect(const Box& b, float radius, const Paint& p);
    // A rounded frame: `border` wide, drawn inside the box.
    void roundFrame(const Box& b, float radius, float border, const Paint& p);
    void ellipse(float cx, float cy, float rx, float ry, const Paint& p);
    void circle(float cx, float cy, float r, const Paint& p) { ellipse(cx, cy, r, r, p); }
    void ring(float cx, float cy, float r, float width, const Paint& p);
    void polygon(const std::vector<Point>& points, const Paint& p);
    void line(float x0, float y0, float x1, float y1, float width, const Paint& p);
    void star(float cx, float cy, float outer, float inner, int points, float turn, const Paint& p);
    // Everything below the curve y = top(x) (a line of hills, the ground).
    void fillBelow(const std::function<float(float)>& top, const Paint& p);

    // Text set inside the box, shrunk to fit, centred, with a dark outline when `outline` > 0.
    // Returns false when no font is at hand.
    bool text(const std::string& utf8, const Box& b, float size, Colour fill, Colour outline, float outlineWidth,
              bool bold = true);

    // Multiplies the alpha of every pixel (a shade, a glow).
    void fadeAll(float alpha);

    // The picture resampled to another size (smooth pictures are drawn small, then enlarged).
    Canvas resized(int width, int height) const;

    // 32-bit RGBA, straight alpha.
    SDL_Surface* toSurface() const;

private:
    void blend(int x, int y, const Colour& c, float coverage);
    int w_, h_;
    std::vector<float> px_;   // premultiplied r, g, b, a
};

// The fonts the pictures use: a regular and a bold face for Latin text and one for the rest
// (Chinese), opened per size.
void setFonts(const std::string& regular, const std::string& bold, const std::string& wide);
void closeFonts();

}  // namespace art
