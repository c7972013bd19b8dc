#pragma once
// Text with a small markup, wrapped to a width:
//   <p style="lineHeight:40px;">...</p>           a paragraph with a fixed line height
//   <font face="font3" color="#ffcc00">...</font> a run in a named face and colour
//   <br/> or a line feed                          a line break
//   &lt; &gt; &amp; &quot; &#39;                    escaped characters (see escape())
// Faces are registered by name from a TrueType file at a size. Broken markup
// never fails: unknown tags are dropped, unclosed ones end with the text, a
// stray '<' is shown as it is.
#include <string>
#include <vector>

#include "engine/Node.h"

namespace engine {

struct RichRun {
    std::string text;
    std::string face;        // empty: the label's default face
    Color3B color;
    float lineHeight = 0;    // 0: the tallest font of the line decides
    bool breakBefore = false;
};

// Parses markup into runs; a run never holds a line feed (breaks are flags).
std::vector<RichRun> parseRichMarkup(const std::string& markup, const Color3B& defaultColor);

class RichLabel : public Node {
public:
    // width 0: no wrapping.
    static RichLabel* create(const std::string& markup, float width,
                             const std::string& defaultFont = "DroidSansFallback.ttf", float defaultSize = 24);
    bool initWithMarkup(const std::string& markup, float width, const std::string& defaultFont, float defaultSize);
    const char* typeName() const override { return "RichLabel"; }
    std::string describeText() const override { return plainText(); }

    // Named faces shared by every rich label. False when the file cannot be read.
    static bool registerFace(const std::string& name, const std::string& fontFile, float size);
    static bool hasFace(const std::string& name);
    static void removeAllFaces();
    // Text made safe to put between tags.
    static std::string escape(const std::string& text);

    void setString(const std::string& markup);
    const std::string& getString() const { return markup_; }
    void append(const std::string& markup) { setString(markup_ + markup); }
    void setWidth(float width);
    float getWidth() const { return width_; }
    void setDefaultColor(const Color3B& c);

    // Height of all lines (also the content height).
    float getMeasuredHeight() const { return getContentSize().height; }
    size_t lineCount() const { return lines_.size(); }
    std::string plainText() const;   // lines joined by line feeds
    const std::vector<std::string>& lineTexts() const { return lines_; }

private:
    void layout();

    std::string markup_;
    float width_ = 0;
    std::string defaultFont_;
    float defaultSize_ = 24;
    Color3B defaultColor_;
    std::vector<std::string> lines_;
};

}  // namespace engine
