/*
 * Turns JSON armature descriptions into plain data and does the arithmetic of playing them.
 * Parsing goes from the document to each armature, reading bones before movements because tracks
 * are matched against the bones already kept. Odd values are replaced or dropped on the way, so
 * the pose and play head code can rely on sorted, duplicate-free keyframes and on events that lie
 * inside the movement. At play time the head moves through a movement and reports events, while a
 * bone's pose is computed separately from its track and a frame number.
 */
#include "engine/ArmatureData.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace engine {

using nlohmann::json;

namespace {

constexpr int kMaxDuration = 1000000;   // frames; anything longer is a broken file

// A missing key, a non-number and a non-finite value all give the fallback, which lets callers
// pass NAN as a marker for "not given".
float num(const json& o, const char* key, float fallback) {
    auto it = o.find(key);
    if (it == o.end() || !it->is_number()) return fallback;
    double v = it->get<double>();
    return std::isfinite(v) ? static_cast<float>(v) : fallback;
}

int integer(const json& o, const char* key, int fallback) {
    auto it = o.find(key);
    if (it == o.end() || !it->is_number()) return fallback;
    double v = it->get<double>();
    if (!std::isfinite(v)) return fallback;
    // Clamped while still a double, since converting an out-of-range double to int is undefined.
    return static_cast<int>(std::clamp(v, -1e9, 1e9));
}

std::string text(const json& o, const char* key) {
    auto it = o.find(key);
    return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool flag(const json& o, const char* key, bool fallback) {
    auto it = o.find(key);
    if (it == o.end()) return fallback;
    if (it->is_boolean()) return it->get<bool>();
    if (it->is_number()) return it->get<double>() != 0;
    return fallback;
}

const json& array(const json& o, const char* key) {
    // The function returns a reference, so the empty result has to be static to outlive the call.
    static const json empty = json::array();
    auto it = o.find(key);
    return it != o.end() && it->is_array() ? *it : empty;
}

// Fields the object leaves out come from base. A plain "scale" sets both axes and a per-axis key
// overrides it: scale 2 with scaleX 3 gives 3 by 2.
BonePose readPose(const json& o, const BonePose& base) {
    BonePose p;
    p.x = num(o, "x", base.x);
    p.y = num(o, "y", base.y);
    float s = num(o, "scale", NAN);
    p.scaleX = num(o, "scaleX", std::isnan(s) ? base.scaleX : s);
    p.scaleY = num(o, "scaleY", std::isnan(s) ? base.scaleY : s);
    p.rotation = num(o, "rotation", base.rotation);
    p.opacity = static_cast<uint8_t>(std::clamp(integer(o, "opacity", base.opacity), 0, 255));
    p.display = integer(o, "display", base.display);
    return p;
}

DisplayData readDisplay(const json& d) {
    DisplayData out;
    if (d.is_string()) {
        out.frame = d.get<std::string>();
    } else if (d.is_object()) {
        out.frame = text(d, "frame");
        out.x = num(d, "x", 0);
        out.y = num(d, "y", 0);
        // Here "scale" is only the default for the two axes, so scaleX or scaleY still wins.
        float s = num(d, "scale", 1);
        out.scaleX = num(d, "scaleX", s);
        out.scaleY = num(d, "scaleY", s);
        out.rotation = num(d, "rotation", 0);
    }
    return out;
}

// Only a missing name fails, and that makes the caller reject the whole document; other bad
// entries are skipped or mended.
bool readArmature(const json& a, ArmatureData& out, float fileRate, std::string& error) {
    out.name = text(a, "name");
    if (out.name.empty()) { error = "armature without a name"; return false; }
    out.frameRate = num(a, "frameRate", fileRate);
    // Written as a negated comparison so that zero and negative rates are caught along with
    // anything above 1000.
    if (!(out.frameRate > 0) || out.frameRate > 1000) out.frameRate = 60;

    for (const json& b : array(a, "bones")) {
        if (!b.is_object()) continue;
        BoneData bone;
        bone.name = text(b, "name");
        if (bone.name.empty() || out.boneIndex(bone.name) >= 0) continue;   // unnamed or repeated: dropped
        bone.parent = text(b, "parent");
        // The bone itself is not in the list yet, so naming itself or a later bone as parent
        // clears the link. This keeps parents before children and rules out cycles.
        if (!bone.parent.empty() && out.boneIndex(bone.parent) < 0) bone.parent.clear();   // only earlier bones
        // Without a "z" the bone takes its position among the bones kept so far, so later bones
        // get higher values.
        bone.z = integer(b, "z", static_cast<int>(out.bones.size()));
        for (const json& d : array(b, "displays")) bone.displays.push_back(readDisplay(d));
        bone.rest = readPose(b, BonePose());
        // The default display is 0, so a bone with no displays ends up at -1 here and shows
        // nothing.
        if (bone.rest.display >= static_cast<int>(bone.displays.size())) bone.rest.display = -1;
        out.bones.push_back(std::move(bone));
    }

    for (const json& m : array(a, "movements")) {
        if (!m.is_object()) continue;
        MovementData mv;
        mv.name = text(m, "name");
        if (mv.name.empty()) continue;
        mv.duration = std::clamp(integer(m, "duration", 0), 0, kMaxDuration);
        mv.loop = flag(m, "loop", true);
        mv.speed = num(m, "speed", 1);
        if (!(mv.speed > 0) || mv.speed > 100) mv.speed = 1;
        int lastFrame = 0;
        for (const json& t : array(m, "bones")) {
            if (!t.is_object()) continue;
            BoneTrack track;
            track.bone = text(t, "name");
            int bi = out.boneIndex(track.bone);
            // Tracks for unknown bones are dropped, and the first track kept for a bone wins over
            // later ones.
            if (bi < 0 || mv.track(track.bone)) continue;
            const BoneData& bone = out.bones[bi];
            for (const json& k : array(t, "frames")) {
                if (!k.is_object()) continue;
                KeyFrame kf;
                kf.frame = std::clamp(integer(k, "frame", 0), 0, kMaxDuration);
                // Omitted fields fall back to the bone's rest pose, not to the previous keyframe.
                kf.pose = readPose(k, bone.rest);
                if (kf.pose.display >= static_cast<int>(bone.displays.size()) || kf.pose.display < -1)
                    kf.pose.display = -1;
                kf.tween = flag(k, "tween", true);
                track.frames.push_back(kf);
                lastFrame = std::max(lastFrame, kf.frame);
                // Events are collected before duplicate keyframes are merged, so a keyframe that
                // gets replaced below still contributes its event.
                if (k.contains("event")) {
                    std::string ev = text(k, "event");
                    if (!ev.empty()) mv.events.push_back({kf.frame, ev, track.bone});
                }
            }
            // The sort must be stable: keyframes on the same frame stay in file order, which the
            // merge below needs to pick the later one.
            std::stable_sort(track.frames.begin(), track.frames.end(),
                             [](const KeyFrame& x, const KeyFrame& y) { return x.frame < y.frame; });
            // Two keyframes on one frame: the later in the file wins.
            std::vector<KeyFrame> unique;
            for (const KeyFrame& kf : track.frames) {
                if (!unique.empty() && unique.back().frame == kf.frame) unique.back() = kf;
                else unique.push_back(kf);
            }
            track.frames = std::move(unique);
            if (!track.frames.empty()) mv.tracks.push_back(std::move(track));
        }
        for (const json& e : array(m, "events")) {
            if (!e.is_object()) continue;
            FrameEventData ev{std::clamp(integer(e, "frame", 0), 0, kMaxDuration), text(e, "name"), text(e, "bone")};
            if (ev.name.empty()) continue;
            mv.events.push_back(ev);
        }
        // Only an absent "duration" is derived from the last keyframe. Events listed on the
        // movement do not lengthen it.
        if (!m.contains("duration")) mv.duration = lastFrame;
        // An event past the end is pulled back to the last frame so the head can reach it: with
        // duration 30, an event at 50 fires at 30.
        for (auto& ev : mv.events) ev.frame = std::min(ev.frame, mv.duration);
        // Stability keeps keyframe events ahead of the movement's own events when they share a
        // frame.
        std::stable_sort(mv.events.begin(), mv.events.end(),
                         [](const FrameEventData& x, const FrameEventData& y) { return x.frame < y.frame; });
        if (out.movementIndex(mv.name) >= 0) continue;   // first of a name wins
        out.movements.push_back(std::move(mv));
    }
    return true;
}

}  // namespace

const BoneTrack* MovementData::track(const std::string& bone) const {
    for (const auto& t : tracks)
        if (t.bone == bone) return &t;
    return nullptr;
}

const MovementData* ArmatureData::movement(const std::string& n) const {
    int i = movementIndex(n);
    // Points into the movements vector, so it holds only while that vector is left unchanged.
    return i < 0 ? nullptr : &movements[i];
}

int ArmatureData::movementIndex(const std::string& n) const {
    for (size_t i = 0; i < movements.size(); ++i)
        if (movements[i].name == n) return static_cast<int>(i);
    return -1;
}

int ArmatureData::boneIndex(const std::string& n) const {
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == n) return static_cast<int>(i);
    return -1;
}

bool parseArmatureJson(const std::string& textIn, std::vector<ArmatureData>& out, std::string& error) {
    out.clear();
    // With exceptions switched off, malformed text comes back as a discarded value, which the next
    // check turns into an error.
    json doc = json::parse(textIn, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = "not a JSON object";
        return false;
    }
    try {
        float rate = num(doc, "frameRate", 60);
        const json& list = array(doc, "armatures");
        if (list.empty()) {
            error = "no armatures";
            return false;
        }
        for (const json& a : list) {
            if (!a.is_object()) continue;
            ArmatureData data;
            if (!readArmature(a, data, rate, error)) return false;
            bool repeated = false;
            // Within one document the first armature of a name is kept.
            for (const auto& o : out) repeated = repeated || o.name == data.name;
            if (!repeated) out.push_back(std::move(data));
        }
    } catch (const std::exception& e) {
        error = e.what();
        out.clear();
        return false;
    }
    if (out.empty()) {
        error = "no usable armature";
        return false;
    }
    return true;
}

BonePose evaluateTrack(const BoneTrack& track, const BonePose& rest, float frame) {
    const auto& fs = track.frames;
    if (fs.empty()) return rest;
    // Before the first keyframe its pose is held. Past this line frame is greater than the first
    // keyframe's, so stepping back one from the upper bound is valid.
    if (frame <= fs.front().frame) return fs.front().pose;
    // The last keyframe at or before the frame.
    auto next = std::upper_bound(fs.begin(), fs.end(), frame, [](float f, const KeyFrame& k) { return f < k.frame; });
    const KeyFrame& k = *(next - 1);
    if (next == fs.end() || !k.tween) return k.pose;
    const KeyFrame& n = *next;
    // Keyframe frames strictly increase, so the divisor is never zero. Between keyframes 10 and
    // 20, frame 15 gives t = 0.5.
    float t = (frame - k.frame) / static_cast<float>(n.frame - k.frame);
    auto lerp = [t](float a, float b) { return a + (b - a) * t; };
    BonePose p;
    p.x = lerp(k.pose.x, n.pose.x);
    p.y = lerp(k.pose.y, n.pose.y);
    p.scaleX = lerp(k.pose.scaleX, n.pose.scaleX);
    p.scaleY = lerp(k.pose.scaleY, n.pose.scaleY);
    // Rotation is blended as a plain number, not along the shorter arc: 350 to 10 passes through
    // 180.
    p.rotation = lerp(k.pose.rotation, n.pose.rotation);
    p.opacity = static_cast<uint8_t>(std::clamp(std::lround(lerp(k.pose.opacity, n.pose.opacity)), 0L, 255L));
    // A display index cannot be blended, so the drawing changes only when the next keyframe is
    // reached.
    p.display = k.pose.display;
    return p;
}

// Keeps only a pointer, so the movement must outlive the playback. Null leaves the head stopped at
// 0. The rate combines stretch and speed: a 30-frame movement stretched to 60 gives 0.5, and a
// speed of 2 brings it back to 1.
void MovementPlayhead::start(const MovementData* movement, bool loop, int durationFrames) {
    movement_ = movement;
    loop_ = loop;
    head_ = 0;
    passes_ = 0;
    complete_ = false;
    playing_ = movement != nullptr;
    rate_ = 1;
    if (movement && durationFrames > 0 && movement->duration > 0)
        rate_ = static_cast<float>(movement->duration) / durationFrames;
    if (movement) rate_ *= movement->speed;
}

// The start is included and the end normally is not, so an event exactly where one step stops
// fires at the start of the next, once. The end is included only when a pass finishes, as no later
// step of that pass would cover it.
void MovementPlayhead::fireBetween(float from, float to, bool inclusiveEnd, std::vector<PlayEvent>& out) const {
    for (const auto& e : movement_->events) {
        float f = static_cast<float>(e.frame);
        if (f >= from && (f < to || (inclusiveEnd && f <= to)))
            out.push_back({PlayEvent::Kind::Frame, e.name, e.bone, e.frame});
    }
}

// Splits the step at each pass end. With duration 10, head 8 and 5 frames to go at rate 1, events
// in 8 to 10 fire, the pass completes, and the remaining 3 carry the head from 0 to 3.
void MovementPlayhead::advance(float frames, std::vector<PlayEvent>& out) {
    if (!playing_ || !movement_ || !(frames > 0)) return;
    const float duration = static_cast<float>(movement_->duration);
    float remaining = frames * rate_;
    // Several passes in one step are possible with tiny movements; bound the work.
    for (int guard = 0; guard < 1000 && remaining > 0; ++guard) {
        float end = head_ + remaining;
        if (end < duration) {
            fireBetween(head_, end, false, out);
            head_ = end;
            return;
        }
        fireBetween(head_, duration, true, out);
        remaining = end - duration;
        ++passes_;
        if (!loop_) {
            // A one-shot movement stays on its last frame and drops the leftover time.
            head_ = duration;
            playing_ = false;
            complete_ = true;
            out.push_back({PlayEvent::Kind::Complete, movement_->name, {}, movement_->duration});
            return;
        }
        out.push_back({PlayEvent::Kind::LoopComplete, movement_->name, {}, movement_->duration});
        head_ = 0;
        // The head would never get past a zero duration, so without this return one step would
        // report passes up to the loop's limit.
        if (duration <= 0) return;   // a zero-length loop completes one pass per step
    }
}

}  // namespace engine
