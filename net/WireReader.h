#pragma once
// Bounds-checked little-endian reads from one received payload. A read past the
// end yields 0 (or an empty text) and clears ok(), so a short frame is never over-read.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace wire {

// Length of the longest prefix of text[0, n) that does not end inside a UTF-8 character.
inline size_t utf8Prefix(const char* text, size_t n) {
    const unsigned char* b = reinterpret_cast<const unsigned char*>(text);
    size_t i = n, tail = 0;
    while (i > 0 && tail < 4 && (b[i - 1] & 0xC0) == 0x80) { --i; ++tail; }
    if (i == 0 || tail == 4) return n;               // not UTF-8 at all: keep the bytes
    unsigned char lead = b[i - 1];
    size_t need = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 1;
    if (need == 1 || tail + 1 >= need) return n;      // the last character is whole
    return i - 1;                                     // drop the split character
}

}  // namespace wire

class WireReader {
public:
    WireReader(const uint8_t* data, size_t size) : data_(data), size_(data ? size : 0) {}

    bool ok() const { return ok_; }
    size_t size() const { return size_; }
    bool has(size_t offset, size_t n) const { return offset <= size_ && n <= size_ - offset; }

    uint8_t u8(size_t off) { return static_cast<uint8_t>(get(off, 1)); }
    int8_t i8(size_t off) { return static_cast<int8_t>(get(off, 1)); }
    uint16_t u16(size_t off) { return static_cast<uint16_t>(get(off, 2)); }
    int16_t i16(size_t off) { return static_cast<int16_t>(get(off, 2)); }
    uint32_t u32(size_t off) { return static_cast<uint32_t>(get(off, 4)); }
    int32_t i32(size_t off) { return static_cast<int32_t>(get(off, 4)); }
    uint64_t u64(size_t off) { return get(off, 8); }
    int64_t i64(size_t off) { return static_cast<int64_t>(get(off, 8)); }
    float f32(size_t off) {
        uint32_t bits = u32(off);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }

    // A fixed-width text field: up to its terminator, at most width - 1 bytes, cut on a
    // UTF-8 boundary when the field holds no terminator.
    std::string text(size_t off, size_t width) {
        if (width == 0) return std::string();
        if (!has(off, width)) { ok_ = false; return std::string(); }
        const char* p = reinterpret_cast<const char*>(data_ + off);
        size_t n = 0;
        while (n < width && p[n] != '\0') ++n;
        if (n == width) n = wire::utf8Prefix(p, width - 1);
        return std::string(p, n);
    }
    // The same into a fixed char array, always terminated and zero-filled behind the text.
    template <size_t N>
    void text(size_t off, size_t width, char (&out)[N]) {
        std::string t = text(off, width);
        if (t.size() >= N) t.resize(wire::utf8Prefix(t.data(), N - 1));
        std::memset(out, 0, N);
        std::memcpy(out, t.data(), t.size());
    }

    const uint8_t* bytes(size_t off, size_t n) {
        if (!has(off, n)) { ok_ = false; return nullptr; }
        return data_ + off;
    }

private:
    uint64_t get(size_t off, size_t n) {
        if (!has(off, n)) { ok_ = false; return 0; }
        uint64_t v = 0;
        for (size_t i = 0; i < n; ++i) v |= static_cast<uint64_t>(data_[off + i]) << (8 * i);
        return v;
    }

    const uint8_t* data_;
    size_t size_;
    bool ok_ = true;
};
