#pragma once
// Fills printf-style conversions of a text taken from data (the string table), checked:
// a conversion is filled only when its argument has a matching kind (integer for %d %i %u
// %o %x %X %c, number for %f %e %g %a, text for %s); otherwise, and when the argument is
// missing, the conversion stays in the text as written. "%%" gives "%". "%n", "%p", "*"
// widths and unknown conversions are never filled. Each conversion uses up one argument.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

class FormatArg {
public:
    enum class Kind { Signed, Unsigned, Floating, Text };

    template <class T, std::enable_if_t<std::is_integral_v<T> && std::is_signed_v<T>, int> = 0>
    FormatArg(T v) : kind_(Kind::Signed), bytes_(sizeof(T)), i_(static_cast<int64_t>(v)) {}
    template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_signed_v<T>, int> = 0>
    FormatArg(T v) : kind_(Kind::Unsigned), bytes_(sizeof(T)), u_(static_cast<uint64_t>(v)) {}
    template <class T, std::enable_if_t<std::is_enum_v<T>, int> = 0>
    FormatArg(T v) : FormatArg(static_cast<std::underlying_type_t<T>>(v)) {}
    FormatArg(double v) : kind_(Kind::Floating), d_(v) {}
    FormatArg(float v) : kind_(Kind::Floating), d_(v) {}
    FormatArg(long double v) : kind_(Kind::Floating), d_(static_cast<double>(v)) {}
    FormatArg(const char* s) : kind_(Kind::Text), text_(s ? s : "") {}
    FormatArg(const std::string& s) : kind_(Kind::Text), text_(s) {}
    FormatArg(std::string_view s) : kind_(Kind::Text), text_(s) {}
    FormatArg(const void*) = delete;   // pointers other than text are never formatted

    Kind kind() const { return kind_; }
    unsigned bytes() const { return bytes_; }
    int64_t asSigned() const { return i_; }
    uint64_t asUnsigned() const { return u_; }
    double asDouble() const { return d_; }
    std::string_view text() const { return text_; }

private:
    Kind kind_;
    unsigned bytes_ = 8;
    int64_t i_ = 0;
    uint64_t u_ = 0;
    double d_ = 0;
    std::string_view text_;
};

std::string FormatTextList(std::string_view format, const FormatArg* args, size_t count);

inline std::string FormatText(std::string_view format) { return FormatTextList(format, nullptr, 0); }

template <class... Args>
std::string FormatText(std::string_view format, const Args&... args) {
    const FormatArg list[] = {FormatArg(args)...};
    return FormatTextList(format, list, sizeof...(Args));
}
