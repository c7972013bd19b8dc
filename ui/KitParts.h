#pragma once
// Small helpers the kit's layers share: pictures that never come back null, the framed panel
// of the pop-ups, and the guard of a leaving step.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/Label.h"
#include "engine/NineSliceSprite.h"
#include "engine/Sprite.h"

class TouchDispatcherLayer;

namespace kit {

// The two fonts the kit's texts use.
inline constexpr const char* kFont1 = "DroidSansFallback1.ttf";
inline constexpr const char* kFont = "DroidSansFallback.ttf";

// A 9-slice picture at the given size; an empty node of that size when the picture is
// missing (the engine has logged it), so a lost file costs a picture, not the window.
inline engine::Node* nineSlice(const std::string& file, const engine::Size& size) {
    if (engine::NineSliceSprite* s = engine::NineSliceSprite::create(file)) {
        s->setPreferredSize(size);
        return s;
    }
    engine::Node* n = engine::Node::create();
    n->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    n->setContentSize(size);
    return n;
}

// A 9-slice picture at its own size, or an empty node.
inline engine::Node* nineSlice(const std::string& file) {
    if (engine::NineSliceSprite* s = engine::NineSliceSprite::create(file)) return s;
    engine::Node* n = engine::Node::create();
    n->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    return n;
}

// A picture, or an empty sprite when it is missing.
inline engine::Sprite* picture(const std::string& file) {
    if (engine::Sprite* s = engine::Sprite::create(file)) return s;
    return engine::Sprite::create();
}

// The dim shade over the whole screen behind a window, set as the window's backdrop (only the
// topmost window dims).
engine::Node* addShade(TouchDispatcherLayer* window, int z = 0);

// The pop-ups' frame: a back plate centred in the window on parent, the outer frame of size on
// it, and near the frame's top a panel with a centred, empty text (null when the font fails).
struct FramedPanel {
    engine::Node* frame = nullptr;
    engine::Node* panel = nullptr;
    engine::Label* label = nullptr;
};
FramedPanel framedPanel(engine::Node* parent, const engine::Size& size, const std::string& frameFile,
                        const std::string& backFile, const std::string& panelFile);

// The entry windows' frame of size: an inner colour frame of innerSize standing 29 above the
// frame's bottom, and the name plate at the top holding the title picture. Not yet placed.
engine::Node* titledFrame(const engine::Size& size, const engine::Size& innerSize, const std::string& titleFile);

// A layer may be taken from its parent from inside its own leaving step (a subclass that
// closes itself there, or a parent emptied while it leaves). The second, nested exit is
// refused, and the node is kept alive to the end of the frame so the step that is still
// running never works on a freed object.
class ExitStep {
public:
    ExitStep(bool& flag, engine::Ref* self) : flag_(flag), first_(!flag) {
        if (!first_) return;
        flag_ = true;
        self->retain();
        self->autorelease();
    }
    ~ExitStep() {
        if (first_) flag_ = false;
    }
    ExitStep(const ExitStep&) = delete;
    ExitStep& operator=(const ExitStep&) = delete;
    bool nested() const { return !first_; }

private:
    bool& flag_;
    bool first_;
};

// Children whose removal is under way. A child that takes itself from its parent inside its
// own leaving step (which that removal runs) would start the same removal again, and its
// leaving step with it; the kit's containers leave such a nested removal to the outer one.
class Removal {
public:
    explicit Removal(const engine::Node* child) : child_(child) { list().push_back(child); }
    ~Removal() {
        auto& l = list();
        auto it = std::find(l.begin(), l.end(), child_);
        if (it != l.end()) l.erase(it);
    }
    Removal(const Removal&) = delete;
    Removal& operator=(const Removal&) = delete;
    static bool underWay(const engine::Node* child) {
        const auto& l = list();
        return std::find(l.begin(), l.end(), child) != l.end();
    }

private:
    static std::vector<const engine::Node*>& list() {
        static std::vector<const engine::Node*> nodes;
        return nodes;
    }
    const engine::Node* child_;
};

}  // namespace kit
