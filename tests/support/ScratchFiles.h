#pragma once
// A test's own writable directory (and, if given, search paths) in place of the current
// ones; restore() or the destructor puts those back and removes the directory.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "data/FileOp.h"
#include "engine/FileUtils.h"
#include "engine/UserDefault.h"

class ScratchFiles {
public:
    ScratchFiles() = default;
    ~ScratchFiles() { restore(); }
    ScratchFiles(const ScratchFiles&) = delete;
    ScratchFiles& operator=(const ScratchFiles&) = delete;

    // The settings are read again from the new directory.
    void begin(const std::string& prefix, const std::vector<std::string>* searchPaths = nullptr) {
        restore();
        auto& files = engine::FileUtils::instance();
        std::string pattern = "/tmp/" + prefix + "-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            ADD_FAILURE() << "no scratch directory for " << prefix;
            return;
        }
        path_ = pattern;
        savedWritable_ = files.writablePath();
        savedPaths_ = files.searchPaths();
        files.setWritablePath(path_ + "/");
        if (searchPaths) files.setSearchPaths(*searchPaths);
        engine::UserDefault::instance().reload();
    }

    void restore() {
        if (path_.empty()) return;
        FileOp::waitForBackgroundSaves();  // nothing may still be writing into the directory
        auto& files = engine::FileUtils::instance();
        files.setSearchPaths(savedPaths_);
        files.setWritablePath(savedWritable_);
        engine::UserDefault::instance().reload();
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
        path_.clear();
    }

    // Without the trailing "/"; empty when no directory could be made.
    const std::string& path() const { return path_; }

private:
    std::string path_, savedWritable_;
    std::vector<std::string> savedPaths_;
};
