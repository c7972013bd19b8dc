#pragma once
// A TrueType text label. Measured with SDL_ttf in every backend, so layouts that depend on
// its size are the same with and without a window. With dimensions the text wraps at the
// width and is aligned inside them (a height of 0 grows with the text).
#include <string>

#include "engine/Font.h"
#include "engine/Sprite.h"

namespace engine {

class Label : public Sprite {
public:
    static Label* create();
    static Label* create(const std::string& text, const std::string& fontName, float fontSize);
    static Label* create(const std::string& text, const std::string& fontName, float fontSize, const Size& dimensions,
                         TextHAlignment hAlign, TextVAlignment vAlign = TextVAlignment::Top);
    bool init() override;
    bool initWithString(const std::string& text, const std::string& fontName, float fontSize, const Size& dimensions,
                        TextHAlignment hAlign, TextVAlignment vAlign);
    const char* typeName() const override { return "Label"; }
    std::string describeText() const override { return text_; }

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setFontName(const std::string& name);
    const std::string& getFontName() const { return fontName_; }
    void setFontSize(float size);
    float getFontSize() const { return fontSize_; }
    void setDimensions(const Size& d);
    const Size& getDimensions() const { return dimensions_; }
    void setHorizontalAlignment(TextHAlignment a);
    TextHAlignment getHorizontalAlignment() const { return hAlign_; }
    void setVerticalAlignment(TextVAlignment a);
    TextVAlignment getVerticalAlignment() const { return vAlign_; }
    size_t lineCount() const { return lines_; }

    void draw(Renderer& r) override;

private:
    void relayout();
    void renderIfNeeded();

    std::string text_, fontName_;
    float fontSize_ = 12;
    Size dimensions_;
    TextHAlignment hAlign_ = TextHAlignment::Left;
    TextVAlignment vAlign_ = TextVAlignment::Top;
    TextLayout layout_;
    size_t lines_ = 0;
    bool textureDirty_ = true;
};

}  // namespace engine
