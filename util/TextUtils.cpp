// Free text helpers declared in GlobalEntity.h.
#include <cstring>

#include "util/GlobalEntity.h"

// Strips spaces only, so tabs and line breaks stay, and changes the caller's string in place. For
// "  a b " first is 2, the front cut leaves "a b ", and the cut after index 2 gives "a b".
std::string& trim(std::string& text) {
    if (text.empty()) return text;
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        text.clear();
        return text;
    }
    text.erase(0, first);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// Cuts the trailing zeros of a decimal in place: "1.50" becomes "1.5" and returns 2, "2.00" loses
// its point too and returns 1. Text without a point, such as "100", keeps its zeros and returns 0.
int removeLastZero(char* number) {
    if (!number || !std::strchr(number, '.')) return 0;
    int i = static_cast<int>(std::strlen(number)) - 1;
    for (; i >= 1; --i) {
        if (number[i] == '0') {
            number[i] = '\0';
            continue;
        }
        if (number[i] == '.') number[i] = '\0';
        break;
    }
    return i;
}

std::vector<std::string> split(std::string text, std::string delimiter) {
    std::vector<std::string> out;
    if (delimiter.empty()) {  // no caller does this; one piece rather than an endless loop
        out.push_back(text);
        return out;
    }
    // The added delimiter closes the last piece: "a,b" is searched as "a,b," and gives "a" and
    // "b", and an empty text gives one empty piece.
    text += delimiter;
    size_t i = 0;
    while (i < text.size()) {
        const size_t p = text.find(delimiter, i);
        if (p == std::string::npos) break;
        out.push_back(text.substr(i, p - i));
        i = p + delimiter.size();
    }
    return out;
}

std::string getLineString(std::string text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // The bounds test lets a lone backslash at the end through unchanged.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// A byte that starts no complete sequence counts as one character, so the loop always moves on: E4
// BD A0 counts 1, but E4 BD alone counts 2.
int getUtf8Length(const std::string& text) {
    int count = 0;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        size_t len = 1;
        if (c >= 0xF0 && c <= 0xF4) len = 4;
        else if (c >= 0xE0) len = c <= 0xEF ? 3 : 1;
        else if (c >= 0xC2) len = 2;
        // Only accept a sequence whose continuation bytes are all there.
        if (len > 1) {
            if (i + len > text.size()) len = 1;
            else
                for (size_t k = 1; k < len; ++k)
                    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) { len = 1; break; }
        }
        i += len;
        ++count;
    }
    return count;
}
