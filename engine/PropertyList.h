#pragma once
// XML property lists read into a small value type, and the "{x,y}" / "{{x,y},{w,h}}" strings
// that frame lists use.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/Types.h"

namespace engine {

class PlistValue {
public:
    enum class Type { Null, String, Integer, Real, Bool, Date, Data, Array, Dict };

    PlistValue() = default;
    static PlistValue string(std::string s);
    static PlistValue integer(long long v);
    static PlistValue real(double v);
    static PlistValue boolean(bool v);

    Type type() const { return type_; }
    bool isNull() const { return type_ == Type::Null; }
    bool isDict() const { return type_ == Type::Dict; }
    bool isArray() const { return type_ == Type::Array; }

    // Lenient reads: numbers from strings and strings from numbers.
    std::string asString() const;
    double asDouble() const;
    float asFloat() const { return float(asDouble()); }
    int asInt() const;
    bool asBool() const;

    // Dictionary access; a missing key gives a null value.
    const PlistValue& operator[](const std::string& key) const;
    bool has(const std::string& key) const { return dict_.count(key) != 0; }
    const std::map<std::string, PlistValue>& dict() const { return dict_; }
    std::map<std::string, PlistValue>& dict() { return dict_; }
    // Array access; out of range gives a null value.
    const PlistValue& operator[](size_t i) const;
    const std::vector<PlistValue>& array() const { return array_; }
    std::vector<PlistValue>& array() { return array_; }
    size_t size() const { return type_ == Type::Array ? array_.size() : dict_.size(); }

    void setType(Type t) { type_ = t; }
    void setText(std::string s) { text_ = std::move(s); }

private:
    Type type_ = Type::Null;
    std::string text_;
    double number_ = 0;
    bool bool_ = false;
    std::vector<PlistValue> array_;
    std::map<std::string, PlistValue> dict_;
};

// The root object of an XML plist; nullopt with a reason on malformed input.
std::optional<PlistValue> parsePlist(const std::string& xml, std::string* error = nullptr);
// Reads a file through the search paths; nullopt with a log line when unreadable or malformed.
std::optional<PlistValue> readPlistFile(const std::string& path);

Vec2 pointFromString(const std::string& s);
Size sizeFromString(const std::string& s);
Rect rectFromString(const std::string& s);

}  // namespace engine
