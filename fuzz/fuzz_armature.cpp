// The armature description reader, then every movement played through and every
// track posed, since what the reader accepts is what the player trusts.
#include "engine/ArmatureData.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::quietLogs();
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<engine::ArmatureData> armatures;
    std::string error;
    // Rejected text is a normal outcome; only what the reader accepts is played.
    if (!engine::parseArmatureJson(text, armatures, error)) return 0;
    std::vector<engine::PlayEvent> events;
    for (const auto& a : armatures) {
        a.boneIndex("root");
        a.movementIndex("stand");
        for (const auto& m : a.movements) {
            for (const auto& t : m.tracks) {
                // A track may name a bone the armature does not have. The index is then negative
                // and must not reach bones, so a default pose stands in.
                int b = a.boneIndex(t.bone);
                engine::BonePose rest = b >= 0 ? a.bones[b].rest : engine::BonePose();
                // These frames lie before the start, on it, between whole frames and far beyond
                // the end.
                for (float f : {-1.0f, 0.0f, 0.5f, 1.0f, 7.25f, 1e6f}) engine::evaluateTrack(t, rest, f);
            }
            for (int loop = 0; loop < 2; ++loop) {
                engine::MovementPlayhead head;
                head.start(&m, loop == 1, loop == 1 ? 17 : -1);
                // The cap ends a playhead that never stops by itself: 50 advances of 1.5 each.
                for (int i = 0; i < 50 && head.isPlaying(); ++i) {
                    events.clear();
                    head.advance(1.5f, events);
                }
            }
        }
    }
    return 0;
}
