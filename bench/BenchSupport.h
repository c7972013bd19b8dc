#pragma once
// Pieces shared by the benchmarks: clocks (wall, and the CPU of the whole process, which
// counts the software rasteriser's threads), the search paths of the build's resources,
// child processes (a benchmark that must start cold runs its work in a fresh process of this
// program), and launches of other programs timed to their first line of output.
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace benchsupport {

inline double seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// User and system time of every thread of this process.
inline double processCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// The build's generated resources, then the packaged ones; a private writable folder.
inline void useBuildResources(const std::string& first = std::string()) {
    auto& files = engine::FileUtils::instance();
    std::vector<std::string> paths;
    if (!first.empty()) paths.push_back(first);
    paths.push_back(std::string(BUILD_DIR) + "/res/");
    paths.push_back(std::string(SOURCE_DIR) + "/res/");
    files.setSearchPaths(paths);
    const std::string writable = std::string(BUILD_DIR) + "/bench-writable/";
    std::string cmd = "mkdir -p '" + writable + "'";
    if (std::system(cmd.c_str()) != 0) std::abort();
    files.setWritablePath(writable);
}

inline void quietLogs() {
    engine::setLogSink([](const std::string&) {});
}

// ---- child processes of this program ("benchmarks --child=NAME ARGS...") ----

using ChildMain = int (*)(const std::vector<std::string>& args);
std::map<std::string, ChildMain>& children();
struct ChildRegistration {
    ChildRegistration(const char* name, ChildMain main) { children()[name] = main; }
};
std::string selfPath();   // this program

// ---- launches ----

struct Launch {
    bool ok = false;
    double seconds = 0;        // from the spawn to the first line of output
    std::string line;          // that line, without its end
    std::string output;        // everything it wrote
    long peakRssKib = 0;       // wait4's figure: it includes this process's own up to the exec
    std::string error;
};
// Runs argv[0] with the given extra environment ("NAME=value"), its standard error thrown
// away (or read with its output), and waits for it to exit (killed after timeoutSeconds).
Launch launch(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
              double timeoutSeconds = 60, bool readStderr = false);

// A program left running (its output thrown away) until the object goes, then stopped.
class Background {
public:
    explicit Background(const std::vector<std::string>& argv);
    ~Background();
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;
    bool running() const { return pid_ > 0; }

private:
    int pid_ = -1;
};

// The local game and HTTP servers of tools/ on free loopback ports, as the play command runs them.
class LocalServers {
public:
    explicit LocalServers(const std::string& scenario = "default");
    ~LocalServers();
    LocalServers(const LocalServers&) = delete;
    LocalServers& operator=(const LocalServers&) = delete;
    bool ok() const { return gamePort_ > 0 && httpPort_ > 0; }
    int gamePort() const { return gamePort_; }
    int httpPort() const { return httpPort_; }

private:
    std::string dir_;
    std::unique_ptr<Background> game_, http_;
    int gamePort_ = 0, httpPort_ = 0;
};

// "key value key value ..." -> the value after key, or fallback.
double field(const std::string& line, const std::string& key, double fallback = -1);

// Sorted copy, and its median.
double median(std::vector<double> v);

}  // namespace benchsupport
