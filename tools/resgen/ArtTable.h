#pragma once
// Which look and size each sample picture gets: the rows of Art.inc first, then rules on the
// picture's name (a caption for "chr..." texts, a button for "btn...", scenery for ".jpg", ...).
#include <string>
#include <vector>

#include "tools/resgen/Looks.h"

namespace art {

// What a sheet holds, for the look of its frames.
enum class SheetKind {
    Named,      // frames named like files ("buildArena.png"): looked up as pictures are
    Numbered,   // animation frames "<base><n>.png": bursts of light
    Icons,      // an icon sheet: item, pet or portrait pictures with their frames
    Armature,   // the two bone pictures of an armature
};

Drawing drawingForPicture(const std::string& path);
// `owner` is the sheet's base name for icon sheets, the armature's name for armature sheets.
Drawing drawingForFrame(SheetKind kind, const std::string& owner, const std::string& plist, const std::string& frame);

struct ArmatureArt {
    Drawing body, head;
    float bodyX = 0, bodyY = 60, headY = 90;
};
ArmatureArt armatureArt(const std::string& name);

struct DigitCell {
    const char* name;
    int width, height;
    int glyphHeight;   // the glyph fills the top rows of its cell
    char first;        // the character of the first cell
};
const DigitCell* digitCell(const std::string& fileName);

struct SheetFrames {
    const char* plist;
    const char* picture;
    const char* format;
    int first, last;
    int width, height;
    Look look;
};
const std::vector<SheetFrames>& sheetFrames();

}  // namespace art
