/*
 * Checks file lookup, writing and stored settings against a real directory made afresh for each
 * test. The fixture points the shared FileUtils instance at that directory, remembers the writable
 * path and search paths it found, and puts them back before deleting the directory. UserDefault is
 * a shared instance too, so the settings tests call reload() when they want to see what is on disk
 * and not what is still held in memory.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/FileUtils.h"
#include "engine/UserDefault.h"

using namespace engine;

namespace {

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/engine-files-XXXXXX";
        dir = mkdtemp(tmpl);
        dir += "/";
        savedWritable = files.writablePath();
        savedSearch = files.searchPaths();
        files.setWritablePath(dir + "w");
    }
    void TearDown() override {
        files.setWritablePath(savedWritable);
        files.setSearchPaths(savedSearch);
        std::string cmd = "rm -rf '" + dir + "'";
        (void)std::system(cmd.c_str());
    }
    // rel needs a directory part: "base/a.txt" creates base and then writes the file. Without a
    // slash, rfind gives npos and the whole name would be made as a directory.
    void put(const std::string& rel, const std::string& text) {
        files.createDirectories(dir + rel.substr(0, rel.rfind('/')));
        std::ofstream(dir + rel) << text;
    }
    FileUtils& files = FileUtils::instance();
    std::string dir, savedWritable;
    std::vector<std::string> savedSearch;
};

TEST_F(FilesTest, SearchPathsResolveInOrderAndFrontInsertWins) {
    put("base/a.txt", "base");
    put("update/a.txt", "update");
    files.setSearchPaths({dir + "base"});
    EXPECT_EQ(files.fullPathForFilename("a.txt"), dir + "base/a.txt");
    // a.txt has already been resolved to base by now, so the next lookup also shows that an
    // earlier answer is not kept once the paths change.
    files.addSearchPath(dir + "update", true);
    EXPECT_EQ(files.fullPathForFilename("a.txt"), dir + "update/a.txt");
    EXPECT_EQ(*files.getFileData("a.txt"), "update");
    EXPECT_EQ(files.fullPathForFilename("missing.txt"), "missing.txt");
    EXPECT_FALSE(files.getFileData("missing.txt").has_value());
    EXPECT_TRUE(files.isFileExist("a.txt"));
    EXPECT_FALSE(files.isFileExist("missing.txt"));
}

TEST_F(FilesTest, WritableDirEndsWithSlashAndWritesAreWhole) {
    std::string w = files.writablePath();
    EXPECT_EQ(w, dir + "w/");
    // The length is passed because a plain literal would end at the NUL and leave only "a". The
    // sub directory does not exist yet, so writeFile has to create it.
    EXPECT_TRUE(files.writeFile(w + "sub/f.bin", std::string("a\0b", 3)));
    EXPECT_EQ(*files.getFileData(w + "sub/f.bin"), std::string("a\0b", 3));
    EXPECT_TRUE(files.writeFile(w + "sub/f.bin", "second"));
    EXPECT_EQ(*files.getFileData(w + "sub/f.bin"), "second");
    EXPECT_FALSE(files.writeFile("/proc/no/such/file", "x"));
}

TEST_F(FilesTest, DefaultWritableDirIsTheApplicationsOwn) {
    const char* oldHome = std::getenv("HOME");
    // A copy, since setenv may overwrite the text getenv points to; oldHome itself then serves
    // only to tell an unset HOME from an empty one.
    const std::string savedHome = oldHome ? oldHome : "";
    setenv("HOME", (dir + "home").c_str(), 1);   // never the real home directory
    struct Case { const char* env; std::string expected; };
    const Case cases[] = {
        {"given/", dir + "given/"},                                // the variable wins
        {nullptr, dir + "home/.local/share/files-test-app/"},     // else under the home directory
    };
    files.setDefaultWritableLocation("files-test-app", "ENGINE_FILES_TEST_DIR");
    for (const auto& c : cases) {
        if (c.env) setenv("ENGINE_FILES_TEST_DIR", (dir + c.env).c_str(), 1);
        else unsetenv("ENGINE_FILES_TEST_DIR");
        files.setWritablePath("");   // back to the default, decided on the next use
        EXPECT_EQ(files.writablePath(), c.expected);
    }
    unsetenv("ENGINE_FILES_TEST_DIR");
    if (oldHome) setenv("HOME", savedHome.c_str(), 1);
    else unsetenv("HOME");
    files.setDefaultWritableLocation("engine", "ENGINE_WRITABLE_DIR");
}

TEST_F(FilesTest, SettingsPersistAndTypesDoNotMix) {
    UserDefault& ud = UserDefault::instance();
    EXPECT_TRUE(ud.getBoolForKey("issoundopen", true));
    ud.setBoolForKey("issoundopen", false);
    ud.setIntegerForKey("n", 42);
    ud.setStringForKey("s", "text");
    ud.reload();
    EXPECT_FALSE(ud.getBoolForKey("issoundopen", true));
    EXPECT_EQ(ud.getIntegerForKey("n"), 42);
    EXPECT_EQ(ud.getStringForKey("s"), "text");
    EXPECT_EQ(ud.getBoolForKey("s", true), true) << "a string is not a boolean";
    ud.removeKey("n");
    EXPECT_FALSE(ud.hasKey("n"));
}

TEST_F(FilesTest, EditedSettingsNumbersOutOfRangeClamp) {
    UserDefault& ud = UserDefault::instance();
    // wide fits 64 bits but not an int, while huge is 2^64-1, which would turn into -1 if it
    // passed through a signed 64-bit value. half shows that a fraction is cut off, not rounded:
    // 7.9 gives 7.
    files.writeFile(ud.filePath(), R"({"big": 1e300, "small": -1e300, "wide": 99999999999, "huge": 18446744073709551615,
                                      "low": -99999999999, "half": 7.9})");
    ud.reload();
    EXPECT_EQ(ud.getIntegerForKey("big"), INT_MAX);
    EXPECT_EQ(ud.getIntegerForKey("small"), INT_MIN);
    EXPECT_EQ(ud.getIntegerForKey("wide"), INT_MAX);
    EXPECT_EQ(ud.getIntegerForKey("huge"), INT_MAX);
    EXPECT_EQ(ud.getIntegerForKey("low"), INT_MIN);
    EXPECT_EQ(ud.getIntegerForKey("half"), 7);
}

TEST_F(FilesTest, SettingsInABatchAreWrittenOnceWhenTheLastBatchCloses) {
    UserDefault& ud = UserDefault::instance();
    ud.reload();
    // Reads the file itself, past UserDefault, so it tells what was written and not what is in
    // memory.
    auto saved = [&]() -> std::string { return files.getFileData(ud.filePath()).value_or("(none)"); };
    {
        UserDefault::Batch outer;
        ud.setBoolForKey("a", true);
        EXPECT_TRUE(ud.flush()) << "a flush in a batch is put off, not failed";
        {
            UserDefault::Batch inner;
            ud.setIntegerForKey("b", 7);
        }
        EXPECT_EQ(saved(), "(none)") << "nothing written while a batch is open";
        EXPECT_TRUE(ud.getBoolForKey("a")) << "but every change is read back at once";
    }
    // The inner batch closed first and wrote nothing; closing outer wrote both changes, which this
    // reload reads back.
    ud.reload();
    EXPECT_TRUE(ud.getBoolForKey("a"));
    EXPECT_EQ(ud.getIntegerForKey("b"), 7);

    // A batch without changes writes nothing; outside a batch every change is written at once.
    std::remove(ud.filePath().c_str());
    { UserDefault::Batch unchanged; }
    EXPECT_EQ(saved(), "(none)");
    ud.setStringForKey("c", "now");
    EXPECT_NE(saved().find("\"now\""), std::string::npos) << saved();
}

TEST_F(FilesTest, DamagedSettingsFileStartsEmpty) {
    UserDefault& ud = UserDefault::instance();
    files.writeFile(ud.filePath(), "{not json");
    ud.reload();
    EXPECT_TRUE(ud.getBoolForKey("issoundopen", true));
    // After a failed parse the settings are still usable: this write replaces the damaged text
    // with a file the next reload can read.
    ud.setBoolForKey("iseffectopen", false);
    ud.reload();
    EXPECT_FALSE(ud.getBoolForKey("iseffectopen", true));
}

}  // namespace
