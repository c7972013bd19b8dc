// Linked into every test program: the settings and saved files, and the files tests put in
// testing::TempDir(), go to a directory made fresh for this process. Tests running side by
// side (and other builds' tests) never share a file, and the player's own files under the
// home directory are never touched.
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace {

struct ScratchDirs {
    std::string root;
    ScratchDirs() {
        char tmpl[] = "/tmp/petcards-test-XXXXXX";
        if (!mkdtemp(tmpl)) return;
        root = tmpl;
        std::error_code ignored;
        std::filesystem::create_directories(root + "/writable", ignored);
        std::filesystem::create_directories(root + "/tmp", ignored);
        // The engine's own default and the game's, whichever a program uses.
        setenv("ENGINE_WRITABLE_DIR", (root + "/writable/").c_str(), 1);
        setenv("PETCARDS_WRITABLE_DIR", (root + "/writable/").c_str(), 1);
        setenv("TEST_TMPDIR", (root + "/tmp/").c_str(), 1);
    }
    ~ScratchDirs() {
        if (root.empty()) return;
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    ScratchDirs(const ScratchDirs&) = delete;
    ScratchDirs& operator=(const ScratchDirs&) = delete;
};

ScratchDirs scratchDirs;

}  // namespace
