/*
 * Draws text from a texture laid out as a grid of equal cells, one cell per byte of the string.
 * The cell number is the byte value minus start_, counted from the top left, row by row. Cell
 * sizes are kept in points and multiplied by the content scale factor when the texture's pixels
 * are addressed. draw() and pixelAtPoint() repeat the same mapping, so a change to one must be
 * made in the other, or the sampled pixel no longer matches the drawn one.
 */
#include "engine/CharMapLabel.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/TextureCache.h"

namespace engine {

CharMapLabel* CharMapLabel::create(const std::string& text, const std::string& charMapFile, int itemWidth,
                                   int itemHeight, int startChar) {
    return createWithInit<CharMapLabel>(
        [&](CharMapLabel* l) { return l->initWithString(text, charMapFile, itemWidth, itemHeight, startChar); });
}

bool CharMapLabel::initWithString(const std::string& text, const std::string& charMapFile, int itemWidth,
                                  int itemHeight, int startChar) {
    if (!Node::init()) return false;
    Texture2D* t = TextureCache::instance().addImage(charMapFile);
    if (!t) {
        log("character map \"%s\" missing", charMapFile.c_str());
        return false;
    }
    // Later code divides by the cell size, so zero and negative sizes are refused here.
    if (itemWidth <= 0 || itemHeight <= 0) return false;
    // The label holds its own reference, given back in the destructor.
    t->retain();
    texture_ = t;
    itemW_ = itemWidth;
    itemH_ = itemHeight;
    start_ = startChar;
    setAnchorPoint(Vec2(0, 0));
    setString(text);
    return true;
}

CharMapLabel::~CharMapLabel() {
    if (texture_) texture_->release();
}

void CharMapLabel::setString(const std::string& text) {
    text_ = text;
    // Counts bytes, not characters: a two-byte UTF-8 letter takes up two cells of width.
    setContentSize(Size(float(text_.size()) * float(itemW_), text_.empty() ? 0.f : float(itemH_)));
}

Color4B CharMapLabel::pixelAtPoint(const Vec2& local) const {
    const Color4B clear(0, 0, 0, 0);
    if (!texture_ || text_.empty() || local.x < 0 || local.y < 0 || local.y >= itemH_) return clear;
    float scale = Director::instance().getContentScaleFactor();
    if (scale <= 0) scale = 1;
    const float cellW = itemW_ * scale, cellH = itemH_ * scale;
    const int columns = int(texture_->pixelsWide() / cellW), rows = int(texture_->pixelsHigh() / cellH);
    const size_t i = size_t(local.x / itemW_);
    if (columns <= 0 || rows <= 0 || i >= text_.size()) return clear;
    // With start_ 48 the text "7" (byte 55) gives cell 7; in a grid of 10 columns that is column 7
    // of row 0.
    const int index = int(static_cast<unsigned char>(text_[i])) - start_;
    if (index < 0 || index >= columns * rows) return clear;
    const float fx = (local.x - float(i) * itemW_) / itemW_, fy = local.y / itemH_;   // fy from the bottom
    // Texture rows run from the top and local y from the bottom, hence 1 - fy.
    const int x = int((index % columns) * cellW + fx * cellW), y = int((index / columns) * cellH + (1 - fy) * cellH);
    // At local.y 0 in the last row, y can equal the texture height, so both coordinates are held
    // inside.
    return texture_->pixelAt(std::min(x, texture_->pixelsWide() - 1), std::min(y, texture_->pixelsHigh() - 1));
}

void CharMapLabel::draw(Renderer& r) {
    if (!texture_ || text_.empty()) return;
    float scale = Director::instance().getContentScaleFactor();
    if (scale <= 0) scale = 1;
    float cellW = itemW_ * scale, cellH = itemH_ * scale;
    int columns = int(texture_->pixelsWide() / cellW);
    int rows = int(texture_->pixelsHigh() / cellH);
    if (columns <= 0 || rows <= 0) return;
    const Color3B& c = getDisplayedColor();
    uint8_t a = getDisplayedOpacity();
    bool pre = texture_->hasPremultipliedAlpha();
    // Premultiplied textures need the tint scaled by alpha as well: red 200 at opacity 128 gives
    // 100.
    Color4B color = pre ? Color4B(uint8_t(c.r * a / 255), uint8_t(c.g * a / 255), uint8_t(c.b * a / 255), a)
                        : Color4B(c.r, c.g, c.b, a);
    float tw = float(texture_->pixelsWide()), th = float(texture_->pixelsHigh());
    std::vector<Vertex> tris;
    for (size_t i = 0; i < text_.size(); ++i) {
        int index = int(static_cast<unsigned char>(text_[i])) - start_;
        if (index < 0 || index >= columns * rows) continue;  // no cell for it: left blank
        float u0 = (index % columns) * cellW / tw, u1 = u0 + cellW / tw;
        float v0 = (index / columns) * cellH / th, v1 = v0 + cellH / th;
        // The position comes from i, so a skipped byte still leaves a gap one cell wide.
        float x0 = float(i) * itemW_, x1 = x0 + itemW_;
        // v0 is the cell's top edge in the texture and goes with the upper corners.
        Vertex bl{x0, 0, color, u0, v1}, br{x1, 0, color, u1, v1}, tl{x0, float(itemH_), color, u0, v0},
            tr{x1, float(itemH_), color, u1, v0};
        tris.insert(tris.end(), {bl, br, tl, tl, br, tr});
    }
    DrawState st;
    st.texture = texture_;
    st.blend = pre ? BlendFunc::premultiplied() : BlendFunc::alpha();
    r.drawTriangles(st, nodeToWorldTransform(), tris.data(), tris.size());
}

}  // namespace engine
