#pragma once
// Text drawn from a picture of equal cells, row by row, starting at a given character.
#include <string>

#include "engine/Sprite.h"

namespace engine {

class CharMapLabel : public Node {
public:
    static CharMapLabel* create(const std::string& text, const std::string& charMapFile, int itemWidth, int itemHeight,
                                int startChar);
    bool initWithString(const std::string& text, const std::string& charMapFile, int itemWidth, int itemHeight,
                        int startChar);
    ~CharMapLabel() override;
    const char* typeName() const override { return "CharMapLabel"; }
    std::string describeText() const override { return text_; }

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    Texture2D* getTexture() const { return texture_; }
    // The glyph picture's pixel under a point of the label's own space (clear between glyphs).
    Color4B pixelAtPoint(const Vec2& local) const;
    void draw(Renderer& r) override;

private:
    std::string text_;
    Texture2D* texture_ = nullptr;
    int itemW_ = 0, itemH_ = 0, start_ = 0;
};

}  // namespace engine
