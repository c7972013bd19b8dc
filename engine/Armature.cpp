/*
 * Builds a tree of bone nodes from named armature data and poses it as a movement plays. update
 * moves the playhead, applyFrame turns its position into a pose for each bone, and deliver then
 * reports the events passed on the way. Listeners may start, stop or remove the armature in the
 * middle of this, so playByIndex, stop and showFrame raise generation_, and update and deliver
 * give up once it differs from the value they began with.
 */
#include "engine/Armature.h"

#include <algorithm>

#include "engine/ArmatureDataManager.h"
#include "engine/Log.h"
#include "engine/Sprite.h"

namespace engine {

void Bone::applyPose(const BonePose& p) {
    pose_ = p;
    setPosition(p.x, p.y);
    setScaleX(p.scaleX);
    setScaleY(p.scaleY);
    setRotation(p.rotation);
    setOpacity(p.opacity);
    // -1 stands for showing nothing: no bone data, a negative display or one past the end of the
    // list.
    int index = data_ && p.display >= 0 && p.display < static_cast<int>(data_->displays.size()) ? p.display : -1;
    if (index == displayIndex_) return;
    if (shown_) shown_->setVisible(false);
    shown_ = nullptr;
    // Stored before the sprite is made, so a missing frame is tried and reported once, not again
    // on each later pose with the same display.
    displayIndex_ = index;
    if (index < 0) return;
    if (displays_.size() < data_->displays.size()) displays_.resize(data_->displays.size(), nullptr);
    // Sprites are made on first use and then stay as hidden children, so switching back to a
    // display only toggles visibility.
    if (!displays_[index]) {
        const DisplayData& d = data_->displays[index];
        Sprite* s = d.frame.empty() ? nullptr : Sprite::createWithSpriteFrameName(d.frame);
        if (!s) return;   // the sprite already said which frame is missing
        s->setPosition(d.x, d.y);
        s->setScaleX(d.scaleX);
        s->setScaleY(d.scaleY);
        s->setRotation(d.rotation);
        addChild(s);
        displays_[index] = s;
    }
    shown_ = displays_[index];
    shown_->setVisible(true);
}

Armature* Armature::create(const std::string& name) {
    return createWithInit<Armature>([&](Armature* a) { return a->initWithName(name); });
}

bool Armature::initWithName(const std::string& name) {
    if (!Node::init()) return false;
    data_ = ArmatureDataManager::instance().armatureData(name);
    if (!data_) {
        log("armature: no armature named \"%s\" is loaded", name.c_str());
        return false;
    }
    name_ = name;
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    root_ = Node::create();
    root_->setCascadeOpacityEnabled(true);
    root_->setCascadeColorEnabled(true);
    addChild(root_);
    for (const BoneData& bd : data_->bones) {
        auto* bone = new Bone();
        bone->init();
        bone->autorelease();
        bone->name_ = bd.name;
        // Points into the shared armature data, so that bone list must not be changed or freed
        // while this armature lives.
        bone->data_ = &bd;
        bone->setCascadeOpacityEnabled(true);
        bone->setCascadeColorEnabled(true);
        // getBone finds only the bones made so far, so a parent must come before its children in
        // the data. A bone whose parent is not found goes under root_.
        Bone* parent = bd.parent.empty() ? nullptr : getBone(bd.parent);
        if (parent) parent->addChild(bone, bd.z);
        else root_->addChild(bone, bd.z);
        bones_.push_back(bone);
    }
    // The rest pose comes first because it creates the sprites that are measured. Moving root_ by
    // the negated origin puts the box's corner at (0, 0): an origin of (-40, 0) moves root_ to
    // (40, 0). Playing a movement does not measure again.
    applyRest();
    Rect box = displayBounds();
    root_->setPosition(-box.origin.x, -box.origin.y);
    setContentSize(box.size);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    scheduleUpdate();
    return true;
}

Bone* Armature::getBone(const std::string& name) const {
    for (Bone* b : bones_)
        if (b->name_ == name) return b;
    return nullptr;
}

void Armature::applyRest() {
    for (Bone* b : bones_) b->applyPose(b->data_->rest);
}

void Armature::applyFrame(const MovementData* m, float frame) {
    for (Bone* b : bones_) {
        const BoneTrack* t = m ? m->track(b->name_) : nullptr;
        // Bones without a track return to their rest pose, so nothing is left over from the
        // movement before.
        b->applyPose(t ? evaluateTrack(*t, b->data_->rest, frame) : b->data_->rest);
    }
}

bool Armature::play(const std::string& movement, int durationFrames, int loop) {
    int i = data_ ? data_->movementIndex(movement) : -1;
    if (i < 0) {
        log("armature %s: no movement \"%s\"", name_.c_str(), movement.c_str());
        return false;
    }
    return playByIndex(i, durationFrames, loop);
}

bool Armature::playByIndex(int index, int durationFrames, int loop) {
    if (!data_ || index < 0 || index >= static_cast<int>(data_->movements.size())) return false;
    const MovementData* m = &data_->movements[index];
    // A negative loop takes the movement's own setting, 0 plays once and a positive value loops.
    bool looping = loop < 0 ? m->loop : loop > 0;
    ++generation_;
    paused_ = false;
    playhead_.start(m, looping, durationFrames);
    // Frame 0 shows at once, but the Start event waits for the next update, so play never calls a
    // listener itself.
    startPending_ = true;
    applyFrame(m, 0);
    return true;
}

void Armature::stop() {
    ++generation_;
    startPending_ = false;
    playhead_.stop();
}

bool Armature::showFrame(const std::string& movement, float frame) {
    const MovementData* m = data_ ? data_->movement(movement) : nullptr;
    if (!m) return false;
    ++generation_;
    startPending_ = false;
    playhead_.start(m, false);
    playhead_.stop();
    // A frame outside the movement shows its nearest end: 50 in a movement of 30 frames shows 30.
    applyFrame(m, std::clamp(frame, 0.f, static_cast<float>(m->duration)));
    return true;
}

std::string Armature::currentMovement() const {
    return playhead_.movement() ? playhead_.movement()->name : std::string();
}

int Armature::movementCount() const { return data_ ? static_cast<int>(data_->movements.size()) : 0; }

std::vector<std::string> Armature::movementNames() const {
    std::vector<std::string> out;
    if (data_)
        for (const auto& m : data_->movements) out.push_back(m.name);
    return out;
}

bool Armature::hasMovement(const std::string& name) const { return data_ && data_->movement(name); }

Rect Armature::displayBounds() const {
    bool any = false;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    const Affine toSelf = worldToNodeTransform();
    for (Bone* b : bones_) {
        Sprite* s = b->shown_;
        if (!s || !s->isVisible()) continue;
        Rect r = s->nodeToWorldTransform().concat(toSelf).apply(Rect(0, 0, s->getContentSize().width,
                                                                     s->getContentSize().height));
        // The first box sets the bounds. Starting from the zeros instead would pull the origin in,
        // and a box from 10 to 20 would come out as 0 to 20.
        if (!any) {
            x0 = r.minX(); y0 = r.minY(); x1 = r.maxX(); y1 = r.maxY();
            any = true;
        } else {
            x0 = std::min(x0, r.minX()); y0 = std::min(y0, r.minY());
            x1 = std::max(x1, r.maxX()); y1 = std::max(y1, r.maxY());
        }
    }
    return any ? Rect(x0, y0, x1 - x0, y1 - y0) : Rect();
}

void Armature::onEnter() { Node::onEnter(); }

void Armature::update(float dt) {
    if (!playhead_.isPlaying() || paused_ || !data_) return;
    RefPtr<Armature> keep(this);   // listeners may remove us
    unsigned gen = generation_;
    if (startPending_) {
        startPending_ = false;
        if (movementListener_) movementListener_(this, MovementEventType::Start, currentMovement());
        if (gen != generation_) return;
    }
    std::vector<PlayEvent> events;
    // The time becomes frames: 0.5 at a frameRate of 24 and a speedScale_ of 2 is 24 frames. The
    // pose is applied before the events go out, so listeners see the new one.
    playhead_.advance(dt * data_->frameRate * speedScale_, events);
    applyFrame(playhead_.movement(), playhead_.frame());
    deliver(events, gen);
}

void Armature::deliver(const std::vector<PlayEvent>& events, unsigned generation) {
    for (const PlayEvent& e : events) {
        if (generation != generation_) return;   // a listener started something else
        switch (e.kind) {
        case PlayEvent::Kind::Frame:
            // The bone is null for an event without a bone name and for an unknown one. The last
            // argument is the playhead after the whole advance, so it can differ from the event's
            // own frame.
            if (frameListener_)
                frameListener_(e.bone.empty() ? nullptr : getBone(e.bone), e.name, e.frame,
                               static_cast<int>(playhead_.frame()));
            break;
        case PlayEvent::Kind::LoopComplete:
            if (movementListener_) movementListener_(this, MovementEventType::LoopComplete, e.name);
            break;
        case PlayEvent::Kind::Complete:
            if (movementListener_) movementListener_(this, MovementEventType::Complete, e.name);
            break;
        }
    }
}

}  // namespace engine
