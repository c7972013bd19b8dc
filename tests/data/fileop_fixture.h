/*
 * Points the engine's writable path at a new temporary directory for each test and gathers the
 * engine's log lines, then puts both back. Derived tests place or read files through the helpers,
 * by a name relative to that directory, and search the gathered lines for a message.
 */
#pragma once
// A fresh writable directory per test, removed afterwards.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace fileoptest {

class WritableDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/petcards-fileop-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        previous = engine::FileUtils::instance().writablePath();
        engine::FileUtils::instance().setWritablePath(dir);
        // The sink captures this, so it has to be removed in TearDown before the fixture object is
        // destroyed.
        engine::setLogSink([this](const std::string& line) { logLines.push_back(line); });
    }
    void TearDown() override {
        engine::setLogSink(nullptr);
        engine::FileUtils::instance().setWritablePath(previous);
        std::error_code ec;
        // With the error_code overload a failed removal does not throw, so leftovers in /tmp do
        // not fail a test.
        std::filesystem::remove_all(dir, ec);
    }
    std::string path(const std::string& name) const { return dir + "/" + name; }
    std::string read(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(path(name), std::ios::binary) << text;
    }
    bool logMentions(const std::string& text) const {
        for (const auto& l : logLines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }

    std::string dir;
    std::string previous;
    std::vector<std::string> logLines;
};

}  // namespace fileoptest
