#pragma once
// Little-endian writes into one request frame. The area is zero-filled first, so every
// byte a request's table leaves unnamed goes out as zero; a write past the end is
// refused and clears ok().
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "net/WireReader.h"

class WireWriter {
public:
    WireWriter(uint8_t* data, size_t size) : data_(data), size_(data ? size : 0) {
        if (size_) std::memset(data_, 0, size_);
    }

    bool ok() const { return ok_; }
    size_t size() const { return size_; }
    const uint8_t* data() const { return data_; }

    void u8(size_t off, uint8_t v) { put(off, v, 1); }
    void i8(size_t off, int8_t v) { put(off, static_cast<uint8_t>(v), 1); }
    void u16(size_t off, uint16_t v) { put(off, v, 2); }
    void i16(size_t off, int16_t v) { put(off, static_cast<uint16_t>(v), 2); }
    void u32(size_t off, uint32_t v) { put(off, v, 4); }
    void i32(size_t off, int32_t v) { put(off, static_cast<uint32_t>(v), 4); }
    void u64(size_t off, uint64_t v) { put(off, v, 8); }
    void i64(size_t off, int64_t v) { put(off, static_cast<uint64_t>(v), 8); }
    void f32(size_t off, float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        u32(off, bits);
    }

    // A fixed-width text field: the text, cut on a UTF-8 boundary so that it fits
    // with its terminator, then zeros to the field's end. Returns false when cut.
    bool text(size_t off, size_t width, const char* s) {
        if (width == 0 || !has(off, width)) { ok_ = false; return false; }
        size_t n = s ? std::strlen(s) : 0;
        bool whole = n < width;
        if (!whole) n = wire::utf8Prefix(s, width - 1);
        std::memset(data_ + off, 0, width);
        if (n) std::memcpy(data_ + off, s, n);
        return whole;
    }
    bool text(size_t off, size_t width, const std::string& s) { return text(off, width, s.c_str()); }

    void bytes(size_t off, const void* src, size_t n) {
        if (!has(off, n)) { ok_ = false; return; }
        if (n) std::memcpy(data_ + off, src, n);
    }

private:
    bool has(size_t off, size_t n) const { return off <= size_ && n <= size_ - off; }
    void put(size_t off, uint64_t v, size_t n) {
        if (!has(off, n)) { ok_ = false; return; }
        for (size_t i = 0; i < n; ++i) data_[off + i] = static_cast<uint8_t>(v >> (8 * i));
    }

    uint8_t* data_;
    size_t size_;
    bool ok_ = true;
};
