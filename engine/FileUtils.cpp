/*
 * Turns file names into paths and reads, writes and removes whole files through stdio, streams and
 * POSIX calls. Reads go through the search paths, while writes and removals take the path as
 * given. The writable directory is worked out once, on first need, and then cached in the shared
 * instance. There is no locking around that cache or the search path list.
 */
#include "engine/FileUtils.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/Log.h"

namespace engine {
namespace {

bool isAbsolute(const std::string& p) { return !p.empty() && p[0] == '/'; }

bool isRegularFile(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// An empty string stays empty, so it never turns into the root directory.
std::string withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

}  // namespace

// Never deleted, so code that runs during static destruction can still use it.
FileUtils& FileUtils::instance() {
    static FileUtils* utils = new FileUtils();
    return *utils;
}

// An empty writable_ means not decided yet, so setWritablePath("") makes the next call choose
// again. With HOME=/home/me and the default names the result is /home/me/.local/share/engine/.
std::string FileUtils::writablePath() const {
    if (writable_.empty()) {
        const char* env = std::getenv(writableEnvVariable_.c_str());
        // A variable that is set but empty counts as unset.
        if (env && *env) {
            writable_ = withSlash(env);
        } else {
            const char* home = std::getenv("HOME");
            writable_ = withSlash(home && *home ? home : "/tmp") + ".local/share/" + writableDirName_ + "/";
        }
        createDirectories(writable_);
    }
    return writable_;
}

void FileUtils::setDefaultWritableLocation(const std::string& dirName, const std::string& envVariable) {
    writableDirName_ = dirName;
    writableEnvVariable_ = envVariable;
}

void FileUtils::setWritablePath(const std::string& dir) {
    writable_ = withSlash(dir);
    if (!writable_.empty()) createDirectories(writable_);
}

// Duplicates collapse to their last position: {"a", "b", "a"} becomes "b/", "a/".
void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    searchPaths_.clear();
    for (const auto& p : paths) addSearchPath(p);
}

// Adding a known path moves it instead of listing it twice. The slash is added before comparing,
// so "res" and "res/" are one entry.
void FileUtils::addSearchPath(const std::string& path, bool front) {
    std::string p = path.empty() ? path : withSlash(path);
    for (auto it = searchPaths_.begin(); it != searchPaths_.end(); ++it) {
        if (*it == p) {
            searchPaths_.erase(it);
            break;
        }
    }
    if (front) {
        searchPaths_.insert(searchPaths_.begin(), p);
    } else {
        searchPaths_.push_back(p);
    }
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return name;
    if (isAbsolute(name)) return name;
    for (const auto& dir : searchPaths_) {
        std::string candidate = dir + name;
        if (isRegularFile(candidate)) return candidate;
    }
    return name;
}

// The second check is needed because resolution also returns names that matched nothing.
bool FileUtils::isFileExist(const std::string& name) const {
    if (name.empty()) return false;
    return isRegularFile(fullPathForFilename(name));
}

std::optional<std::string> FileUtils::getFileData(const std::string& name) const {
    std::string path = fullPathForFilename(name);
    std::ifstream in(path, std::ios::binary);
    // The regular-file test keeps out directories, which some systems let a stream open. An empty
    // file gives an empty string, not nullopt.
    if (!name.empty() && in && isRegularFile(path)) {
        std::ostringstream buf;
        buf << in.rdbuf();
        if (!in.bad()) return buf.str();
    }
    log("FileUtils: cannot read \"%s\"", name.c_str());
    return std::nullopt;
}

bool FileUtils::writeFile(const std::string& absolutePath, const std::string& data, bool durable) const {
    if (absolutePath.empty()) return false;
    auto slash = absolutePath.rfind('/');
    // For "/a/b/c.dat" this creates "/a/b"; a bare name or a file directly under the root has no
    // parent to create.
    if (slash != std::string::npos && slash > 0) createDirectories(absolutePath.substr(0, slash));
    // Write beside the target, then rename, so a crash never leaves half a file.
    std::string tmp = absolutePath + ".tmp" + std::to_string(::getpid());
    // The process id keeps two processes from sharing one temporary file.
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) {
        log("FileUtils: cannot write \"%s\": %s", absolutePath.c_str(), std::strerror(errno));
        return false;
    }
    // Each step stands before "&& ok", so it runs even after a failure and the file is always
    // closed. The flush must precede fsync, which can't see data still in the stdio buffer.
    bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    ok = std::fflush(f) == 0 && ok;
    if (durable) ok = ::fsync(::fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (ok && std::rename(tmp.c_str(), absolutePath.c_str()) == 0) return true;
    log("FileUtils: cannot write \"%s\": %s", absolutePath.c_str(), std::strerror(errno));
    std::remove(tmp.c_str());
    return false;
}

// Creates one level per pass: "/a/b" gives "/a", then "/a/b". Existing levels are accepted.
bool FileUtils::createDirectories(const std::string& absolutePath) const {
    if (absolutePath.empty()) return false;
    std::string path;
    size_t pos = 0;
    while (pos != std::string::npos) {
        size_t next = absolutePath.find('/', pos + 1);
        path = absolutePath.substr(0, next);
        if (!path.empty() && path != "/") {
            if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
                log("FileUtils: cannot create \"%s\": %s", path.c_str(), std::strerror(errno));
                return false;
            }
        }
        pos = next;
    }
    // EEXIST is also reported for a plain file, so the end result must be checked to be a
    // directory.
    struct stat st;
    return ::stat(absolutePath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileUtils::removeFile(const std::string& absolutePath) const {
    return !absolutePath.empty() && std::remove(absolutePath.c_str()) == 0;
}

}  // namespace engine
