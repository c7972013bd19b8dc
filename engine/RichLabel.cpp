/*
 * Turns marked-up text into child Label nodes, wrapped to a width. Any change of markup, width or
 * default colour ends in layout(), which drops the children and rebuilds them: the markup is
 * parsed into runs, runs are cut into breakable pieces, pieces gather into segments on lines, and
 * each segment with text becomes one Label. Named faces sit in one table shared by all labels and
 * are looked up during layout, so a face registered or removed later shows in an existing label at
 * its next layout.
 */
#include "engine/RichLabel.h"

#include <algorithm>
#include <map>

#include "engine/Font.h"
#include "engine/Label.h"
#include "engine/Log.h"

namespace engine {

namespace {

struct Face {
    std::string file;
    float size;
};

// Built on first use, so a face can be registered even while other files' static objects are still
// being set up.
std::map<std::string, Face>& faces() {
    static std::map<std::string, Face> f;
    return f;
}

// Length of the UTF-8 sequence starting with byte c (1 for stray bytes).
size_t seqLen(unsigned char c) {
    if (c >= 0xF0 && c <= 0xF4) return 4;
    if (c >= 0xE0) return c <= 0xEF ? 3 : 1;
    if (c >= 0xC2) return 2;
    return 1;
}

// The caller has already cut n to the end of the string, so b() stays in range. The bytes E4 B8 AD
// give 0x4000 + 0xE00 + 0x2D = 0x4E2D; a stray byte comes back as its own value, at most 0xFF.
uint32_t codePoint(const std::string& s, size_t i, size_t n) {
    auto b = [&](size_t k) { return static_cast<unsigned char>(s[i + k]) & 0x3Fu; };
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (n == 2) return ((c & 0x1Fu) << 6) | b(1);
    if (n == 3) return ((c & 0x0Fu) << 12) | (b(1) << 6) | b(2);
    if (n == 4) return ((c & 0x07u) << 18) | (b(1) << 12) | (b(2) << 6) | b(3);
    return c;
}

// Breakable pieces: a CJK character alone, or a word with the spaces after it.
std::vector<std::string> units(const std::string& s) {
    std::vector<std::string> out;
    std::string word;
    bool inSpaces = false;
    for (size_t i = 0; i < s.size();) {
        size_t n = std::min(seqLen(static_cast<unsigned char>(s[i])), s.size() - i);
        uint32_t cp = codePoint(s, i, n);
        // Everything from 0x2E80 up may break on either side; everything below it, stray bytes
        // included, is gathered into words.
        bool wide = cp >= 0x2E80;
        bool space = cp == ' ' || cp == '\t';
        if (wide) {
            if (!word.empty()) out.push_back(word);
            word.clear();
            out.push_back(s.substr(i, n));
            inSpaces = false;
        } else {
            // The first non-space after spaces closes the word, so "ab  cd" gives "ab  " and "cd".
            // Spaces at the start, or right after a wide character, become a piece of their own.
            if (!space && inSpaces && !word.empty()) {
                out.push_back(word);
                word.clear();
            }
            inSpaces = space;
            word.append(s, i, n);
        }
        i += n;
    }
    if (!word.empty()) out.push_back(word);
    return out;
}

std::vector<std::string> characters(const std::string& s) {
    std::vector<std::string> out;
    for (size_t i = 0; i < s.size();) {
        size_t n = std::min(seqLen(static_cast<unsigned char>(s[i])), s.size() - i);
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

// Without a font everything measures 0, so such a run never causes a wrap.
int widthOf(const FontFace* f, const std::string& s) { return f && !s.empty() ? textWidth(f, s) : 0; }

// A stretch of one line that shares font, size and colour; x is its offset from the line's left
// edge.
struct Segment {
    std::string text, font;
    float size;
    Color3B color;
    float x = 0, width = 0, fontHeight = 0;
};

struct Line {
    std::vector<Segment> segments;
    float width = 0, height = 0;
    std::string plain;
};

}  // namespace

bool RichLabel::registerFace(const std::string& name, const std::string& fontFile, float size) {
    // Written as a negation so that a NaN size is refused too.
    if (name.empty() || !(size > 0)) return false;
    // Checked before the table is touched: a file that fails to open leaves an earlier face of
    // that name as it was.
    if (!openFontFace(fontFile, size)) return false;
    faces()[name] = Face{fontFile, size};
    return true;
}

bool RichLabel::hasFace(const std::string& name) { return faces().count(name) > 0; }

void RichLabel::removeAllFaces() { faces().clear(); }

RichLabel* RichLabel::create(const std::string& markup, float width, const std::string& defaultFont,
                             float defaultSize) {
    return createWithInit<RichLabel>(
        [&](RichLabel* l) { return l->initWithMarkup(markup, width, defaultFont, defaultSize); });
}

bool RichLabel::initWithMarkup(const std::string& markup, float width, const std::string& defaultFont,
                               float defaultSize) {
    if (!Node::init()) return false;
    // The text is drawn by child labels, so a fade of this node has to be passed down to them.
    setCascadeOpacityEnabled(true);
    defaultFont_ = defaultFont;
    defaultSize_ = defaultSize > 0 ? defaultSize : 24;
    width_ = width > 0 ? width : 0;
    markup_ = markup;
    layout();
    return true;
}

void RichLabel::setString(const std::string& markup) {
    // Unchanged markup keeps the children; newly registered faces are therefore not picked up by
    // setting the same string again.
    if (markup == markup_) return;
    markup_ = markup;
    layout();
}

void RichLabel::setWidth(float width) {
    width_ = width > 0 ? width : 0;
    layout();
}

void RichLabel::setDefaultColor(const Color3B& c) {
    defaultColor_ = c;
    layout();
}

std::string RichLabel::plainText() const {
    std::string out;
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (i) out += '\n';
        out += lines_[i];
    }
    return out;
}

void RichLabel::layout() {
    removeAllChildren(true);
    lines_.clear();
    std::vector<RichRun> runs = parseRichMarkup(markup_, defaultColor_);

    // Starts with one line, so empty markup still counts as a line, with height 0.
    std::vector<Line> lines(1);
    // A line height given by the markup wins over the font's, even when it is smaller.
    auto lineHeightOf = [](const RichRun& r, float fontHeight) { return r.lineHeight > 0 ? r.lineHeight : fontHeight; };

    for (const RichRun& run : runs) {
        std::string fontName = defaultFont_;
        float size = defaultSize_;
        if (!run.face.empty()) {
            auto f = faces().find(run.face);
            // An unregistered face name leaves the default font and size in place.
            if (f != faces().end()) {
                fontName = f->second.file;
                size = f->second.size;
            }
        }
        const FontFace* font = openFontFace(fontName, size);
        float fontHeight = font ? static_cast<float>(font->lineHeight) : size;
        if (run.breakBefore) lines.emplace_back();
        Line* line = &lines.back();
        // Raised before any text is placed, because the empty run that stands for a blank line has
        // no pieces but still needs its height.
        line->height = std::max(line->height, lineHeightOf(run, fontHeight));

        auto place = [&](const std::string& piece) {
            float w = static_cast<float>(widthOf(font, piece));
            // The test for a line that already has width keeps a piece wider than the label from
            // opening one empty line after another.
            if (width_ > 0 && line->width > 0 && line->width + w > width_) {
                // Trailing spaces may hang past the edge.
                std::string trimmed = piece;
                while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
                // With a width of 100, a line at 60 and a piece of 45 that measures 38 without its
                // spaces, 98 fits and the piece stays.
                if (trimmed.empty() || line->width + widthOf(font, trimmed) > width_) {
                    // Growing the vector can move its lines, so the pointer is taken again
                    // afterwards.
                    lines.emplace_back();
                    line = &lines.back();
                    line->height = lineHeightOf(run, fontHeight);
                }
            }
            Segment* seg = line->segments.empty() ? nullptr : &line->segments.back();
            // Neighbouring runs that look the same share a segment, and so a single Label.
            if (!seg || seg->font != fontName || seg->size != size || seg->color != run.color) {
                line->segments.push_back(Segment{"", fontName, size, run.color, line->width, 0, fontHeight});
                seg = &line->segments.back();
            }
            seg->text += piece;
            // The whole text is measured again instead of adding up piece widths, so the next
            // segment starts where this one really ends.
            seg->width = static_cast<float>(widthOf(font, seg->text));
            line->width = seg->x + seg->width;
            line->plain += piece;
        };

        for (const std::string& u : units(run.text)) {
            if (width_ > 0 && widthOf(font, u) > width_) {
                for (const std::string& c : characters(u)) place(c);   // a word wider than the label
            } else {
                place(u);
            }
        }
    }

    float total = 0, widest = 0;
    for (const Line& l : lines) {
        total += l.height;
        widest = std::max(widest, l.width);
    }
    setContentSize(Size(width_ > 0 ? width_ : widest, total));

    // y grows upwards and the first line is on top: heights 40 and 30 give a total of 70 and
    // bottoms at 30 and 0.
    float top = total;
    for (const Line& l : lines) {
        float bottom = top - l.height;
        for (const Segment& s : l.segments) {
            std::string text = s.text;
            if (text.empty()) continue;
            Label* label = Label::create(text, s.font, s.size);
            if (!label) continue;
            label->setAnchorPoint(Vec2(0, 0));
            label->setColor(s.color);
            // Centres the label in its line: one 24 high in a line of 40 sits 8 above the bottom.
            label->setPosition(s.x, bottom + (l.height - label->getContentSize().height) / 2);
            addChild(label);
        }
        // Blank lines are stored too, and so is text whose Label could not be made.
        lines_.push_back(l.plain);
        top = bottom;
    }
}

}  // namespace engine
