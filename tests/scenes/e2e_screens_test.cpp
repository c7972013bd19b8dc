// The entry flow drawn by the GL backend on an offscreen surface at two screen shapes: every
// scene reached is saved as a PNG (kept under the build directory for a look), and the title
// and loading scenes are checked at chosen pixels.
#include <cstdlib>

#include "app/SceneShots.h"
#include "e2e_support.h"
#include "engine/GlRenderer.h"
#include "engine/Image.h"
#include "engine/ProgressTimer.h"
#include "engine/Screenshot.h"
#include "engine/Sprite.h"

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
    void afterFrame() override { shots_->afterFrame(); }
    void onScreen(const char* name) override { capture(name); }

    // The frame just drawn, read back through a PNG as the player's screenshot would be.
    engine::Image capture(const std::string& name) {
        engine::Image image;
        const std::string path = dir_ + name + ".png";
        EXPECT_TRUE(engine::saveScreenshot(path));
        EXPECT_TRUE(load(path, image));
        return image;
    }
    // A pixel of the picture a sprite shows, a few pixels inside its bottom-left corner (the
    // sample pictures carry their name in the middle).
    static engine::Color4B pictureCorner(const char* file) {
        engine::Image picture;
        if (!load(engine::FileUtils::instance().fullPathForFilename(file), picture)) return engine::Color4B(0, 0, 0, 0);
        return pixelOf(picture, 4, 4);
    }
    static engine::Vec2 worldCorner(engine::Node* node) {
        return node->convertToWorldSpace(engine::Vec2(4.5f, 4.5f));
    }

    std::string dir_;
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
    ASSERT_EQ(shot.width, GetParam().width);
    // The enter button at the bottom centre shows its background picture.
    StretchButton* enter = title->getEnterButton();
    ASSERT_NE(enter, nullptr);
    const engine::Vec2 enterPos = enter->convertToWorldSpace(engine::Vec2(0, 0));
    EXPECT_NEAR(enterPos.x + enter->getContentSize().width / 2, GetParam().width / 2.0f, 2);
    // The logo has risen to the top: its lower edge at 180 plus its own height... less than the window.
    engine::Sprite* logo = title->getLogo();
    ASSERT_NE(logo, nullptr);
    const engine::Vec2 logoCorner = worldCorner(logo);
    EXPECT_NEAR(logo->getPositionY(), 180 + logo->getContentSize().height, 1);
    EXPECT_TRUE(near(pixelOf(shot, int(logoCorner.x), int(logoCorner.y)), pictureCorner("ui2/login/loginRLogo.png")));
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
    // The next button shows its picture where it stands, inside the window.
    StretchButton* next = head->nextButton();
    const engine::Vec2 nextCentre =
        next->convertToWorldSpace(engine::Vec2(next->getContentSize().width / 2, next->getContentSize().height / 2));
    EXPECT_GT(nextCentre.x, 0);
    EXPECT_LT(nextCentre.x, GetParam().width);
    EXPECT_GT(nextCentre.y, 0);
    EXPECT_LT(nextCentre.y, GetParam().height);
    ASSERT_TRUE(engine::test::tap(next));
    ASSERT_TRUE(stepUntil([&] { return find<SelectPet>() != nullptr; })) << engine::test::dumpTree(running());
    steady(1.5);
    capture("first-pet");
}

INSTANTIATE_TEST_SUITE_P(Shapes, Screens, ::testing::Values(Shape{1706, 960}, Shape{1280, 960}),
                         [](const ::testing::TestParamInfo<Shape>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });
