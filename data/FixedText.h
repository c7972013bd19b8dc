#pragma once
// A text in a fixed array of N bytes that is always zero-terminated and zero-filled
// behind the text, so records can go back onto the wire as they came.
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

template <std::size_t N>
class FixedText {
    static_assert(N >= 1, "room for the terminator");

public:
    static constexpr std::size_t capacity = N;  // bytes, terminator included

    FixedText() { std::memset(buf_, 0, N); }
    FixedText(const char* s) : FixedText() { assign(s); }         // NOLINT: implicit like a char array
    FixedText(std::string_view s) : FixedText() { assign(s); }    // NOLINT
    FixedText(const std::string& s) : FixedText() { assign(s); }  // NOLINT

    FixedText& operator=(const char* s) { assign(s); return *this; }
    FixedText& operator=(std::string_view s) { assign(s); return *this; }
    FixedText& operator=(const std::string& s) { assign(std::string_view(s)); return *this; }

    // Copies up to the first zero byte, at most N - 1 bytes, never ending inside a UTF-8
    // character; the rest is zero-filled.
    void assign(std::string_view s) {
        std::size_t n = s.size();
        if (const void* z = std::memchr(s.data(), 0, n)) n = static_cast<const char*>(z) - s.data();
        if (n > N - 1) {
            n = N - 1;
            while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;  // s[n] is the first byte left out
        }
        std::memset(buf_, 0, N);
        if (n) std::memcpy(buf_, s.data(), n);
    }
    void assign(const char* s) { assign(s ? std::string_view(s) : std::string_view()); }
    // Bytes straight from a wire field of `size` bytes, which need not be terminated.
    void assignBytes(const void* data, std::size_t size) {
        assign(std::string_view(static_cast<const char*>(data), data ? size : 0));
    }

    explicit operator std::string() const { return str(); }
    const char* c_str() const { return buf_; }
    std::size_t size() const { return ::strnlen(buf_, N); }
    bool empty() const { return buf_[0] == 0; }
    std::string str() const { return std::string(buf_, size()); }
    std::string_view view() const { return std::string_view(buf_, size()); }
    const char* data() const { return buf_; }  // N bytes, for writing a request field
    void clear() { std::memset(buf_, 0, N); }

    friend bool operator==(const FixedText& a, std::string_view b) { return a.view() == b; }
    friend bool operator!=(const FixedText& a, std::string_view b) { return a.view() != b; }
    friend bool operator==(const FixedText& a, const char* b) { return a.view() == std::string_view(b ? b : ""); }
    friend bool operator!=(const FixedText& a, const char* b) { return !(a == b); }
    friend bool operator==(const FixedText& a, const std::string& b) { return a.view() == std::string_view(b); }
    friend bool operator!=(const FixedText& a, const std::string& b) { return !(a == b); }
    friend bool operator==(const FixedText& a, const FixedText& b) { return a.view() == b.view(); }
    friend bool operator!=(const FixedText& a, const FixedText& b) { return a.view() != b.view(); }

private:
    char buf_[N];
};
