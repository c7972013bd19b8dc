/*
 * The constructor saves the current search paths and replaces them; tests then add files with
 * write, and the destructor restores the paths before deleting the directory.
 */
#pragma once
// A temporary directory that the engine's search paths point at while a test runs.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/FileUtils.h"

class TableFiles {
public:
    TableFiles() {
        // A writable array, because mkdtemp puts the generated name over the X characters.
        char pattern[] = "/tmp/tables-XXXXXX";
        dir_ = mkdtemp(pattern) ? pattern : "/tmp";
        saved_ = engine::FileUtils::instance().searchPaths();
        engine::FileUtils::instance().setSearchPaths({dir_});
    }
    ~TableFiles() {
        engine::FileUtils::instance().setSearchPaths(saved_);
        // With an error_code, a failed removal does not throw out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    TableFiles(const TableFiles&) = delete;
    TableFiles& operator=(const TableFiles&) = delete;

    void write(const std::string& name, const std::string& text) const {
        std::ofstream(dir_ + "/" + name, std::ios::binary) << text;
    }
    const std::string& dir() const { return dir_; }

private:
    std::string dir_;
    std::vector<std::string> saved_;
};
