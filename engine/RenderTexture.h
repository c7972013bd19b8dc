#pragma once
// Draws nodes into a texture. begin..end redirects drawing; readPixel reads one pixel back
// (origin bottom-left). The null backend rasterises into the texture on the CPU from the
// pictures' own pixels, so pixel tests answer the same without a GPU.
#include "engine/Sprite.h"

namespace engine {

class RenderTexture : public Node {
public:
    static RenderTexture* create(int width, int height);  // in points
    bool initWithSize(int width, int height);
    ~RenderTexture() override;
    const char* typeName() const override { return "RenderTexture"; }

    void begin();  // keeps the texture's pixels
    void beginWithClear(float r, float g, float b, float a);
    void end();
    void clear(float r, float g, float b, float a);
    // Draws a node as though it stood at the root: its parents' transforms are left out.
    void visitNode(Node* node);
    // Between begin and end: from the drawing; otherwise from the texture.
    Color4B readPixel(int x, int y);
    bool isDrawing() const { return drawing_; }

    Texture2D* getTexture() const { return texture_; }
    Sprite* getSprite() const { return sprite_; }
    void visit(Renderer& r) override;
    bool visitsPlainly() const override { return false; }

private:
    Renderer& renderer() const;
    Texture2D* texture_ = nullptr;
    Sprite* sprite_ = nullptr;
    bool drawing_ = false;
};

}  // namespace engine
