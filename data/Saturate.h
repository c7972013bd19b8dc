#pragma once
// Counts and amounts come from the server; sums and differences of them are
// taken wide and clamped, since a wrapped count is worse than a capped one.
#include <algorithm>
#include <cstdint>

inline int32_t saturateInt32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}
