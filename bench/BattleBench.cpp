// The battle scene mid-battle, drawn by the GL backend offscreen at 1706 x 960: six pets a side
// (an arena battle, whose records the scene is given), skills hitting three targets each with
// their effects, numbers, bursts and critical marks on screen. Each measured frame is finished
// (glFinish) before the clock stops; CPU counts the whole process (the software rasteriser's
// threads too). Beside it, in the same run, the fill floor: the same window filled once by one
// full-screen textured quad.
#include <benchmark/benchmark.h>
#include <GLES2/gl2.h>
#include <time.h>

#include <set>

#include "bench/BenchSupport.h"
#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "engine/ArmatureDataManager.h"
#include "engine/CharMapLabel.h"
#include "engine/GlRenderer.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/testing/TestSupport.h"
#include "net/NetDispatcher.h"
#include "scenes/battle/WarScene.h"
#include "util/TextureManager2.h"

namespace {

constexpr int kWidth = 1706, kHeight = 960;
constexpr int kSteps = 80;   // more than the measured frames play

double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void visibleTextures(engine::Node* node, std::set<const void*>& out) {
    if (!node || !node->isVisible()) return;
    if (auto* sprite = dynamic_cast<engine::Sprite*>(node))
        if (sprite->getTexture()) out.insert(sprite->getTexture());
    if (auto* label = dynamic_cast<engine::CharMapLabel*>(node))
        if (label->getTexture()) out.insert(label->getTexture());
    for (engine::Node* child : node->getChildren()) visibleTextures(child, out);
}

// One step: the pet on `seat` of `side` strikes three of the other side with a pet's attack of
// three hits, one of them critical; nobody falls, so the battle goes on.
tagBattleResultRecord step(int turn, int seat, int side) {
    tagBattleResultRecord r;
    r.topBarNumber = static_cast<int16_t>(turn);
    tagBattleSkillRecord s;
    s.skillId = 10625;   // three hits, a close-up for the models that have one
    s.attackerPosition = static_cast<uint16_t>(seat);
    s.attackerSide = static_cast<int16_t>(side);
    tagBattleSkillFunctionResult f;
    f.functionId = 10625;
    f.targetSide = 2;
    for (int t = 0; t < 3; ++t) {
        f.resultTypes.push_back(kResultHealth);
        f.targetPositions.push_back(static_cast<uint16_t>((seat + t) % 6));
        f.firstAmounts.push_back(-1200.0f - 37 * t);
        f.healthChanges.push_back(0.9f - 0.1f * t);
        f.displayValues.push_back(t == 0 ? 1 : 0);
        f.flags.push_back(0);
    }
    s.functions.push_back(f);
    s.functionCount = 1;
    r.skills.push_back(s);
    r.skillCount = 1;
    return r;
}

// Six pets a side, the records given to the scene, the battle's pictures and armatures loaded.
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
    netDispatcher.battleRecords.clear();
    for (int i = 0; i < kSteps; ++i) netDispatcher.battleRecords.push_back(step(i / 2 + 1, i % 6, i % 2 ? 2 : 1));
    netDispatcher.battleRecordCount = static_cast<int16_t>(kSteps);
    netDispatcher.battleOutcome = 1;
    u.reloadWarRes(0);
}

// Seconds of one finished frame, and the process CPU it took.
void finishedFrame(engine::test::Harness& harness, double& wall, double& cpu) {
    const double c0 = processCpuSeconds();
    const double t0 = benchsupport::seconds();
    harness.stepFrames(1);
    glFinish();
    wall = benchsupport::seconds() - t0;
    cpu = processCpuSeconds() - c0;
}

void BM_BattleSceneFrame(benchmark::State& state) {
    static engine::OffscreenGlContext* context = engine::OffscreenGlContext::create(kWidth, kHeight).release();
    if (!context) {
        state.SkipWithError("no offscreen GL context");
        return;
    }
    engine::test::Harness harness(engine::Size(kWidth, kHeight), engine::Size(kWidth, kHeight));
    prepareBattle();
    context->makeCurrent();
    engine::Director::instance().setRenderer(engine::makeGlRenderer());
    glFinish();

    // The floor: the window filled once with one picture drawn over all of it.
    engine::Sprite* fill = engine::Sprite::create("map1_1.png");
    if (!fill) {
        state.SkipWithError("no picture for the fill floor");
        return;
    }
    fill->setScaleX(kWidth / fill->getContentSize().width);
    fill->setScaleY(kHeight / fill->getContentSize().height);
    fill->setPosition(kWidth / 2.0f, kHeight / 2.0f);
    harness.runNode(fill);
    harness.stepFrames(3);
    glFinish();
    double floorWall = 0, floorCpu = 0;
    const int floorFrames = 60;
    for (int i = 0; i < floorFrames; ++i) {
        double w = 0, c = 0;
        finishedFrame(harness, w, c);
        floorWall += w;
        floorCpu += c;
    }
    floorWall /= floorFrames;
    floorCpu /= floorFrames;

    // The battle: in the thick of it once the balls have opened and the first skills are under way.
    harness.run(WarScene::scene());
    WarScene* war = nullptr;
    for (int i = 0; i < 600; ++i) {
        harness.stepFrames(1);
        war = engine::test::findByType<WarScene>(engine::Director::instance().getRunningScene());
        if (war && war->entrancesExpected() > 0 && war->entrancesDone() == war->entrancesExpected()) break;
    }
    if (!war || war->entrancesDone() != war->entrancesExpected() || war->units(TrendTypeEnemy).size() != 6) {
        state.SkipWithError("the battle did not start with six pets a side");
        return;
    }
    harness.advance(3.0);
    glFinish();
    double wall = 0, cpu = 0;
    unsigned calls = 0, maxCalls = 0;
    std::set<const void*> textures;
    for (auto _ : state) {
        double w = 0, c = 0;
        finishedFrame(harness, w, c);
        wall += w;
        cpu += c;
        calls = engine::Director::instance().renderer().drawCallsLastFrame();
        maxCalls = std::max(maxCalls, calls);
        textures.clear();
        visibleTextures(engine::Director::instance().getRunningScene(), textures);
        state.SetIterationTime(w);
    }
    if (war->isStopped()) state.SkipWithError("the battle ended inside the measured frames");
    const double n = static_cast<double>(state.iterations());
    state.counters["frame_ms"] = wall / n * 1e3;
    state.counters["of_budget"] = wall / n / (1.0 / 60);   // goal: under 0.5
    state.counters["process_cpu_ms"] = cpu / n * 1e3;
    state.counters["floor_ms"] = floorWall * 1e3;
    state.counters["floor_cpu_ms"] = floorCpu * 1e3;
    state.counters["of_floor"] = floorWall > 0 ? wall / n / floorWall : 0;   // goal: at most 3
    state.counters["draw_calls"] = calls;
    state.counters["max_draw_calls"] = maxCalls;
    state.counters["textures"] = static_cast<double>(textures.size());
    state.counters["calls_per_texture"] = textures.empty() ? 0 : calls / static_cast<double>(textures.size());
    engine::Director::instance().reset();
    engine::Director::instance().setRenderer(nullptr);
    netDispatcher.battleRecords.clear();
    userLocalData.isArenaFight = false;
}
BENCHMARK(BM_BattleSceneFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(120);

}  // namespace
