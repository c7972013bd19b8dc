#pragma once
// Small pieces shared by the fuzz targets.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/Log.h"

namespace fuzzsupport {

// Log lines of rejected input would only slow the run down.
inline void quietLogs() {
    static bool done = [] {
        engine::setLogSink([](const std::string&) {});
        return true;
    }();
    (void)done;
}

// A directory of this process for files the code under test reads back.
inline const std::string& scratchDir() {
    static const std::string dir = [] {
        std::string d = "/tmp/fuzz-scratch-" + std::to_string(::getpid());
        std::string cmd = "mkdir -p '" + d + "'";
        if (std::system(cmd.c_str()) != 0) std::abort();
        std::atexit([] {
            std::string rm = "rm -rf '/tmp/fuzz-scratch-" + std::to_string(::getpid()) + "'";
            if (std::system(rm.c_str()) != 0) {
            }
        });
        return d;
    }();
    return dir;
}

inline void writeFile(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
}

}  // namespace fuzzsupport
