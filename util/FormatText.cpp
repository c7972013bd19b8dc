#include "util/FormatText.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {

constexpr int kMaxWidth = 256;   // larger widths or precisions are shown, not filled

struct Spec {
    std::string flags;
    int width = -1;
    int precision = -1;
    char conversion = 0;
};

bool isFlag(char c) { return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Parses the conversion starting after '%' at pos; on success sets end past it.
bool parseSpec(std::string_view f, size_t pos, Spec& spec, size_t& end) {
    size_t i = pos;
    while (i < f.size() && isFlag(f[i])) spec.flags += f[i++];
    if (i < f.size() && isDigit(f[i])) {
        int w = 0;
        while (i < f.size() && isDigit(f[i])) {
            w = w * 10 + (f[i++] - '0');
            if (w > kMaxWidth) return false;
        }
        spec.width = w;
    }
    if (i < f.size() && f[i] == '.') {
        ++i;
        int p = 0;
        while (i < f.size() && isDigit(f[i])) {
            p = p * 10 + (f[i++] - '0');
            if (p > kMaxWidth) return false;
        }
        spec.precision = p;
    }
    // Length modifiers say nothing here: the argument knows its own type.
    while (i < f.size() && (f[i] == 'h' || f[i] == 'l' || f[i] == 'L' || f[i] == 'q' || f[i] == 'j' ||
                            f[i] == 'z' || f[i] == 't'))
        ++i;
    if (i >= f.size()) return false;
    const char c = f[i];
    switch (c) {
    case 'd': case 'i': case 'u': case 'o': case 'x': case 'X': case 'c': case 's':
    case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': case 'a': case 'A':
        spec.conversion = c;
        end = i + 1;
        return true;
    default:
        return false;
    }
}

// fmt holds exactly one conversion, built by head() from a checked spec. It is a plain
// pointer since va_start on a reference parameter is undefined.
std::string printfOne(const char* fmt, ...) {
    char small[512];
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(small, sizeof small, fmt, ap);
    va_end(ap);
    if (n < 0) return std::string();
    if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
    std::vector<char> big(static_cast<size_t>(n) + 1);
    va_start(ap, fmt);
    std::vsnprintf(big.data(), big.size(), fmt, ap);
    va_end(ap);
    return std::string(big.data(), static_cast<size_t>(n));
}

std::string head(const Spec& s) {
    std::string h = "%" + s.flags;
    if (s.width >= 0) h += std::to_string(s.width);
    if (s.precision >= 0) h += "." + std::to_string(s.precision);
    return h;
}

// The unsigned reading of an integer at its own width, as printf shows %u or %x of it.
unsigned long long asUnsignedBits(const FormatArg& a) {
    if (a.kind() == FormatArg::Kind::Unsigned) return a.asUnsigned();
    uint64_t bits = static_cast<uint64_t>(a.asSigned());
    if (a.bytes() < 8) bits &= (uint64_t{1} << (8 * a.bytes())) - 1;
    return bits;
}

// Fills one conversion, or returns false when the argument does not fit it.
bool fill(const Spec& s, const FormatArg& a, std::string& out) {
    using K = FormatArg::Kind;
    const bool integer = a.kind() == K::Signed || a.kind() == K::Unsigned;
    switch (s.conversion) {
    case 'd': case 'i':
        if (!integer) return false;
        if (a.kind() == K::Unsigned) out += printfOne((head(s) + "llu").c_str(), static_cast<unsigned long long>(a.asUnsigned()));
        else out += printfOne((head(s) + "lld").c_str(), static_cast<long long>(a.asSigned()));
        return true;
    case 'u': case 'o': case 'x': case 'X':
        if (!integer) return false;
        out += printfOne((head(s) + "ll" + s.conversion).c_str(), asUnsignedBits(a));
        return true;
    case 'c':
        if (!integer) return false;
        out += printfOne((head(s) + "c").c_str(), static_cast<int>(static_cast<unsigned char>(asUnsignedBits(a) & 0xFF)));
        return true;
    case 's': {
        if (a.kind() != K::Text) return false;
        const std::string text(a.text());
        out += printfOne((head(s) + "s").c_str(), text.c_str());
        return true;
    }
    default: {   // floating conversions take any number
        double d;
        if (a.kind() == K::Floating) d = a.asDouble();
        else if (a.kind() == K::Signed) d = static_cast<double>(a.asSigned());
        else if (a.kind() == K::Unsigned) d = static_cast<double>(a.asUnsigned());
        else return false;
        out += printfOne((head(s) + s.conversion).c_str(), d);
        return true;
    }
    }
}

}  // namespace

std::string FormatTextList(std::string_view format, const FormatArg* args, size_t count) {
    std::string out;
    out.reserve(format.size() + 16);
    size_t next = 0;
    size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        if (c != '%') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            i += 2;
            continue;
        }
        Spec spec;
        size_t end = 0;
        if (!parseSpec(format, i + 1, spec, end)) {
            out += '%';   // not a conversion we fill: keep the text as written
            ++i;
            continue;
        }
        const bool filled = next < count && fill(spec, args[next], out);
        if (next < count) ++next;
        if (!filled) out.append(format.substr(i, end - i));
        i = end;
    }
    return out;
}
