#pragma once
// The host activity's static methods, called by name. On a phone the host is the
// platform's activity; here the application installs its own stand-in, and tests
// a recording fake. A method the host does not have makes its call do nothing.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// One argument or result of a host call.
struct HostValue {
    enum class Kind { None, Int, String, Object };
    Kind kind = Kind::None;
    int64_t number = 0;
    std::string text;

    HostValue() = default;
    static HostValue none() { return {}; }
    static HostValue integer(int64_t v) { HostValue h; h.kind = Kind::Int; h.number = v; return h; }
    static HostValue string(std::string s) { HostValue h; h.kind = Kind::String; h.text = std::move(s); return h; }
    // A handle to a host object (what "returnActivity" hands back).
    static HostValue object(int64_t handle) { HostValue h; h.kind = Kind::Object; h.number = handle; return h; }

    bool isNone() const { return kind == Kind::None; }
    int64_t asInt(int64_t fallback = 0) const { return kind == Kind::Int ? number : fallback; }
    std::string asString() const { return kind == Kind::String ? text : std::string(); }
    bool operator==(const HostValue& o) const { return kind == o.kind && number == o.number && text == o.text; }
};
using HostArgs = std::vector<HostValue>;

class Host {
public:
    virtual ~Host() = default;
    virtual bool hasMethod(const std::string& name) const = 0;
    // Only called for methods the host has.
    virtual HostValue call(const std::string& name, const HostArgs& args) = 0;
};

class HostBridge {
public:
    static HostBridge& instance();

    // The bridge owns its host. With no host every method is missing.
    void setHost(std::unique_ptr<Host> host);
    Host* host() const { return host_.get(); }

    bool hasMethod(const std::string& name) const;
    // Missing method: nothing happens and the result is none.
    HostValue call(const std::string& name, const HostArgs& args = {});
    std::string callString(const std::string& name, const HostArgs& args = {});
    int callInt(const std::string& name, const HostArgs& args = {}, int fallback = 0);

private:
    std::unique_ptr<Host> host_;
};

// Test host: records every call that reaches it and answers scripted values.
// A method exists once scripted or declared; calls to others never arrive.
class FakeHost : public Host {
public:
    struct Call {
        std::string name;
        HostArgs args;
    };
    bool hasMethod(const std::string& name) const override;
    HostValue call(const std::string& name, const HostArgs& args) override;

    void addMethod(const std::string& name) { results_[name]; }
    void setResult(const std::string& name, HostValue v) { setResults(name, {std::move(v)}); }
    // Answers in turn; the last one repeats.
    void setResults(const std::string& name, std::vector<HostValue> vs) {
        results_[name] = std::move(vs);
        next_.erase(name);
    }
    void removeMethod(const std::string& name) { results_.erase(name); }
    void setHandler(const std::string& name, std::function<HostValue(const HostArgs&)> fn);

    const std::vector<Call>& calls() const { return calls_; }
    std::vector<Call> callsOf(const std::string& name) const;
    size_t count(const std::string& name) const { return callsOf(name).size(); }
    void clearCalls() { calls_.clear(); }

private:
    std::map<std::string, std::vector<HostValue>> results_;
    std::map<std::string, size_t> next_;
    std::map<std::string, std::function<HostValue(const HostArgs&)>> handlers_;
    std::vector<Call> calls_;
};

}  // namespace engine
