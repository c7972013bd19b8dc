/*
 * Shows text as a sprite whose texture is rendered from the string. Changes to text, font or
 * dimensions are measured at once, so the content size is current straight after a setter, while
 * the pixels wait until the next draw. Several changes between two frames therefore cost several
 * layouts but one rendering.
 */
#include "engine/Label.h"

#include <cmath>

#include "engine/Director.h"

namespace engine {

Label* Label::create() { return createWith<Label>(); }

Label* Label::create(const std::string& text, const std::string& fontName, float fontSize) {
    return create(text, fontName, fontSize, Size(), TextHAlignment::Left, TextVAlignment::Top);
}

Label* Label::create(const std::string& text, const std::string& fontName, float fontSize, const Size& dimensions,
                     TextHAlignment hAlign, TextVAlignment vAlign) {
    return createWithInit<Label>(
        [&](Label* l) { return l->initWithString(text, fontName, fontSize, dimensions, hAlign, vAlign); });
}

bool Label::init() { return initWithString("", "", 12, Size(), TextHAlignment::Left, TextVAlignment::Top); }

bool Label::initWithString(const std::string& text, const std::string& fontName, float fontSize, const Size& dimensions,
                           TextHAlignment hAlign, TextVAlignment vAlign) {
    // The sprite base must be ready before relayout sets its texture rectangle. The fields are
    // then stored directly, not through the setters, so layout runs once.
    if (!Sprite::initWithTexture(nullptr, Rect())) return false;
    text_ = text;
    fontName_ = fontName;
    fontSize_ = fontSize;
    dimensions_ = dimensions;
    hAlign_ = hAlign;
    vAlign_ = vAlign;
    relayout();
    return true;
}

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    relayout();
}

void Label::setFontName(const std::string& name) {
    if (name == fontName_) return;
    fontName_ = name;
    relayout();
}

void Label::setFontSize(float size) {
    if (size == fontSize_) return;
    fontSize_ = size;
    relayout();
}

void Label::setDimensions(const Size& d) {
    if (d == dimensions_) return;
    dimensions_ = d;
    relayout();
}

void Label::setHorizontalAlignment(TextHAlignment a) {
    if (a == hAlign_) return;
    hAlign_ = a;
    // Alignment changes neither the line breaks nor the size, so the stored layout is reused and
    // just the pixels are redone.
    textureDirty_ = true;
}

void Label::setVerticalAlignment(TextVAlignment a) {
    if (a == vAlign_) return;
    vAlign_ = a;
    textureDirty_ = true;
}

void Label::relayout() {
    float scale = Director::instance().getContentScaleFactor();
    if (scale <= 0) scale = 1;
    const FontFace* font = openFontFace(fontName_, fontSize_ * scale);
    int wrap = dimensions_.width > 0 ? int(std::lround(dimensions_.width * scale)) : 0;
    layout_ = text_.empty() ? TextLayout() : layoutText(font, text_, wrap);
    lines_ = layout_.lines.size();
    Size size(layout_.width / scale, layout_.height / scale);
    if (dimensions_.width > 0) size.width = dimensions_.width;
    if (dimensions_.height > 0) size.height = dimensions_.height;
    frameOffset_ = Vec2();
    setTextureRect(Rect(0, 0, size.width, size.height), false, size);
    textureDirty_ = true;
}

void Label::renderIfNeeded() {
    if (!textureDirty_) return;
    // Cleared before the empty case as well, so a blank label does not come back here every frame.
    textureDirty_ = false;
    float scale = Director::instance().getContentScaleFactor();
    if (scale <= 0) scale = 1;
    const Size& cs = getContentSize();
    // Rounded up so that a fractional size keeps its last column and row: 75.5 at scale 1 becomes
    // 76 pixels.
    int w = int(std::ceil(cs.width * scale)), h = int(std::ceil(cs.height * scale));
    if (w <= 0 || h <= 0 || text_.empty()) {
        setTexture(nullptr);
        return;
    }
    // Name and scaled size must match those used in relayout, because layout_ was measured with
    // that font.
    Image img = renderText(openFontFace(fontName_, fontSize_ * scale), layout_, w, h, hAlign_, vAlign_);
    setTexture(Texture2D::create(img.width, img.height, std::move(img.rgba), false));
}

void Label::draw(Renderer& r) {
    renderIfNeeded();
    Sprite::draw(r);
}

}  // namespace engine
