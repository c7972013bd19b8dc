// The property-list reader and the geometry strings of sprite sheets.
#include "engine/PropertyList.h"
#include "fuzz/FuzzSupport.h"

namespace {
void walk(const engine::PlistValue& v, int depth);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::quietLogs();
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (auto root = engine::parsePlist(text, &error)) walk(*root, 0);
    engine::pointFromString(text);
    engine::sizeFromString(text);
    engine::rectFromString(text);
    return 0;
}

namespace {
// Every lenient read on every value, and the lookups a frame list makes.
void walk(const engine::PlistValue& v, int depth) {
    if (depth > 64) return;
    std::string s = v.asString();
    engine::rectFromString(s);
    (void)v.asDouble();
    (void)v.asInt();
    (void)v.asBool();
    (void)v["frames"]["x"];
    (void)v[size_t(3)];
    for (const auto& kv : v.dict()) walk(kv.second, depth + 1);
    for (const auto& e : v.array()) walk(e, depth + 1);
}
}  // namespace
