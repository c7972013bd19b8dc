#pragma once
// Windows laid out as data. The static part of a window (its plates, pictures, labels and
// buttons at their design positions) is a table of rows; buildLayout adds them to a parent
// in table order and hands back the nodes, so a screen writes code only for what moves or
// depends on data.
//
//   using kit::LayoutRow;
//   constexpr LayoutRow kRows[] = {
//       LayoutRow::nineSlice(res::ui2_general_GOuterFrame_png, {0, 0}, {720, 545}).from(0.5f, 0.5f),
//       LayoutRow::picture(res::ui2_character_chrCurAccount_png, {236, 418}).anchor(1, 0.5f),
//       LayoutRow::label(10665, {360, 300}, 30).tag(kHint),              // text by id, font size
//       LayoutRow::button(res::ui2_general_btnClose_png, {-6, -6}, kClose).from(1, 1).z(2),
//   };
//   enum Row { kHintRow = 2 };   // "...Row": a class's own names cannot shadow them
//   std::vector<engine::Node*> nodes = kit::buildLayout(frame, kRows, this);   // nodes[i]: row i
//   hint_ = static_cast<engine::Label*>(nodes[kHintRow]);
//
// - Position: `at` in the parent's space, plus `from` times the parent's content size
//   (from(1, 1) counts from the top right corner, from(0.5f, 0) from the middle of the bottom).
// - Anchor: left as the node's own unless the row gives one.
// - Tag: the node's tag; for a button, the tag its delegate receives (the node keeps none).
// - Button: a StretchButton on its background picture (pressed alike); caption(picture, rise)
//   centres a caption picture on it. Label: in the kit's kFont1 unless font(name) says else.
// - Frame and frameButton: a picture or a SpriteButton from a frame of a loaded sheet; a frame
//   button reports to the SpriteButtonDelegate given to buildLayout.
// - scale(s) and hidden() set the node's scale and hide it (a badge waiting for its number).
// - Pictures come from the resource catalogue (util/ResourcePaths.h).
// - A missing picture or font gives an empty node of the row's place, never a null.
#include <cstddef>
#include <vector>

#include "engine/Node.h"
#include "engine/Types.h"
#include "ui/Delegates.h"
#include "util/ResourcePaths.h"

namespace kit {

struct LayoutRow {
    enum class Kind { Picture, NineSlice, Label, Button, Frame, FrameButton };

    Kind kind = Kind::Picture;
    const res::Path* file = nullptr;      // picture, nine-slice or button background
    engine::Vec2 at;
    engine::Vec2 fraction;                // of the parent's content size, added to at
    engine::Vec2 anchorPoint;
    bool hasAnchor = false;
    engine::Size size;                    // nine-slice: drawn at this size (zero: its own)
    int textId = 0;                       // label: text from the string table, unless text is set
    const char* text = nullptr;
    float fontSize = 0;
    const char* fontName = nullptr;       // null: the kit's kFont1
    const res::Path* captionPicture = nullptr;   // button: centred on the background,
    float captionRise = 0;                       // raised by this much
    int tagValue = engine::kInvalidTag;
    int zOrder = 0;
    float scaleValue = 1;
    bool visible = true;

    static constexpr LayoutRow picture(const res::Path& picture, engine::Vec2 at) {
        LayoutRow r;
        r.kind = Kind::Picture;
        r.file = &picture;
        r.at = at;
        return r;
    }
    static constexpr LayoutRow nineSlice(const res::Path& picture, engine::Vec2 at, engine::Size size = {}) {
        LayoutRow r = LayoutRow::picture(picture, at);
        r.kind = Kind::NineSlice;
        r.size = size;
        return r;
    }
    static constexpr LayoutRow label(int textId, engine::Vec2 at, float fontSize) {
        LayoutRow r;
        r.kind = Kind::Label;
        r.textId = textId;
        r.at = at;
        r.fontSize = fontSize;
        return r;
    }
    static constexpr LayoutRow label(const char* text, engine::Vec2 at, float fontSize) {
        LayoutRow r = label(0, at, fontSize);
        r.text = text;
        return r;
    }
    static constexpr LayoutRow button(const res::Path& background, engine::Vec2 at, int tag) {
        LayoutRow r = LayoutRow::picture(background, at);
        r.kind = Kind::Button;
        r.tagValue = tag;
        return r;
    }

    static constexpr LayoutRow frame(const res::Path& frameName, engine::Vec2 at) {
        LayoutRow r = LayoutRow::picture(frameName, at);
        r.kind = Kind::Frame;
        return r;
    }
    static constexpr LayoutRow frameButton(const res::Path& frameName, engine::Vec2 at, int tag) {
        LayoutRow r = LayoutRow::picture(frameName, at);
        r.kind = Kind::FrameButton;
        r.tagValue = tag;
        return r;
    }

    constexpr LayoutRow from(float fx, float fy) const {
        LayoutRow r = *this;
        r.fraction = engine::Vec2(fx, fy);
        return r;
    }
    constexpr LayoutRow anchor(float ax, float ay) const {
        LayoutRow r = *this;
        r.anchorPoint = engine::Vec2(ax, ay);
        r.hasAnchor = true;
        return r;
    }
    constexpr LayoutRow tag(int t) const {
        LayoutRow r = *this;
        r.tagValue = t;
        return r;
    }
    constexpr LayoutRow z(int order) const {
        LayoutRow r = *this;
        r.zOrder = order;
        return r;
    }
    constexpr LayoutRow font(const char* name) const {
        LayoutRow r = *this;
        r.fontName = name;
        return r;
    }
    constexpr LayoutRow scale(float s) const {
        LayoutRow r = *this;
        r.scaleValue = s;
        return r;
    }
    constexpr LayoutRow hidden() const {
        LayoutRow r = *this;
        r.visible = false;
        return r;
    }
    constexpr LayoutRow caption(const res::Path& picture, float rise = 0) const {
        LayoutRow r = *this;
        r.captionPicture = &picture;
        r.captionRise = rise;
        return r;
    }
};

// Adds every row to parent in order; buttons report to delegate and frame buttons to
// spriteDelegate (when given). Returns the nodes, one per row.
std::vector<engine::Node*> buildLayout(engine::Node* parent, const LayoutRow* rows, size_t count,
                                       StretchButtonDelgate* delegate = nullptr,
                                       SpriteButtonDelegate* spriteDelegate = nullptr);

template <size_t N>
std::vector<engine::Node*> buildLayout(engine::Node* parent, const LayoutRow (&rows)[N],
                                       StretchButtonDelgate* delegate = nullptr,
                                       SpriteButtonDelegate* spriteDelegate = nullptr) {
    return buildLayout(parent, rows, N, delegate, spriteDelegate);
}

}  // namespace kit
