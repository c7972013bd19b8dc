#pragma once
// Shared pieces of the link tests: a recorder of posted notifications and bounded
// pumping of the dispatcher.
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "data/FileOp.h"
#include "engine/FileUtils.h"
#include "engine/NotificationCenter.h"
#include "net/NetDispatcher.h"

namespace nettest {

struct Posted {
    std::string name;
    engine::Payload::Kind kind;
    int64_t value;
};

class Recorder {
public:
    Recorder() {
        id_ = engine::NotificationCenter::instance().addPostListener(
            [this](const std::string& name, const engine::Payload& p) { posts.push_back({name, p.kind(), p.asInteger()}); });
    }
    ~Recorder() { engine::NotificationCenter::instance().removePostListener(id_); }
    size_t count(const std::string& name) const {
        size_t n = 0;
        for (const auto& p : posts) n += p.name == name;
        return n;
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& p : posts) out.push_back(p.name);
        return out;
    }
    // Position of the first post of name, or -1.
    int indexOf(const std::string& name) const {
        for (size_t i = 0; i < posts.size(); ++i)
            if (posts[i].name == name) return static_cast<int>(i);
        return -1;
    }
    // Posts as (name, integer) pairs in order, without the touch-lock ones.
    std::vector<std::pair<std::string, int64_t>> withoutTouchLock() const {
        std::vector<std::pair<std::string, int64_t>> out;
        for (const auto& p : posts)
            if (p.name != NetNotification::kCanTouch && p.name != NetNotification::kCannotTouch)
                out.emplace_back(p.name, p.value);
        return out;
    }
    std::vector<Posted> posts;

private:
    int id_ = 0;
};

// A fresh directory that stands for the writable directory while this lives; then the one
// before comes back and the directory is removed.
class ScratchWritable {
public:
    explicit ScratchWritable(const std::string& prefix) {
        std::string pattern = "/tmp/" + prefix + "-XXXXXX";
        if (!mkdtemp(pattern.data())) return;
        path_ = pattern + "/";
        previous_ = engine::FileUtils::instance().writablePath();
        engine::FileUtils::instance().setWritablePath(path_);
    }
    ~ScratchWritable() {
        if (path_.empty()) return;
        FileOp::waitForBackgroundSaves();  // nothing may still be writing into the directory
        engine::FileUtils::instance().setWritablePath(previous_);
        std::error_code e;
        std::filesystem::remove_all(path_, e);
    }
    ScratchWritable(const ScratchWritable&) = delete;
    ScratchWritable& operator=(const ScratchWritable&) = delete;
    bool made() const { return !path_.empty(); }
    const std::string& path() const { return path_; }   // ends in "/"

private:
    std::string path_, previous_;
};

// Runs the dispatcher every few milliseconds until done() or the deadline. The bound is
// generous: it only ends a wait that would hang, and a loaded machine is slow.
inline bool pumpUntil(NetDispatcher& net, const std::function<bool()>& done, double seconds = 15) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        net.RunDispatcher();
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
}

// Records what reaches the handler of one message type.
struct Seen {
    int type;
    std::vector<uint8_t> payload;
};

}  // namespace nettest
