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

std::map<std::pair<std::string, int>, TTF_Font*>& fonts() {
    static auto* m = new std::map<std::pair<std::string, int>, TTF_Font*>();  // fonts live to process end
    return *m;
}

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
    if (i + n > s.size()) n = 1;
    return n;
}

bool isWide(const std::string& s, size_t i) { return static_cast<unsigned char>(s[i]) >= 0xE0; }

int textWidth(TTF_Font* font, const std::string& s) {
    if (s.empty()) return 0;
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0) return 0;
    return w;
}

}  // namespace

void setDefaultFontPath(const std::string& path) { overridePath() = path; }

std::string defaultFontPath() {
    if (!overridePath().empty()) return overridePath();
    if (const char* env = std::getenv("PETCARDS_FONT"); env && *env) return env;
    return std::string(ENGINE_FONT_DIR) + "/DroidSansFallbackFull.ttf";
}

std::string resolveFontPath(const std::string& fontName) {
    if (endsWithTtf(fontName)) {
        std::string full = FileUtils::instance().fullPathForFilename(fontName);
        if (fileExists(full)) return full;
    }
    return defaultFontPath();
}

TTF_Font* openFont(const std::string& fontName, float size) {
    if (!TTF_WasInit() && TTF_Init() != 0) {
        log("font library does not start: %s", TTF_GetError());
        return nullptr;
    }
    int px = std::max(1, int(std::lround(size)));
    std::string path = resolveFontPath(fontName);
    auto key = std::make_pair(path, px);
    auto it = fonts().find(key);
    if (it != fonts().end()) return it->second;
    TTF_Font* f = TTF_OpenFont(path.c_str(), px);
    if (!f) log("font \"%s\" (%s) cannot be opened: %s", fontName.c_str(), path.c_str(), TTF_GetError());
    fonts()[key] = f;  // a failure is remembered too, so it logs once
    return f;
}

TextLayout layoutText(TTF_Font* font, const std::string& text, int wrapWidth) {
    TextLayout out;
    if (!font) return out;
    out.lineHeight = TTF_FontLineSkip(font);
    size_t start = 0;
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
                if (line.empty() || textWidth(font, line + piece) <= wrapWidth) {
                    if (!(line.empty() && piece == " " && !out.lines.empty())) line += piece;
                    // A single word wider than the line breaks between its characters.
                    if (textWidth(font, line) > wrapWidth && line.size() > utf8Length(line, 0)) {
                        std::string head;
                        size_t k = 0;
                        while (k < line.size()) {
                            size_t n = utf8Length(line, k);
                            if (!head.empty() && textWidth(font, head + line.substr(k, n)) > wrapWidth) {
                                out.lines.push_back(head);
                                head.clear();
                            }
                            head += line.substr(k, n);
                            k += n;
                        }
                        line = head;
                    }
                } else {
                    while (!line.empty() && line.back() == ' ') line.pop_back();
                    out.lines.push_back(line);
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
        out.lineWidths.push_back(w);
        out.width = std::max(out.width, w);
    }
    out.height = out.lineHeight * int(out.lines.size());
    return out;
}

Image renderText(TTF_Font* font, const TextLayout& layout, int canvasW, int canvasH, TextHAlignment h, TextVAlignment v) {
    Image img;
    img.width = std::max(0, canvasW);
    img.height = std::max(0, canvasH);
    img.rgba.assign(size_t(img.width) * size_t(img.height) * 4, 0);
    for (size_t i = 0; i + 3 < img.rgba.size(); i += 4) img.rgba[i] = img.rgba[i + 1] = img.rgba[i + 2] = 255;
    if (!font || img.width == 0 || img.height == 0) return img;
    int top = v == TextVAlignment::Top ? 0 : v == TextVAlignment::Center ? (img.height - layout.height) / 2 : img.height - layout.height;
    for (size_t li = 0; li < layout.lines.size(); ++li) {
        const std::string& line = layout.lines[li];
        if (line.empty()) continue;
        SDL_Surface* s = TTF_RenderUTF8_Blended(font, line.c_str(), SDL_Color{255, 255, 255, 255});
        if (!s) continue;
        SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(s);
        if (!c) continue;
        int lw = layout.lineWidths[li];
        int left = h == TextHAlignment::Left ? 0 : h == TextHAlignment::Center ? (img.width - lw) / 2 : img.width - lw;
        int y0 = top + int(li) * layout.lineHeight;
        SDL_LockSurface(c);
        for (int y = 0; y < c->h; ++y) {
            int ty = y0 + y;
            if (ty < 0 || ty >= img.height) continue;
            const uint8_t* src = static_cast<const uint8_t*>(c->pixels) + size_t(y) * size_t(c->pitch);
            for (int x = 0; x < c->w; ++x) {
                int tx = left + x;
                if (tx < 0 || tx >= img.width) continue;
                uint8_t a = src[size_t(x) * 4 + 3];
                uint8_t& d = img.rgba[(size_t(ty) * size_t(img.width) + size_t(tx)) * 4 + 3];
                d = std::max(d, a);
            }
        }
        SDL_UnlockSurface(c);
        SDL_FreeSurface(c);
    }
    return img;
}

}  // namespace engine
