/*
 * Checks the catalogue of resource paths against the files the build generates. Some tests walk
 * res::all() to compare the parts of each path, find duplicates and look for the file on disk.
 * Another covers names that the sceneres functions put together from a short name. The generated
 * resources have to exist before these tests run.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "data/SceneResourceLists.h"
#include "util/ResourcePaths.h"

namespace {

// Read during static initialisation, as the globals' constructors may do.
const std::string kEarly = res::ui2_general_GBg_png.str() + "|" + res::frame_iconLock_png.str();

const std::filesystem::path kGenerated = std::filesystem::path(BUILD_DIR) / "res";

// Initialisation order between source files is unspecified in C++, so kEarly holds the right text
// only if the catalogue does not depend on its own constructors having run first. The second name
// also covers an entry without a directory.
TEST(ResourceCatalogue, IsCompleteDuringStaticInitialisation) {
    EXPECT_EQ(kEarly, "ui2/general/GBg.png|iconLock.png");
}

TEST(ResourceCatalogue, EveryPathIsItsDirectoryFollowedByItsFile) {
    std::set<std::string> seen;
    for (const res::Path* p : res::all()) {
        EXPECT_EQ(p->str(), std::string(p->dir()) + p->file());
        // The insert reports false when the text is already in the set, so two entries with the
        // same path are caught.
        EXPECT_TRUE(seen.insert(p->str()).second) << "listed twice: " << p->str();
    }
    EXPECT_EQ(res::ui2_Sweep_select8_png.str(), "ui2/Sweep/select8.png");
    // Numbered series are kept as printf patterns, with the %d still in the text.
    EXPECT_EQ(res::ui2_FuncGuide_fgCircle_d_png.str(), "ui2/FuncGuide/fgCircle%d.png");
    EXPECT_EQ(res::pet_qingyechong_bianyi_0_plist.str(), "pet/qingyechong(bianyi)0.plist");
    EXPECT_EQ(res::ui2_newbieguide_LightCircle_ExportJson.str(), "ui2/newbieguide/LightCircle.ExportJson");
    EXPECT_EQ(res::txtTenThousand.str(), "万");
    EXPECT_FALSE(res::frame_qianL_png.isFile());
}

TEST(ResourceCatalogue, EveryPathHasAGeneratedFile) {
    int files = 0;
    for (const res::Path* p : res::all()) {
        // Entries that are not files, and patterns such as "fgCircle%d.png", have no single file
        // to look for.
        if (!p->isFile() || p->str().find('%') != std::string::npos) continue;
        ++files;
        EXPECT_TRUE(std::filesystem::is_regular_file(kGenerated / p->str())) << p->str();
    }
    // Guards the loop above, which would pass without checking anything if the catalogue were
    // empty or its entries were skipped.
    EXPECT_GT(files, 880);
}

TEST(ResourceCatalogue, SceneListFilesAreGenerated) {
    for (const char* name : {"Kaichangdonghua", "Zhaoshumingpai", "fanshang", "texietexiao", "texietexiao1",
                             "suduxian", "suduxian1"}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(kGenerated / sceneres::effectPicture(name))) << name;
        EXPECT_TRUE(std::filesystem::is_regular_file(kGenerated / sceneres::effectFrameList(name))) << name;
    }
    // Here the 0 is already part of the name, and both files lie directly in the resource root.
    for (const char* name : {"shanghai0", "miss0", "baoji0"}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(kGenerated / (std::string(name) + ".plist"))) << name;
        EXPECT_TRUE(std::filesystem::is_regular_file(kGenerated / (std::string(name) + ".png"))) << name;
    }
    for (const char* region : {"qingsongsenlin", "shuanghudao"}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(kGenerated / sceneres::regionPicture(region))) << region;
        EXPECT_TRUE(std::filesystem::is_regular_file(kGenerated / sceneres::regionFrameList(region))) << region;
        EXPECT_TRUE(std::filesystem::is_regular_file(kGenerated / sceneres::regionDescription(region))) << region;
    }
    // Catalogue pets are loaded by battle with their ".pvr.ccz" sheet and elsewhere with "0.png".
    EXPECT_TRUE(std::filesystem::is_regular_file(kGenerated / sceneres::petPicture("qingyechong")));
    EXPECT_TRUE(std::filesystem::is_regular_file(kGenerated / sceneres::petFrameList("qingyechong")));
    // Both series count from 1 to 10, with no leading zero and no number 0.
    for (int n = 1; n <= 10; ++n) {
        EXPECT_TRUE(std::filesystem::is_regular_file(kGenerated / ("ui2/levelScene/line" + std::to_string(n) + ".png")));
        EXPECT_TRUE(std::filesystem::is_regular_file(kGenerated / ("ui2/explore/chapterDis" + std::to_string(n) + ".png")));
    }
}

}  // namespace
