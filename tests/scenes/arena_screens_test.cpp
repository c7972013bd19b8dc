// The arena, its history and the rankings drawn by the GL backend on an offscreen surface at the
// two screen shapes, from a player state like the local server's: each window, tab and pop-up is
// saved as a PNG under the build directory and passes the legibility check.
#include <filesystem>

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "engine/FileUtils.h"
#include "engine/GlRenderer.h"
#include "engine/Screenshot.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/testing/Legibility.h"
#include "engine/testing/TestSupport.h"
#include "net/NetDispatcher.h"
#include "scenes/battle/PKLayer.h"
#include "scenes/battle/PKnotes.h"
#include "scenes/battle/RankLayer.h"
#include "support/ScratchFiles.h"
#include "ui/PopUpButton.h"
#include "ui/PopupWindow.h"
#include "ui/StretchButton.h"
#include "util/TextureManager2.h"

namespace {

struct Shape {
    int width, height;
};

tagArenaUser rival(int id, const char* name, int photo, int level, int rank, int title) {
    tagArenaUser u;
    u.userId = id;
    u.nickname = name;
    u.photo = photo;
    u.level = level;
    u.arenaRank = rank;
    u.title = title;
    return u;
}

// The row types of the three rankings are separate, but each has a name and a value, so one
// template fills them.
template <class Row>
Row rankRow(const char* name, unsigned value) {
    Row r;
    r.name = name;
    r.value = value;
    return r;
}

class ArenaScreens : public ::testing::TestWithParam<Shape> {
protected:
    void SetUp() override {
        const std::vector<std::string> paths{std::string(BUILD_DIR) + "/res/", std::string(SOURCE_DIR) + "/res/"};
        scratch_.begin("arena-screens", &paths);
        dataDispatcher.LoadGameData();
        // The contexts are kept for the whole run, one for each shape, and release() gives up
        // ownership, so they are never destroyed. The slot depends on the width, 1280 or anything
        // else, so a third shape would need a slot of its own.
        static engine::OffscreenGlContext* contexts[2] = {nullptr, nullptr};
        auto& context = contexts[GetParam().width == 1280 ? 1 : 0];
        if (!context) context = engine::OffscreenGlContext::create(GetParam().width, GetParam().height).release();
        // A failure here skips the test body, but TearDown still runs, with harness_ empty.
        ASSERT_NE(context, nullptr) << "offscreen GL context";
        // OpenGL calls act on the context current on this thread, so this has to come before the
        // renderer is made.
        context->makeCurrent();
        harness_ = std::make_unique<engine::test::Harness>(engine::Size(GetParam().width, GetParam().height),
                                                           engine::Size(GetParam().width, GetParam().height));
        engine::Director::instance().setRenderer(engine::makeGlRenderer());
        dir_ = std::string(BUILD_DIR) + "/arena-shots/" + std::to_string(GetParam().width) + "x" +
               std::to_string(GetParam().height) + "/";
        // Missing parent directories are made too, and a directory left by an earlier run is
        // accepted.
        std::filesystem::create_directories(dir_);
        // The player is filled before a test opens its window, so the window finds finished lists
        // and needs no server.
        fillPlayer();
        scene_ = engine::Scene::create();
        stage_ = engine::Layer::create();
        scene_->addChild(stage_);
        harness_->run(scene_);
        harness_->stepFrames(2);
    }
    void TearDown() override {
        // The running scene goes first, and the caches that hold its frames and textures are
        // emptied after it. The context is still alive at that point, so textures can be freed in
        // it.
        engine::Director::instance().reset();
        engine::Director::instance().setRenderer(nullptr);
        harness_.reset();
        userLocalData.initData();
        netDispatcher.initData();
        TextureManager2::SharedTextureManager()->resetForTest();
        dataDispatcher.releaseEngineResources();
        engine::SpriteFrameCache::instance().removeSpriteFrames();
        engine::TextureCache::instance().removeAllTextures();
        scratch_.restore();
    }
    static void fillPlayer() {
        UserLocalData& u = userLocalData;
        u.initData();
        u.nickname = "Wanderer";
        u.level = 25;
        u.vip = 2;
        u.rank = 512;
        u.honor = 75;
        u.repute = 120;
        u.reputeTitle = 2;
        // The end is set from the player's own clock, so the cooldown is still running whenever
        // the tests are run.
        u.arenaCooldownEnd = u.getTimestamp() + 425;   // a fight a little while ago
        // The player is in his own list with the rank 512 and level 25 set above. Change these
        // together, or the picture will contradict itself.
        u.vArenaUser = {rival(5001, "Mira", 2, 20, 510, 3), rival(5002, "Oak", 4, 19, 511, 2),
                        rival(4001, "Wanderer", 3, 25, 512, 2), rival(5003, "Fen", 1, 17, 513, 1)};
        u.vArenaBattle.clear();
        // The fights cover the four pairs of direction and outcome, so each kind of history
        // sentence is drawn at least once.
        const std::tuple<const char*, int16_t, int16_t> fights[] = {
            {"Mira", 0, 0}, {"Oak", 1, 1}, {"Fen", 1, 0}, {"Bramble", 0, 1}, {"Juniper", 1, 0}};
        for (const auto& [name, direction, outcome] : fights) {
            ArenaBattleUnit r;
            r.name = name;
            r.value1 = direction;
            r.value2 = outcome;
            u.vArenaBattle.push_back(r);
        }
        const char* names[] = {"Mira", "Oak", "Wanderer", "Fen", "Bramble", "Juniper", "Thistle", "Heather", "Sorrel", "Yarrow"};
        // The levels fall from 40 to 31. The second list takes the names in reverse with values
        // from 120 down to 57, so the two tabs cannot be mistaken for each other in the pictures.
        for (unsigned i = 0; i < 10; ++i) {
            u.vLevelRank.push_back(rankRow<tagUserLevelRank>(names[i], 40 - i));
            u.vIllustratorRank.push_back(rankRow<tagUserIllustratorRank>(names[9 - i], 120 - 7 * i));
        }
        // A single row shows how the tab looks when nearly all its places are empty.
        u.vStarRank.push_back(rankRow<tagUserStarRank>("Fen", 90));
    }

    // The window settles, its frame is drawn and saved, and what it shows can be read.
    void shoot(const std::string& name, const engine::Node* window) {
        // Half a second lets the opening movement end, so the picture and the check see the window
        // at rest.
        harness_->advance(0.5);
        harness_->stepFrames(2);
        const std::string path = dir_ + name + ".png";
        // A picture that cannot be saved fails the test but does not stop it, so the legibility
        // check below still runs.
        EXPECT_TRUE(engine::saveScreenshot(path)) << path;
        engine::test::LegibilityOptions options;
        // The whole scene is handed to the check, and this narrows it to the window in question,
        // such as a pop-up lying over the arena.
        options.within = window;
        const engine::test::LegibilityReport report = engine::test::checkLegibility(scene_, options);
        EXPECT_TRUE(report.ok()) << name << " at " << GetParam().width << "x" << GetParam().height << ":\n" << report.text();
    }
    // The fatal assertion needs a function that returns nothing, and it ends this helper but not
    // the test that called it. A node that fails the tappable check is still tapped, so both
    // results are reported.
    void tapped(const engine::Node* node) {
        engine::test::LegibilityReport report;
        engine::test::checkTappable(node, report);
        EXPECT_TRUE(report.ok()) << report.text();
        ASSERT_TRUE(engine::test::tap(node));
    }
    template <class W>
    W* open(W* w) {
        stage_->addChild(w, 10000);
        return w;
    }

    std::unique_ptr<engine::test::Harness> harness_;
    // These two are plain pointers into the running scene, good from SetUp until TearDown resets
    // the director.
    engine::Scene* scene_ = nullptr;
    engine::Layer* stage_ = nullptr;
    std::string dir_;
    ScratchFiles scratch_;
};

}  // namespace

TEST_P(ArenaScreens, ArenaAndItsHistory) {
    PKLayer* arena = open(PKLayer::create());
    ASSERT_NE(arena, nullptr);
    // No server runs here, so the reply's handler is called by hand with an empty payload, and the
    // list comes from the filled player.
    arena->dataLoadOver(engine::Payload());   // the list as its reply leaves it
    ASSERT_TRUE(arena->inList());
    shoot("arena", arena);
    tapped(arena->button(PKLayer::kBuy));
    ASSERT_NE(arena->buyQuestion(), nullptr);
    shoot("arena-buy", arena->buyQuestion());
    // The question has to be answered, and a frame stepped, before the history button in the
    // window beneath it is tapped.
    tapped(arena->buyQuestion()->getFirstButton());
    harness_->stepFrames(1);
    tapped(arena->button(PKLayer::kHistory));
    PKnotes* history = engine::test::findByType<PKnotes>(arena);
    ASSERT_NE(history, nullptr);
    shoot("arena-history", history);
}

TEST_P(ArenaScreens, RankingsTabs) {
    // The lists were asked a moment ago: the window shows them as kept.
    const int64_t later = UserLocalData::localTime() + RankLayer::kRequestSeconds;
    RankLayer::ms_tRankLevelCD = RankLayer::ms_tRankIllustratorCD = RankLayer::ms_tRankStarCD = later;
    RankLayer* rankings = open(RankLayer::create());
    ASSERT_NE(rankings, nullptr);
    shoot("rankings-level", rankings);
    // The tab constants serve as indexes into the cards, so their order must match that of the
    // cards.
    tapped(rankings->tabs()->cards()[RankLayer::kAtlasTab].card);
    shoot("rankings-atlas", rankings);
    tapped(rankings->tabs()->cards()[RankLayer::kStarTab].card);
    shoot("rankings-stars", rankings);
    // The limits are static and outlive the window, so they are cleared to let the next window ask
    // again.
    RankLayer::resetRequestLimits();
}

// The sizes are 16:9 and 4:3 at the same height, so what differs is the width a window has to fit.
INSTANTIATE_TEST_SUITE_P(Shapes, ArenaScreens, ::testing::Values(Shape{1706, 960}, Shape{1280, 960}),
                         [](const ::testing::TestParamInfo<Shape>& info) {
                             // A test name may hold letters, digits and underscores, so the sizes
                             // are joined with an x, as in 1706x960.
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });
