#pragma once
// A picture cut in nine by cap insets: corners keep their size, edges stretch along one
// axis and the centre along both. Without insets the centre is the middle third.
#include <string>

#include "engine/Sprite.h"

namespace engine {

class NineSliceSprite : public Node {
public:
    static NineSliceSprite* create(const std::string& file);
    static NineSliceSprite* create(const std::string& file, const Rect& rect, const Rect& capInsets);
    static NineSliceSprite* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect());
    static NineSliceSprite* createWithSpriteFrameName(const std::string& name, const Rect& capInsets = Rect());
    bool initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets);
    ~NineSliceSprite() override;
    const char* typeName() const override { return "NineSliceSprite"; }

    void setPreferredSize(const Size& s) { setContentSize(s); }
    Size getPreferredSize() const { return getContentSize(); }
    const Size& getOriginalSize() const { return original_; }
    // In points of the picture, from its top-left.
    void setCapInsets(const Rect& insets) { insets_ = insets; }
    const Rect& getCapInsets() const { return insets_; }
    void setSpriteFrame(SpriteFrame* frame);
    SpriteFrame* getSpriteFrame() const { return frame_; }
    void draw(Renderer& r) override;

private:
    SpriteFrame* frame_ = nullptr;
    Rect insets_;
    Size original_;
};

}  // namespace engine
