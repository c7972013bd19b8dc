#pragma once
// Pieces shared by the benchmarks: timing and the search paths of the build's resources.
#include <chrono>
#include <cstdlib>
#include <string>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace benchsupport {

inline double seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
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

}  // namespace benchsupport
