#pragma once
// A textured rectangle: a whole picture, a sub-rectangle of it or a sprite frame of a sheet.
#include <string>

#include "engine/Node.h"
#include "engine/Renderer.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"

namespace engine {

class ShaderProgram;

// Maps fractions of a frame's unrotated picture (fx from the left, fy from the bottom)
// to texture coordinates, for frames stored straight or rotated clockwise.
struct TextureRegion {
    float texW = 1, texH = 1;  // texture size in pixels
    Rect rect;                 // in pixels, unrotated size
    bool rotated = false;
    void uv(float fx, float fy, float& u, float& v) const;
};

class Sprite : public Node {
public:
    static Sprite* create();
    static Sprite* create(const std::string& file);  // null with a log line when the file fails
    static Sprite* create(const std::string& file, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithSpriteFrameName(const std::string& name);  // null with a log line when missing

    bool init() override;
    virtual bool initWithTexture(Texture2D* texture);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
    virtual bool initWithFile(const std::string& file);
    virtual bool initWithFile(const std::string& file, const Rect& rect);
    virtual bool initWithSpriteFrame(SpriteFrame* frame);
    virtual bool initWithSpriteFrameName(const std::string& name);
    ~Sprite() override;

    const char* typeName() const override { return "Sprite"; }

    virtual void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return texture_; }
    // Rectangle in points of the texture; fractional edges are kept.
    void setTextureRect(const Rect& rect);
    void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return rect_; }
    bool isTextureRectRotated() const { return rectRotated_; }
    void setDisplayFrame(SpriteFrame* frame);
    bool isFrameDisplayed(SpriteFrame* frame) const;
    SpriteFrame* displayFrame() const;  // autoreleased
    void setFlipX(bool f);
    void setFlipY(bool f);
    bool isFlipX() const { return flipX_; }
    bool isFlipY() const { return flipY_; }
    // Offset of the drawn rectangle inside the content size (trimmed frames).
    const Vec2& getOffsetPosition() const { return offsetPosition_; }

    void setShaderProgram(ShaderProgram* program);  // retained; null: the default program
    bool setShaderProgram(const std::string& name);  // from the shader cache; false when unknown
    ShaderProgram* getShaderProgram() const { return program_; }
    void setBlendFunc(const BlendFunc& b) { blend_ = b; blendSet_ = true; }
    BlendFunc getBlendFunc() const;

    // Alpha of the picture under a point in the sprite's own space (0 outside the drawn rectangle).
    uint8_t alphaAtPoint(const Vec2& local) const;

    void draw(Renderer& r) override;
    bool drawnArea(Rect& world) const override;
    bool paintsOpaque() const override;

    // The quad in node space with texture coordinates and the displayed colour applied.
    void buildQuad(Vertex quad[4]) const;
    TextureRegion region() const;
    Color4B quadColor() const;

protected:
    Texture2D* texture_ = nullptr;
    ShaderProgram* program_ = nullptr;
    Rect rect_;
    bool rectRotated_ = false;
    Vec2 offsetPosition_;
    Vec2 unflippedOffset_;
    Vec2 frameOffset_;
    bool flipX_ = false, flipY_ = false;
    BlendFunc blend_;
    bool blendSet_ = false;
};

}  // namespace engine
