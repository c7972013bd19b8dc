// Writes sample resources for every file the game names: pictures drawn in one palette at the
// size the screens draw them (Art.inc and the rules of ArtTable.cpp), frame lists with their
// sheets, armature descriptions, ".pvr.ccz" pictures and short sounds.
//   resgen <output dir> <table dir>...
// Table dirs are searched (recursively) for loadlist.csv, model.csv, skill.csv, item.csv,
// playerhead.csv, chapter.csv and big_chapter.csv, whose file and frame names join the list.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <zlib.h>

#include "tools/resgen/ArtTable.h"
#include "tools/resgen/Canvas.h"
#include "tools/resgen/Looks.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

#ifndef RESGEN_FONT
// The three font paths are only defaults: a build that defines RESGEN_FONT, RESGEN_BOLD_FONT or
// RESGEN_WIDE_FONT itself keeps its own value, so a machine with its fonts elsewhere needs no
// change here.
#define RESGEN_FONT "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
#endif
#ifndef RESGEN_BOLD_FONT
#define RESGEN_BOLD_FONT "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
#endif
#ifndef RESGEN_WIDE_FONT
#define RESGEN_WIDE_FONT "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf"
#endif

namespace {

struct CatalogueEntry {
    const char* dir;
    const char* file;
};
// The same list is expanded twice with different macros. Here RES_PATH yields a {dir, file} pair
// and RES_TEXT expands to nothing; for kLiteralFrames below the roles are swapped. Both macros
// must be defined at each inclusion, and undefined afterwards so that the next expansion can
// define them anew.
const CatalogueEntry kCatalogue[] = {
#define RES_PATH(id, dir, file) {dir, file},
#define RES_TEXT(id, text)
#include "util/ResourcePaths.inc"
#undef RES_PATH
#undef RES_TEXT
};
const char* const kLiteralFrames[] = {
#define RES_PATH(id, dir, file)
#define RES_TEXT(id, text) text,
#include "util/ResourcePaths.inc"
#undef RES_PATH
#undef RES_TEXT
};
struct SheetFiles {
    const char* plist;
    const char* picture;
};
// The picture is listed beside its frame list because planSceneLists takes it as given; only the
// frame names are worked out from the list's name.
const SheetFiles kBattleSheets[] = {
#define BATTLE_SHEET(plist, picture) {plist, picture},
#include "data/SceneResourceLists.inc"
#undef BATTLE_SHEET
};
const char* const kRegions[] = {
#define MAP_REGION(name) name,
#include "data/SceneResourceLists.inc"
#undef MAP_REGION
};
const char* const kExtraFiles[] = {
#define EXTRA_FILE(path) path,
#include "tools/resgen/Extra.inc"
#undef EXTRA_FILE
};
struct ExtraArmature {
    const char* dir;
    const char* base;
};
const ExtraArmature kExtraArmatures[] = {
#define EXTRA_ARMATURE(dir, base) {dir, base},
#include "tools/resgen/Extra.inc"
#undef EXTRA_ARMATURE
};
// A run of numbered frames, prefix + number + ".png", with `first` and `last` both included. The
// number is not padded with zeros.
struct ExtraFrames {
    const char* plist;
    const char* picture;
    const char* prefix;
    int first, last;
};
const ExtraFrames kExtraFrames[] = {
#define EXTRA_FRAMES(plist, picture, prefix, first, last) {plist, picture, prefix, first, last},
#include "tools/resgen/Extra.inc"
#undef EXTRA_FRAMES
};

struct ExtraNamedFrame {
    const char* plist;
    const char* picture;
    const char* frame;
};
const ExtraNamedFrame kExtraNamedFrames[] = {
#define EXTRA_NAMED_FRAME(plist, picture, frame) {plist, picture, frame},
#include "tools/resgen/Extra.inc"
#undef EXTRA_NAMED_FRAME
};

// These names serve twice: with ".plist" and ".png" added they are the icon sheets' files, and as
// a prefix they mark frame names that belong to such a sheet. planIconAtlases also looks the three
// up by literal name, so a renamed entry must be renamed there too, or the lookup yields a null
// pointer.
const char* const kIconAtlases[] = {"itemIcon10", "petIcon10", "peopleIcon10"};
const char* const kHubSheet = "ui2/PrimaryCity/mainCity0.plist";

// The size test comes first because the subtraction is unsigned: with a tail longer than the
// string it would wrap round, and compare would throw for a start beyond the end.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}
// A string shorter than `head` simply compares unequal; position 0 is valid even in an empty
// string, so no size test is needed.
bool startsWith(const std::string& s, const std::string& head) { return s.compare(0, head.size(), head) == 0; }
std::string baseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
// A name without the extension comes back whole, so callers need not check first.
std::string stripExt(const std::string& name, const std::string& ext) {
    return endsWith(name, ext) ? name.substr(0, name.size() - ext.size()) : name;
}
bool isPictureName(const std::string& f) {
    return endsWith(f, ".png") || endsWith(f, ".jpg") || endsWith(f, ".pvr.ccz");
}

// ---- what to write

struct Sheet {
    std::string picture;
    std::set<std::string> frames;
    art::SheetKind kind = art::SheetKind::Named;
    std::string owner;   // the icon sheet's or the armature's name
};
struct ArmatureFiles {
    std::string name;
    std::string plist;  // the sheet holding the bone frames
};

// Everything to be written, gathered before any drawing starts. The planners run one after another
// and add to the same sets and maps, so a file named by several sources is written once. The maps
// also keep their elements in place when others are inserted, which is why references and pointers
// to a Sheet may be held while planning goes on.
struct Plan {
    std::set<std::string> pictures;               // plain pictures
    std::map<std::string, Sheet> sheets;          // by frame list path
    std::map<std::string, ArmatureFiles> armatures;  // by description path
    std::set<std::string> sounds;

    // Finds or creates the sheet. The first picture named for a frame list stays; a later caller
    // with another picture only adds to the frames already there.
    Sheet& sheet(const std::string& plist, const std::string& picture) {
        Sheet& s = sheets[plist];
        if (s.picture.empty()) s.picture = picture;
        return s;
    }
    Sheet& boneSheet(const std::string& plist, const std::string& picture, const std::string& name) {
        Sheet& s = sheet(plist, picture);
        // The kind and owner hold for the whole sheet, not for one frame, and the last planner to
        // set them decides how all its frames are drawn. The two frame names must match those
        // writeArmature puts in the bones' displays, or the description would point at frames the
        // sheet lacks.
        s.kind = art::SheetKind::Armature;
        s.owner = name;
        s.frames.insert(name + "_body.png");
        s.frames.insert(name + "_head.png");
        return s;
    }
    void armature(const std::string& json, const std::string& plist, const std::string& picture) {
        // The armature's name is the file name alone: "pet/cat.ExportJson" gives "cat", and so the
        // frames "cat_body.png" and "cat_head.png".
        const std::string name = stripExt(baseName(json), ".ExportJson");
        armatures[json] = ArmatureFiles{name, plist};
        boneSheet(plist, picture, name);
    }
    // Animation frames "<base>0.png" .. "<base>7.png", as the frame animations ask for them.
    void numbered(const std::string& plist, const std::string& picture, std::string base) {
        Sheet& s = sheet(plist, picture);
        s.kind = art::SheetKind::Numbered;
        // Frames are added to those already in the sheet, never cleared. A base of "run" adds
        // "run0.png" to "run7.png".
        for (int i = 0; i < 8; ++i) s.frames.insert(base + std::to_string(i) + ".png");
    }
};

// ---- CSV tables (plain comma-separated, header first; quotes are honoured)

std::vector<std::string> csvFields(const std::string& line) {
    // Splits one line with a small state machine. For example a,"b,c",d gives three fields, a then
    // b,c then d, because a comma inside quotes is ordinary text. A quoted field cannot run over a
    // line end, since readTable hands over one line at a time.
    std::vector<std::string> out;
    std::string cur;
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            // A doubled quote inside quotes stands for one quote, and the second is skipped. It
            // must be tested before the single quote, which ends the quoted part.
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') { cur += '"'; ++i; }
            else if (c == '"') quoted = false;
            else cur += c;
        } else if (c == '"' && cur.empty()) quoted = true;
        else if (c == ',') { out.push_back(cur); cur.clear(); }
        else if (c == '\r' || c == '\n') break;
        else cur += c;
    }
    // The last field has no comma after it, so it is added here. A blank line therefore yields one
    // empty field rather than none.
    out.push_back(cur);
    for (auto& f : out) {
        // Spaces around a value are dropped, also those that stood inside quotes; tabs stay. For "
        // ab " the first kept position is 1 and the last is 2, so two characters are taken. A
        // field of spaces alone has no such position and becomes empty.
        const size_t a = f.find_first_not_of(' ');
        f = a == std::string::npos ? "" : f.substr(a, f.find_last_not_of(' ') - a + 1);
    }
    return out;
}

// Returns the rows of the first matching file that has a header line, searching the directories in
// the order given; tables of the same name are not merged. A missing directory is passed over, and
// a table found nowhere gives no rows, so the planners that loop over it simply add nothing.
std::vector<std::map<std::string, std::string>> readTable(const std::vector<fs::path>& dirs, const std::string& name) {
    std::vector<std::map<std::string, std::string>> rows;
    for (const fs::path& dir : dirs) {
        std::error_code ec;
        if (!fs::is_directory(dir, ec)) continue;
        for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            if (!it->is_regular_file() || it->path().filename() != name) continue;
            std::ifstream in(it->path());
            std::string line;
            // A file without even a header line does not count as found, and the search goes on.
            if (!std::getline(in, line)) continue;
            const auto header = csvFields(line);
            while (std::getline(in, line)) {
                const auto fields = csvFields(line);
                std::map<std::string, std::string> row;
                // Values are keyed by column name, so the order of columns in a table is free. A
                // row shorter than the header just lacks its last columns, extra fields are
                // ignored, and when a column name occurs twice emplace keeps the first value.
                for (size_t i = 0; i < header.size() && i < fields.size(); ++i) row.emplace(header[i], fields[i]);
                rows.push_back(std::move(row));
            }
            return rows;
        }
    }
    return rows;
}

// A missing column and an empty cell both read as "", so callers test only for emptiness.
std::string cell(const std::map<std::string, std::string>& row, const char* column) {
    auto it = row.find(column);
    return it == row.end() ? "" : it->second;
}

// ---- building the plan

void planCatalogue(Plan& plan) {
    // A set, since the catalogue may name one file more than once.
    std::set<std::string> files;
    for (const auto& e : kCatalogue) {
        const std::string path = std::string(e.dir) + e.file;
        // A path with '%' in it is a pattern rather than one finished file name, so it is not
        // written as it stands.
        if (path.find('%') == std::string::npos) files.insert(path);
    }
    // Armatures first: their "<base>0.plist" and "<base>0.png" belong to them.
    for (const std::string& f : files) {
        if (!endsWith(f, ".ExportJson")) continue;
        const std::string base = stripExt(f, ".ExportJson");
        plan.armature(f, base + "0.plist", base + "0.png");
    }
    for (const std::string& f : files) {
        if (endsWith(f, ".plist")) {
            // The list already belongs to an armature from the loop above. Calling numbered() on
            // it would turn its kind to Numbered, and its body and head would no longer be drawn
            // as bone parts.
            if (plan.sheets.count(f)) continue;
            const std::string base = stripExt(f, ".plist");
            std::string anim = baseName(base);
            // The trailing 0 is the sheet's number, not part of the animation's name: "run0.plist"
            // holds "run0.png", "run1.png" and so on. Left in place, it would give "run00.png".
            if (endsWith(anim, "0")) anim.pop_back();
            plan.numbered(f, base + ".png", anim);
        }
    }
    // Pictures that belong to a sheet are gathered only once all the catalogue's lists are
    // planned, so that the loop below does not also plan them as plain pictures. main repeats the
    // exclusion at the end for sheets that later planners add.
    std::set<std::string> sheetPictures;
    for (const auto& [plist, s] : plan.sheets) sheetPictures.insert(s.picture);
    for (const std::string& f : files) {
        if (endsWith(f, ".mp3") || endsWith(f, ".wav") || endsWith(f, ".ogg")) plan.sounds.insert(f);
        else if (isPictureName(f) && !sheetPictures.count(f)) plan.pictures.insert(f);
    }
    // Frames looked up by name: the hub's sheet carries them (the hub and the map load it),
    // drawn as the pictures of those names are.
    Sheet& hub = plan.sheet(kHubSheet, "ui2/PrimaryCity/mainCity0.png");
    hub.kind = art::SheetKind::Named;
    // If the catalogue names this list itself, the loop above has filled it with eight numbered
    // frames; they give way to the names looked up.
    hub.frames.clear();
    for (const char* frame : kLiteralFrames) {
        const std::string name = frame;
        if (!endsWith(name, ".png")) continue;
        bool atlas = false;
        for (const char* a : kIconAtlases)
            if (startsWith(name, a)) atlas = true;
        // A name that starts with an icon sheet's name is left to that sheet, as one frame name
        // should come from one sheet.
        if (!atlas) hub.frames.insert(name);
    }
}

void planSceneLists(Plan& plan) {
    for (const auto& s : kBattleSheets) {
        const std::string plist = s.plist;
        // "shanghai0.plist" holds "shanghai0.png", "shanghai1.png", ...
        std::string anim = stripExt(baseName(plist), ".plist");
        if (endsWith(plist, "0.plist")) anim.pop_back();
        plan.numbered(plist, s.picture, anim);
    }
    for (const char* region : kRegions) {
        const std::string base = std::string("ui2/explore/") + region;
        // Unlike the catalogue's armatures, the regions' sheets have no "0" in their file names
        // and use a ".pvr.ccz" picture.
        plan.armature(base + ".ExportJson", base + ".plist", base + ".pvr.ccz");
    }
}

void planExtras(Plan& plan) {
    for (const char* f : kExtraFiles) {
        const std::string path = f;
        if (endsWith(path, ".mp3") || endsWith(path, ".wav")) plan.sounds.insert(path);
        else plan.pictures.insert(path);
    }
    for (const auto& a : kExtraArmatures) {
        const std::string base = std::string(a.dir) + a.base;
        plan.armature(base + ".ExportJson", base + "0.plist", base + "0.png");
    }
    for (const auto& f : kExtraFrames) {
        Sheet& s = plan.sheet(f.plist, f.picture);
        s.kind = art::SheetKind::Numbered;
        // Both ends count: first 1 and last 3 add three frames. The frames join any the sheet
        // already has.
        for (int n = f.first; n <= f.last; ++n) s.frames.insert(f.prefix + std::to_string(n) + ".png");
    }
    // A sheet of frames named like pictures holds only those; a frame it claims leaves the
    // hub's sheet of looked-up names.
    std::set<std::string> named;
    for (const auto& f : kExtraNamedFrames) {
        Sheet& s = plan.sheet(f.plist, f.picture);
        // insert() reports true only for the first row of each list, so the frames earlier
        // planners put there are cleared once and those of the following rows add up. Clearing on
        // every row would leave just the last frame.
        if (named.insert(f.plist).second) {
            s.kind = art::SheetKind::Named;
            s.frames.clear();
        }
        s.frames.insert(f.frame);
        // The comparison goes through std::string because two char pointers would compare by
        // address. The hub's sheet was created by planCatalogue, which therefore has to run before
        // this.
        if (std::string(f.plist) != kHubSheet) plan.sheets[kHubSheet].frames.erase(f.frame);
    }
}

void planIconAtlases(Plan& plan, const std::vector<fs::path>& tableDirs) {
    // Pointers into plan.sheets stay valid while more sheets are added, since a std::map does not
    // move its elements.
    std::map<std::string, Sheet*> atlases;
    for (const char* a : kIconAtlases) {
        Sheet& s = plan.sheet(std::string(a) + ".plist", std::string(a) + ".png");
        s.kind = art::SheetKind::Icons;
        s.owner = a;
        const std::string p = a;
        // The frames shared by all three sheets carry the sheet's own name in front, for instance
        // "itemIcon10quality1.png" and "petIcon10quality1.png", which keeps them apart in a cache
        // that holds one frame per name.
        for (int i = 1; i <= 4; ++i) {
            s.frames.insert(p + "colorPropFrame" + std::to_string(i) + ".png");
            s.frames.insert(p + "frameProp" + std::to_string(i) + ".png");
        }
        for (int i = 1; i <= 5; ++i) s.frames.insert(p + "quality" + std::to_string(i) + ".png");
        for (const char* f : {"choiceItemBg.png", "iconFire.png", "iconGrass.png", "iconThunder.png", "iconWind.png",
                              "iconWater.png", "iconAttack.png", "itemBg.png"})
            s.frames.insert(p + f);
        atlases[a] = &s;
    }
    // The icons from the tables, in contrast, are inserted under the exact name in the cell,
    // without a prefix.
    for (const auto& row : readTable(tableDirs, "item.csv"))
        if (!cell(row, "Icon").empty()) atlases["itemIcon10"]->frames.insert(cell(row, "Icon"));
    for (const auto& row : readTable(tableDirs, "model.csv"))
        if (!cell(row, "icon").empty()) atlases["petIcon10"]->frames.insert(cell(row, "icon"));
    for (const auto& row : readTable(tableDirs, "playerhead.csv"))
        if (!cell(row, "face").empty()) atlases["peopleIcon10"]->frames.insert(cell(row, "face"));
    // Frames the screens ask the sheets for by a name of their own.
    for (const auto& f : art::sheetFrames()) {
        Sheet& s = plan.sheet(f.plist, f.picture);
        for (int i = f.first; i <= f.last; ++i) {
            char name[160];
            // The format comes from the table and is given one int, so it must hold exactly one
            // integer conversion. A name longer than 159 characters would be cut short.
            std::snprintf(name, sizeof name, f.format, i);
            s.frames.insert(name);
        }
    }
}

// The cache holds one frame per name: a name the icon sheets carry (which stay loaded for the
// life of the process) is left out of the hub's sheet, whose release would take it from them.
void dropIconFramesFromHubSheet(Plan& plan) {
    // Has to run after the planners, because a name added to an icon sheet later would stay in the
    // hub's sheet as well. Only the hub's side is changed; erasing a name it lacks does nothing.
    auto hub = plan.sheets.find(kHubSheet);
    if (hub == plan.sheets.end()) return;
    for (const char* a : kIconAtlases) {
        auto atlas = plan.sheets.find(std::string(a) + ".plist");
        if (atlas == plan.sheets.end()) continue;
        for (const std::string& name : atlas->second.frames) hub->second.frames.erase(name);
    }
}

void planTables(Plan& plan, const std::vector<fs::path>& tableDirs) {
    for (const auto& row : readTable(tableDirs, "loadlist.csv")) {
        // The type decides which files a name stands for. With the name "effect/hit", type 1 plans
        // "effect/hit0.png", type 2 the frames "hit0.png" to "hit7.png" on the sheet
        // "effect/hit0.plist", and type 5 "effect/hit.pvr.ccz". A row of another type adds
        // nothing.
        const std::string type = cell(row, "type"), name = cell(row, "name");
        if (name.empty()) continue;
        if (type == "1") plan.pictures.insert(name + "0.png");
        else if (type == "2") plan.numbered(name + "0.plist", name + "0.png", baseName(name));
        else if (type == "3") plan.armature(name + ".ExportJson", name + "0.plist", name + "0.png");
        else if (type == "5") plan.pictures.insert(name + ".pvr.ccz");
    }
    // Battle armatures and skill effects, named as the battle's load list names them.
    for (const auto& row : readTable(tableDirs, "model.csv")) {
        const std::string name = cell(row, "donghuawenjian");
        if (name.empty()) continue;
        // One description gets two sheets with the same two frame names: this one with a
        // ".pvr.ccz" picture, and the "0" one below with a ".png".
        plan.armature("pet/" + name + ".ExportJson", "pet/" + name + ".plist", "pet/" + name + ".pvr.ccz");
        // Screens outside battle use the "<name>0" sheet of the same description.
        plan.boneSheet("pet/" + name + "0.plist", "pet/" + name + "0.png", name);
    }
    for (const auto& row : readTable(tableDirs, "skill.csv"))
        for (const char* col : {"SkillEffect", "SkillFlyEffect", "UnderAttackEffect", "ReleaseEffect"}) {
            const std::string name = cell(row, col);
            // The tables write "0" as well as an empty cell where a skill has no such effect;
            // without this test a sheet "effect/0.plist" would be planned.
            if (name.empty() || name == "0") continue;
            plan.numbered("effect/" + name + ".plist", "effect/" + name + ".pvr.ccz", name);
        }
    // The battle's buff icons and looping buff effects, its close-ups and the skills' name pictures.
    for (const auto& row : readTable(tableDirs, "skill_function.csv")) {
        if (!cell(row, "FunctionIcon").empty()) plan.pictures.insert(cell(row, "FunctionIcon"));
        const std::string effect = cell(row, "FunctionEffect");
        if (!effect.empty()) plan.numbered("effect/" + effect + ".plist", "effect/" + effect + ".pvr.ccz", effect);
    }
    // The cell is taken only when it ends like a picture's file name, so an empty cell or a bare
    // number does not become a file. It holds the whole path, whereas the skill names further down
    // get their directory put in front.
    for (const auto& row : readTable(tableDirs, "model.csv"))
        if (isPictureName(cell(row, "datexie"))) plan.pictures.insert(cell(row, "datexie"));
    for (const auto& row : readTable(tableDirs, "big_chapter.csv"))
        for (const char* col : {"ChapterMap1", "ChapterMap2", "ChapterMap3"})
            if (isPictureName(cell(row, col))) plan.pictures.insert(cell(row, col));
    for (const auto& row : readTable(tableDirs, "skill.csv"))
        if (isPictureName(cell(row, "SkillName"))) plan.pictures.insert("effect/skillname/" + cell(row, "SkillName"));
    // The campaign's stage pictures: each stage's card picture.
    for (const auto& row : readTable(tableDirs, "chapter.csv"))
        if (!cell(row, "ChapterPicture").empty()) plan.pictures.insert(cell(row, "ChapterPicture"));
    // A catalogue armature's description may also be loaded with a ".pvr.ccz" sheet.
    for (const auto& [json, a] : plan.armatures)
        if (startsWith(json, "pet/") && !plan.sheets.count("pet/" + a.name + ".plist")) {
            // This adds to plan.sheets while the loop walks plan.armatures, so the loop's
            // iterators are not disturbed.
            plan.boneSheet("pet/" + a.name + ".plist", "pet/" + a.name + ".pvr.ccz", a.name);
        }
}

// ---- drawing and writing

SDL_Surface* drawPicture(const art::Drawing& drawing) {
    // Landscapes are smooth: drawn at half size and enlarged, they cost a quarter.
    if (drawing.look == art::Look::Scenery || drawing.look == art::Look::Foreground) {
        // The copy keeps all but the size. Halves are rounded up, so 961 becomes 481 and a width
        // of 1 stays 1 instead of becoming 0; the enlargement then goes to the exact size asked
        // for. As with any picture from this function, the caller owns the surface and must free
        // it.
        art::Drawing half = drawing;
        half.width = (drawing.width + 1) / 2;
        half.height = (drawing.height + 1) / 2;
        art::Canvas small(half.width, half.height);
        art::draw(small, half);
        return small.resized(drawing.width, drawing.height).toSurface();
    }
    art::Canvas canvas(drawing.width, drawing.height);
    art::draw(canvas, drawing);
    return canvas.toSurface();
}

// ---- writing

bool writeFile(const fs::path& path, const std::string& data) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), std::streamsize(data.size()));
    return bool(out);
}

// Lowest byte first, as the PVR and WAV headers want it: 0x01020304 is written as 04 03 02 01. The
// "CCZ!" container wants the opposite order, hence be32.
void le32(std::string& o, uint32_t v) {
    for (int i = 0; i < 4; ++i) o += char((v >> (8 * i)) & 0xff);
}
void be32(std::string& o, uint32_t v) {
    for (int i = 3; i >= 0; --i) o += char((v >> (8 * i)) & 0xff);
}

// Version-3 PVR, RGBA8888 premultiplied, inside a "CCZ!" zlib container.
bool writePvrCcz(const fs::path& path, SDL_Surface* s) {
    std::string pvr;
    le32(pvr, 0x03525650);
    le32(pvr, 0x02);  // premultiplied
    // The pixel format takes two words: the channel names in memory order, then the number of bits
    // of each channel. They must agree with the byte order in which the pixels are appended below.
    le32(pvr, 'r' | 'g' << 8 | 'b' << 16 | uint32_t('a') << 24);
    le32(pvr, 0x08080808);
    le32(pvr, 0);  // colour space
    le32(pvr, 0);  // channel type
    // The format puts the height before the width; swapped, a picture that is not square would be
    // read with broken rows.
    le32(pvr, uint32_t(s->h));
    le32(pvr, uint32_t(s->w));
    le32(pvr, 1);  // depth
    le32(pvr, 1);  // surfaces
    le32(pvr, 1);  // faces
    le32(pvr, 1);  // mipmaps
    le32(pvr, 0);  // metadata
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        // Rows are stepped by the pitch, which may be larger than four bytes per pixel times the
        // width. The reading below expects four bytes per pixel in the order red, green, blue,
        // alpha.
        const uint8_t* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < s->w; ++x) {
            const uint8_t* p = row + 4 * x;
            const unsigned a = p[3];
            // The header declares premultiplied colour, so each channel is scaled by alpha: 200 at
            // alpha 128 is stored as 200 * 128 / 255 = 100. The division rounds down, so a channel
            // never exceeds its alpha.
            pvr += char(p[0] * a / 255);
            pvr += char(p[1] * a / 255);
            pvr += char(p[2] * a / 255);
            pvr += char(a);
        }
    }
    SDL_UnlockSurface(s);
    // packedLen goes in as the room available, which compressBound makes large enough for the
    // worst case, and comes out as the size used. The string is then cut to it, so that no padding
    // follows the zlib data.
    uLongf packedLen = compressBound(uLong(pvr.size()));
    std::string packed(packedLen, '\0');
    if (compress2(reinterpret_cast<Bytef*>(&packed[0]), &packedLen, reinterpret_cast<const Bytef*>(pvr.data()),
                  uLong(pvr.size()), 6) != Z_OK)
        return false;
    packed.resize(packedLen);
    std::string out = "CCZ!";
    out += '\0';
    out += '\0';  // zlib
    out += '\0';
    out += char(2);  // container version
    be32(out, 0);
    // The unpacked size, with which a reader can allocate its buffer before inflating. It counts
    // the PVR header and the pixels, not this 16-byte container header.
    be32(out, uint32_t(pvr.size()));
    out += packed;
    return writeFile(path, out);
}

// The extension chooses the format, and anything that is neither ".pvr.ccz" nor ".jpg" is written
// as PNG. JPEG has no alpha channel, so transparency is lost there.
bool savePicture(const fs::path& path, SDL_Surface* s) {
    fs::create_directories(path.parent_path());
    const std::string p = path.string();
    if (endsWith(p, ".pvr.ccz")) return writePvrCcz(path, s);
    if (endsWith(p, ".jpg")) return IMG_SaveJPG(s, p.c_str(), 85) == 0;
    return IMG_SavePNG(s, p.c_str()) == 0;
}


// Covers text between tags, the only place where writeSheet puts names. Quotes are left alone, so
// the result is not meant for an attribute.
std::string xmlEscape(const std::string& s) {
    std::string o;
    for (char c : s) {
        if (c == '&') o += "&amp;";
        else if (c == '<') o += "&lt;";
        else if (c == '>') o += "&gt;";
        else o += c;
    }
    return o;
}


// Returns the text with its surrounding quotes. Only quotes and backslashes are escaped, so names
// must not contain control characters.
std::string jsonText(const std::string& s) {
    std::string o = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') o += '\\';
        o += c;
    }
    return o + "\"";
}


// Mono 16-bit PCM tone.
bool writeWav(const fs::path& path, const std::string& name) {
    const int rate = 22050, samples = rate / 4;
    // The pitch comes from the name's hash, between 330 and 769 Hz, so a given name gets the same
    // tone in each run and different names mostly sound different.
    const double freq = 330.0 + double(art::hashOf(name) % 440);
    std::string data;
    for (int i = 0; i < samples; ++i) {
        // Fades the first and last 400 samples, about 18 ms, to avoid clicks: sample 0 has gain 0,
        // sample 200 has 0.5, and the middle stays at 1.
        const double env = std::min(1.0, std::min(i, samples - i) / 400.0);
        const int16_t v = int16_t(6000 * env * std::sin(2 * M_PI * freq * i / rate));
        data += char(v & 0xff);
        data += char((v >> 8) & 0xff);
    }
    std::string o = "RIFF";
    // The size counts all that follows this field: 36 bytes of headers plus the data. The 5512
    // samples make 11024 bytes, so 11060 is written.
    le32(o, uint32_t(36 + data.size()));
    o += "WAVEfmt ";
    le32(o, 16);
    o += char(1); o += char(0);   // PCM
    o += char(1); o += char(0);   // mono
    le32(o, rate);
    le32(o, rate * 2);
    o += char(2); o += char(0);   // block align
    o += char(16); o += char(0);  // bits
    o += "data";
    le32(o, uint32_t(data.size()));
    return writeFile(path, o + data);
}

// Half a second of silent MPEG-1 layer III frames (128 kbit/s, 44.1 kHz, mono).
bool writeMp3(const fs::path& path) {
    std::string o;
    for (int f = 0; f < 20; ++f) {
        // The four header bytes count towards the frame's length. At these rates a frame is 144 *
        // 128000 / 44100 = 417 bytes, rounded down, and a decoder looks for the next header
        // exactly there. Twenty frames of 1152 samples last about 0.52 s.
        o += char(0xFF); o += char(0xFB); o += char(0x90); o += char(0xC0);
        o.append(417 - 4, '\0');
    }
    return writeFile(path, o);
}


// A row of glyph cells from the atlas's first character on, as the digit labels read them:
// 14, or as many as reach '9' from a first character before '/'.
SDL_Surface* digitAtlas(const art::DigitCell& d, const std::string& name) {
    // From '0' only 10 cells would reach '9', so 14 are made and the row ends at '='. From '+' it
    // takes 57 - 43 + 1 = 15 cells.
    const int count = std::max(14, '9' - d.first + 1);
    art::Canvas canvas(d.width * count, d.height);
    SDL_Surface* s = canvas.toSurface();
    for (int i = 0; i < count; ++i) {
        art::Drawing glyph;
        glyph.name = name;
        glyph.width = d.width;
        glyph.height = d.glyphHeight;
        glyph.look = art::Look::Letter;
        glyph.caption = std::string(1, char(d.first + i));
        SDL_Surface* g = drawPicture(glyph);
        if (!g) continue;
        // Copies the pixels with their alpha. Ordinary blending would mix the soft edges' colours
        // with the empty sheet beneath them and darken them.
        SDL_SetSurfaceBlendMode(g, SDL_BLENDMODE_NONE);
        SDL_Rect at{i * d.width, 0, d.width, d.glyphHeight};
        SDL_BlitSurface(g, nullptr, s, &at);
        SDL_FreeSurface(g);
    }
    return s;
}

bool writePicture(const fs::path& out, const std::string& rel) {
    const std::string name = baseName(rel);
    SDL_Surface* s = nullptr;
    // Digit rows need their characters at fixed cell positions, so they are recognised by file
    // name before the general rules for pictures apply.
    if (const art::DigitCell* d = art::digitCell(name)) s = digitAtlas(*d, name);
    else s = drawPicture(art::drawingForPicture(rel));
    if (!s) return false;
    const bool ok = savePicture(out / rel, s);
    SDL_FreeSurface(s);
    return ok;
}

// Frames of their own sizes on shelves at most 2048 wide.
bool writeSheet(const fs::path& out, const std::string& plist, const Sheet& sheet) {
    struct Placed {
        std::string name;
        art::Drawing drawing;
        int x, y;
    };
    // Layout comes first and drawing second, because the surface can be made only when its final
    // size is known. The frames come from a sorted set, so the same plan gives the same layout
    // each time.
    std::vector<Placed> placed;
    int x = 0, y = 0, shelf = 0, W = 1, H = 1;
    constexpr int kMaxWidth = 2048, kGap = 2;
    for (const std::string& frame : sheet.frames) {
        art::Drawing drawing = art::drawingForFrame(sheet.kind, sheet.owner, plist, frame);
        // Starts a new shelf below the tallest frame of the current one. With widths 1000, 1000
        // and 100, x runs 0, 1002, 2004; the third would end at 2104, so it moves to the next
        // shelf. The test for x > 0 lets a frame wider than the limit stand alone instead of
        // opening an empty shelf before it.
        if (x > 0 && x + drawing.width > kMaxWidth) {
            x = 0;
            y += shelf + kGap;
            shelf = 0;
        }
        placed.push_back(Placed{frame, drawing, x, y});
        x += drawing.width + kGap;
        shelf = std::max(shelf, drawing.height);
        W = std::max(W, x);
        H = std::max(H, y + shelf);
    }
    art::Canvas blank(W, H);
    SDL_Surface* s = blank.toSurface();
    if (!s) return false;
    std::ostringstream xml;
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n<dict>\n<key>frames</key>\n<dict>\n";
    for (const Placed& p : placed) {
        if (SDL_Surface* g = drawPicture(p.drawing)) {
            SDL_SetSurfaceBlendMode(g, SDL_BLENDMODE_NONE);
            SDL_Rect at{p.x, p.y, p.drawing.width, p.drawing.height};
            SDL_BlitSurface(g, nullptr, s, &at);
            SDL_FreeSurface(g);
        }
        // The frames are neither trimmed nor rotated, so the offset is zero and the source size
        // equals the frame's size. The rectangle must be the one used for the blit above.
        const int w = p.drawing.width, h = p.drawing.height;
        xml << "<key>" << xmlEscape(p.name) << "</key>\n<dict>\n"
            << "<key>frame</key><string>{{" << p.x << "," << p.y << "},{" << w << "," << h
            << "}}</string>\n<key>offset</key><string>{0,0}</string>\n<key>rotated</key><false/>\n"
            << "<key>sourceColorRect</key><string>{{0,0},{" << w << "," << h << "}}</string>\n"
            << "<key>sourceSize</key><string>{" << w << "," << h << "}</string>\n</dict>\n";
    }
    const std::string texture = baseName(sheet.picture);
    xml << "</dict>\n<key>metadata</key>\n<dict>\n<key>format</key><integer>2</integer>\n"
        << "<key>realTextureFileName</key><string>" << xmlEscape(texture) << "</string>\n"
        << "<key>size</key><string>{" << W << "," << H << "}</string>\n"
        << "<key>textureFileName</key><string>" << xmlEscape(texture) << "</string>\n</dict>\n</dict>\n</plist>\n";
    // The frame list is written only when its picture was saved, and the job succeeds only when
    // both were.
    const bool ok = savePicture(out / sheet.picture, s) && writeFile(out / plist, xml.str());
    SDL_FreeSurface(s);
    return ok;
}

// Armatures whose idle movement fires an event at the end of each pass.
struct ArmatureEvent {
    const char* armature;
    const char* event;
};
constexpr ArmatureEvent kArmatureEvents[] = {
    {"loginAnimation", "loginover"},   // the title scene reveals its enter button on it
    {"lock2", "unlockFinish"},         // the stage panel fades a newly opened group's lock on it
};

// "%g" drops needless zeros, so 12.0 becomes "12" and 0.5 stays "0.5".
std::string num(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// Two bones placed as the armature's row says; "daiji" (index 0) is a looping idle bob,
// "gongji" a short lunge.
bool writeArmature(const fs::path& out, const std::string& json, const ArmatureFiles& a) {
    const art::ArmatureArt g = art::armatureArt(a.name);
    // Quotes are already part of these strings, so the template below inserts them without adding
    // its own.
    const std::string n = jsonText(a.name), body = jsonText(a.name + "_body.png"), head = jsonText(a.name + "_head.png");
    const std::string bx = num(g.bodyX), by = num(g.bodyY), bob = num(g.bodyY + 6), hy = num(g.headY);
    const std::string lunge = num(g.bodyX + 40);
    std::string events;
    // Events are put into the idle movement only, at frame 24, which is that movement's duration.
    // An armature without a row in the table gets no "events" entry at all.
    for (const auto& e : kArmatureEvents)
        if (a.name == e.armature)
            events += std::string(events.empty() ? "" : ", ") + "{\"frame\": 24, \"name\": " + jsonText(e.event) +
                      ", \"bone\": \"body\"}";
    std::ostringstream j;
    // Both movements start and end in the same pose. The idle rises by 6 to frame 12 and returns
    // at frame 24, so its loop shows no jump; the lunge goes 40 to the side by frame 9 and is back
    // at 18. The head names the body as its parent and has keys only for its tilt.
    j << "{\n  \"frameRate\": 24,\n  \"armatures\": [{\n    \"name\": " << n << ",\n"
      << "    \"bones\": [\n"
      << "      {\"name\": \"body\", \"z\": 0, \"x\": " << bx << ", \"y\": " << by << ", \"displays\": [{\"frame\": " << body
      << "}], \"display\": 0},\n"
      << "      {\"name\": \"head\", \"parent\": \"body\", \"z\": 1, \"y\": " << hy << ", \"displays\": [{\"frame\": " << head
      << "}], \"display\": 0}\n    ],\n"
      << "    \"movements\": [\n"
      << "      {\"name\": \"daiji\", \"duration\": 24, \"loop\": true, \"bones\": [\n"
      << "        {\"name\": \"body\", \"frames\": [{\"frame\": 0, \"x\": " << bx << ", \"y\": " << by << "}, {\"frame\": 12, \"x\": "
      << bx << ", \"y\": " << bob << "}, {\"frame\": 24, \"x\": " << bx << ", \"y\": " << by << "}]},\n"
      << "        {\"name\": \"head\", \"frames\": [{\"frame\": 0, \"rotation\": 0}, {\"frame\": 12, \"rotation\": 4}, {\"frame\": 24, \"rotation\": 0}]}\n"
      << "      ]" << (events.empty() ? "" : ", \"events\": [" + events + "]") << "},\n"
      << "      {\"name\": \"gongji\", \"duration\": 18, \"loop\": false, \"bones\": [\n"
      << "        {\"name\": \"body\", \"frames\": [{\"frame\": 0, \"x\": " << bx << ", \"y\": " << by << "}, {\"frame\": 9, \"x\": "
      << lunge << ", \"y\": " << by << "}, {\"frame\": 18, \"x\": " << bx << ", \"y\": " << by << "}]}\n"
      << "      ]}\n    ]\n  }]\n}\n";
    return writeFile(out / json, j.str());
}

// Runs the jobs on a few threads; each returns whether its file was written.
int runAll(const std::vector<std::function<bool()>>& jobs) {
    // A shared counter hands out the jobs: fetch_add gives each index to exactly one thread, so a
    // slow picture holds up one thread while the others go on. Jobs may run in any order and must
    // not depend on each other.
    std::atomic<size_t> next{0};
    std::atomic<int> failures{0};
    // hardware_concurrency may return 0 when the number is unknown; the outer max then still
    // leaves one thread. Sixteen cores give eight.
    const unsigned threads = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            for (size_t i; (i = next.fetch_add(1)) < jobs.size();)
                if (!jobs[i]()) ++failures;
        });
    // The threads use this function's locals by reference, so they must all end before it returns.
    // The failure count is final only after this.
    for (auto& th : pool) th.join();
    return failures.load();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: resgen <output dir> [table dir]...\n");
        return 2;
    }
    const fs::path out = argv[1];
    std::vector<fs::path> tableDirs;
    for (int i = 2; i < argc; ++i) tableDirs.emplace_back(argv[i]);

    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    // Missing fonts are not an error for the whole run: the files are still written, and only the
    // text is absent.
    if (TTF_Init() != 0) std::fprintf(stderr, "resgen: no fonts (%s); pictures stay without text\n", TTF_GetError());
    else art::setFonts(RESGEN_FONT, RESGEN_BOLD_FONT, RESGEN_WIDE_FONT);
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);

    // The order of the planners matters. planCatalogue creates the hub's sheet that planExtras
    // takes frames from, later planners may override a sheet's kind, and
    // dropIconFramesFromHubSheet needs the finished icon sheets.
    Plan plan;
    planCatalogue(plan);
    planSceneLists(plan);
    planExtras(plan);
    planIconAtlases(plan, tableDirs);
    planTables(plan, tableDirs);
    dropIconFramesFromHubSheet(plan);
    // A picture that is a sheet's picture is written with the sheet.
    for (const auto& [plist, s] : plan.sheets) plan.pictures.erase(s.picture);

    std::vector<std::function<bool()>> jobs;
    std::vector<std::string> files;
    std::ostringstream manifest;
    std::mutex logMutex;
    // Registers one file: its line in the manifest, its path for creating directories, and its
    // job. Nothing is written until runAll, so the captured plan, output path and mutex must
    // outlive that call, as they do here.
    auto job = [&](const std::string& rel, std::function<bool()> write) {
        manifest << rel << "\n";
        files.push_back(rel);
        jobs.push_back([rel, write = std::move(write), &logMutex] {
            const auto t0 = std::chrono::steady_clock::now();
            const bool ok = write();
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            // RESGEN_TIMING=1 names the slow files: generation runs in every build.
            if (std::getenv("RESGEN_TIMING") && ms > 20) std::fprintf(stderr, "%8.1f ms %s\n", ms, rel.c_str());
            if (ok) return true;
            std::lock_guard<std::mutex> lock(logMutex);
            std::fprintf(stderr, "resgen: cannot write %s\n", rel.c_str());
            return false;
        });
    };
    for (const std::string& p : plan.pictures) job(p, [&out, p] { return writePicture(out, p); });
    for (const auto& [plist, s] : plan.sheets) {
        // The sheet is captured by reference into the finished plan, which is not changed from
        // here on. Its picture is written by the same job, so it gets a manifest line and a
        // directory entry but no job of its own.
        job(plist, [&out, plist = plist, &s = s] { return writeSheet(out, plist, s); });
        manifest << s.picture << "\n";
        files.push_back(s.picture);
    }
    for (const auto& [json, a] : plan.armatures) job(json, [&out, json = json, &a = a] { return writeArmature(out, json, a); });
    for (const std::string& snd : plan.sounds)
        job(snd, [&out, snd] { return endsWith(snd, ".wav") ? writeWav(out / snd, snd) : writeMp3(out / snd); });
    // Directories first, so that threads never race to make the same one.
    for (const std::string& f : files) fs::create_directories((out / f).parent_path());
    const int failures = runAll(jobs);
    // The manifest lists what was planned, in the order of registration, and is written even if
    // some jobs failed; the exit code tells of those.
    writeFile(out / "resgen-manifest.txt", manifest.str());

    // Runs after runAll has joined its threads, so no drawing still uses a font, and before
    // TTF_Quit, since fonts have to be closed while the library is still up.
    art::closeFonts();
    TTF_Quit();
    IMG_Quit();
    std::printf("resgen: %zu pictures, %zu sheets, %zu armatures, %zu sounds in %s\n", plan.pictures.size(),
                plan.sheets.size(), plan.armatures.size(), plan.sounds.size(), out.string().c_str());
    return failures == 0 ? 0 : 1;
}
