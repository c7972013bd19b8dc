// Writes placeholder resources for every file the game names: pictures with their own
// name drawn on them, frame lists with their sheets, armature descriptions, ".pvr.ccz"
// pictures and short sounds.
//   resgen <output dir> <table dir>...
// Table dirs are searched (recursively) for loadlist.csv, model.csv, skill.csv, item.csv
// and playerhead.csv, whose file and frame names join the list.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <zlib.h>

#include <algorithm>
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
#define RESGEN_FONT "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
#endif

namespace {

struct CatalogueEntry {
    const char* dir;
    const char* file;
};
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
struct Size {
    const char* name;
    int w, h;
};
const Size kSizes[] = {
#define PICTURE_SIZE(name, w, h) {name, w, h},
#include "tools/resgen/Sizes.inc"
#undef PICTURE_SIZE
};
const Size kDigitCells[] = {
#define DIGIT_CELL(name, w, h) {name, w, h},
#include "tools/resgen/Sizes.inc"
#undef DIGIT_CELL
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

const char* const kIconAtlases[] = {"itemIcon10", "petIcon10", "peopleIcon10"};

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}
bool startsWith(const std::string& s, const std::string& head) { return s.compare(0, head.size(), head) == 0; }
std::string baseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
std::string stripExt(const std::string& name, const std::string& ext) {
    return endsWith(name, ext) ? name.substr(0, name.size() - ext.size()) : name;
}
uint32_t hashOf(const std::string& s) {
    uint32_t h = 2166136261u;
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return h;
}
bool isPictureName(const std::string& f) {
    return endsWith(f, ".png") || endsWith(f, ".jpg") || endsWith(f, ".pvr.ccz");
}

// ---- what to write

struct Sheet {
    std::string picture;
    std::set<std::string> frames;
    int cellW = 96, cellH = 96;
};
struct ArmatureFiles {
    std::string name;
    std::string plist;  // the sheet holding the bone frames
};

struct Plan {
    std::set<std::string> pictures;               // plain pictures
    std::map<std::string, Sheet> sheets;          // by frame list path
    std::map<std::string, ArmatureFiles> armatures;  // by description path
    std::set<std::string> sounds;

    Sheet& sheet(const std::string& plist, const std::string& picture) {
        Sheet& s = sheets[plist];
        if (s.picture.empty()) s.picture = picture;
        return s;
    }
    void armature(const std::string& json, const std::string& plist, const std::string& picture) {
        const std::string name = stripExt(baseName(json), ".ExportJson");
        armatures[json] = ArmatureFiles{name, plist};
        Sheet& s = sheet(plist, picture);
        s.cellW = 100;
        s.cellH = 120;
        s.frames.insert(name + "_body.png");
        s.frames.insert(name + "_head.png");
    }
    // Animation frames "<base>0.png" .. "<base>7.png", as the frame animations ask for them.
    void numbered(const std::string& plist, const std::string& picture, std::string base) {
        Sheet& s = sheet(plist, picture);
        for (int i = 0; i < 8; ++i) s.frames.insert(base + std::to_string(i) + ".png");
    }
};

// ---- CSV tables (plain comma-separated, header first; quotes are honoured)

std::vector<std::string> csvFields(const std::string& line) {
    std::vector<std::string> out;
    std::string cur;
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') { cur += '"'; ++i; }
            else if (c == '"') quoted = false;
            else cur += c;
        } else if (c == '"' && cur.empty()) quoted = true;
        else if (c == ',') { out.push_back(cur); cur.clear(); }
        else if (c == '\r' || c == '\n') break;
        else cur += c;
    }
    out.push_back(cur);
    for (auto& f : out) {
        const size_t a = f.find_first_not_of(' ');
        f = a == std::string::npos ? "" : f.substr(a, f.find_last_not_of(' ') - a + 1);
    }
    return out;
}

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
            if (!std::getline(in, line)) continue;
            const auto header = csvFields(line);
            while (std::getline(in, line)) {
                const auto fields = csvFields(line);
                std::map<std::string, std::string> row;
                for (size_t i = 0; i < header.size() && i < fields.size(); ++i) row.emplace(header[i], fields[i]);
                rows.push_back(std::move(row));
            }
            return rows;
        }
    }
    return rows;
}

std::string cell(const std::map<std::string, std::string>& row, const char* column) {
    auto it = row.find(column);
    return it == row.end() ? "" : it->second;
}

// ---- building the plan

void planCatalogue(Plan& plan) {
    std::set<std::string> files;
    for (const auto& e : kCatalogue) {
        const std::string path = std::string(e.dir) + e.file;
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
            if (plan.sheets.count(f)) continue;
            const std::string base = stripExt(f, ".plist");
            std::string anim = baseName(base);
            if (endsWith(anim, "0")) anim.pop_back();
            plan.numbered(f, base + ".png", anim);
        }
    }
    std::set<std::string> sheetPictures;
    for (const auto& [plist, s] : plan.sheets) sheetPictures.insert(s.picture);
    for (const std::string& f : files) {
        if (endsWith(f, ".mp3") || endsWith(f, ".wav") || endsWith(f, ".ogg")) plan.sounds.insert(f);
        else if (isPictureName(f) && !sheetPictures.count(f)) plan.pictures.insert(f);
    }
    // Frames looked up by name: the hub's sheet carries them (the hub and the map load it).
    Sheet& hub = plan.sheet("ui2/PrimaryCity/mainCity0.plist", "ui2/PrimaryCity/mainCity0.png");
    for (const char* frame : kLiteralFrames) {
        const std::string name = frame;
        if (!endsWith(name, ".png")) continue;
        bool atlas = false;
        for (const char* a : kIconAtlases)
            if (startsWith(name, a)) atlas = true;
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
        for (int n = f.first; n <= f.last; ++n) s.frames.insert(f.prefix + std::to_string(n) + ".png");
    }
}

void planIconAtlases(Plan& plan, const std::vector<fs::path>& tableDirs) {
    std::map<std::string, Sheet*> atlases;
    for (const char* a : kIconAtlases) {
        Sheet& s = plan.sheet(std::string(a) + ".plist", std::string(a) + ".png");
        s.cellW = s.cellH = 100;
        const std::string p = a;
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
    for (const auto& row : readTable(tableDirs, "item.csv"))
        if (!cell(row, "Icon").empty()) atlases["itemIcon10"]->frames.insert(cell(row, "Icon"));
    for (const auto& row : readTable(tableDirs, "model.csv"))
        if (!cell(row, "icon").empty()) atlases["petIcon10"]->frames.insert(cell(row, "icon"));
    for (const auto& row : readTable(tableDirs, "playerhead.csv"))
        if (!cell(row, "face").empty()) atlases["peopleIcon10"]->frames.insert(cell(row, "face"));
}

void planTables(Plan& plan, const std::vector<fs::path>& tableDirs) {
    for (const auto& row : readTable(tableDirs, "loadlist.csv")) {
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
        plan.armature("pet/" + name + ".ExportJson", "pet/" + name + ".plist", "pet/" + name + ".pvr.ccz");
        // Screens outside battle use the "<name>0" sheet of the same description.
        Sheet& other = plan.sheet("pet/" + name + "0.plist", "pet/" + name + "0.png");
        other.cellW = 100;
        other.cellH = 120;
        other.frames.insert(name + "_body.png");
        other.frames.insert(name + "_head.png");
    }
    for (const auto& row : readTable(tableDirs, "skill.csv"))
        for (const char* col : {"SkillEffect", "SkillFlyEffect", "UnderAttackEffect", "ReleaseEffect"}) {
            const std::string name = cell(row, col);
            if (name.empty() || name == "0") continue;
            plan.numbered("effect/" + name + ".plist", "effect/" + name + ".pvr.ccz", name);
        }
    // A catalogue armature's description may also be loaded with a ".pvr.ccz" sheet.
    for (const auto& [json, a] : plan.armatures)
        if (startsWith(json, "pet/") && !plan.sheets.count("pet/" + a.name + ".plist")) {
            Sheet& s = plan.sheet("pet/" + a.name + ".plist", "pet/" + a.name + ".pvr.ccz");
            s.cellW = 100;
            s.cellH = 120;
            s.frames.insert(a.name + "_body.png");
            s.frames.insert(a.name + "_head.png");
        }
}

// ---- drawing

TTF_Font* gFont = nullptr;

SDL_Color colourFor(const std::string& name) {
    const uint32_t h = hashOf(name);
    return SDL_Color{Uint8(60 + (h & 0x7f)), Uint8(60 + ((h >> 8) & 0x7f)), Uint8(60 + ((h >> 16) & 0x7f)), 255};
}

void fillRect(SDL_Surface* s, int x, int y, int w, int h, SDL_Color c) {
    SDL_Rect r{x, y, w, h};
    SDL_FillRect(s, &r, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
}

void drawText(SDL_Surface* target, const std::string& text, const SDL_Rect& box) {
    if (!gFont || text.empty() || box.w < 4 || box.h < 4) return;
    SDL_Surface* t = TTF_RenderUTF8_Blended(gFont, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!t) return;
    const float scale = std::min({1.0f, float(box.w - 2) / float(t->w), float(box.h - 2) / float(t->h)});
    SDL_Rect dst{box.x + (box.w - int(t->w * scale)) / 2, box.y + (box.h - int(t->h * scale)) / 2,
                 std::max(1, int(t->w * scale)), std::max(1, int(t->h * scale))};
    SDL_SetSurfaceBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_BlitScaled(t, nullptr, target, &dst);
    SDL_FreeSurface(t);
}

void drawTile(SDL_Surface* s, const SDL_Rect& r, const std::string& label) {
    const SDL_Color c = colourFor(label);
    fillRect(s, r.x, r.y, r.w, r.h, SDL_Color{Uint8(c.r / 2), Uint8(c.g / 2), Uint8(c.b / 2), 255});
    const int b = std::min({2, r.w / 4, r.h / 4});
    fillRect(s, r.x + b, r.y + b, r.w - 2 * b, r.h - 2 * b, c);
    drawText(s, label, SDL_Rect{r.x + b, r.y + b, r.w - 2 * b, r.h - 2 * b});
}

SDL_Surface* newSurface(int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (s) SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 0, 0, 0));
    return s;
}

void sizeFor(const std::string& path, int& w, int& h) {
    const std::string name = baseName(path);
    for (const auto& s : kSizes)
        if (name == s.name) { w = s.w; h = s.h; return; }
    auto has = [&](const char* word) { return name.find(word) != std::string::npos; };
    if (endsWith(name, ".jpg")) { w = 1280; h = 960; }
    else if (has("btn") || has("Btn") || has("button") || has("Button")) { w = 180; h = 72; }
    else if (has("icon") || has("Icon")) { w = 80; h = 80; }
    else if (has("Frame") || has("frame") || has("Box") || has("box")) { w = 300; h = 200; }
    else if (has("Bg") || has("bg") || has("BG") || has("Floor") || has("back")) { w = 480; h = 320; }
    else if (startsWith(name, "chr") || has("Title") || has("Font")) { w = 160; h = 48; }
    else if (has("star") || has("Star")) { w = 48; h = 48; }
    else { w = 128; h = 96; }
}

// ---- writing

bool writeFile(const fs::path& path, const std::string& data) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), std::streamsize(data.size()));
    return bool(out);
}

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
    le32(pvr, 'r' | 'g' << 8 | 'b' << 16 | uint32_t('a') << 24);
    le32(pvr, 0x08080808);
    le32(pvr, 0);  // colour space
    le32(pvr, 0);  // channel type
    le32(pvr, uint32_t(s->h));
    le32(pvr, uint32_t(s->w));
    le32(pvr, 1);  // depth
    le32(pvr, 1);  // surfaces
    le32(pvr, 1);  // faces
    le32(pvr, 1);  // mipmaps
    le32(pvr, 0);  // metadata
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < s->w; ++x) {
            const uint8_t* p = row + 4 * x;
            const unsigned a = p[3];
            pvr += char(p[0] * a / 255);
            pvr += char(p[1] * a / 255);
            pvr += char(p[2] * a / 255);
            pvr += char(a);
        }
    }
    SDL_UnlockSurface(s);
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
    be32(out, uint32_t(pvr.size()));
    out += packed;
    return writeFile(path, out);
}

bool savePicture(const fs::path& path, SDL_Surface* s) {
    fs::create_directories(path.parent_path());
    const std::string p = path.string();
    if (endsWith(p, ".pvr.ccz")) return writePvrCcz(path, s);
    if (endsWith(p, ".jpg")) return IMG_SaveJPG(s, p.c_str(), 85) == 0;
    return IMG_SavePNG(s, p.c_str()) == 0;
}

bool writePicture(const fs::path& out, const std::string& rel) {
    const std::string name = baseName(rel);
    for (const auto& d : kDigitCells)
        if (name == d.name) {
            // A row of glyph cells starting at '.', as the digit labels read them.
            const int count = 14;
            SDL_Surface* s = newSurface(d.w * count, d.h);
            for (int i = 0; i < count; ++i)
                drawTile(s, SDL_Rect{i * d.w, 0, d.w, d.h}, std::string(1, char('.' + i)));
            const bool ok = savePicture(out / rel, s);
            SDL_FreeSurface(s);
            return ok;
        }
    int w, h;
    sizeFor(rel, w, h);
    SDL_Surface* s = newSurface(w, h);
    if (!s) return false;
    drawTile(s, SDL_Rect{0, 0, w, h}, stripExt(stripExt(name, ".png"), ".pvr.ccz"));
    const bool ok = savePicture(out / rel, s);
    SDL_FreeSurface(s);
    return ok;
}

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

bool writeSheet(const fs::path& out, const std::string& plist, const Sheet& sheet) {
    const int perRow = std::max(1, std::min(int(sheet.frames.size()), 1024 / sheet.cellW));
    const int rows = std::max(1, (int(sheet.frames.size()) + perRow - 1) / perRow);
    const int W = perRow * sheet.cellW, H = rows * sheet.cellH;
    SDL_Surface* s = newSurface(W, H);
    if (!s) return false;
    std::ostringstream x;
    x << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\">\n<dict>\n<key>frames</key>\n<dict>\n";
    int i = 0;
    for (const std::string& frame : sheet.frames) {
        const int fx = (i % perRow) * sheet.cellW, fy = (i / perRow) * sheet.cellH;
        drawTile(s, SDL_Rect{fx, fy, sheet.cellW, sheet.cellH}, stripExt(frame, ".png"));
        x << "<key>" << xmlEscape(frame) << "</key>\n<dict>\n"
          << "<key>frame</key><string>{{" << fx << "," << fy << "},{" << sheet.cellW << "," << sheet.cellH
          << "}}</string>\n<key>offset</key><string>{0,0}</string>\n<key>rotated</key><false/>\n"
          << "<key>sourceColorRect</key><string>{{0,0},{" << sheet.cellW << "," << sheet.cellH << "}}</string>\n"
          << "<key>sourceSize</key><string>{" << sheet.cellW << "," << sheet.cellH << "}</string>\n</dict>\n";
        ++i;
    }
    const std::string texture = baseName(sheet.picture);
    x << "</dict>\n<key>metadata</key>\n<dict>\n<key>format</key><integer>2</integer>\n"
      << "<key>realTextureFileName</key><string>" << xmlEscape(texture) << "</string>\n"
      << "<key>size</key><string>{" << W << "," << H << "}</string>\n"
      << "<key>textureFileName</key><string>" << xmlEscape(texture) << "</string>\n</dict>\n</dict>\n</plist>\n";
    const bool ok = savePicture(out / sheet.picture, s) && writeFile(out / plist, x.str());
    SDL_FreeSurface(s);
    return ok;
}

std::string jsonText(const std::string& s) {
    std::string o = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') o += '\\';
        o += c;
    }
    return o + "\"";
}

// Armatures whose idle movement fires an event at the end of each pass.
struct ArmatureEvent {
    const char* armature;
    const char* event;
};
constexpr ArmatureEvent kArmatureEvents[] = {
    {"loginAnimation", "loginover"},   // the title scene reveals its enter button on it
};

// Two bones; "daiji" (index 0) is a looping idle bob, "gongji" a short lunge.
bool writeArmature(const fs::path& out, const std::string& json, const ArmatureFiles& a) {
    const std::string n = jsonText(a.name), body = jsonText(a.name + "_body.png"), head = jsonText(a.name + "_head.png");
    std::string events;
    for (const auto& e : kArmatureEvents)
        if (a.name == e.armature)
            events += std::string(events.empty() ? "" : ", ") + "{\"frame\": 24, \"name\": " + jsonText(e.event) +
                      ", \"bone\": \"body\"}";
    std::ostringstream j;
    j << "{\n  \"frameRate\": 24,\n  \"armatures\": [{\n    \"name\": " << n << ",\n"
      << "    \"bones\": [\n"
      << "      {\"name\": \"body\", \"z\": 0, \"y\": 60, \"displays\": [{\"frame\": " << body << "}], \"display\": 0},\n"
      << "      {\"name\": \"head\", \"parent\": \"body\", \"z\": 1, \"y\": 90, \"displays\": [{\"frame\": " << head
      << "}], \"display\": 0}\n    ],\n"
      << "    \"movements\": [\n"
      << "      {\"name\": \"daiji\", \"duration\": 24, \"loop\": true, \"bones\": [\n"
      << "        {\"name\": \"body\", \"frames\": [{\"frame\": 0, \"y\": 60}, {\"frame\": 12, \"y\": 66}, {\"frame\": 24, \"y\": 60}]},\n"
      << "        {\"name\": \"head\", \"frames\": [{\"frame\": 0, \"rotation\": 0}, {\"frame\": 12, \"rotation\": 4}, {\"frame\": 24, \"rotation\": 0}]}\n"
      << "      ]" << (events.empty() ? "" : ", \"events\": [" + events + "]") << "},\n"
      << "      {\"name\": \"gongji\", \"duration\": 18, \"loop\": false, \"bones\": [\n"
      << "        {\"name\": \"body\", \"frames\": [{\"frame\": 0, \"x\": 0, \"y\": 60}, {\"frame\": 9, \"x\": 40, \"y\": 60}, {\"frame\": 18, \"x\": 0, \"y\": 60}]}\n"
      << "      ]}\n    ]\n  }]\n}\n";
    return writeFile(out / json, j.str());
}

// Mono 16-bit PCM tone.
bool writeWav(const fs::path& path, const std::string& name) {
    const int rate = 22050, samples = rate / 4;
    const double freq = 330.0 + double(hashOf(name) % 440);
    std::string data;
    for (int i = 0; i < samples; ++i) {
        const double env = std::min(1.0, std::min(i, samples - i) / 400.0);
        const int16_t v = int16_t(6000 * env * std::sin(2 * M_PI * freq * i / rate));
        data += char(v & 0xff);
        data += char((v >> 8) & 0xff);
    }
    std::string o = "RIFF";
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
        o += char(0xFF); o += char(0xFB); o += char(0x90); o += char(0xC0);
        o.append(417 - 4, '\0');
    }
    return writeFile(path, o);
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
    if (TTF_Init() != 0) std::fprintf(stderr, "resgen: no fonts (%s); pictures stay unlabelled\n", TTF_GetError());
    else gFont = TTF_OpenFont(RESGEN_FONT, 18);
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);

    Plan plan;
    planCatalogue(plan);
    planSceneLists(plan);
    planExtras(plan);
    planIconAtlases(plan, tableDirs);
    planTables(plan, tableDirs);
    // A picture that is a sheet's picture is written with the sheet.
    for (const auto& [plist, s] : plan.sheets) plan.pictures.erase(s.picture);

    int failures = 0;
    std::ostringstream manifest;
    auto note = [&](bool ok, const std::string& rel) {
        if (!ok) {
            ++failures;
            std::fprintf(stderr, "resgen: cannot write %s\n", rel.c_str());
        }
        manifest << rel << "\n";
    };
    for (const std::string& p : plan.pictures) note(writePicture(out, p), p);
    for (const auto& [plist, s] : plan.sheets) {
        note(writeSheet(out, plist, s), plist);
        manifest << s.picture << "\n";
    }
    for (const auto& [json, a] : plan.armatures) note(writeArmature(out, json, a), json);
    for (const std::string& snd : plan.sounds)
        note(endsWith(snd, ".wav") ? writeWav(out / snd, snd) : writeMp3(out / snd), snd);
    writeFile(out / "resgen-manifest.txt", manifest.str());

    if (gFont) TTF_CloseFont(gFont);
    TTF_Quit();
    IMG_Quit();
    std::printf("resgen: %zu pictures, %zu sheets, %zu armatures, %zu sounds in %s\n", plan.pictures.size(),
                plan.sheets.size(), plan.armatures.size(), plan.sounds.size(), out.string().c_str());
    return failures == 0 ? 0 : 1;
}
