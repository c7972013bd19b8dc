/*
 * Keeps the settings as one JSON object in memory and mirrors it to a file in the writable
 * directory. Getters and setters reach it through doc(), which loads the file on first use and
 * again when the path differs from the one last loaded. A getter returns its fallback for a
 * missing key or a value of another type. A setter changes the object and calls flush(), which
 * writes the whole file or, while a batch is open, leaves that to the last Batch destructor. The
 * state is shared without a lock, so calls belong on one thread.
 */
#include "engine/UserDefault.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace engine {
namespace {

struct Store {
    nlohmann::json doc = nlohmann::json::object();
    std::string loadedFrom;
    bool loaded = false;
    int batches = 0;      // open batches
    bool unsaved = false; // a flush waits for the last batch to close
};

Store& store() {
    // Allocated once and not deleted, so it can still be used while other statics are being
    // destroyed at exit.
    static Store* s = new Store();
    return *s;
}

void load(const std::string& path) {
    Store& s = store();
    // Reset before reading, so each early return below leaves a valid empty object for the setters
    // to index.
    s.doc = nlohmann::json::object();
    s.loadedFrom = path;
    s.loaded = true;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return;  // no settings yet
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
    // With exceptions off, bad text comes back as a discarded value; an empty file ends up there
    // too.
    auto parsed = nlohmann::json::parse(text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        // Keep the damaged file aside rather than overwrite it silently.
        log("UserDefault: \"%s\" is not a settings file; starting empty", path.c_str());
        std::rename(path.c_str(), (path + ".bad").c_str());
        return;
    }
    s.doc = std::move(parsed);
}

nlohmann::json& doc() {
    UserDefault& u = UserDefault::instance();
    std::string path = u.filePath();
    if (!store().loaded || store().loadedFrom != path) load(path);
    return store().doc;
}

// The pointer leads into the live document: use it before anything changes or reloads the
// settings.
const nlohmann::json* find(const std::string& key) {
    auto& d = doc();
    auto it = d.find(key);
    return it == d.end() ? nullptr : &*it;
}

}  // namespace

UserDefault& UserDefault::instance() {
    static UserDefault* u = new UserDefault();
    return *u;
}

std::string UserDefault::filePath() const { return FileUtils::instance().writablePath() + "settings.json"; }

bool UserDefault::getBoolForKey(const std::string& key, bool fallback) {
    const auto* v = find(key);
    return v && v->is_boolean() ? v->get<bool>() : fallback;
}

int UserDefault::getIntegerForKey(const std::string& key, int fallback) {
    const auto* v = find(key);
    // The file may have been edited: out-of-range numbers clamp (a wide double cast is undefined).
    if (v && v->is_number_unsigned()) return static_cast<int>(std::min<uint64_t>(v->get<uint64_t>(), INT_MAX));
    // Unsigned values are taken first because is_number_integer() is true for them as well, and
    // one beyond the int64 range would turn negative here.
    if (v && v->is_number_integer()) return static_cast<int>(std::clamp<int64_t>(v->get<int64_t>(), INT_MIN, INT_MAX));
    if (v && v->is_number()) {
        double d = v->get<double>();
        if (std::isnan(d)) return fallback;
        // The fraction is cut off: 3.9 gives 3, and 1e20 gives INT_MAX.
        return d <= INT_MIN ? INT_MIN : d >= INT_MAX ? INT_MAX : static_cast<int>(d);
    }
    return fallback;
}

float UserDefault::getFloatForKey(const std::string& key, float fallback) {
    const auto* v = find(key);
    return v && v->is_number() ? v->get<float>() : fallback;
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& fallback) {
    const auto* v = find(key);
    return v && v->is_string() ? v->get<std::string>() : fallback;
}

bool UserDefault::hasKey(const std::string& key) { return find(key) != nullptr; }

// Every change is written at once (or when the open batches close): a setting must survive
// the process being killed.
void UserDefault::setBoolForKey(const std::string& key, bool value) { doc()[key] = value; flush(); }
void UserDefault::setIntegerForKey(const std::string& key, int value) { doc()[key] = value; flush(); }
void UserDefault::setFloatForKey(const std::string& key, float value) { doc()[key] = value; flush(); }
void UserDefault::setStringForKey(const std::string& key, const std::string& value) { doc()[key] = value; flush(); }

void UserDefault::removeKey(const std::string& key) {
    doc().erase(key);
    flush();
}

bool UserDefault::flush() {
    if (store().batches > 0) {
        store().unsaved = true;
        // True here means only that the write is put off; its outcome is not known yet.
        return true;
    }
    store().unsaved = false;
    // The replace handler swaps invalid UTF-8 in a string for U+FFFD, where the default one would
    // throw.
    std::string text = doc().dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    if (FileUtils::instance().writeFile(filePath(), text, false)) return true;
    log("UserDefault: cannot save \"%s\"", filePath().c_str());
    return false;
}

UserDefault::Batch::Batch() { ++store().batches; }

UserDefault::Batch::~Batch() {
    // Batches nest: going from 2 to 1 writes nothing, going from 1 to 0 writes once.
    if (--store().batches == 0 && store().unsaved) UserDefault::instance().flush();
}

void UserDefault::reload() { load(filePath()); }

}  // namespace engine
