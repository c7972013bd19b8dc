#pragma once
// TrueType fonts through SDL_ttf. The game's font files and system font names ("Arial",
// "Helvetica", "") map to the bundled fallback font unless the file exists in the search
// paths; setDefaultFontPath() (the application's choice) replaces the bundled font.
// That font holds no Latin letters or digits: characters it lacks come from DejaVu Sans.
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

// A font and the one its missing characters come from.
struct FontFace {
    TTF_Font* primary = nullptr;
    TTF_Font* fallback = nullptr;  // may be null
    int lineHeight = 0;
};

// Open fonts by name and pixel size, kept for the process. Null with a log line when unusable.
const FontFace* openFontFace(const std::string& fontName, float size);
TTF_Font* openFont(const std::string& fontName, float size);  // the primary font only
int textWidth(const FontFace* font, const std::string& utf8);

struct TextLayout {
    std::vector<std::string> lines;
    std::vector<int> lineWidths;
    int lineHeight = 0;
    int width = 0, height = 0;  // of the text block
};

// Lines of text broken at '\n' and, when wrapWidth > 0, at spaces or between CJK characters.
TextLayout layoutText(const FontFace* font, const std::string& text, int wrapWidth);
// White text with its alpha in a canvas; the block aligned inside canvasW x canvasH.
Image renderText(const FontFace* font, const TextLayout& layout, int canvasW, int canvasH, TextHAlignment h, TextVAlignment v);

}  // namespace engine
