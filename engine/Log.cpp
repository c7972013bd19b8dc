/*
 * Formats a printf-style message and hands the line to the installed sink, or to standard error if
 * there is none. One mutex guards both, so lines from several threads do not mix.
 */
#include "engine/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace engine {
namespace {
// Never freed, so logging still works from destructors that run at program exit.
std::mutex& logMutex() {
    static std::mutex* m = new std::mutex;
    return *m;
}
std::function<void(const std::string&)>& logSink() {
    static auto* sink = new std::function<void(const std::string&)>;
    return *sink;
}
}  // namespace

void log(const char* format, ...) {
    char buf[1024];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    std::string line;
    if (n < 0) {
        line = format;
    } else if (static_cast<size_t>(n) < sizeof buf) {
        line.assign(buf, static_cast<size_t>(n));
    } else {
        // n is the full length, so 2000 characters need 2001 bytes with the final zero. The first
        // pass used up args, hence the second va_start.
        line.resize(static_cast<size_t>(n) + 1);
        va_start(args, format);
        vsnprintf(&line[0], line.size(), format, args);
        va_end(args);
        line.resize(static_cast<size_t>(n));
    }
    std::lock_guard<std::mutex> lock(logMutex());
    if (logSink()) {
        // Runs with the mutex held: a sink must not call log or setLogSink.
        logSink()(line);
    } else {
        fprintf(stderr, "%s\n", line.c_str());
    }
}

void setLogSink(std::function<void(const std::string&)> sink) {
    std::lock_guard<std::mutex> lock(logMutex());
    logSink() = std::move(sink);
}

}  // namespace engine
