#pragma once
// Can a player read what the running scene shows? Checks the node tree as drawn, headless or
// not (pictures keep their pixels): text inside the screen and not under an opaque picture,
// text and bars kept on the picture they are written on, every picture present, none cut by
// the screen's edge or buried under others, buttons a flow taps inside the screen, and touches
// reaching the same node after a window has closed as before it opened.
#include <string>
#include <vector>

#include "engine/Layer.h"

namespace engine::test {

struct LegibilityIssue {
    std::string rule;     // "text off screen", "text covered", ...
    std::string node;     // the node, named by its class, tag, picture or text and its parents
    std::string detail;   // where, how much
};

struct LegibilityReport {
    std::string scene;    // the class of the scene's own layer
    std::vector<LegibilityIssue> issues;

    bool ok() const { return issues.empty(); }
    void add(std::string rule, const Node* node, std::string detail);
    // One line per issue, each naming the scene; "<scene>: legible" when there is none.
    std::string text() const;
};

struct LegibilityOptions {
    const Node* within = nullptr;     // check only this subtree (the window on show); null: all
    float tolerance = 2;              // design units a picture may reach past an edge
    float coveredShare = 0.25f;       // text whose ink lies under opaque pictures past this share
    float hiddenShare = 0.6f;         // a picture whose opaque part lies under another past this share
};

// The rules, on the running scene as it was last laid out:
//   text off screen      - a visible text's ink reaches outside the visible design area
//   text covered         - opaque nodes drawn after a text cover too much of its ink
//   text hard to read    - most (70 %) of a text's ink differs too little in brightness from
//                          what is drawn under it (a luminance contrast below 2.5)
//   text off its picture - a text placed on a picture (its position inside it) overflows it
//   bar off its picture  - a progress bar reaches outside the picture it is a child of
//   no picture           - a visible sprite has no texture (the empty fallback)
//   cut by the edge      - a visible leaf picture's opaque part crosses the screen's edge
//   hidden               - a visible leaf picture lies mostly under one opaque node drawn after it
// Clipped content (scroll views, clipping nodes) counts only where it shows.
LegibilityReport checkLegibility(const Scene* scene, const LegibilityOptions& options = {});

// "button off screen": a node a flow is about to tap is not wholly inside the screen (its
// opaque part, when it shows pictures) or is not shown at all.
void checkTappable(const Node* node, LegibilityReport& report, float tolerance = 2);

// The node a finger put down at the point would go to: the first claimer that swallows it, or
// null when it reaches only handlers that let it through. The finger is cancelled at once.
const Node* probeTouch(const Vec2& world, int touchId = 97);

// "touch left behind": after a window closed, a touch at the point reaches `now` where it
// reached `before` while the window was not yet open.
void checkTouchReturned(const Vec2& point, const Node* before, const Node* now, LegibilityReport& report);

// A node for a report: class, tag, picture file or text, and up to three parents.
std::string describeNode(const Node* node);
// The class of a node without its namespace ("LoginScene", "Sprite").
std::string className(const Node* node);
// The class of the scene's own layer (its first child of a class outside the engine), or of the scene.
std::string sceneName(const Scene* scene);

}  // namespace engine::test
