/*
 * Measures the gaps between presented frames on the steady clock. The constructor takes the start
 * time; after that, each call to presented() counts a frame, updates the longest gaps and looks
 * for the title until it has been seen once. The print methods report what those calls gathered,
 * while the peak memory is read at the moment the title line is printed.
 */
#include "app/FrameTimes.h"

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "app/SceneShots.h"
#include "engine/Director.h"
#include "scenes/entry/LoginScene.h"

namespace {
double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }
}  // namespace

FrameTimes::FrameTimes() : start_(now()) {}

bool FrameTimes::titleRuns() {
    engine::Scene* scene = engine::Director::instance().getRunningScene();
    if (!scene) return false;
    for (engine::Node* child : scene->getChildren())
        if (dynamic_cast<LoginScene*>(child)) return true;
    return false;
}

bool FrameTimes::presented() {
    const double t = now();
    ++frames_;
    // last_ starts at -1, so the first frame has no gap and only sets the starting point for the
    // second.
    if (last_ >= 0) {
        const double gap = t - last_;
        if (gap > longest_) longest_ = gap, longestAt_ = frames_;
        // titleFrame_ is set further down, so the gap that ends at the title frame counts only
        // towards the overall longest.
        if (titleFrame_ > 0 && gap > longestAfterTitle_) longestAfterTitle_ = gap, longestAfterTitleAt_ = frames_;
        if (gap > kSlowFrame) {
            engine::Director& d = engine::Director::instance();
            engine::Scene* scene = d.getRunningScene();
            slow_.push_back(Slow{frames_, gap, scene ? SceneShots::sceneName(scene) : std::string("-"),
                                 d.renderer().drawCallsLastFrame()});
        }
    }
    last_ = t;
    // Once titleFrame_ is set this test stays false, so the scene is no longer searched and true
    // is returned at most once.
    if (titleFrame_ == 0 && titleRuns()) {
        titleFrame_ = frames_;
        titleSeconds_ = t - start_;
        return true;
    }
    return false;
}

// The peak resident memory of this program image (VmHWM; getrusage would also count the
// process that started us, up to its exec).
long FrameTimes::peakResidentKib() {
    long kib = -1;
    if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        // kib stays -1 when the file or the VmHWM line is missing; strtol skips the blanks before
        // the number and stops at the unit.
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, "VmHWM:", 6) == 0) kib = std::strtol(line + 6, nullptr, 10);
        std::fclose(f);
    }
    return kib;
}

void FrameTimes::printTitleLine(std::FILE* out) const {
    std::fprintf(out, "title_frame_s %.6f peak_rss_kib %ld\n", titleSeconds_, peakResidentKib());
    std::fflush(out);
}

void FrameTimes::printReport(std::FILE* out) const {
    std::fprintf(out, "frames: %u; longest frame %.1f ms (frame %u)", frames_, longest_ * 1e3, longestAt_);
    if (titleFrame_ > 0)
        std::fprintf(out,
                     "; title first presented at frame %u, %.3f s after start;"
                     " longest frame after it %.1f ms (frame %u)",
                     titleFrame_, titleSeconds_, longestAfterTitle_ * 1e3, longestAfterTitleAt_);
    std::fprintf(out, "\n");
    for (const Slow& f : slow_)
        std::fprintf(out, "  frame %u: %.1f ms, %s, %u draw calls\n", f.frame, f.seconds * 1e3, f.scene.c_str(),
                     f.drawCalls);
    std::fflush(out);
}
