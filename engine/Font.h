#pragma once
// TrueType fonts through SDL_ttf. The game's font files and system font names ("Arial",
// "Helvetica", "") map to the bundled fallback font unless the file exists in the search
// paths; PETCARDS_FONT (environment) or setDefaultFontPath() replaces the bundled font.
#include <string>
#include <vector>

#include "engine/Image.h"
#include "engine/Types.h"

typedef struct _TTF_Font TTF_Font;

namespace engine {

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

void setDefaultFontPath(const std::string& path);
std::string defaultFontPath();
std::string resolveFontPath(const std::string& fontName);

// Open fonts by path and pixel size, kept for the process. Null with a log line when unusable.
TTF_Font* openFont(const std::string& fontName, float size);

struct TextLayout {
    std::vector<std::string> lines;
    std::vector<int> lineWidths;
    int lineHeight = 0;
    int width = 0, height = 0;  // of the text block
};

// Lines of text broken at '\n' and, when wrapWidth > 0, at spaces or between CJK characters.
TextLayout layoutText(TTF_Font* font, const std::string& text, int wrapWidth);
// White text with its alpha in a canvas; the block aligned inside canvasW x canvasH.
Image renderText(TTF_Font* font, const TextLayout& layout, int canvasW, int canvasH, TextHAlignment h, TextVAlignment v);

}  // namespace engine
