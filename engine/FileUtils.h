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
    // Defaults to $PETCARDS_WRITABLE_DIR or ~/.local/share/petcards/.
    std::string writablePath() const;
    void setWritablePath(const std::string& dir);

    // Relative names are looked up in each search path in order, then as given.
    const std::vector<std::string>& searchPaths() const { return searchPaths_; }
    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path, bool front = false);

    // The first existing match, or the name unchanged when nothing matches.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const;  // name may be relative (search paths) or absolute

    // Whole-file read of a resolved or relative name; nullopt (and a log line) when unreadable.
    std::optional<std::string> getFileData(const std::string& name) const;
    bool writeFile(const std::string& absolutePath, const std::string& data) const;  // atomic: temp then rename
    bool createDirectories(const std::string& absolutePath) const;
    bool removeFile(const std::string& absolutePath) const;

private:
    mutable std::string writable_;
    std::vector<std::string> searchPaths_;
};

}  // namespace engine
