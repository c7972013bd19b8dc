#pragma once
// Armature descriptions (our own JSON, see engine/ARMATURE_JSON.md) and the
// pure arithmetic of playing them: keyframe evaluation and the play head that
// reports frame events and pass ends. No nodes here.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct BonePose {
    float x = 0, y = 0, scaleX = 1, scaleY = 1, rotation = 0;
    uint8_t opacity = 255;
    int display = 0;   // index into the bone's displays; -1 shows nothing
    bool operator==(const BonePose& o) const {
        return x == o.x && y == o.y && scaleX == o.scaleX && scaleY == o.scaleY && rotation == o.rotation &&
               opacity == o.opacity && display == o.display;
    }
};

struct DisplayData {
    std::string frame;   // sprite-frame name in the armature's sheet
    float x = 0, y = 0, scaleX = 1, scaleY = 1, rotation = 0;   // offset inside the bone
};

struct BoneData {
    std::string name;
    std::string parent;   // empty or an earlier bone
    int z = 0;
    BonePose rest;
    std::vector<DisplayData> displays;
};

struct KeyFrame {
    int frame = 0;
    BonePose pose;
    bool tween = true;   // false holds the pose until the next keyframe
};

struct BoneTrack {
    std::string bone;
    std::vector<KeyFrame> frames;   // sorted by frame, no duplicate frames
};

struct FrameEventData {
    int frame = 0;
    std::string name;
    std::string bone;
};

struct MovementData {
    std::string name;
    int duration = 0;     // frames in one pass
    bool loop = true;
    float speed = 1;      // the movement's own speed factor
    std::vector<BoneTrack> tracks;
    std::vector<FrameEventData> events;   // sorted by frame, stable
    const BoneTrack* track(const std::string& bone) const;
};

struct ArmatureData {
    std::string name;
    float frameRate = 60;   // movement frames per second at speed scale 1
    std::vector<BoneData> bones;          // parents before children
    std::vector<MovementData> movements;  // in file order: "play by index" counts here
    const MovementData* movement(const std::string& name) const;
    int movementIndex(const std::string& name) const;
    int boneIndex(const std::string& name) const;
};

// Parses a whole description; false with a reason when it is not usable.
// Data that is merely odd (unknown parents, frames out of order, bad display
// indexes) is mended, never trusted.
bool parseArmatureJson(const std::string& text, std::vector<ArmatureData>& out, std::string& error);

// The pose of a bone at a (fractional) frame of a movement.
BonePose evaluateTrack(const BoneTrack& track, const BonePose& rest, float frame);

// What happened while the play head moved, in order.
struct PlayEvent {
    enum class Kind { Frame, LoopComplete, Complete };
    Kind kind;
    std::string name;   // the frame event's name
    std::string bone;
    int frame = 0;
};

// Moves through one movement. Events fire when the head reaches their frame,
// once per pass; a pass spans [0, duration].
class MovementPlayhead {
public:
    // durationFrames > 0 stretches one pass to that many frames of playing time.
    void start(const MovementData* movement, bool loop, int durationFrames = -1);
    void stop() { playing_ = false; }
    // frames: playing time in movement frames (already scaled by speed).
    void advance(float frames, std::vector<PlayEvent>& out);

    const MovementData* movement() const { return movement_; }
    float frame() const { return head_; }   // in the movement's own frames
    bool isPlaying() const { return playing_; }
    bool isComplete() const { return complete_; }
    bool isLooping() const { return loop_; }
    unsigned passes() const { return passes_; }

private:
    void fireBetween(float from, float to, bool inclusiveEnd, std::vector<PlayEvent>& out) const;

    const MovementData* movement_ = nullptr;
    bool loop_ = false;
    bool playing_ = false;
    bool complete_ = false;
    float head_ = 0;
    float rate_ = 1;   // movement frames per played frame
    unsigned passes_ = 0;
};

}  // namespace engine
