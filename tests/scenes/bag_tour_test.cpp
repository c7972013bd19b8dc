// The scripted player's tour of the bag and the equipment screen, run headless on the manual
// clock through the real touch dispatcher against the local server's default scenario: a stage
// stands in for the hub's two buttons that open them. Every step is taken, every screen and
// window met is legible, and the run ends when the stage is left.
#include <filesystem>

#include "app/AutoPlay.h"
#include "bag_support.h"
#include "engine/GlRenderer.h"
#include "engine/testing/ScriptedPlayer.h"
#include "scenes/pets/KnapsackLayer.h"
#include "ui/KitParts.h"
#include "util/ResourcePaths.h"

using namespace bagtest;

namespace {

// Where the tour ends.
class TourEnd : public engine::Layer {};

// Two buttons where the hub has its bag and smithy, and a way out.
class TourStage : public engine::Layer, public StretchButtonDelgate {
public:
    enum Tag { kBag = 1, kSmithy = 2, kLeave = 3 };
    bool init() override {
        if (!Layer::init()) return false;
        const engine::Size win = engine::Director::instance().getWinSize();
        for (int tag : {kBag, kSmithy, kLeave}) {
            StretchButton* b = StretchButton::create();
            b->initWithBackground(res::ui2_general_btnGExecute_png, res::ui2_general_btnGExecute_png, tag);
            b->SetDelegate(this);
            b->setPosition(win.width / 2 + 250.0f * float(tag - 2), 80);
            addChild(b, 1, tag);
        }
        return true;
    }
    void StrectButtonTouchEnded(int tag, engine::Node*) override {
        if (tag == kBag) {
            addChild(KnapsackLayer::Create(0), 10000);
        } else if (tag == kSmithy) {
            addChild(StrengthenEquipmentLayer::create(), 10000);
        } else {
            engine::Scene* end = engine::Scene::create();
            end->addChild(engine::createWith<TourEnd>());
            engine::Director::instance().replaceScene(end);
        }
    }
};

template <int Tag>
engine::Node* stageButton(engine::Scene* s, engine::Node*) {
    TourStage* stage = engine::test::findByType<TourStage>(s);
    return stage ? stage->getChildByTag(Tag) : nullptr;
}

struct Shape {
    int width, height;
};

class BagTour : public BagTest, public ::testing::WithParamInterface<Shape> {
protected:
    engine::Size screenSize() const override { return engine::Size(GetParam().width, GetParam().height); }
    void SetUp() override {
        BagTest::SetUp();
        static engine::OffscreenGlContext* contexts[2] = {nullptr, nullptr};
        auto& context = contexts[GetParam().width == 1280 ? 1 : 0];
        if (!context) context = engine::OffscreenGlContext::create(GetParam().width, GetParam().height).release();
        ASSERT_NE(context, nullptr) << "offscreen GL context";
        context->makeCurrent();
        engine::Director::instance().setRenderer(engine::makeGlRenderer());
    }
    void TearDown() override {
        BagTest::TearDown();
        engine::Director::instance().setRenderer(nullptr);
    }
};

}  // namespace

TEST_P(BagTour, EveryStepOfTheBagAndTheEquipmentScreenIsTakenAndEveryScreenIsLegible) {
    GameServerProcess::Options o;
    o.scenarioPath = std::string(SOURCE_DIR) + "/tools/gameserver/scenarios/default.json";
    o.lifetime = 600;   // beyond the tour's own bound, which a loaded machine may need
    server_ = std::make_unique<GameServerProcess>(o);
    ASSERT_TRUE(server_->started());
    netDispatcher.ConnectTo("127.0.0.1", server_->portText());
    ASSERT_TRUE(pumpUntil([] { return netDispatcher.linkState() == 2; }));
    // The player's pets and items as the login chain brings them.
    ASSERT_TRUE(netDispatcher.GetUserPetData() == 1 && answered(1));
    ASSERT_TRUE(netDispatcher.GetUserItemData() == 1 && answered(2));
    ASSERT_EQ(userLocalData.vUserItem.size(), 11u);

    engine::Scene* stage = engine::Scene::create();
    stage->addChild(engine::createWith<TourStage>());
    harness_->run(stage);
    harness_->stepFrames(1);

    std::vector<engine::test::PlayerStep> steps = {
        // In the hub's order: the smithy's building before the bag in the ball menu.
        {"TourStage", "", "open the smithy", stageButton<TourStage::kSmithy>},
        {"TourStage", "", "open the bag", stageButton<TourStage::kBag>},
        {"TourStage", "", "leave", stageButton<TourStage::kLeave>},
    };
    const std::vector<engine::test::PlayerStep> tour = autoplay::bagSteps("TourStage");
    steps.insert(steps.end(), tour.begin(), tour.end());

    const std::string shots = std::string(BUILD_DIR) + "/bag-tour/" + std::to_string(GetParam().width) + "x" +
                              std::to_string(GetParam().height) + "/";
    std::error_code ec;
    std::filesystem::remove_all(shots, ec);
    engine::test::ScriptedPlayer::Options options;
    options.goal = "TourEnd";
    options.shotDir = shots;
    options.windowOf = autoplay::windowOnShow;
    options.busy = [](engine::Scene*) { return netDispatcher.isReplyAwaited(); };
    std::vector<std::string> said;
    options.log = [&said](const std::string& line) { said.push_back(line); };
    engine::test::ScriptedPlayer player(options, steps);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    // Frames are drawn only when the player is about to take a picture, as the offscreen game does.
    bool draw = true;
    while (std::chrono::steady_clock::now() < deadline) {
        netDispatcher.RunDispatcher();
        harness_->clock().advance(engine::test::kFrame);
        engine::Director::instance().mainLoop(draw);
        if (!player.afterFrame()) break;
        draw = player.wantsPicture();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    std::string log;
    for (const auto& line : said) log += line + "\n";
    ASSERT_TRUE(player.finished()) << log;
    EXPECT_EQ(player.exitCode(), 0) << player.outcome() << "\n" << log;
    std::vector<std::string> missing;
    for (const auto& s : steps) {
        bool taken = false;
        for (const auto& t : player.stepsTaken()) taken = taken || t == s.what;
        if (!taken) missing.push_back(s.what);
    }
    EXPECT_TRUE(missing.empty()) << missing.size() << " steps not taken, the first: " << missing.front() << "\n" << log;
    // The requests of the tour, each answered.
    for (int type : {20185, 20468, 20380, 20190}) EXPECT_EQ(requestsOf(type).size(), 1u) << type;
    EXPECT_TRUE(requestsOf(20193).empty()) << "the potions were kept";
}

INSTANTIATE_TEST_SUITE_P(Shapes, BagTour, ::testing::Values(Shape{1706, 960}, Shape{1280, 960}),
                         [](const ::testing::TestParamInfo<Shape>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });
