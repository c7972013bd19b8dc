// The entry flow drawn by the GL backend on an offscreen surface at two screen shapes: every
// scene reached is saved as a PNG (kept under the build directory for a look), every screen
// and window passes the legibility check, and the title and loading scenes are checked at
// chosen pixels.
#include <cstdlib>

#include "app/SceneShots.h"
#include "e2e_support.h"
#include "engine/GlRenderer.h"
#include "engine/Image.h"
#include "engine/ProgressTimer.h"
#include "engine/Screenshot.h"
#include "engine/Sprite.h"
#include "engine/testing/Legibility.h"
#include "scenes/economy/TaskLayer.h"
#include "scenes/battle/Exchange.h"
#include "scenes/battle/ExploreLayer.h"
#include "scenes/battle/LevelScene.h"
#include "scenes/battle/Sweep.h"
#include "scenes/battle/WarScene.h"
#include "scenes/entry/BlackScreenScene.h"
#include "ui/ExtSprite.h"
#include "ui/SpriteButton.h"

using namespace e2e;

namespace {

struct Shape {
    int width, height;
};

engine::Color4B pixelOf(const engine::Image& image, int x, int yFromBottom) {
    x = std::max(0, std::min(image.width - 1, x));
    yFromBottom = std::max(0, std::min(image.height - 1, yFromBottom));
    const uint8_t* p = &image.rgba[(size_t(image.height - 1 - yFromBottom) * size_t(image.width) + size_t(x)) * 4];
    return engine::Color4B(p[0], p[1], p[2], p[3]);
}

bool load(const std::string& fullPath, engine::Image& out) {
    std::string error;
    return engine::decodeImageFile(fullPath, out, error);
}

::testing::AssertionResult near(const engine::Color4B& a, const engine::Color4B& b, int tol = 8) {
    if (std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << int(a.r) << "," << int(a.g) << "," << int(a.b) << ") vs (" << int(b.r)
                                         << "," << int(b.g) << "," << int(b.b) << ")";
}

class Screens : public Session, public ::testing::WithParamInterface<Shape> {
protected:
    engine::Size frameSize() const override { return engine::Size(GetParam().width, GetParam().height); }

    void SetUp() override {
        Session::SetUp();
        // Kept to the end of the run, in storage that outlives the exit handlers.
        static engine::OffscreenGlContext* contexts[2] = {nullptr, nullptr};
        auto& context = contexts[GetParam().width == 1280 ? 1 : 0];
        if (!context) context = engine::OffscreenGlContext::create(GetParam().width, GetParam().height).release();
        ASSERT_NE(context, nullptr) << "offscreen GL context";
        context->makeCurrent();
        engine::Director::instance().setRenderer(engine::makeGlRenderer());
        dir_ = std::string(BUILD_DIR) + "/e2e-shots/" + std::to_string(GetParam().width) + "x" +
               std::to_string(GetParam().height) + "/" + shortTestName() + "/";
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
        shots_ = std::make_unique<SceneShots>(dir_);
    }
    static std::string shortTestName() {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        return name.substr(0, name.find('/'));
    }
    void TearDown() override {
        Session::TearDown();
        engine::Director::instance().setRenderer(nullptr);
    }
    void afterFrame() override {
        shots_->afterFrame();
        // Scenes that come and go by themselves are checked on their first frame.
        if (fading()) return;
        const std::string name = engine::test::sceneName(running());
        if (name == lastScene_) return;
        lastScene_ = name;
        // The hub may come up with a finished task's popup over it: the popup is what shows.
        if (name == "UpdateScene" || name == "LoadCsvSence" || name == "PrimaryCity") legible(name, windowOnShow());
    }
    // The window on show is the topmost modal layer of the running scene.
    const engine::Node* windowOnShow() {
        std::vector<TouchDispatcherLayer*> windows;
        engine::test::findAllByType(running(), windows);
        const engine::Node* window = nullptr;
        for (TouchDispatcherLayer* w : windows)
            if (w->isModal() && w->isVisible() && w->getChildrenCount() > 0 && w->isRunning()) window = w;
        return window;
    }
    void onScreen(const char* name) override {
        capture(name);
        legible(name, windowOnShow());
    }
    void onTap(const engine::Node* button) override {
        engine::test::LegibilityReport report;
        report.scene = engine::test::sceneName(running());
        engine::test::checkTappable(button, report);
        EXPECT_TRUE(report.ok()) << report.text();
    }
    // What the player sees of the running scene (or of the window on show) can be read.
    void legible(const std::string& what, const engine::Node* window = nullptr) {
        engine::test::LegibilityOptions options;
        options.within = window;
        const engine::test::LegibilityReport report = engine::test::checkLegibility(running(), options);
        EXPECT_TRUE(report.ok()) << what << " at " << GetParam().width << "x" << GetParam().height << ":\n"
                                 << report.text();
    }

    // The frame just drawn, read back through a PNG as the player's screenshot would be.
    engine::Image capture(const std::string& name) {
        engine::Image image;
        const std::string path = dir_ + name + ".png";
        EXPECT_TRUE(engine::saveScreenshot(path));
        EXPECT_TRUE(load(path, image));
        return image;
    }
    // A pixel of the picture a sprite shows, a few pixels inside its bottom-left corner.
    static engine::Color4B pictureCorner(const char* file) {
        engine::Image picture;
        if (!load(engine::FileUtils::instance().fullPathForFilename(file), picture)) return engine::Color4B(0, 0, 0, 0);
        return pixelOf(picture, 4, 4);
    }
    // The opaque pixel of a picture nearest its middle (x, y from the bottom-left), and its colour.
    static bool opaqueMiddle(const char* file, int& x, int& y, engine::Color4B& colour) {
        engine::Image picture;
        if (!load(engine::FileUtils::instance().fullPathForFilename(file), picture)) return false;
        for (int d = 0; d < std::max(picture.width, picture.height) / 2; ++d)
            for (int dy = -d; dy <= d; ++dy)
                for (int dx = -d; dx <= d; ++dx) {
                    x = picture.width / 2 + dx;
                    y = picture.height / 2 + dy;
                    colour = pixelOf(picture, x, y);
                    if (colour.a == 255) return true;
                }
        return false;
    }

    std::string dir_;
    std::string lastScene_;
    std::unique_ptr<SceneShots> shots_;
};

}  // namespace

TEST_P(Screens, TitleAndLoadingSceneAsDrawn) {
    startServers("default.json");
    LoginScene* title = toTitle();
    ASSERT_NE(title, nullptr);
    steady(0.5);   // the notice window's closing
    const float scale = engine::Director::instance().view().getScaleY();
    EXPECT_FLOAT_EQ(scale, 1.0f);   // 960 pixels high: one design unit per pixel

    engine::Image shot = capture("title");
    legible("title");
    ASSERT_EQ(shot.width, GetParam().width);
    // The enter button at the bottom centre shows its background picture.
    StretchButton* enter = title->getEnterButton();
    ASSERT_NE(enter, nullptr);
    const engine::Vec2 enterPos = enter->convertToWorldSpace(engine::Vec2(0, 0));
    EXPECT_NEAR(enterPos.x + enter->getContentSize().width / 2, GetParam().width / 2.0f, 2);
    // The logo has risen to the top: its lower edge at 180 plus its own height... less than the window.
    engine::Sprite* logo = title->getLogo();
    ASSERT_NE(logo, nullptr);
    EXPECT_NEAR(logo->getPositionY(), 180 + logo->getContentSize().height, 1);
    int lx = 0, ly = 0;
    engine::Color4B logoColour;
    ASSERT_TRUE(opaqueMiddle("ui2/login/loginRLogo.png", lx, ly, logoColour));
    const engine::Vec2 logoPoint = logo->convertToWorldSpace(engine::Vec2(lx + 0.5f, ly + 0.5f));
    EXPECT_TRUE(near(pixelOf(shot, int(logoPoint.x), int(logoPoint.y)), logoColour)) << "the logo is seen, not covered";
    // The front background sits in the middle of the window, above the back one.
    engine::Image back1;
    ASSERT_TRUE(load(engine::FileUtils::instance().fullPathForFilename("ui2/login/back1.png"), back1));
    const int bx = (GetParam().width - back1.width) / 2 + 6, by = (GetParam().height - back1.height) / 2 + 6;
    EXPECT_TRUE(near(pixelOf(shot, bx, by), pictureCorner("ui2/login/back1.png")));
    ASSERT_TRUE(chooseServer(title));
    LoadScene* loading = nullptr;
    engine::ProgressTimer* bar = nullptr;
    ASSERT_TRUE(stepUntil([&] {
        loading = find<LoadScene>();
        if (!loading) return false;
        bar = engine::test::findByType<engine::ProgressTimer>(loading);
        return bar && bar->getPercentage() >= 20;
    })) << engine::test::dumpTree(running());
    ASSERT_LT(bar->getPercentage(), 90) << "the bar filled before a frame could be checked";
    shot = capture("loading");
    legible("loading");
    // Filled from the left up to its percentage: the bar's picture just inside the filled end,
    // the bar frame's colours beyond it.
    const engine::Size barSize = bar->getContentSize();
    const float filled = barSize.width * bar->getPercentage() / 100;
    const engine::Vec2 inside = bar->convertToWorldSpace(engine::Vec2(filled - 4, barSize.height / 2));
    const engine::Vec2 beyond = bar->convertToWorldSpace(engine::Vec2(barSize.width - 6, barSize.height / 2));
    engine::Image barPicture;
    ASSERT_TRUE(load(engine::FileUtils::instance().fullPathForFilename("ui2/loading/loadingProgress.png"), barPicture));
    const engine::Color4B barColour = pixelOf(barPicture, int(filled - 4), barPicture.height / 2);
    EXPECT_TRUE(near(pixelOf(shot, int(inside.x), int(inside.y)), barColour));
    EXPECT_FALSE(near(pixelOf(shot, int(beyond.x), int(beyond.y)), barColour, 3));
    ASSERT_TRUE(hubReached());
    steady(2);
    EXPECT_GE(shots_->saved(), 4u);
}

TEST_P(Screens, NewPlayerScreensAsDrawn) {
    startServers("newplayer.json");
    LoginScene* title = toTitle();
    ASSERT_NE(title, nullptr);
    ASSERT_TRUE(chooseServer(title));
    SelectHeadProtrait* head = nullptr;
    ASSERT_TRUE(stepUntil([&] {
        head = find<SelectHeadProtrait>();
        return head && head->introDone();
    })) << engine::test::dumpTree(running());
    steady(0.5);
    engine::Image shot = capture("portrait-and-name");
    legible("portrait-and-name");
    // The next button shows its picture where it stands, inside the window.
    StretchButton* next = head->nextButton();
    const engine::Vec2 nextCentre =
        next->convertToWorldSpace(engine::Vec2(next->getContentSize().width / 2, next->getContentSize().height / 2));
    EXPECT_GT(nextCentre.x, 0);
    EXPECT_LT(nextCentre.x, GetParam().width);
    EXPECT_GT(nextCentre.y, 0);
    EXPECT_LT(nextCentre.y, GetParam().height);
    ASSERT_TRUE(tapButton(next));
    ASSERT_TRUE(stepUntil([&] { return find<SelectPet>() != nullptr; })) << engine::test::dumpTree(running());
    steady(1.5);
    capture("first-pet");
    legible("first-pet");
    // Each pet shown with its panel: a ball first, then the arrows, as a player steps.
    SelectPet* pet = find<SelectPet>();
    ASSERT_NE(pet, nullptr);
    ASSERT_TRUE(tapButton(pet->ball(SelectPet::kMiddle)));
    struct Step { StretchButton* arrow; int shows; const char* name; };
    for (const Step& step : {Step{nullptr, SelectPet::kMiddle, "first-pet-middle"},
                             Step{pet->leftButton(), SelectPet::kLeft, "first-pet-left"},
                             Step{pet->rightButton(), SelectPet::kMiddle, nullptr},
                             Step{pet->rightButton(), SelectPet::kRight, "first-pet-right"}}) {
        if (step.arrow) {
            ASSERT_TRUE(tapButton(step.arrow));
        }
        steady(0.2);
        ASSERT_EQ(pet->chosenPosition(), step.shows);
        if (!step.name) continue;
        capture(step.name);
        legible(step.name);
    }
}

TEST_P(Screens, HubAsDrawn) {
    startServers("default.json");
    LoginScene* title = toTitle();
    ASSERT_NE(title, nullptr);
    ASSERT_TRUE(chooseServer(title));
    ASSERT_TRUE(hubReached()) << engine::test::dumpTree(running());
    steady(1.0);
    PrimaryCity* hub = find<PrimaryCity>();
    ASSERT_NE(hub, nullptr);
    // The player comes back with finished main-line tasks: their popups come first.
    for (int claimed = 0; claimed < 4; ++claimed) {
        TaskLayer* popup = find<TaskLayer>();
        if (!popup || !popup->isAuto()) break;
        const unsigned task = popup->taskId();
        capture("hub-task-popup-" + std::to_string(task));
        legible("the finished-task popup", popup);
        ASSERT_TRUE(tapButton(popup->popupCommit()));
        ASSERT_TRUE(stepUntil([&] {
            TaskLayer* now = find<TaskLayer>();
            return !now || now->taskId() != task;
        }));
        steady(0.5);
    }
    hub = find<PrimaryCity>();   // a lost link would have taken the player back to the title
    ASSERT_NE(hub, nullptr) << engine::test::dumpTree(running());
    engine::Image shot = capture("hub");
    ASSERT_EQ(shot.width, GetParam().width);
    // The buttons on the right stand inside the window and show their pictures.
    for (engine::Node* button : {static_cast<engine::Node*>(hub->taskButton()), static_cast<engine::Node*>(hub->rechargeButton())}) {
        ASSERT_NE(button, nullptr);
        const engine::Vec2 corner = button->convertToWorldSpace(engine::Vec2(6, 6));
        EXPECT_GT(corner.x, 0);
        EXPECT_LT(corner.x, GetParam().width);
        const engine::Color4B pixel = pixelOf(shot, int(corner.x), int(corner.y));
        EXPECT_GT(int(pixel.r) + pixel.g + pixel.b, 0) << "a picture, not the empty background";
    }
    // A window opened from the hub, drawn over it.
    ASSERT_TRUE(engine::test::tap(hub->rechargeButton()));
    steady(0.5);
    capture("hub-recharge");
    EXPECT_NE(engine::test::findByTypeName(running(), "RechargeLayer"), nullptr);
}

// The campaign from the hub: the chapter map, a stage panel, the star exchange, a sweep and a
// fight through the transition scene, each screen and window shot and checked.
TEST_P(Screens, CampaignAsDrawn) {
    startServers("default.json", 900);
    LoginScene* title = toTitle();
    ASSERT_NE(title, nullptr);
    ASSERT_TRUE(chooseServer(title));
    ASSERT_TRUE(hubReached()) << engine::test::dumpTree(running());
    steady(1.0);
    PrimaryCity* hub = find<PrimaryCity>();
    ASSERT_NE(hub, nullptr);
    // The player comes back with finished main-line tasks: their popups are claimed first.
    for (int claimed = 0; claimed < 4; ++claimed) {
        TaskLayer* popup = find<TaskLayer>();
        if (!popup || !popup->isAuto()) break;
        const unsigned task = popup->taskId();
        ASSERT_TRUE(tapButton(popup->popupCommit()));
        ASSERT_TRUE(stepUntil([&] {
            TaskLayer* now = find<TaskLayer>();
            return !now || now->taskId() != task;
        }));
        steady(0.5);
    }
    hub = find<PrimaryCity>();
    ASSERT_NE(hub, nullptr) << engine::test::dumpTree(running());
    ASSERT_NE(hub->building(PrimaryCity::kWay), nullptr);
    ASSERT_TRUE(tapButton(hub->building(PrimaryCity::kWay)->getArmature()));

    LevelScene* map = nullptr;
    ASSERT_TRUE(stepUntil([&] { return (map = find<LevelScene>()) != nullptr; })) << engine::test::dumpTree(running());
    steady(1.0);
    onScreen("map");
    ASSERT_NE(map->place(1), nullptr);
    ASSERT_TRUE(tapButton(map->place(1)->getArmature()));
    ExploreLayer* panel = nullptr;
    ASSERT_TRUE(stepUntil([&] { return (panel = find<ExploreLayer>()) != nullptr; }));
    steady(1.0);
    onScreen("stage-panel");

    ASSERT_TRUE(tapButton(panel->button(ExploreLayer::kExchange)));
    steady(0.5);
    onScreen("star-exchange");
    Exchange* exchange = engine::test::findByType<Exchange>(panel);
    ASSERT_NE(exchange, nullptr);
    ASSERT_TRUE(tapButton(exchange->takeButton(0)));
    ASSERT_TRUE(stepUntil([&] { return exchange->isTaken(0) && !netDispatcher.isReplyAwaited(); }));
    steady(0.5);
    onScreen("star-exchange-taken");
    std::vector<StretchButton*> buttons;
    engine::test::findAllByType(exchange, buttons);
    for (StretchButton* b : buttons)
        if (b->getButtonTag() == Exchange::kCloseTag) { ASSERT_TRUE(tapButton(b)); }
    steady(0.3);

    // The first stage, cleared: its easy difficulty, then its sweep.
    engine::Node* firstCard = panel->table()->cellAtIndex(0);
    ASSERT_NE(firstCard, nullptr);
    ASSERT_TRUE(tapButton(firstCard->getChildByTag(ExploreLayer::kCardFrameTag)));
    ASSERT_TRUE(tapButton(panel->difficultyButton(101)));
    steady(0.5);
    onScreen("stage-panel-first");
    ASSERT_TRUE(tapButton(panel->button(ExploreLayer::kSweep)));
    Sweep* sweep = nullptr;
    ASSERT_TRUE(stepUntil([&] { return (sweep = find<Sweep>()) != nullptr; }));
    steady(0.5);
    onScreen("sweep");
    ASSERT_TRUE(tapButton(sweep->startButton()));
    // Three seconds of countdown in quarter-second frames (a frame of the offscreen drawing is
    // slow on a loaded machine), then the server's answer.
    for (int i = 0; i < 12 && sweep->results().empty(); ++i) harness_->stepFrame(0.25);
    ASSERT_TRUE(stepUntil([&] { return !sweep->results().empty() && !netDispatcher.isReplyAwaited(); }, 90));
    steady(1.5);   // the list scrolls to the result
    onScreen("sweep-result");
    ASSERT_TRUE(tapButton(sweep->startButton()));   // stop
    buttons.clear();
    engine::test::findAllByType(sweep, buttons);
    for (StretchButton* b : buttons)
        if (b->getButtonTag() == Sweep::kClose) { ASSERT_TRUE(tapButton(b)); }
    ASSERT_TRUE(stepUntil([&] { return find<Sweep>() == nullptr && find<ExploreLayer>() != nullptr; }));
    panel = find<ExploreLayer>();
    steady(0.5);

    // The fight: the transition scene shows its background on its first frame, then the battle.
    ASSERT_TRUE(tapButton(panel->button(ExploreLayer::kFight)));
    ASSERT_TRUE(stepUntil([&] { return find<BlackScreenScene>() != nullptr || find<WarScene>() != nullptr; }));
    if (find<BlackScreenScene>()) legible("transition");
    ASSERT_TRUE(stepUntil([&] { return find<WarScene>() != nullptr; }));
}

INSTANTIATE_TEST_SUITE_P(Shapes, Screens, ::testing::Values(Shape{1706, 960}, Shape{1280, 960}),
                         [](const ::testing::TestParamInfo<Shape>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });
