/*
 * Forwards calls by name to the installed host, and provides a scripted host that records what
 * reaches it. The bridge asks hasMethod before each call, so an unknown name yields none and never
 * shows up in the fake's record.
 */
#include "engine/HostBridge.h"

#include <algorithm>

namespace engine {

HostBridge& HostBridge::instance() {
    static HostBridge bridge;
    return bridge;
}

// Replacing the host destroys the previous one, so pointers from host() go stale.
void HostBridge::setHost(std::unique_ptr<Host> host) { host_ = std::move(host); }

bool HostBridge::hasMethod(const std::string& name) const { return host_ && host_->hasMethod(name); }

HostValue HostBridge::call(const std::string& name, const HostArgs& args) {
    if (!hasMethod(name)) return {};
    return host_->call(name, args);
}

std::string HostBridge::callString(const std::string& name, const HostArgs& args) {
    return call(name, args).asString();
}

// A string, object or none result also gives the fallback, not just a missing method.
int HostBridge::callInt(const std::string& name, const HostArgs& args, int fallback) {
    HostValue v = call(name, args);
    return v.kind == HostValue::Kind::Int ? static_cast<int>(v.number) : fallback;
}

// ---- fake host ----

bool FakeHost::hasMethod(const std::string& name) const {
    return results_.count(name) > 0 || handlers_.count(name) > 0;
}

// The call is recorded first, then a handler wins over scripted results. With results {1, 2} the
// calls return 1, 2, 2: the index stops at the last entry. A method that was only declared has an
// empty list and returns none.
HostValue FakeHost::call(const std::string& name, const HostArgs& args) {
    calls_.push_back({name, args});
    auto h = handlers_.find(name);
    if (h != handlers_.end()) return h->second(args);
    auto it = results_.find(name);
    if (it == results_.end() || it->second.empty()) return {};
    size_t& i = next_[name];
    HostValue v = it->second[std::min(i, it->second.size() - 1)];
    if (i + 1 < it->second.size()) ++i;
    return v;
}

void FakeHost::setHandler(const std::string& name, std::function<HostValue(const HostArgs&)> fn) {
    handlers_[name] = std::move(fn);
}

std::vector<FakeHost::Call> FakeHost::callsOf(const std::string& name) const {
    std::vector<Call> out;
    for (const auto& c : calls_)
        if (c.name == name) out.push_back(c);
    return out;
}

}  // namespace engine
