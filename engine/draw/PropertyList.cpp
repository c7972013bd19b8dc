/*
 * Turns property-list XML into a tree of PlistValue nodes and reads those nodes back as text,
 * numbers or booleans. readPlistFile fetches the bytes and hands them to parsePlist, which lets
 * tinyxml2 build a document and then walks it recursively with parseNode; the first structural
 * error stops the walk and its message travels back through one string. Lookups and conversions on
 * the finished tree do not report errors: a missing key, an index out of range or an unsuitable
 * type gives an empty, zero or false result. The geometry helpers at the end do not use the tree
 * and pull floats out of brace-notated text.
 */
#include "engine/PropertyList.h"

#include <tinyxml2.h>

#include <cstdlib>
#include <cstring>
#include <limits>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace engine {
namespace {

// One shared default value that failed lookups return by reference, so a chain such as v["a"]["b"]
// still works when "a" is absent.
const PlistValue& nullValue() {
    static const PlistValue v;
    return v;
}

// Bounds the recursion of parseNode. The root has depth 0, so an element at depth 64 is accepted
// and one at 65 is refused.
constexpr int kMaxDepth = 64;

// On false, error is set and out may hold a partly filled container, which parsePlist discards.
bool parseNode(const tinyxml2::XMLElement* e, PlistValue& out, int depth, std::string& error) {
    if (depth > kMaxDepth) {
        error = "plist nests too deep";
        return false;
    }
    const char* name = e->Name();
    const char* text = e->GetText();
    if (!std::strcmp(name, "dict")) {
        out.setType(PlistValue::Type::Dict);
        // Keys and values are siblings in pairs: k stands on the key and v on the element after
        // it. Setting k to v at the end lets the loop step move on to the next key.
        for (const tinyxml2::XMLElement* k = e->FirstChildElement(); k; k = k->NextSiblingElement()) {
            if (std::strcmp(k->Name(), "key") != 0) {
                error = std::string("plist dict holds <") + k->Name() + "> where a key belongs";
                return false;
            }
            const tinyxml2::XMLElement* v = k->NextSiblingElement();
            if (!v) {
                error = "plist key without a value";
                return false;
            }
            PlistValue value;
            if (!parseNode(v, value, depth + 1, error)) return false;
            // An empty key element has a null text, which must not reach the std::string
            // constructor; it is stored under the empty string.
            std::string key = k->GetText() ? k->GetText() : "";
            out.dict().emplace(key, std::move(value));  // first occurrence wins
            k = v;
        }
    } else if (!std::strcmp(name, "array")) {
        out.setType(PlistValue::Type::Array);
        for (const tinyxml2::XMLElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
            PlistValue value;
            if (!parseNode(c, value, depth + 1, error)) return false;
            out.array().push_back(std::move(value));
        }
    } else if (!std::strcmp(name, "string")) {
        out = PlistValue::string(text ? text : "");
    } else if (!std::strcmp(name, "integer")) {
        // Parsing stops at the first character that is no digit, so "12abc" reads 12 and text
        // without digits reads 0, with no error raised.
        out = PlistValue::integer(text ? std::strtoll(text, nullptr, 10) : 0);
    } else if (!std::strcmp(name, "real")) {
        out = PlistValue::real(text ? std::strtod(text, nullptr) : 0);
    } else if (!std::strcmp(name, "true")) {
        out = PlistValue::boolean(true);
    } else if (!std::strcmp(name, "false")) {
        out = PlistValue::boolean(false);
    } else if (!std::strcmp(name, "date") || !std::strcmp(name, "data")) {
        // The text is passed on as it stands: a date is not parsed and data is not decoded.
        out = PlistValue::string(text ? text : "");
        out.setType(!std::strcmp(name, "date") ? PlistValue::Type::Date : PlistValue::Type::Data);
    } else {
        error = std::string("unknown plist element <") + name + ">";
        return false;
    }
    return true;
}

// Numbers from a file may be anything; converting one outside the target range
// is undefined, so saturate (NaN reads 0).
template <typename T>
T saturate(double d) {
    // Only NaN differs from itself. It would fail both range tests below and reach the cast.
    if (!(d == d)) return 0;
    if (d <= double(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
    // The largest long long rounds up to 2^63 as a double, so the test needs >=; with > the value
    // 2^63 itself would reach the cast and overflow.
    if (d >= double(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
    return T(d);
}

// Numbers of "{a,b}" or "{{a,b},{c,d}}" in order; braces and spaces are separators.
std::vector<float> numbersOf(const std::string& s) {
    std::vector<float> out;
    const char* p = s.c_str();
    while (*p) {
        // For "{10,-4.5}" the brace is skipped, 10 is read up to the comma, the comma is skipped
        // and -4.5 is read.
        if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || *p == '.') {
            char* end = nullptr;
            float v = std::strtof(p, &end);
            // A lone sign or dot is no number and leaves end at p; without this step the loop
            // would stay there forever.
            if (end == p) {
                ++p;
                continue;
            }
            out.push_back(v);
            p = end;
        } else {
            ++p;
        }
    }
    return out;
}

}  // namespace

PlistValue PlistValue::string(std::string s) {
    PlistValue v;
    v.type_ = Type::String;
    v.text_ = std::move(s);
    return v;
}
PlistValue PlistValue::integer(long long n) {
    PlistValue v;
    v.type_ = Type::Integer;
    // Integers are kept as double, so beyond 2^53 low digits are lost: 9007199254740993 becomes
    // 9007199254740992.
    v.number_ = double(n);
    return v;
}
PlistValue PlistValue::real(double d) {
    PlistValue v;
    v.type_ = Type::Real;
    v.number_ = d;
    return v;
}
PlistValue PlistValue::boolean(bool b) {
    PlistValue v;
    v.type_ = Type::Bool;
    v.bool_ = b;
    return v;
}

std::string PlistValue::asString() const {
    switch (type_) {
    case Type::String: case Type::Date: case Type::Data: return text_;
    // Going through long long prints no decimals: the integer 5 gives "5", while the real 5 gives
    // "5.000000".
    case Type::Integer: return std::to_string(saturate<long long>(number_));
    case Type::Real: return std::to_string(number_);
    case Type::Bool: return bool_ ? "true" : "false";
    default: return {};
    }
}

double PlistValue::asDouble() const {
    switch (type_) {
    case Type::Integer: case Type::Real: return number_;
    case Type::Bool: return bool_ ? 1 : 0;
    // Leading digits are enough, so "12px" gives 12. The text "true" gives 0 here although asBool
    // accepts it.
    case Type::String: return std::strtod(text_.c_str(), nullptr);
    default: return 0;
    }
}

// The fraction is cut toward zero, so 2.9 gives 2 and -2.9 gives -2.
int PlistValue::asInt() const { return saturate<int>(asDouble()); }

bool PlistValue::asBool() const {
    switch (type_) {
    case Type::Bool: return bool_;
    case Type::Integer: case Type::Real: return number_ != 0;
    // The match is exact and case-sensitive: "True", "yes" and "2" read as false.
    case Type::String: return text_ == "true" || text_ == "YES" || text_ == "1";
    default: return false;
    }
}

const PlistValue& PlistValue::operator[](const std::string& key) const {
    auto it = dict_.find(key);
    return it == dict_.end() ? nullValue() : it->second;
}

const PlistValue& PlistValue::operator[](size_t i) const { return i < array_.size() ? array_[i] : nullValue(); }

std::optional<PlistValue> parsePlist(const std::string& xml, std::string* error) {
    tinyxml2::XMLDocument doc;
    std::string why;
    if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) {
        if (error) *error = std::string("malformed XML: ") + (doc.ErrorStr() ? doc.ErrorStr() : "");
        return std::nullopt;
    }
    const tinyxml2::XMLElement* root = doc.RootElement();
    // The plist wrapper is optional. With it, its first child element is the value and later
    // children are ignored; without it, the root itself is the value.
    if (root && !std::strcmp(root->Name(), "plist")) root = root->FirstChildElement();
    if (!root) {
        if (error) *error = "empty plist";
        return std::nullopt;
    }
    PlistValue out;
    if (!parseNode(root, out, 0, why)) {
        if (error) *error = why;
        return std::nullopt;
    }
    return out;
}

std::optional<PlistValue> readPlistFile(const std::string& path) {
    auto data = FileUtils::instance().getFileData(path);
    if (!data) {
        log("plist \"%s\" cannot be read", path.c_str());
        return std::nullopt;
    }
    std::string error;
    auto v = parsePlist(*data, &error);
    if (!v) log("plist \"%s\" is malformed: %s", path.c_str(), error.c_str());
    return v;
}

// Two numbers are needed, otherwise the default point results; extra ones are ignored, so
// "{3,4,5}" gives (3,4).
Vec2 pointFromString(const std::string& s) {
    auto n = numbersOf(s);
    return n.size() >= 2 ? Vec2(n[0], n[1]) : Vec2();
}

Size sizeFromString(const std::string& s) {
    auto n = numbersOf(s);
    return n.size() >= 2 ? Size(n[0], n[1]) : Size();
}

Rect rectFromString(const std::string& s) {
    auto n = numbersOf(s);
    // "{{1,2},{3,4}}" gives origin (1,2) and size (3,4).
    return n.size() >= 4 ? Rect(n[0], n[1], n[2], n[3]) : Rect();
}

}  // namespace engine
