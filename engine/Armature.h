#pragma once
// A skeleton of bones that draw sprite frames, animated by the movements of
// its description (see engine/ARMATURE_JSON.md). The node's content size is
// the box around its drawings at the rest pose, so anchors refer to what is
// drawn; a negative x scale mirrors it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ArmatureData.h"
#include "engine/Node.h"

namespace engine {

class Sprite;

class Bone : public Node {
public:
    const char* typeName() const override { return "Bone"; }
    const std::string& getName() const { return name_; }
    int getDisplayIndex() const { return displayIndex_; }
    Sprite* getDisplay() const { return shown_; }   // null when the bone shows nothing
    const BonePose& getPose() const { return pose_; }

private:
    friend class Armature;
    void applyPose(const BonePose& p);
    std::string name_;
    const BoneData* data_ = nullptr;
    std::vector<Sprite*> displays_;   // children, made on first use (null: frame missing)
    Sprite* shown_ = nullptr;
    int displayIndex_ = -2;
    BonePose pose_;
};

class Armature : public Node {
public:
    enum class MovementEventType { Start, Complete, LoopComplete };
    using MovementListener = std::function<void(Armature*, MovementEventType, const std::string& movement)>;
    using FrameEventListener =
        std::function<void(Bone* bone, const std::string& event, int eventFrame, int currentFrame)>;

    // Null (with a log line) when no armature of that name is loaded.
    static Armature* create(const std::string& name);
    bool initWithName(const std::string& name);
    const char* typeName() const override { return "Armature"; }
    std::string describeText() const override { return name_; }

    const std::string& getName() const { return name_; }
    const ArmatureData* getData() const { return data_.get(); }
    Bone* getBone(const std::string& name) const;
    const std::vector<Bone*>& getBones() const { return bones_; }

    // loop: -1 as the movement says, 0 once, 1 looping. durationFrames > 0
    // stretches one pass to that many frames. False for an unknown movement.
    bool play(const std::string& movement, int durationFrames = -1, int loop = -1);
    bool playByIndex(int index, int durationFrames = -1, int loop = -1);
    void stop();                                   // keeps the pose where it is
    void pause() { paused_ = true; }
    void resume() { paused_ = false; }
    // Shows a frame of a movement without playing it.
    bool showFrame(const std::string& movement, float frame = 0);
    bool showFirstFrame(const std::string& movement) { return showFrame(movement, 0); }

    void setSpeedScale(float s) { speedScale_ = s > 0 ? s : 0; }
    float getSpeedScale() const { return speedScale_; }
    bool isPlaying() const { return playhead_.isPlaying() && !paused_; }
    bool isComplete() const { return playhead_.isComplete(); }
    std::string currentMovement() const;
    float currentFrame() const { return playhead_.frame(); }
    int movementCount() const;
    std::vector<std::string> movementNames() const;
    bool hasMovement(const std::string& name) const;

    void setMovementListener(MovementListener l) { movementListener_ = std::move(l); }
    void setFrameEventListener(FrameEventListener l) { frameListener_ = std::move(l); }

    // Box around the shown drawings in the armature's own space.
    Rect displayBounds() const;

    void update(float dt) override;
    void onEnter() override;

private:
    void applyFrame(const MovementData* m, float frame);
    void applyRest();
    void deliver(const std::vector<PlayEvent>& events, unsigned generation);

    std::string name_;
    std::shared_ptr<const ArmatureData> data_;
    Node* root_ = nullptr;          // holds the bones, shifted so the drawings start at (0, 0)
    std::vector<Bone*> bones_;      // in description order
    MovementPlayhead playhead_;
    float speedScale_ = 1;
    bool paused_ = false;
    bool startPending_ = false;
    unsigned generation_ = 0;       // bumps on every play/stop, so stale events are dropped
    MovementListener movementListener_;
    FrameEventListener frameListener_;
};

}  // namespace engine
