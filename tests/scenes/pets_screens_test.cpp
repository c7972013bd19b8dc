// The formation editor, its guide book and the pet detail drawn by the GL backend on an
// offscreen surface at two screen shapes. Each is saved as a PNG (under the build directory,
// for a look) and must pass the legibility check.
#include "pets_support.h"

#include <filesystem>

#include "engine/GlRenderer.h"
#include "engine/Screenshot.h"
#include "engine/testing/Legibility.h"
#include "scenes/pets/AttributeContainer.h"
#include "scenes/pets/FormationGuideBook.h"
#include "scenes/pets/FormationLayer.h"
#include "scenes/pets/PetInfoLayer.h"
#include "ui/PopUpButton.h"
#include "ui/StretchButton.h"

namespace {

using nlohmann::json;

// Draws the pet windows for real and judges the picture: each test runs once per shape, with the
// view and a GL context of that size. A test logs in with an enlarged player, opens a window over
// the hub, lets time pass, then takes pictures that are saved and checked for legibility. The
// renderer is installed after the log-in and removed in the tear-down, so a test has to log in
// through the fixture before its first picture. The GL contexts are static and shared by the tests
// of one shape.
struct Shape {
    int width, height;
};

class PetScreens : public petstest::PetWindowTest, public ::testing::WithParamInterface<Shape> {
protected:
    void SetUp() override {
        PetWindowTest::SetUp();
        const Shape s = GetParam();
        auto& view = engine::Director::instance().view();
        view.setFrameSize(static_cast<float>(s.width), static_cast<float>(s.height));
        view.setDesignResolutionSize(static_cast<float>(s.width), static_cast<float>(s.height),
                                     engine::ResolutionPolicy::NoBorder);
        // Google Test builds a new fixture object for each test, so the contexts are static to be
        // created once per shape and reused. Width 1280 takes slot 1 and any other width slot 0,
        // so a third shape needs a slot of its own.
        static engine::OffscreenGlContext* contexts[2] = {nullptr, nullptr};
        auto& context = contexts[s.width == 1280 ? 1 : 0];
        if (!context) context = engine::OffscreenGlContext::create(s.width, s.height).release();
        // A fatal failure in SetUp makes Google Test skip the test body, so the tests can use
        // context_ without a null check.
        ASSERT_NE(context, nullptr) << "offscreen GL context";
        context_ = context;
        dir_ = std::string(BUILD_DIR) + "/pets-shots/" + std::to_string(s.width) + "x" + std::to_string(s.height) + "/";
        std::filesystem::create_directories(dir_);
    }
    // The director outlives the test, so a renderer left in place would still be set during the
    // next test's log-in.
    void TearDown() override {
        PetWindowTest::TearDown();
        engine::Director::instance().setRenderer(nullptr);
    }
    // GL calls act on the current context, so it is made current before the renderer is created.
    // When the log-in fails, no renderer is installed.
    bool logInDrawn(const json& scenario) {
        if (!logIn(scenario)) return false;
        context_->makeCurrent();
        engine::Director::instance().setRenderer(engine::makeGlRenderer());
        return true;
    }
    // Steps one frame first so that the picture shows the window's present state. The checks are
    // EXPECTs, so a poor picture is reported and the test goes on to its next one.
    void shoot(const std::string& name, const engine::Node* window) {
        harness_.stepFrames(1);
        EXPECT_TRUE(engine::saveScreenshot(dir_ + name + ".png")) << name;
        engine::test::LegibilityOptions options;
        options.within = window;
        const engine::test::LegibilityReport report = engine::test::checkLegibility(running(), options);
        EXPECT_TRUE(report.ok()) << name << " at " << GetParam().width << "x" << GetParam().height << ":\n" << report.text();
    }

    std::string dir_;
    engine::OffscreenGlContext* context_ = nullptr;
};

// Writes the low bytes of v as hex digits, lowest byte first: 1004 is 0x3ec, so hexLE(1004, 4)
// gives "ec030000". Bytes above the asked width are dropped.
std::string hexLE(uint64_t v, int bytes) {
    std::string out;
    char b[3];
    for (int i = 0; i < bytes; ++i, v >>= 8) {
        std::snprintf(b, sizeof b, "%02x", static_cast<unsigned>(v & 0xff));
        out += b;
    }
    return out;
}

// A player with pets on three seats and five in the bag, and unworn equipment.
json manyPets() {
    json s = loadtest::scenarioJson("default.json");
    json& pets = s["replies"]["20120"];
    const int extra[][4] = {{1004, 4, 16, 1}, {1005, 5, 14, 2}, {1006, 6, 11, 1}, {1007, 7, 9, 3}, {1008, 10, 20, 4}};
    for (const auto& p : extra) {
        // unique id, pet id, level, star, experience, element row, element experience
        const std::string hex = hexLE(p[0], 4) + hexLE(p[1], 4) + hexLE(p[2], 4) + hexLE(p[3], 2) + hexLE(1500, 8) +
                                hexLE(100 * p[3] + 1, 4) + hexLE(0, 4);
        pets.push_back(json{{"type", 20122}, {"note", "pet"}, {"payload", hex}});
    }
    // The first message is the header in front of the pet records. Its count leaves the header out
    // and is set after the loop, when the added pets are in.
    pets[0]["payload"] = hexLE(pets.size() - 1, 2) + "0100";
    json& items = s["replies"]["20180"][0]["records"];
    // The ids run from 10101 to 10106, then the seventh item (i = 6) starts the next hundred at
    // 10201.
    for (int i = 0; i < 7; ++i) items.push_back(json{{"uid", 2100 + i}, {"itemId", 10101 + (i % 6) + (i / 6) * 100}, {"amount", 1}});
    s["replies"]["20180"][0]["fields"]["total"] = items.size();
    return s;
}

TEST_P(PetScreens, FormationAndItsGuideBook) {
    ASSERT_TRUE(logInDrawn(manyPets()));
    FormationLayer* f = open(FormationLayer::create());
    ASSERT_NE(f, nullptr);
    harness_.advance(0.5);
    shoot("formation", f);
    ASSERT_TRUE(engine::test::tap(engine::test::findByTag(f, FormationLayer::TAG_BTN_GUIDE)));
    harness_.advance(0.5);
    ASSERT_NE(f->guideBook(), nullptr);
    shoot("formation-guidebook", f->guideBook());
}

TEST_P(PetScreens, PetDetailPagesAndEquipment) {
    ASSERT_TRUE(logInDrawn(manyPets()));
    PetInfoLayer* w = open(PetInfoLayer::create());
    ASSERT_NE(w, nullptr);
    harness_.advance(0.5);
    shoot("petinfo-attributes", w);
    ASSERT_TRUE(engine::test::tap(w->attributePanel()->pageButton()));
    harness_.advance(0.3);
    shoot("petinfo-attributes-2", w);
    ASSERT_TRUE(engine::test::tap(w->tabs()->cards()[1].card));
    harness_.advance(0.3);
    shoot("petinfo-equipment", w);
}

// The width becomes the suffix of the test name, so two shapes may not share one: Google Test
// needs unique names.
INSTANTIATE_TEST_SUITE_P(Shapes, PetScreens, ::testing::Values(Shape{1706, 960}, Shape{1280, 960}),
                         [](const ::testing::TestParamInfo<Shape>& i) { return std::to_string(i.param.width); });

}  // namespace
