/*
 * Opens fonts, breaks text into lines and draws them into an RGBA image. A FontFace pairs a
 * primary font with an optional fallback, and runsOf() splits text into stretches that one of the
 * two draws; measuring and rendering both use it, so their widths agree. The usual path is
 * openFontFace(), then layoutText(), then renderText() with the same face. Faces are cached by
 * resolved path and pixel size and are not closed, so callers may keep the pointers but must not
 * close the fonts.
 */
#include "engine/Font.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "engine/FileUtils.h"
#include "engine/Log.h"

#ifndef ENGINE_FONT_DIR
#define ENGINE_FONT_DIR "/usr/share/fonts/truetype/droid"
#endif

namespace engine {
namespace {

std::string& overridePath() {
    static std::string p;
    return p;
}

std::map<std::pair<std::string, int>, FontFace*>& fonts() {
    static auto* m = new std::map<std::pair<std::string, int>, FontFace*>();  // fonts live to process end
    return *m;
}

const char* kLatinFallback = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

uint32_t decodeUtf8(const std::string& s, size_t i, size_t n) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (n == 1) return c;
    // The mask drops the length bits of the lead byte: for the bytes C3 A9, n is 2, C3 & 1F is 3,
    // and 3 << 6 | 29 gives E9 (all hex).
    uint32_t cp = c & (0x7f >> n);
    for (size_t k = 1; k < n; ++k) cp = cp << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3f);
    return cp;
}

// Runs of text that one font draws.
struct Run { TTF_Font* font; std::string text; };

bool fileExists(const std::string& p) {
    SDL_RWops* rw = SDL_RWFromFile(p.c_str(), "rb");
    if (!rw) return false;
    SDL_RWclose(rw);
    return true;
}

bool endsWithTtf(const std::string& s) {
    if (s.size() < 4) return false;
    std::string e = s.substr(s.size() - 4);
    for (auto& c : e) c = char(std::tolower(static_cast<unsigned char>(c)));
    return e == ".ttf" || e == ".otf" || e == ".ttc";
}

// Byte length of the UTF-8 sequence starting at s[i] (1 for broken bytes).
size_t utf8Length(const std::string& s, size_t i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    // A sequence cut off by the end of the string counts as one byte, so callers always move on
    // and do not run past the end.
    if (i + n > s.size()) n = 1;
    return n;
}

// True for lead bytes of three- and four-byte sequences, that is from U+0800 up. layoutText() may
// break a line before or after such a character without a space.
bool isWide(const std::string& s, size_t i) { return static_cast<unsigned char>(s[i]) >= 0xE0; }

std::vector<Run> runsOf(const FontFace* face, const std::string& s) {
    std::vector<Run> runs;
    for (size_t i = 0; i < s.size();) {
        size_t n = utf8Length(s, i);
        uint32_t cp = decodeUtf8(s, i, n);
        // The primary font keeps a character that neither font has; the fallback takes it only if
        // it can really draw it.
        TTF_Font* f = face->primary;
        if (face->fallback && !TTF_GlyphIsProvided32(face->primary, cp) && TTF_GlyphIsProvided32(face->fallback, cp))
            f = face->fallback;
        if (runs.empty() || runs.back().font != f) runs.push_back(Run{f, {}});
        runs.back().text.append(s, i, n);
        i += n;
    }
    return runs;
}

int runWidth(TTF_Font* font, const std::string& s) {
    int w = 0, h = 0;
    // A text that cannot be measured counts as width 0.
    if (s.empty() || TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0) return 0;
    return w;
}

}  // namespace

// An empty path brings the built-in default back. Faces already open keep their font, as the path
// is part of the cache key.
void setDefaultFontPath(const std::string& path) { overridePath() = path; }

std::string defaultFontPath() {
    if (!overridePath().empty()) return overridePath();
    return std::string(ENGINE_FONT_DIR) + "/DroidSansFallbackFull.ttf";
}

std::string resolveFontPath(const std::string& fontName) {
    // A name without a font file extension, or whose file cannot be opened, gets the default font.
    if (endsWithTtf(fontName)) {
        std::string full = FileUtils::instance().fullPathForFilename(fontName);
        if (fileExists(full)) return full;
    }
    return defaultFontPath();
}

int textWidth(const FontFace* face, const std::string& s) {
    if (!face || s.empty()) return 0;
    int w = 0;
    for (const auto& r : runsOf(face, s)) w += runWidth(r.font, r.text);
    return w;
}

TTF_Font* openFont(const std::string& fontName, float size) {
    const FontFace* f = openFontFace(fontName, size);
    // The font still belongs to the cached face; closing it would leave the cache with a dead
    // pointer.
    return f ? f->primary : nullptr;
}

const FontFace* openFontFace(const std::string& fontName, float size) {
    if (!TTF_WasInit() && TTF_Init() != 0) {
        log("font library does not start: %s", TTF_GetError());
        return nullptr;
    }
    // Sizes are rounded before the lookup, so 11.6 and 12 share a face; anything that rounds below
    // 1 becomes 1.
    int px = std::max(1, int(std::lround(size)));
    std::string path = resolveFontPath(fontName);
    auto key = std::make_pair(path, px);
    auto it = fonts().find(key);
    if (it != fonts().end()) return it->second;
    TTF_Font* f = TTF_OpenFont(path.c_str(), px);
    FontFace* face = nullptr;
    if (!f) {
        log("font \"%s\" (%s) cannot be opened: %s", fontName.c_str(), path.c_str(), TTF_GetError());
    } else {
        face = new FontFace();
        face->primary = f;
        // Skipped when the primary is that same file. The fallback may stay null, and then the
        // primary draws everything.
        if (path != kLatinFallback && fileExists(kLatinFallback)) face->fallback = TTF_OpenFont(kLatinFallback, px);
        face->lineHeight = TTF_FontLineSkip(f);
        // The taller font sets the line height, so lines do not overlap whichever font they use.
        if (face->fallback) face->lineHeight = std::max(face->lineHeight, TTF_FontLineSkip(face->fallback));
    }
    fonts()[key] = face;  // a failure is remembered too, so it logs once
    return face;
}

TextLayout layoutText(const FontFace* font, const std::string& text, int wrapWidth) {
    TextLayout out;
    if (!font) return out;
    out.lineHeight = font->lineHeight;
    size_t start = 0;
    // The <= lets a text ending in a newline yield a last empty line; an empty text yields one
    // empty line.
    while (start <= text.size()) {
        size_t nl = text.find('\n', start);
        std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (!para.empty() && para.back() == '\r') para.pop_back();
        if (wrapWidth <= 0 || textWidth(font, para) <= wrapWidth) {
            out.lines.push_back(para);
        } else {
            // Greedy: break before the piece that would overflow; pieces are words, spaces or wide characters.
            std::string line;
            size_t i = 0;
            // With 10 pixels a character and a limit of 40, "ab cd" splits into "ab", " " and
            // "cd". "ab " is 30 wide, adding "cd" would make 50, so "ab" is output without its
            // space and "cd" starts the next line.
            while (i < para.size()) {
                size_t j = i;
                if (para[i] == ' ') {
                    j = i + 1;
                } else if (isWide(para, i)) {
                    j = i + utf8Length(para, i);
                } else {
                    while (j < para.size() && para[j] != ' ' && !isWide(para, j)) j += utf8Length(para, j);
                }
                std::string piece = para.substr(i, j - i);
                // An empty line accepts a piece of any width; one that is too wide is cut up
                // below.
                if (line.empty() || textWidth(font, line + piece) <= wrapWidth) {
                    // A space at the start of a line is kept only while no line has been output
                    // yet, so wrapped lines do not begin with one.
                    if (!(line.empty() && piece == " " && !out.lines.empty())) line += piece;
                    // A single word wider than the line breaks between its characters.
                    if (textWidth(font, line) > wrapWidth && line.size() > utf8Length(line, 0)) {
                        std::string head;
                        size_t k = 0;
                        while (k < line.size()) {
                            size_t n = utf8Length(line, k);
                            // A line takes at least one character, even if that alone is too wide,
                            // so no empty lines come out. At 10 pixels a character and a limit of
                            // 25, "abcdef" gives "ab" and "cd".
                            if (!head.empty() && textWidth(font, head + line.substr(k, n)) > wrapWidth) {
                                out.lines.push_back(head);
                                head.clear();
                            }
                            head += line.substr(k, n);
                            k += n;
                        }
                        // The rest, "ef" in that example, stays open so that following pieces can
                        // join it.
                        line = head;
                    }
                } else {
                    while (!line.empty() && line.back() == ' ') line.pop_back();
                    out.lines.push_back(line);
                    // The space at which the line broke is dropped.
                    line = piece == " " ? std::string() : piece;
                }
                i = j;
            }
            while (!line.empty() && line.back() == ' ') line.pop_back();
            out.lines.push_back(line);
        }
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    for (const auto& l : out.lines) {
        int w = textWidth(font, l);
        // One width per line at the same index; renderText() relies on that to align.
        out.lineWidths.push_back(w);
        out.width = std::max(out.width, w);
    }
    out.height = out.lineHeight * int(out.lines.size());
    return out;
}

Image renderText(const FontFace* font, const TextLayout& layout, int canvasW, int canvasH, TextHAlignment h, TextVAlignment v) {
    Image img;
    img.width = std::max(0, canvasW);
    img.height = std::max(0, canvasH);
    img.rgba.assign(size_t(img.width) * size_t(img.height) * 4, 0);
    // Transparent white, not black: only alpha is written below, so glyph edges do not darken when
    // the image is filtered or tinted.
    for (size_t i = 0; i + 3 < img.rgba.size(); i += 4) img.rgba[i] = img.rgba[i + 1] = img.rgba[i + 2] = 255;
    if (!font || img.width == 0 || img.height == 0) return img;
    // A text taller than the canvas gives a negative top for centre and bottom; the bounds checks
    // below cut off what falls outside.
    int top = v == TextVAlignment::Top ? 0 : v == TextVAlignment::Center ? (img.height - layout.height) / 2 : img.height - layout.height;
    for (size_t li = 0; li < layout.lines.size(); ++li) {
        const std::string& line = layout.lines[li];
        if (line.empty()) continue;
        int lw = layout.lineWidths[li];
        int x0 = h == TextHAlignment::Left ? 0 : h == TextHAlignment::Center ? (img.width - lw) / 2 : img.width - lw;
        int y0 = top + int(li) * layout.lineHeight;
        for (const auto& run : runsOf(font, line)) {
            int left = x0;
            // Moved on before rendering, so a run that fails leaves its gap and the next one keeps
            // its place.
            x0 += runWidth(run.font, run.text);
            SDL_Surface* s = TTF_RenderUTF8_Blended(run.font, run.text.c_str(), SDL_Color{255, 255, 255, 255});
            if (!s) continue;
            // This format has the bytes in R, G, B, A order on any machine, so offset 3 below is
            // alpha.
            SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(s);
            if (!c) continue;
            // Runs of the two fonts share one baseline.
            int dy = (layout.lineHeight - TTF_FontLineSkip(run.font)) / 2;
            SDL_LockSurface(c);
            for (int y = 0; y < c->h; ++y) {
                int ty = y0 + dy + y;
                if (ty < 0 || ty >= img.height) continue;
                // Rows are found by pitch, as a surface may pad them beyond width * 4.
                const uint8_t* src = static_cast<const uint8_t*>(c->pixels) + size_t(y) * size_t(c->pitch);
                for (int x = 0; x < c->w; ++x) {
                    int tx = left + x;
                    if (tx < 0 || tx >= img.width) continue;
                    uint8_t a = src[size_t(x) * 4 + 3];
                    uint8_t& d = img.rgba[(size_t(ty) * size_t(img.width) + size_t(tx)) * 4 + 3];
                    // Where glyph boxes overlap the stronger coverage wins, so a transparent
                    // corner does not erase a neighbour.
                    d = std::max(d, a);
                }
            }
            SDL_UnlockSurface(c);
            SDL_FreeSurface(c);
        }
    }
    return img;
}

}  // namespace engine
