#pragma once
// Counts and amounts come from the server; sums and differences of them are
// taken wide and clamped, since a wrapped count is worse than a capped one.
#include <algorithm>
#include <cmath>
#include <cstdint>

inline int32_t saturateInt32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// A float from a table or the wire as an int32: converting one out of range is
// undefined, so it is clamped; NaN reads 0.
inline int32_t saturateRealToInt32(double v) {
    if (std::isnan(v)) return 0;
    if (v <= static_cast<double>(INT32_MIN)) return INT32_MIN;
    if (v >= static_cast<double>(INT32_MAX)) return INT32_MAX;
    return static_cast<int32_t>(v);
}

// Times and experience are 64-bit on the wire; a sum past the range stays at its end.
inline int64_t saturatingAdd(int64_t a, int64_t b) {
    int64_t r;
    if (__builtin_add_overflow(a, b, &r)) return b > 0 ? INT64_MAX : INT64_MIN;
    return r;
}
