// The sample resources the build writes: every kind decodes as the engine reads it.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/CSVParse.h"
#include "data/SceneResourceLists.h"
#include "engine/ArmatureData.h"
#include "engine/ArmatureDataManager.h"
#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/PropertyList.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "util/GlobalEntity.h"
#include "util/ResourcePaths.h"

namespace {

const std::filesystem::path kRes = std::filesystem::path(BUILD_DIR) / "res";

// Returns the non-empty lines of the generator's manifest, each a path relative to kRes. A missing
// manifest gives an empty list and no error, so tests that loop over it also check a minimum count
// at the end.
std::vector<std::string> manifest() {
    std::vector<std::string> out;
    std::ifstream in(kRes / "resgen-manifest.txt");
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(line);
    return out;
}

// The sizes are compared first because the subtraction is unsigned: for a string shorter than the
// tail it would wrap round to a huge position and compare would throw.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Looks up resources in the build's output alone. Search paths, armatures and frames live in
// singletons shared by the whole test program, so the caches are emptied before each test and the
// search paths are put back afterwards.
class Generated : public ::testing::Test {
protected:
    // Initialised when the fixture is constructed, thus before SetUp replaces the search paths.
    std::vector<std::string> saved = engine::FileUtils::instance().searchPaths();
    void SetUp() override {
        engine::FileUtils::instance().setSearchPaths({kRes.string() + "/"});
        engine::ArmatureDataManager::instance().removeAll();
        engine::SpriteFrameCache::instance().removeSpriteFrames();
    }
    void TearDown() override { engine::FileUtils::instance().setSearchPaths(saved); }
};

TEST_F(Generated, EveryPictureDecodes) {
    int pictures = 0, pvr = 0;
    for (const std::string& f : manifest()) {
        // The manifest also lists files that are not pictures. The full ".pvr.ccz" ending is
        // matched, so another kind of ".ccz" file would not be taken for a picture.
        if (!endsWith(f, ".png") && !endsWith(f, ".jpg") && !endsWith(f, ".pvr.ccz")) continue;
        engine::Image image;
        std::string error;
        ASSERT_TRUE(engine::decodeImageFile((kRes / f).string(), image, error)) << f << ": " << error;
        EXPECT_GT(image.width, 0) << f;
        if (endsWith(f, ".pvr.ccz")) {
            ++pvr;
            // The packed textures must be flagged as premultiplied, since blending has to know
            // whether the colours are already multiplied by alpha.
            EXPECT_TRUE(image.premultiplied) << f;
        }
        ++pictures;
    }
    // An empty or shortened manifest would leave the loop with little to do and still pass, hence
    // the minimum counts.
    EXPECT_GT(pictures, 800);
    EXPECT_GT(pvr, 20);
}

TEST_F(Generated, KnownSizesAreKept) {
    engine::Image image;
    std::string error;
    ASSERT_TRUE(engine::decodeImageFile((kRes / res::ui2_general_bgPopupFrame_png.str()).string(), image, error));
    EXPECT_EQ(image.width, 635);
    EXPECT_EQ(image.height, 313);
    ASSERT_TRUE(engine::decodeImageFile((kRes / res::ui2_character_digits1_png.str()).string(), image, error));
    EXPECT_EQ(image.height, 36);   // read in cells 30 high, and 36 by the icons
    // The width must divide into whole columns of 20 pixels: 200 would give 10 columns, while 210
    // would leave half a one.
    EXPECT_EQ(image.width % 20, 0);
}

TEST_F(Generated, EveryFrameListLoadsItsFramesAndEveryDescriptionParses) {
    auto& frames = engine::SpriteFrameCache::instance();
    int lists = 0, descriptions = 0;
    for (const std::string& f : manifest()) {
        if (endsWith(f, ".plist")) {
            // The count is taken before each load because only growth proves that this list added
            // frames. The list is removed again right after, so a frame name that also occurs in a
            // later list is new once more when that one is loaded.
            const size_t before = frames.count();
            frames.addSpriteFramesWithFile(f);
            EXPECT_GT(frames.count(), before) << f;
            frames.removeSpriteFramesFromFile(f);
            ++lists;
        } else if (endsWith(f, ".ExportJson")) {
            std::vector<engine::ArmatureData> data;
            std::string error;
            auto text = engine::FileUtils::instance().getFileData(f);
            ASSERT_TRUE(text.has_value()) << f;
            ASSERT_TRUE(engine::parseArmatureJson(*text, data, error)) << f << ": " << error;
            ASSERT_FALSE(data[0].movements.empty()) << f;
            // The first movement in each description has to be the looping "daiji".
            EXPECT_EQ(data[0].movements[0].name, "daiji") << f;
            EXPECT_TRUE(data[0].movements[0].loop) << f;
            ++descriptions;
        }
    }
    EXPECT_GT(lists, 100);
    EXPECT_GT(descriptions, 30);
    // The frames are gone by now, so textures that were loaded only for them can be dropped before
    // the next test.
    engine::TextureCache::instance().removeUnusedTextures();
}

// Frames are cached by name alone: a name in two sheets leaves with whichever goes first.
TEST_F(Generated, TheHubSheetSharesNoFrameWithTheIconSheets) {
    // Reads the frame names straight from the list, without the frame cache, where equal names
    // from two sheets could not be told apart. An unreadable file or one without a "frames"
    // dictionary gives an empty result.
    auto framesOf = [](const std::string& plist) {
        std::vector<std::string> names;
        auto root = engine::readPlistFile(plist);
        if (root && (*root)["frames"].isDict())
            for (const auto& kv : (*root)["frames"].dict()) names.push_back(kv.first);
        return names;
    };
    const std::vector<std::string> hub = framesOf("ui2/PrimaryCity/mainCity0.plist");
    // An empty list would share no name with anything and make the comparison pass for nothing, so
    // the hub and each atlas must have frames.
    ASSERT_FALSE(hub.empty());
    for (const char* atlas : {"petIcon10", "itemIcon10", "peopleIcon10"}) {
        const std::vector<std::string> icons = framesOf(std::string(atlas) + ".plist");
        ASSERT_FALSE(icons.empty()) << atlas;
        for (const std::string& name : icons)
            EXPECT_EQ(std::count(hub.begin(), hub.end(), name), 0) << name << " is in " << atlas << " and the hub's sheet";
    }
}

TEST_F(Generated, ArmatureSheetsHoldTheFramesTheirBonesShow) {
    auto& manager = engine::ArmatureDataManager::instance();
    // Registers the picture, the frame list and the description together. The bones then name
    // their frames as text, and each name must be found in the frame cache that the same call
    // filled.
    ASSERT_TRUE(manager.addArmatureFileInfo(sceneres::petPicture("qingyechong"), sceneres::petFrameList("qingyechong"),
                                            sceneres::petDescription("qingyechong")));
    auto data = manager.armatureData("qingyechong");
    ASSERT_TRUE(data);
    for (const auto& bone : data->bones)
        for (const auto& d : bone.displays)
            EXPECT_NE(engine::SpriteFrameCache::instance().spriteFrameByName(d.frame), nullptr) << d.frame;
    manager.removeArmatureFileInfo(sceneres::petDescription("qingyechong"));
}

TEST_F(Generated, AnimationSheetsCountTheirNumberedFrames) {
    // The first argument is the frame list and the second the name that its numbered frames begin
    // with, without the number: "shanghai" for "shanghai0.plist".
    EXPECT_EQ(GlobalEntity::GetFramesCount("effect/Kaichangdonghua.plist", "Kaichangdonghua"), 8);
    EXPECT_EQ(GlobalEntity::GetFramesCount("shanghai0.plist", "shanghai"), 8);
    // The battle result's star plays "warResult1.png" to "warResult15.png" of this sheet.
    EXPECT_EQ(GlobalEntity::GetFramesCount(res::effect_uiEffect_warResult0_plist.c_str(), "warResult"), 16);
}

TEST_F(Generated, EverySoundLoadsInTheMixer) {
    // SDL chooses its audio driver when the subsystem starts, so the hint has to be set before
    // that. The dummy driver lets the test run on a machine without sound hardware.
    SDL_SetHint("SDL_AUDIODRIVER", "dummy");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    const bool opened = Mix_OpenAudio(22050, MIX_DEFAULT_FORMAT, 2, 1024) == 0;
    if (!opened) {
        // The skip below returns at once and would bypass the clean-up at the end, so the
        // subsystem is shut down here first.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        GTEST_SKIP() << "no audio device: " << Mix_GetError();
    }
    int sounds = 0;
    for (const res::Path* p : res::all()) {
        const std::string f = p->str();
        if (!endsWith(f, ".mp3") && !endsWith(f, ".wav")) continue;
        const std::string full = (kRes / f).string();
        // Each sound is loaded both ways, as streamed music and as a fully decoded chunk, because
        // SDL_mixer handles the two separately and a file could work in only one of them.
        Mix_Music* music = Mix_LoadMUS(full.c_str());
        EXPECT_NE(music, nullptr) << f << ": " << Mix_GetError();
        if (music) Mix_FreeMusic(music);
        // Chunks are converted to the format of the open device while loading, so Mix_OpenAudio
        // must have succeeded before this.
        Mix_Chunk* chunk = Mix_LoadWAV(full.c_str());
        EXPECT_NE(chunk, nullptr) << f << ": " << Mix_GetError();
        if (chunk) Mix_FreeChunk(chunk);
        ++sounds;
    }
    // An exact count, so adding a sound to the catalogue or taking one out means changing this
    // number too.
    EXPECT_EQ(sounds, 24);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

TEST_F(Generated, TableNamedFilesExist) {
    // The tables are read from the source tree, while the files they name are looked for under
    // kRes below. TearDown restores the saved paths.
    engine::FileUtils::instance().setSearchPaths({std::string(SOURCE_DIR) + "/res/"});
    std::vector<std::string> want;
    CSVParse csv;
    csv.initWidthFile("loadlist.csv");
    while (csv.Next()) {
        const std::string type = csv.Read("type"), name = csv.Read("name");
        // The type decides which files a row stands for: a picture, a picture with its frame list,
        // those two with an armature description, or one packed texture. A row of type 2 named "x"
        // wants "x0.png" and "x0.plist". Other types add nothing.
        if (type == "1") want.push_back(name + "0.png");
        if (type == "2") want.insert(want.end(), {name + "0.png", name + "0.plist"});
        if (type == "3") want.insert(want.end(), {name + "0.png", name + "0.plist", name + ".ExportJson"});
        if (type == "5") want.push_back(name + ".pvr.ccz");
    }
    // The same parser is loaded with the next table, so the loop over the previous one must be
    // finished by now.
    csv.initWidthFile("model.csv");
    while (csv.Next()) {
        const std::string name = csv.Read("donghuawenjian");
        // An empty cell means the row has no animation. Without this check the helpers would build
        // paths from an empty name, and the test would report files that nobody asked for.
        if (name.empty()) continue;
        want.insert(want.end(), {sceneres::petPicture(name), sceneres::petFrameList(name), sceneres::petDescription(name)});
    }
    csv.initWidthFile("skill.csv");
    while (csv.Next())
        for (const char* col : {"SkillEffect", "SkillFlyEffect", "UnderAttackEffect", "ReleaseEffect"}) {
            const std::string name = csv.Read(col);
            if (name.empty()) continue;
            want.insert(want.end(), {sceneres::effectPicture(name), sceneres::effectFrameList(name)});
        }
    // If none of the tables yielded a name, the loop below would have nothing to check and would
    // pass.
    ASSERT_FALSE(want.empty());
    // Uses EXPECT, so one run reports all the missing files and not just the first.
    for (const std::string& f : want) EXPECT_TRUE(std::filesystem::is_regular_file(kRes / f)) << f;
    for (const char* atlas : {"petIcon10", "itemIcon10", "peopleIcon10"}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(kRes / (std::string(atlas) + ".plist"))) << atlas;
        EXPECT_TRUE(std::filesystem::is_regular_file(kRes / (std::string(atlas) + ".png"))) << atlas;
    }
}

}  // namespace
