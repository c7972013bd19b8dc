#pragma once
// A piece of a texture: its rectangle (points, in the texture; for a rotated frame the
// rectangle is the frame's unrotated size), whether it sits rotated 90 degrees clockwise in
// the sheet, the offset of its centre from the untrimmed picture's centre, and the untrimmed size.
#include <string>

#include "engine/Ref.h"
#include "engine/Texture2D.h"
#include "engine/Types.h"

namespace engine {

class SpriteFrame : public Ref {
public:
    static SpriteFrame* create(const std::string& file, const Rect& rect);  // null when the file fails
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect);
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                          const Size& originalSize);
    bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset, const Size& originalSize);
    ~SpriteFrame() override;

    Texture2D* getTexture() const { return texture_; }
    void setTexture(Texture2D* texture);
    const Rect& getRect() const { return rect_; }
    void setRect(const Rect& r) { rect_ = r; }
    Rect getRectInPixels() const;
    bool isRotated() const { return rotated_; }
    void setRotated(bool r) { rotated_ = r; }
    const Vec2& getOffset() const { return offset_; }
    void setOffset(const Vec2& o) { offset_ = o; }
    const Size& getOriginalSize() const { return originalSize_; }
    void setOriginalSize(const Size& s) { originalSize_ = s; }

private:
    Texture2D* texture_ = nullptr;
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;
    Size originalSize_;
};

}  // namespace engine
