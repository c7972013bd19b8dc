#pragma once
// Pieces the reward, fund and recharge windows share: the looping frame animations they play
// over buttons and chests, the dim shade behind a window, the icons of gold and diamonds in the
// item icon sheet, and the name of a reply's status.
#include <string>

#include "engine/Animation.h"
#include "engine/NotificationCenter.h"
#include "engine/Sprite.h"

class TouchDispatcherLayer;

namespace rewardparts {

// The frames prefix + "%d.png" for first .. first + count - 1 from the sprite-frame cache, each
// shown for delay seconds; frames the cache lacks are left out. Null when none is there.
engine::Animation* frameAnimation(const std::string& prefix, int first, int count, float delay);
// A sprite looping the animation forever; an empty sprite for a null animation.
engine::Sprite* loopingSprite(engine::Animation* animation);

// The hint that waits on a button for a tap: "prompt%d.png" 1..10 of the prompt sheet at
// 1/16 s a frame, drawn at 0.8.
engine::Sprite* promptHint(float frameSeconds = 1.0f / 16);

// The reward windows' popup: the outer frame of panelSize centred on the screen in the window,
// with the content plate of frameSize centred on it.
struct Popup {
    engine::Node* panel = nullptr;
    engine::Node* frame = nullptr;
};
Popup addPopup(engine::Node* window, const engine::Size& panelSize, const engine::Size& frameSize);

// The nearest window (TouchDispatcherLayer) that holds the node; the node's parent without one.
engine::Node* windowOf(engine::Node* node);

// The icons of the two currencies in the item icon sheet.
const std::string& goldIcon();
const std::string& diamondIcon();

// The status a reply carries: the integer it was posted with, or the int16 at byte 2 of the
// payload it was posted with. `fallback` when the reply carries neither.
int replyStatus(const engine::Payload& payload, int fallback = -1);

}  // namespace rewardparts
