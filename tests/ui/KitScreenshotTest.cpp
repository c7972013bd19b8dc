// One frame drawn by the GL backend offscreen: a window with a popup and a toast over a scene.
#include "engine/GlRenderer.h"
#include "engine/Screenshot.h"
#include "engine/Texture2D.h"
#include "engine/testing/Legibility.h"
#include "scene_kit_support.h"
#include "ui/KitParts.h"
#include "ui/PopupWindow.h"
#include "ui/TouchDispatcherLayer.h"

using namespace uitest;
using engine::Color4B;

namespace {

constexpr int W = 960, H = 640;

// Made once and kept: the software driver's teardown is not leak-clean.
engine::OffscreenGlContext* glContext() {
    static engine::OffscreenGlContext* context = engine::OffscreenGlContext::create(W, H).release();
    return context;
}

Color4B pixelOf(const std::vector<uint8_t>& rgba, int w, int h, int x, int y) {   // y from the bottom
    const uint8_t* p = &rgba[(size_t(h - 1 - y) * size_t(w) + size_t(x)) * 4];
    return Color4B(p[0], p[1], p[2], p[3]);
}

bool near(const Color4B& a, const Color4B& b) {
    return std::abs(a.r - b.r) <= 6 && std::abs(a.g - b.g) <= 6 && std::abs(a.b - b.b) <= 6;
}

std::string str(const Color4B& c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

// A pixel of a sample picture, `x` from its left edge (its right edge when negative) and
// `y` from its bottom (its top when negative): inside a 9-slice's corner it is drawn as it is.
Color4B pictureAt(const std::string& picture, int x, int y) {
    engine::Texture2D* t = engine::TextureCache::instance().addImage(picture);
    if (!t) return Color4B(0, 0, 0, 0);
    const int px = x >= 0 ? x : t->pixelsWide() + x, py = y >= 0 ? t->pixelsHigh() - 1 - y : -y - 1;
    return t->pixelAt(px, py);
}

class KitScreenshot : public SceneKitTest {};

TEST_F(KitScreenshot, WindowWithPopupAndToastOverAScene) {
    ASSERT_NE(glContext(), nullptr) << "offscreen GL context";
    PlainScene* layer = runBaseScene();
    const Color4B ground(30, 60, 90, 255);
    layer->addChild(engine::LayerColor::create(ground), -1);

    // A bare window holding the popup, opened with its animation.
    TouchDispatcherLayer* window = TouchDispatcherLayer::Create(true, true, 0);
    layer->addChild(window, 10);
    PopupWindow* popup = PopupWindow::create();
    popup->InitWithYesNo(res::ui2_general_btnGExecute_png, res::ui2_character_chrOK_png,
                         res::ui2_character_chrCancel_png);
    popup->SetString("Leave the game?");
    window->addChild(popup);
    window->ShowUI(true);
    harness_.advance(0.3);
    TouchDispatcherLayer::SShowWarning(layer, "Saved", 50, kit::kFont1, 40, Vec2(480, 480),
                                       engine::Color3B(255, 255, 255), Vec2(0.5f, 0.5f));
    harness_.advance(0.6);   // the toast stands at full opacity
    ASSERT_NE(layer->getChildByTag(TouchDispatcherLayer::kToastBackgroundTag), nullptr);

    glContext()->makeCurrent();
    engine::Director::instance().setRenderer(engine::makeGlRenderer());
    harness_.stepFrames(1);
    std::vector<uint8_t> frame;
    int w = 0, h = 0;
    ASSERT_TRUE(engine::Director::instance().renderer().readFrame(frame, w, h));
    engine::saveScreenshot(std::string(BUILD_DIR) + "/ui-window-popup-toast.png");
    engine::Director::instance().setRenderer(nullptr);
    ASSERT_EQ(w, W);
    ASSERT_EQ(h, H);
    engine::test::LegibilityOptions onlyTheWindow;
    onlyTheWindow.within = window;
    const engine::test::LegibilityReport report =
        engine::test::checkLegibility(engine::Director::instance().getRunningScene(), onlyTheWindow);
    EXPECT_TRUE(report.ok()) << report.text();

    const engine::Rect frameBox(480 - 645 / 2.0f, 320 - 323 / 2.0f, 645, 323);
    const engine::Node* toast = layer->getChildByTag(TouchDispatcherLayer::kToastBackgroundTag);
    const engine::Rect toastBox = toast->boundingBox();
    struct Case { const char* what; int x, y; Color4B colour; };
    const Case cases[] = {
        {"scene ground", 20, 20, ground},
        {"scene ground right of the popup", W - 20, 300, ground},
        {"popup frame, lower left", int(frameBox.minX()) + 12, int(frameBox.minY()) + 12,
         pictureAt(res::ui2_general_GOuterFrame_png, 12, 12)},
        {"popup frame, lower right", int(frameBox.maxX()) - 12, int(frameBox.minY()) + 12,
         pictureAt(res::ui2_general_GOuterFrame_png, -13, 12)},
        {"toast, left part", int(toastBox.minX()) + 12, int(toastBox.maxY()) - 12,
         pictureAt(res::ui2_general_GDriftUpFloor_png, 12, -13)},
    };
    ASSERT_LT(toastBox.maxY() - 12, H);
    for (const auto& c : cases) {
        const Color4B got = pixelOf(frame, w, h, c.x, c.y);
        EXPECT_TRUE(near(got, c.colour)) << c.what << ": " << str(got) << " expected " << str(c.colour);
    }
    // The Yes button is drawn left of the frame's bottom middle.
    const Color4B buttons = pixelOf(frame, w, h, 480 - 40, int(frameBox.minY()) + 40);
    EXPECT_FALSE(near(buttons, pictureAt(res::ui2_general_GOuterFrame_png, 12, 12))) << str(buttons);
}

}  // namespace
