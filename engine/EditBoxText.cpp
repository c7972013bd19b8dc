// The edit box's text rules, kept free of nodes.
#include "engine/EditBox.h"

namespace engine {
namespace edittext {

namespace {

// Length of the well-formed UTF-8 sequence at s[i], or 0 when it is not one.
size_t sequenceAt(const std::string& s, size_t i) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    size_t n;
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) n = 2;
    else if (c >= 0xE0 && c <= 0xEF) n = 3;
    else if (c >= 0xF0 && c <= 0xF4) n = 4;
    else return 0;
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k)
        if ((b(i + k) & 0xC0) != 0x80) return 0;
    if (n == 3 && c == 0xE0 && b(i + 1) < 0xA0) return 0;   // overlong
    if (n == 3 && c == 0xED && b(i + 1) >= 0xA0) return 0;  // surrogate
    if (n == 4 && c == 0xF0 && b(i + 1) < 0x90) return 0;   // overlong
    if (n == 4 && c == 0xF4 && b(i + 1) >= 0x90) return 0;  // past U+10FFFF
    return n;
}

}  // namespace

// Counts each well-formed character once and each stray byte once, so a broken
// string still has a length that bounds its bytes.
size_t utf8Length(const std::string& s) {
    size_t count = 0;
    for (size_t i = 0; i < s.size();) {
        size_t n = sequenceAt(s, i);
        i += n ? n : 1;
        ++count;
    }
    return count;
}

std::string utf8Prefix(const std::string& s, size_t characters) {
    size_t i = 0;
    for (size_t k = 0; k < characters && i < s.size(); ++k) {
        size_t n = sequenceAt(s, i);
        i += n ? n : 1;
    }
    return s.substr(0, i);
}

std::string dropLastCharacter(const std::string& s) {
    size_t last = 0;
    for (size_t i = 0; i < s.size();) {
        last = i;
        size_t n = sequenceAt(s, i);
        i += n ? n : 1;
    }
    return s.substr(0, last);
}

std::string masked(const std::string& s, const char* mask) {
    std::string out;
    for (size_t n = utf8Length(s); n > 0; --n) out += mask;
    return out;
}

std::string filterForMode(const std::string& typed, EditBoxInputMode mode) {
    std::string out;
    for (size_t i = 0; i < typed.size();) {
        size_t n = sequenceAt(typed, i);
        if (n == 0) { ++i; continue; }
        char c = typed[i];
        bool keep = true;
        switch (mode) {
        case EditBoxInputMode::Numeric:
            keep = n == 1 && ((c >= '0' && c <= '9') || c == '-' || c == '.');
            break;
        case EditBoxInputMode::EmailAddress:
            keep = n == 1 && c > ' ' && c != 0x7f;
            break;
        case EditBoxInputMode::SingleLine:
        case EditBoxInputMode::Any:
            keep = !(n == 1 && (c == '\n' || c == '\r' || (static_cast<unsigned char>(c) < 0x20 && c != '\t')));
            break;
        }
        if (keep) out.append(typed, i, n);
        i += n;
    }
    return out;
}

}  // namespace edittext
}  // namespace engine
