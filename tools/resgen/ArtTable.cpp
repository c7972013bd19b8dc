/*
 * Decides what each generated sample picture looks like, turning a path or a sheet's frame name
 * into a Drawing with look, size, caption and variant. Tables expanded from Art.inc are consulted
 * first; a picture without a row falls to an ordered chain of name rules, where the first match
 * wins. Frames try the numbered ranges of kSheetFrames, then a rule chosen by the sheet's kind,
 * and named frames go back through the picture lookup. Armature frames share armatureArt, which
 * also places the body and head bones.
 */
#include "tools/resgen/ArtTable.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace art {

namespace {

// match is either a full path or a bare file name; rowFor treats the two differently.
struct Row {
    const char* match;
    int width, height;
    Look look;
    const char* caption;
    int variant;
    float focus;
};
// Art.inc is included once per table with a single row macro defined, so rows of the other kinds
// must expand to nothing there. A row gives its look as a bare enumerator name, which the macro
// qualifies.
const Row kRows[] = {
#define ART_FULL(match, w, h, look, caption, variant, focus) {match, w, h, Look::look, caption, variant, focus},
#include "tools/resgen/Art.inc"
#undef ART_FULL
};

struct ArmatureRow {
    const char* name;
    Look bodyLook;
    int bodyW, bodyH;
    Look headLook;
    int headW, headH;
    // headY counts only for bodies that are not CreatureBody; for those armatureArt computes the
    // height itself.
    float bodyX, bodyY, headY;
};
const ArmatureRow kArmatures[] = {
#define ARMATURE_ART(name, bl, bw, bh, hl, hw, hh, bx, by, hy) {name, Look::bl, bw, bh, Look::hl, hw, hh, bx, by, hy},
#include "tools/resgen/Art.inc"
#undef ARMATURE_ART
};

const DigitCell kDigits[] = {
#define DIGITS(name, w, h, glyph, first) {name, w, h, glyph, first},
#include "tools/resgen/Art.inc"
#undef DIGITS
};

// first and last are both included in the range. This one is a vector because sheetFrames() hands
// it out by reference.
const std::vector<SheetFrames> kSheetFrames = {
#define SHEET_FRAMES(plist, picture, format, first, last, w, h, look) {plist, picture, format, first, last, w, h, Look::look},
#include "tools/resgen/Art.inc"
#undef SHEET_FRAMES
};

std::string baseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
// These tests are case-sensitive, which is why the rules below often try two spellings of a word.
bool has(const std::string& s, const char* word) { return s.find(word) != std::string::npos; }
// Searching backwards from position 0 can match only at the start, so the rest of the string is
// not scanned.
bool startsWith(const std::string& s, const char* head) { return s.rfind(head, 0) == 0; }
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// A full-path match wins wherever its row stands, so the scan goes on after a bare-name match and
// merely remembers the first one. A row with a slash never matches by file name alone. Returns
// null when no row fits.
const Row* rowFor(const std::string& path) {
    const std::string base = baseName(path);
    const Row* byName = nullptr;
    for (const Row& r : kRows) {
        const std::string m = r.match;
        if (m == path) return &r;
        if (!byName && m.find('/') == std::string::npos && m == base) byName = &r;
    }
    return byName;
}

Drawing fromRow(const Row& r, const std::string& name) {
    Drawing s;
    s.name = name;
    s.width = r.width;
    s.height = r.height;
    s.look = r.look;
    s.caption = r.caption;
    s.variant = r.variant;
    s.focus = r.focus;
    return s;
}

// The first word found decides, so a name with both Water and Fire gives 4. Callers use 0 as "no
// element".
int elementVariant(const std::string& n) {
    if (has(n, "Grass") || has(n, "grass")) return 1;
    if (has(n, "Thunder") || has(n, "thunder")) return 2;
    if (has(n, "Wind") || has(n, "wind")) return 3;
    if (has(n, "Water") || has(n, "water")) return 4;
    if (has(n, "Fire") || has(n, "fire")) return 5;
    return 0;
}

// A caption picture as wide as its words need at the height of a title line.
Drawing caption(const std::string& name, const std::string& text, int height = 48) {
    Drawing s;
    s.name = name;
    s.look = Look::Caption;
    s.caption = text;
    s.height = height;
    // At the default height a byte takes 22 pixels plus 24 of margin: 10 characters give 244, one
    // character is raised to 60, and 21 or more are capped at 480. The length is in bytes, so a
    // multi-byte character counts more than once.
    s.width = std::max(60, std::min(480, int(text.size()) * height * 11 / 24 + 24));
    return s;
}

// Rules on the name for pictures no row names.
Drawing byName(const std::string& path) {
    // The rules run from specific to general and the first match returns, so moving one changes
    // the pictures of names that fit several. Word tests use the file name, folder tests the whole
    // path.
    const std::string n = baseName(path);
    Drawing s;
    s.name = path;
    // Changes s and returns a copy of it, so a field such as variant has to be set before the call
    // to be in the result.
    auto set = [&](Look look, int w, int h) {
        s.look = look;
        s.width = w;
        s.height = h;
        return s;
    };
    if (endsWith(n, ".jpg")) return set(Look::Scenery, 1706, 960);
    // The battle's close-up of a pet (a band 394 high) and its buff icons (a row 46 apart).
    if (has(n, "_closeup")) return set(Look::Creature, 420, 380);
    // The length test lets "buff1.png" (9 characters) through and guarantees that n[4] exists. The
    // cast matters because isdigit is undefined for negative char values.
    if (startsWith(n, "buff") && n.size() > 8 && std::isdigit(static_cast<unsigned char>(n[4]))) return set(Look::Icon, 40, 40);
    // The campaign's tables name a big chapter's battle backgrounds and each stage's picture.
    if (startsWith(n, "map") && n.size() > 3 && std::isdigit(static_cast<unsigned char>(n[3])))
        return set(Look::Scenery, 1706, 960);
    // Without a digit after the word, a name goes on to the general rules below.
    if (startsWith(n, "chapter") && n.size() > 7 && std::isdigit(static_cast<unsigned char>(n[7])))
        return set(Look::Scenery, 184, 180);
    // Folder rules come before the word rules: a file under pet/ is a creature even if its name
    // contains "icon" or "Frame".
    if (startsWith(path, "pet/")) return set(Look::Creature, 200, 200);
    if (startsWith(path, "icon/")) return set(Look::Item, 100, 100);
    if (startsWith(n, "chr") || startsWith(path, "ui2/character/") || startsWith(n, "lbl") || has(n, "Title") ||
        startsWith(path, "ui/chs/"))
        return caption(path, captionFromName(path));
    // Close and grey names are tested before the button rule, so "btnClose.png" gets the close
    // look and "btnGrey.png" the grey one.
    if (has(n, "Close") || has(n, "close")) return set(Look::CloseButton, 100, 100);
    if (has(n, "Grey") || has(n, "grey") || has(n, "Gray")) return set(Look::GreyButton, 200, 80);
    if (startsWith(n, "btn") || startsWith(n, "bt_") || has(n, "Btn") || has(n, "button") || has(n, "Button")) {
        set(Look::Button, 200, 80);
        return s;
    }
    if (startsWith(n, "icon") || has(n, "Icon")) {
        if (const int e = elementVariant(n)) {
            s.variant = e;
            return set(Look::Element, 52, 52);
        }
        return set(Look::Icon, 64, 64);
    }
    if (has(n, "arrow") || has(n, "Arrow") || has(n, "Point")) return set(Look::Arrow, 60, 84);
    if (has(n, "Progress") || has(n, "progress")) {
        // Must precede the Frame and Bg rules, or "expProgressBg.png" would become a 480 by 320
        // panel. The frame is 10 wider and 8 higher than the bar it surrounds.
        if (has(n, "Bg") || has(n, "BG") || has(n, "Floor") || has(n, "Frame")) return set(Look::BarFrame, 400, 36);
        return set(Look::Bar, 390, 28);
    }
    if (has(n, "star") || has(n, "Star")) return set(Look::Star, 48, 48);
    if (has(n, "Light") || has(n, "light") || has(n, "Shine") || has(n, "shine") || has(n, "Circle") || has(n, "glow"))
        return set(Look::Glow, 96, 96);
    if (has(n, "Plate") || has(n, "NameBk")) return set(Look::Plate, 300, 72);
    if (has(n, "Frame") || has(n, "frame") || has(n, "Border") || has(n, "border")) return set(Look::Frame, 240, 180);
    if (has(n, "Floor") || has(n, "Cutoff") || has(n, "Gray") || has(n, "shadow")) return set(Look::Strip, 240, 60);
    if (has(n, "Bg") || has(n, "bg") || has(n, "BG") || has(n, "Bk") || has(n, "back") || has(n, "background"))
        return set(Look::Panel, 480, 320);
    if (has(n, "box") || has(n, "Box")) return set(Look::Item, 100, 100);
    if (startsWith(n, "build") || has(n, "Build")) return set(Look::Building, 200, 180);
    if (has(n, "Pet") || has(n, "pet") || has(n, "people") || has(n, "People")) return set(Look::Creature, 200, 200);
    return set(Look::Plain, 128, 96);
}

}  // namespace

Drawing drawingForPicture(const std::string& path) {
    if (const Row* r = rowFor(path)) return fromRow(*r, path);
    return byName(path);
}

Drawing drawingForFrame(SheetKind kind, const std::string& owner, const std::string& plist, const std::string& frame) {
    Drawing s;
    s.name = frame;
    for (const auto& f : kSheetFrames)
        if (plist == f.plist)
            for (int i = f.first; i <= f.last; ++i) {
                // Each name in the range is formatted and compared whole, so padding in the format
                // counts. The matching number becomes the variant, whatever kind the sheet has.
                char name[160];
                std::snprintf(name, sizeof name, f.format, i);
                if (frame != name) continue;
                s.look = f.look;
                s.width = f.width;
                s.height = f.height;
                s.variant = i;
                return s;
            }
    switch (kind) {
    case SheetKind::Icons: {
        const int size = owner == "peopleIcon10" ? 140 : 100;
        s.width = s.height = size;
        // Drops the sheet's name from the front: with owner "petIcon10", "petIcon10quality3.png"
        // leaves "quality3.png". A frame without that prefix is tested as it is.
        const std::string rest = startsWith(frame, owner.c_str()) ? frame.substr(owner.size()) : frame;
        // Gives -1 when the word is missing, else the number after it, or 0 without digits, so a
        // result of 0 or more means the word matched. atoi stops at the dot.
        auto numbered = [&](const char* word) {
            if (!startsWith(rest, word)) return -1;
            return std::atoi(rest.c_str() + std::string(word).size());
        };
        if (int v = numbered("colorPropFrame"); v >= 0) {
            s.look = Look::IconBack;
            s.variant = v == 3 ? 0 : v;
        } else if (int q = numbered("frameProp"); q >= 0) {
            s.look = Look::Quality;
            s.variant = q;
        } else if (int k = numbered("quality"); k >= 0) {
            s.look = Look::Quality;
            s.variant = k;
        } else if (rest == "choiceItemBg.png") {
            s.look = Look::Glow;
        } else if (rest == "itemBg.png") {
            s.look = Look::IconBack;
        } else if (const int e = startsWith(rest, "icon") ? elementVariant(rest) : 0) {
            // A 0 from elementVariant is false and falls through, which lets "iconAttack.png"
            // reach its own test below.
            s.look = Look::Element;
            s.variant = e;
            // Integer arithmetic: 36 pixels on a sheet of 100, 50 on one of 140.
            s.width = s.height = size * 36 / 100;
        } else if (rest == "iconAttack.png") {
            s.look = Look::Style;
            s.width = s.height = size / 2;
        } else if (owner == "peopleIcon10") {
            s.look = Look::Portrait;
        } else if (owner == "petIcon10") {
            s.look = Look::Creature;
        } else {
            s.look = Look::Item;
        }
        return s;
    }
    case SheetKind::Armature: {
        const ArmatureArt a = armatureArt(owner);
        // Any frame not ending in "_head.png" gets the body's drawing.
        Drawing part = endsWith(frame, "_head.png") ? a.head : a.body;
        part.name = frame;
        return part;
    }
    case SheetKind::Numbered: {
        s.look = Look::Effect;
        s.width = s.height = 96;
        // Starts at the last character before a four-character extension and walks back over
        // digits: in "burst12.png" it starts at index 6, stops at the "t" at index 4, and atoi
        // reads 12 from index 5.
        size_t d = frame.find_last_not_of("0123456789", frame.size() - 5);
        s.variant = std::atoi(frame.c_str() + (d == std::string::npos ? 0 : d + 1));
        return s;
    }
    case SheetKind::Named:
    default: return drawingForPicture(frame);
    }
}

namespace {
// How far above a creature body's bone its head's bone stands so that the head sits on the
// body (both drawn by the creature look in pictures of the given sizes).
float headOnBody(int bodyW, int bodyH, int headW, int headH) {
    // For a body of 120 by 90 and a head of 90 by 90, u is 120, bodyTop is 45 - 27.6 = 17.4 and v
    // is 86, giving about 42.9. The factors rely on the proportions the creature look draws with,
    // so the two must change together.
    const float u = std::min(float(bodyW), 1.6f * bodyH);
    const float bodyTop = bodyH / 2.0f - (bodyH - 0.30f * u - 0.22f * u);   // above the body's middle
    const float v = std::min(headW, headH) - 4.0f;
    return bodyTop + 0.32f * v * 0.55f + 0.12f * v;
}
}  // namespace

ArmatureArt armatureArt(const std::string& name) {
    ArmatureArt a;
    a.body.name = name + "_body.png";
    a.head.name = name + "_head.png";
    for (const ArmatureRow& r : kArmatures)
        if (name == r.name) {
            a.body.look = r.bodyLook;
            a.body.width = r.bodyW;
            a.body.height = r.bodyH;
            a.head.look = r.headLook;
            a.head.width = r.headW;
            a.head.height = r.headH;
            // The caption comes from the armature's name, not from the row.
            if (r.headLook == Look::Caption) a.head.caption = captionFromName(name);
            // Body and head get the same element, so that they match; other looks stay at variant
            // 0.
            a.body.variant = a.head.variant = r.bodyLook == Look::CreatureBody ? elementFromName(name) : 0;
            a.bodyX = r.bodyX;
            a.bodyY = r.bodyY;
            a.headY = r.bodyLook == Look::CreatureBody ? headOnBody(r.bodyW, r.bodyH, r.headW, r.headH) : r.headY;
            return a;
        }
    // A pet or a monster: a round body with its head on top.
    a.body.look = Look::CreatureBody;
    a.body.width = 120;
    a.body.height = 90;
    a.head.look = Look::CreatureHead;
    a.head.width = a.head.height = 90;
    a.body.variant = a.head.variant = elementFromName(name);
    // Half the body's height of 90; bodyX keeps its default of 0.
    a.bodyY = 45;
    a.headY = headOnBody(a.body.width, a.body.height, a.head.width, a.head.height);
    return a;
}

// Expects a bare file name, not a path. The result points into the static table, so it needs no
// freeing; null means the file has no digit cells.
const DigitCell* digitCell(const std::string& fileName) {
    for (const DigitCell& d : kDigits)
        if (fileName == d.name) return &d;
    return nullptr;
}

const std::vector<SheetFrames>& sheetFrames() { return kSheetFrames; }

}  // namespace art
