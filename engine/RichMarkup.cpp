// The rich label's markup reader, kept free of fonts and nodes.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>

#include "engine/RichLabel.h"

namespace engine {

namespace {

// The root style counts towards this, so at most 31 tags are open at once.
constexpr size_t kMaxDepth = 32;   // deeper nesting is read as flat

// Each entry is a full copy of the style around it with the tag's changes applied, so closing a
// tag just means cutting the stack. The kind says which closing tag ends the entry; Root matches
// none.
struct Style {
    std::string face;
    Color3B color;
    float lineHeight = 0;
    enum class Kind { Root, Font, Paragraph } kind = Kind::Root;
};

std::string lower(std::string s) {
    // The cast matters for UTF-8 bytes: std::tolower is undefined for negative values other than
    // EOF.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// name="v" name='v' name=v; repeated names: the first wins.
std::map<std::string, std::string> attributes(const std::string& s) {
    std::map<std::string, std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (std::isspace(static_cast<unsigned char>(s[i])) || s[i] == '/')) ++i;
        size_t nameStart = i;
        while (i < s.size() && s[i] != '=' && !std::isspace(static_cast<unsigned char>(s[i])) && s[i] != '/') ++i;
        // Names are lower-cased but values keep their case, so a face has to be written exactly as
        // it was registered.
        std::string name = lower(s.substr(nameStart, i - nameStart));
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
        std::string value;
        if (i < s.size() && s[i] == '=') {
            ++i;
            while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
            if (i < s.size() && (s[i] == '"' || s[i] == '\'')) {
                char q = s[i++];
                size_t end = s.find(q, i);
                // A quote that is never closed takes the rest of the tag as its value.
                if (end == std::string::npos) end = s.size();
                value = s.substr(i, end - i);
                i = end < s.size() ? end + 1 : end;
            } else {
                size_t start = i;
                while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i]))) ++i;
                value = s.substr(start, i - start);
            }
        }
        if (!name.empty()) out.emplace(name, value);
        else if (i == nameStart) ++i;   // never stall
    }
    return out;
}

// Accepts three or six hex digits, with or without '#'. On failure out is left alone, so the
// caller keeps the inherited colour.
bool parseColor(const std::string& v, Color3B& out) {
    std::string h = v;
    if (!h.empty() && h[0] == '#') h.erase(0, 1);
    // Doubles each digit: "fc0" becomes "ffcc00".
    if (h.size() == 3) h = {h[0], h[0], h[1], h[1], h[2], h[2]};
    if (h.size() != 6) return false;
    // The digits are checked first because strtoul would also take signs, blanks or a "0x" prefix.
    for (char c : h)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    unsigned long n = std::strtoul(h.c_str(), nullptr, 16);
    // The casts keep the low byte of each shift: ffcc00 gives 255, 204 and 0.
    out = Color3B(static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n));
    return true;
}

// "lineHeight:40px; other:1" -> 40
float lineHeightFrom(const std::string& style) {
    std::string s = lower(style);
    size_t k = s.find("lineheight");
    if (k == std::string::npos) return 0;
    size_t colon = s.find(':', k);
    if (colon == std::string::npos) return 0;
    const char* p = s.c_str() + colon + 1;
    char* end = nullptr;
    double v = std::strtod(p, &end);
    // No number, zero, a negative, NaN or anything above 10000 gives 0, which lets the font
    // decide. Parsing stops at the first character that is not part of the number, so the unit is
    // ignored.
    if (end == p || !(v > 0) || v > 10000) return 0;
    return static_cast<float>(v);
}

// Goes through the text once and never rereads its own output, so "&amp;lt;" becomes "&lt;" and
// not '<'. An unknown or cut-off entity is copied as it stands.
void decodeInto(const std::string& text, std::string& out) {
    static const std::pair<const char*, char> entities[] = {
        {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&#39;", '\''}, {"&apos;", '\''}, {"&nbsp;", ' '}};
    for (size_t i = 0; i < text.size();) {
        if (text[i] == '&') {
            bool hit = false;
            for (const auto& e : entities) {
                size_t n = std::char_traits<char>::length(e.first);
                if (text.compare(i, n, e.first) == 0) {
                    out += e.second;
                    i += n;
                    hit = true;
                    break;
                }
            }
            if (hit) continue;
        }
        out += text[i++];
    }
}

}  // namespace

// Walks from '<' to '<', handing the text between tags to emit and letting the tags change the
// style stack. Runs take their style from the top of the stack at the moment they are emitted.
std::vector<RichRun> parseRichMarkup(const std::string& markup, const Color3B& defaultColor) {
    std::vector<RichRun> runs;
    std::vector<Style> stack;
    stack.push_back(Style{"", defaultColor, 0, Style::Kind::Root});
    // A break is held back until a run can carry it, so a single one at the very end of the markup
    // adds no line. lineEmpty tells whether text has come since the last line feed or br.
    bool pendingBreak = false;
    bool lineEmpty = true;

    auto emit = [&](const std::string& raw) {
        std::string decoded;
        decodeInto(raw, decoded);
        size_t start = 0;
        for (;;) {
            size_t nl = decoded.find('\n', start);
            std::string piece = decoded.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
            // Carriage returns go, so CR LF counts as one break.
            piece.erase(std::remove(piece.begin(), piece.end(), '\r'), piece.end());
            if (!piece.empty()) {
                const Style& st = stack.back();
                runs.push_back(RichRun{piece, st.face, st.color, st.lineHeight, pendingBreak});
                pendingBreak = false;
                lineEmpty = false;
            }
            if (nl == std::string::npos) break;
            // For "a", two line feeds and "b", the first feed sets the flag, the second pushes an
            // empty run with a break, and "b" then carries another: three lines, the middle one
            // blank.
            if (pendingBreak) {   // a second break in a row leaves an empty line
                const Style& st = stack.back();
                runs.push_back(RichRun{"", st.face, st.color, st.lineHeight, true});
            }
            pendingBreak = true;
            lineEmpty = true;
            start = nl + 1;
        }
    };

    size_t i = 0;
    // Three states: npos - 1 before the first search, npos once no '>' is left, which holds for
    // the rest of the markup, and otherwise a position that is good until the scan passes it.
    size_t gtCache = std::string::npos - 1;   // not looked for yet
    while (i < markup.size()) {
        size_t lt = markup.find('<', i);
        if (lt == std::string::npos) {
            emit(markup.substr(i));
            break;
        }
        if (lt > i) emit(markup.substr(i, lt - i));
        // The next '>' is remembered, so a run of '<' costs one scan, not one per '<'.
        if (gtCache == std::string::npos - 1 || (gtCache != std::string::npos && gtCache <= lt))
            gtCache = markup.find('>', lt + 1);
        size_t gt = gtCache;
        size_t nextLt = markup.find('<', lt + 1);
        // In "a < b <br/>" another '<' comes before the '>', so the first one is plain text and
        // reading goes on right behind it.
        if (gt == std::string::npos || (nextLt != std::string::npos && nextLt < gt)) {
            emit("<");   // not a tag: shown as it is
            i = lt + 1;
            continue;
        }
        std::string inner = markup.substr(lt + 1, gt - lt - 1);
        i = gt + 1;
        // A slash ends the name except in first place, so "/font" stays whole while "br/" splits
        // into "br" and "/".
        size_t nameEnd = 0;
        while (nameEnd < inner.size() && !std::isspace(static_cast<unsigned char>(inner[nameEnd])) &&
               !(inner[nameEnd] == '/' && nameEnd > 0))
            ++nameEnd;
        std::string name = lower(inner.substr(0, nameEnd));
        std::string rest = inner.substr(nameEnd);
        if (name == "font" || name == "p") {
            // Starts from the current style, so whatever the tag does not set is inherited.
            Style st = stack.back();
            auto attrs = attributes(rest);
            if (name == "font") {
                st.kind = Style::Kind::Font;
                auto f = attrs.find("face");
                if (f != attrs.end()) st.face = f->second;
                auto c = attrs.find("color");
                if (c != attrs.end()) parseColor(c->second, st.color);
            } else {
                st.kind = Style::Kind::Paragraph;
                auto s = attrs.find("style");
                // A style without a usable line height resets it to 0; with no style attribute the
                // outer paragraph's height stays.
                if (s != attrs.end()) st.lineHeight = lineHeightFrom(s->second);
                if (!lineEmpty) pendingBreak = true;   // a paragraph starts on a line of its own
            }
            bool selfClosing = !rest.empty() && rest.back() == '/';
            // A self-closing tag styles nothing, though a self-closing paragraph has already asked
            // for its break above.
            if (!selfClosing && stack.size() < kMaxDepth) stack.push_back(st);
        } else if (name == "/font" || name == "/p") {
            Style::Kind k = name == "/font" ? Style::Kind::Font : Style::Kind::Paragraph;
            // Close up to the nearest matching tag; a stray closing tag is dropped.
            for (size_t d = stack.size(); d-- > 1;) {
                if (stack[d].kind == k) {
                    // Also closes whatever was opened inside the match, so in "<font><p>x</font>"
                    // the paragraph ends too. The loop stops above index 0, so the root stays and
                    // stack.back() is always valid.
                    stack.resize(d);
                    break;
                }
            }
        } else if (name == "br" || name == "br/") {
            // Sent through emit as a line feed, so both kinds of break follow the same rules.
            emit("\n");
        }
        // Any other tag is dropped.
    }
    return runs;
}

// Escaping '&' as well lets text that already looks like an entity survive: "&lt;" becomes
// "&amp;lt;" and is shown as "&lt;" again. Attribute values are not decoded, so the result suits
// text between tags and not attributes.
std::string RichLabel::escape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

}  // namespace engine
