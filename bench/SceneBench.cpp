// Finished frames drawn by the GL backend offscreen at 1706 x 960 (the title, the battle mid-fight,
// a screen of labels). Each frame waits for the
// rasteriser (glFinish) and is counted in wall time and in the CPU of the whole process (the
// software rasteriser's threads do the work). Beside each scene frame, in the same
// iteration, the floor: the same screen filled once by one full-screen textured quad, so the
// ratio is an overdraw figure. Draw calls and distinct textures are the GL backend's own
// counts at its draw calls.
#include <benchmark/benchmark.h>
#include <GLES2/gl2.h>

#include <string>
#include <vector>

#include "app/GameApplication.h"
#include "bench/BenchSupport.h"
#include "bench/LoopbackServers.h"
#include "data/DataDispatcher.h"
#include "data/FileOp.h"
#include "engine/GlRenderer.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/UserDefault.h"
#include "engine/testing/TestSupport.h"
#include "net/HttpClient.h"
#include "net/Md5.h"
#include "scenes/entry/LoginScene.h"
#include "data/UserLocalData.h"
#include "net/NetDispatcher.h"
#include "scenes/battle/WarScene.h"

namespace {

constexpr int kWidth = 1706, kHeight = 960;

// One context for every frame benchmark (the software driver's teardown is not clean).
engine::OffscreenGlContext* context() {
    static engine::OffscreenGlContext* c = engine::OffscreenGlContext::create(kWidth, kHeight).release();
    if (c) c->makeCurrent();
    return c;
}

struct Timed {
    double wall = 0, cpu = 0;
};

// Runs fn and waits for the GPU work it queued.
template <class Fn>
Timed finished(Fn fn) {
    glFinish();   // nothing left over from before
    const double t0 = benchsupport::seconds(), c0 = benchsupport::processCpuSeconds();
    fn();
    glFinish();
    return Timed{benchsupport::seconds() - t0, benchsupport::processCpuSeconds() - c0};
}

// The fill floor: the screen covered once by one textured quad of the screen's size.
class FillFloor {
public:
    FillFloor() {
        std::vector<uint8_t> px(size_t(kWidth) * kHeight * 4);
        for (size_t i = 0; i < px.size(); i += 4) {
            px[i] = uint8_t(i * 7), px[i + 1] = uint8_t(i * 13), px[i + 2] = uint8_t(i >> 12), px[i + 3] = 255;
        }
        engine::Texture2D* t = engine::Texture2D::create(kWidth, kHeight, std::move(px), false);
        sprite_ = engine::Sprite::createWithTexture(t);
        sprite_->retain();
        sprite_->setAnchorPoint(engine::Vec2(0, 0));
        const engine::Size design = engine::Director::instance().getWinSize();
        sprite_->setScaleX(design.width / kWidth);
        sprite_->setScaleY(design.height / kHeight);
    }
    ~FillFloor() { sprite_->release(); }
    Timed frame() {
        return finished([this] {
            engine::Renderer& r = engine::Director::instance().renderer();
            r.beginFrame(engine::Color4F{0, 0, 0, 1});
            sprite_->visit(r);
            r.endFrame();
        });
    }

private:
    engine::Sprite* sprite_ = nullptr;
};

struct FrameFigures {
    std::vector<double> wall, cpu, floorWall, floorCpu;
    unsigned calls = 0, textures = 0, occluded = 0;

    void add(const Timed& frame, const Timed& floor) {
        wall.push_back(frame.wall), cpu.push_back(frame.cpu);
        floorWall.push_back(floor.wall), floorCpu.push_back(floor.cpu);
        const engine::Renderer& r = engine::Director::instance().renderer();
        calls = r.drawCallsLastFrame();
        textures = r.texturesLastFrame();
        occluded = engine::Director::instance().occludedLastFrame();
    }
    void report(benchmark::State& state) const {
        using benchsupport::median;
        const double w = median(wall), f = median(floorWall);
        state.counters["frame_ms"] = w * 1e3;
        state.counters["cpu_ms"] = median(cpu) * 1e3;
        state.counters["floor_ms"] = f * 1e3;
        state.counters["floor_cpu_ms"] = median(floorCpu) * 1e3;
        state.counters["overdraw"] = f > 0 ? w / f : 0;                // goal: at most 3
        state.counters["of_budget"] = w / (1.0 / 60);                  // goal: under 0.5
        state.counters["draw_calls"] = calls;
        state.counters["textures"] = textures;
        state.counters["calls_per_texture"] = textures ? double(calls) / textures : 0;   // goal: at most 2
        state.counters["occluded"] = occluded;   // nodes not drawn: painted over or off the screen
    }
};

// Tears a benchmark's scene and renderer down and empties the caches, so that the next
// benchmark finds nothing of it.
void leaveClean() {
    glFinish();
    engine::Director::instance().setRenderer(nullptr);
    engine::Director::instance().reset();
    dataDispatcher.releaseEngineResources();
    engine::SpriteFrameCache::instance().removeSpriteFrames();
    engine::TextureCache::instance().waitForAsyncLoads();
    engine::TextureCache::instance().removeAllTextures();
}

// The sample data, the update check answered "up to date", the title's server a silent peer.
void prepareTitleLaunch() {
    benchsupport::quietLogs();
    benchsupport::useBuildResources();
    auto& files = engine::FileUtils::instance();
    auto data = files.getFileData(files.fullPathForFilename("localUpdateList.csv"));
    const std::string local = data ? *data : std::string();
    static benchsupport::DigestServer digest(md5FromBuffer(local.data(), local.size()));
    static benchsupport::SilentServer game;
    auto& settings = engine::UserDefault::instance();
    settings.setStringForKey(kAccountServerHostKey, "127.0.0.1");
    settings.setIntegerForKey(kAccountServerPortKey, digest.port());
    FileOp::writeFile(FileOp::accountFilePath(), "", "", "127.0.0.1", std::to_string(game.port()), "bench", "");
}

bool titleRuns() {
    engine::Scene* s = engine::Director::instance().getRunningScene();
    return s && engine::test::findByType<LoginScene>(s) != nullptr;
}

bool launchToTitle(engine::test::Harness& harness) {
    GameApplication* app = new GameApplication();   // lives as long as the director runs its scenes
    app->applicationDidFinishLaunching();
    const double deadline = benchsupport::seconds() + 30;
    while (!titleRuns()) {
        if (benchsupport::seconds() > deadline) return false;
        harness.stepFrames(1);
    }
    return true;
}

void BM_TitleSceneFrame(benchmark::State& state) {
    prepareTitleLaunch();
    if (!context()) {
        state.SkipWithError("no offscreen GL context");
        return;
    }
    {
        engine::test::Harness harness(engine::Size(kWidth, kHeight), engine::Size(kWidth, kHeight));
        engine::Director::instance().setRenderer(engine::makeGlRenderer());
        if (!launchToTitle(harness)) {
            state.SkipWithError("the title scene never ran");
            leaveClean();
            return;
        }
        harness.advance(5.0);   // the intro is over, the server choice and the notices stand
        FillFloor floor;
        floor.frame();   // its picture uploaded
        harness.stepFrames(3);
        FrameFigures figures;
        for (auto _ : state) {
            const Timed f = floor.frame();
            const Timed t = finished([&] { harness.stepFrames(1); });
            figures.add(t, f);
            state.SetIterationTime(t.wall);
        }
        figures.report(state);
        leaveClean();
    }
}
BENCHMARK(BM_TitleSceneFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);

// The battle mid-fight: six pets a side (an arena battle, given its records as the arena screen
// gives them), each step a three-hit skill on three targets with its effects, numbers, bursts
// and critical marks, close-ups of the models that have one; nobody falls, so it goes on.
tagBattleResultRecord battleStep(int turn, int seat, int side) {
    tagBattleResultRecord r;
    r.topBarNumber = static_cast<int16_t>(turn);
    tagBattleSkillRecord s;
    s.skillId = 10625;
    s.attackerPosition = static_cast<uint16_t>(seat);
    s.attackerSide = static_cast<int16_t>(side);
    tagBattleSkillFunctionResult f;
    f.functionId = 10625;
    f.targetSide = 2;
    for (int t = 0; t < 3; ++t) {
        f.resultTypes.push_back(kResultHealth);
        f.targetPositions.push_back(static_cast<uint16_t>((seat + t) % 6));
        f.firstAmounts.push_back(-1200.0f - 37.0f * float(t));
        f.healthChanges.push_back(0.9f - 0.1f * float(t));
        f.displayValues.push_back(t == 0 ? 1 : 0);
        f.flags.push_back(0);
    }
    s.functions.push_back(f);
    s.functionCount = 1;
    r.skills.push_back(s);
    r.skillCount = 1;
    return r;
}

void prepareBattle() {
    benchsupport::quietLogs();
    benchsupport::useBuildResources();
    dataDispatcher.LoadGameData();
    UserLocalData& u = userLocalData;
    u.initData();
    u.guideNode = WarScene::kGuideFinishedStep;
    u.vUserPet.clear();
    for (int i = 0; i < 6; ++i) {
        tagUserPet pet;
        pet.id = 9001 + i;
        pet.petId = 1 + i;
        pet.level = 20;
        u.vUserPet.push_back(pet);
        u.warSeat.seat[i] = pet.id;
        u.arenaSeat[i] = 7 + i;
    }
    u.isArenaFight = true;
    const int steps = 80;   // far more than the measured frames play
    netDispatcher.battleRecords.clear();
    for (int i = 0; i < steps; ++i) netDispatcher.battleRecords.push_back(battleStep(i / 2 + 1, i % 6, i % 2 ? 2 : 1));
    netDispatcher.battleRecordCount = static_cast<int16_t>(steps);
    netDispatcher.battleOutcome = 1;
    u.reloadWarRes(0);
}

void BM_BattleSceneFrame(benchmark::State& state) {
    if (!context()) {
        state.SkipWithError("no offscreen GL context");
        return;
    }
    {
        engine::test::Harness harness(engine::Size(kWidth, kHeight), engine::Size(kWidth, kHeight));
        engine::Director::instance().setRenderer(engine::makeGlRenderer());
        prepareBattle();
        harness.run(WarScene::scene());
        WarScene* war = nullptr;
        for (int i = 0; i < 600; ++i) {
            harness.stepFrames(1);
            war = engine::test::findByType<WarScene>(engine::Director::instance().getRunningScene());
            if (war && war->entrancesExpected() > 0 && war->entrancesDone() == war->entrancesExpected()) break;
        }
        if (!war || war->entrancesDone() != war->entrancesExpected() || war->units(TrendTypeEnemy).size() != 6) {
            state.SkipWithError("the battle did not start with six pets a side");
            leaveClean();
            return;
        }
        harness.advance(3.0);   // in the thick of it: the first skills under way
        FillFloor floor;
        floor.frame();
        FrameFigures figures;
        for (auto _ : state) {
            const Timed f = floor.frame();
            const Timed t = finished([&] { harness.stepFrames(1); });
            figures.add(t, f);
            state.SetIterationTime(t.wall);
        }
        if (war->isStopped()) state.SkipWithError("the battle ended inside the measured frames");
        figures.report(state);
        leaveClean();
        netDispatcher.battleRecords.clear();
        userLocalData.isArenaFight = false;
    }
}
BENCHMARK(BM_BattleSceneFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);

// Many labels on one screen, each with a text of its own: the atlas must hold them all.
void BM_Labels(benchmark::State& state) {
    benchsupport::quietLogs();
    benchsupport::useBuildResources();
    if (!context()) {
        state.SkipWithError("no offscreen GL context");
        return;
    }
    const int count = int(state.range(0));
    {
        engine::test::Harness harness(engine::Size(kWidth, kHeight), engine::Size(kWidth, kHeight));
        engine::Director::instance().setRenderer(engine::makeGlRenderer());
        engine::Node* root = engine::Node::create();
        const int columns = 100, rows = (count + columns - 1) / columns;
        for (int i = 0; i < count; ++i) {
            const std::string text = "Pet No." + std::to_string(i) + " Lv." + std::to_string(i % 90 + 1);
            engine::Label* l = engine::Label::create(text, "Arial", 18);
            l->setPosition(8.0f + float(i % columns) * (kWidth - 16) / columns,
                           8.0f + float(i / columns) * (kHeight - 16) / float(rows));
            root->addChild(l);
        }
        harness.runNode(root);
        FillFloor floor;
        floor.frame();
        const Timed first = finished([&] { harness.stepFrames(1); });   // renders and uploads every label
        FrameFigures figures;
        for (auto _ : state) {
            const Timed f = floor.frame();
            const Timed t = finished([&] { harness.stepFrames(1); });
            figures.add(t, f);
            state.SetIterationTime(t.wall);
        }
        figures.report(state);
        state.counters["first_frame_ms"] = first.wall * 1e3;
        state.counters["labels"] = count;
        leaveClean();
    }
}
BENCHMARK(BM_Labels)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
