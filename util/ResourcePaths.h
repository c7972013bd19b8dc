#pragma once
// Resource-path catalogue. Each constant is constant-initialised (safe to use from any
// static initializer); its joined text is built on first use and never changes.
//   Sprite::create(res::ui2_general_GBg_png)   -> "ui2/general/GBg.png"
// Identifiers are the full path with every character other than a letter or digit
// replaced by '_'; literals inside sheets are frame_<name>.
#include <string>
#include <vector>

namespace res {

namespace detail {
enum class Id : int {
#define RES_PATH(id, dir, file) id,
#define RES_TEXT(id, text) id,
#include "util/ResourcePaths.inc"
#undef RES_PATH
#undef RES_TEXT
    Count
};
}  // namespace detail

class Path {
public:
    constexpr Path(const char* dir, const char* file, int index, bool isFile)
        : dir_(dir), file_(file), index_(index), isFile_(isFile) {}

    const std::string& str() const;
    const char* c_str() const { return str().c_str(); }
    operator const std::string&() const { return str(); }
    const char* dir() const { return dir_; }
    const char* file() const { return file_; }
    // False for literals (frame names, words): they name no file of the resource folder.
    bool isFile() const { return isFile_; }

private:
    const char* dir_;
    const char* file_;
    int index_;
    bool isFile_;
};

inline std::string operator+(const Path& a, const std::string& b) { return a.str() + b; }
inline std::string operator+(const std::string& a, const Path& b) { return a + b.str(); }
inline bool operator==(const Path& a, const std::string& b) { return a.str() == b; }

#define RES_PATH(id, dir, file) inline constexpr Path id{dir, file, static_cast<int>(detail::Id::id), true};
#define RES_TEXT(id, text) inline constexpr Path id{"", text, static_cast<int>(detail::Id::id), false};
#include "util/ResourcePaths.inc"
#undef RES_PATH
#undef RES_TEXT

// Every constant, in catalogue order.
const std::vector<const Path*>& all();

}  // namespace res
