#pragma once
// What a player waits for, seen from the window loop: the time from the process start to the
// title's first presented frame, and the longest gap between two presented frames (before the
// title and after it). Fed after every present; printed on request.
#include <cstdio>
#include <string>
#include <vector>

class FrameTimes {
public:
    FrameTimes();

    // After each presented frame. True on the first frame presented with the title on stage.
    bool presented();

    bool titleSeen() const { return titleFrame_ > 0; }
    double secondsToTitle() const { return titleSeconds_; }
    // One line for tools: "title_frame_s S peak_rss_kib K".
    void printTitleLine(std::FILE* out) const;
    // Frames, the longest frame and where it fell, and every frame over kSlowFrame.
    void printReport(std::FILE* out) const;
    static constexpr double kSlowFrame = 0.1;

    static long peakResidentKib();
    // Whether the running scene is the title (its own layer is the title layer).
    static bool titleRuns();

private:
    double start_;
    double last_ = -1;
    unsigned frames_ = 0;
    unsigned titleFrame_ = 0;
    double titleSeconds_ = 0;
    double longest_ = 0, longestAfterTitle_ = 0;
    unsigned longestAt_ = 0, longestAfterTitleAt_ = 0;
    struct Slow {
        unsigned frame;
        double seconds;
        std::string scene;
        unsigned drawCalls;
    };
    std::vector<Slow> slow_;
};
