#pragma once
// File utilities: writable directory, search paths, full-path resolution and whole-file reads.
#include <optional>
#include <string>
#include <vector>

namespace engine {

class FileUtils {
public:
    static FileUtils& instance();

    // Directory for the player's files, ends with '/'. Created when missing.
    // Unless set, the directory in the environment variable named below, else
    // ~/.local/share/<dirName>/; decided on first use.
    std::string writablePath() const;
    void setWritablePath(const std::string& dir);
    // The application names its own default at start-up, before the first use.
    void setDefaultWritableLocation(const std::string& dirName, const std::string& envVariable);

    // Relative names are looked up in each search path in order, then as given.
    const std::vector<std::string>& searchPaths() const { return searchPaths_; }
    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path, bool front = false);

    // The first existing match, or the name unchanged when nothing matches.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const;  // name may be relative (search paths) or absolute

    // Whole-file read of a resolved or relative name; nullopt (and a log line) when unreadable.
    std::optional<std::string> getFileData(const std::string& name) const;
    // Atomic: a temporary file, then a rename over the target, so that a crash never leaves
    // half a file. Durable also waits until the data has reached the disk before the rename
    // (it survives a power cut); without it a write costs no wait for the disk.
    bool writeFile(const std::string& absolutePath, const std::string& data, bool durable = true) const;
    bool createDirectories(const std::string& absolutePath) const;
    bool removeFile(const std::string& absolutePath) const;

private:
    mutable std::string writable_;
    std::string writableDirName_ = "engine";
    std::string writableEnvVariable_ = "ENGINE_WRITABLE_DIR";
    std::vector<std::string> searchPaths_;
};

}  // namespace engine
