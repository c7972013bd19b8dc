// One offscreen GL frame of a grid of icons with badges and an item tip, checked at chosen pixels.
#include <cstdlib>

#include "engine/FileUtils.h"
#include "engine/GlRenderer.h"
#include "engine/Image.h"
#include "engine/Screenshot.h"
#include "engine/testing/Legibility.h"
#include "kit_fixture.h"
#include "ui/GraySprite.h"
#include "ui/GridView.h"
#include "ui/ItemBaseTips.h"
#include "ui/ItemLayer.h"
#include "util/ResourcePaths.h"

using namespace engine;

namespace {
struct IconFiller : GridViewDelgate {
    std::vector<ItemLayer*> icons;
    void ActiveAtIndex(void*, Layer* cell, int index) override {
        ItemLayer* icon = ItemLayer::Create("item10101.png", ItemTypeQualityBorder, ItemBackgroundNormal, ItemBorder2);
        if (!icon) return;
        icon->setPosition(Vec2(5, 5));
        if (index >= 2) {   // the first row stays bare so its pictures can be compared
            icon->setNum(5 + index * 40000);
            icon->setLevel(index + 1);
        }
        if (index == 0) icon->picture()->setGray(true);
        cell->addChild(icon);
        icons.push_back(icon);
    }
};

Color4B pixel(const std::vector<uint8_t>& rgba, int w, int h, int x, int y) {
    const uint8_t* p = &rgba[(size_t(h - 1 - y) * size_t(w) + size_t(x)) * 4];
    return Color4B(p[0], p[1], p[2], p[3]);
}

Color4B picturePixel(const std::string& file, int x, int yFromBottom) {
    Image image;
    std::string error;
    if (!decodeImageFile(FileUtils::instance().fullPathForFilename(file), image, error)) return Color4B(0, 0, 0, 0);
    const uint8_t* p = &image.rgba[(size_t(image.height - 1 - yFromBottom) * size_t(image.width) + size_t(x)) * 4];
    return Color4B(p[0], p[1], p[2], p[3]);
}

::testing::AssertionResult near(const Color4B& a, const Color4B& b, int tol = 6) {
    if (std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << int(a.r) << "," << int(a.g) << "," << int(a.b) << ") vs (" << int(b.r)
                                         << "," << int(b.g) << "," << int(b.b) << ")";
}
}  // namespace

using Screenshot = KitTest;

TEST_F(Screenshot, GridOfIconsWithBadgesAndATip) {
    constexpr int W = 960, H = 640;
    static OffscreenGlContext* context = OffscreenGlContext::create(W, H).release();   // kept to the end
    ASSERT_NE(context, nullptr) << "offscreen GL context";
    context->makeCurrent();
    Director::instance().setRenderer(makeGlRenderer());

    IconFiller filler;
    GridView* grid = GridView::create();
    grid->SetGrid(Size(3, 2), 10, Size(110, 110), Size(360, 240), ScrollDirection::Vertical);
    grid->setAnchorPoint(Vec2(0, 0));
    grid->setPosition(Vec2(20, 400));
    grid->SetDelegate(&filler);
    scene_->addChild(grid);
    grid->ReloadData();
    tagItemData item = *dataDispatcher.GetItems(10101);
    item.Type = 2;
    ItemBaseTips* tip = ItemBaseTips::CreateWidthItemData(&item);
    ASSERT_NE(tip, nullptr);
    tip->setPosition(Vec2(300, 0));
    scene_->addChild(tip, 1);
    harness_.stepFrames(1);
    ASSERT_EQ(filler.icons.size(), 6u);

    Renderer& r = Director::instance().renderer();
    r.beginFrame(Color4F{0, 0, 0, 1});
    scene_->visit(r);
    std::vector<uint8_t> frame;
    int fw = 0, fh = 0;
    ASSERT_TRUE(r.readFrame(frame, fw, fh));
    saveScreenshot(r, std::string(BUILD_DIR) + "/ui_icons_and_tip.png");
    r.endFrame();
    ASSERT_EQ(fw, W);
    ASSERT_EQ(fh, H);

    const engine::test::LegibilityReport report = engine::test::checkLegibility(Director::instance().getRunningScene());
    EXPECT_TRUE(report.ok()) << report.text();

    // Nothing drawn at the left edge between the grid and the window's bottom.
    EXPECT_TRUE(near(pixel(frame, fw, fh, 5, 300), Color4B(0, 0, 0, 255)));

    // Cell 0 (grey) and cell 1 show the same picture: grey is the other's luminance.
    // The first row's icons start at (35, 525) and (155, 525); sample their middles, where
    // the picture is drawn.
    const Color4B grey = pixel(frame, fw, fh, 35 + 50, 525 + 50);
    const Color4B colour = pixel(frame, fw, fh, 155 + 50, 525 + 50);
    EXPECT_NEAR(grey.r, grey.g, 2);
    EXPECT_NEAR(grey.g, grey.b, 2);
    const int luminance = static_cast<int>(0.299 * colour.r + 0.587 * colour.g + 0.114 * colour.b + 0.5);
    EXPECT_NEAR(grey.r, luminance, 4);
    EXPECT_FALSE(colour.r == colour.g && colour.g == colour.b) << "the picture itself has a colour";

    // The count badge of cell 3 (second row, first column), near its bottom-right inner corner
    // inside the view, shows the cover picture. It is flipped upside down: its bottom shows
    // the picture's top.
    Sprite* badge = filler.icons[3]->countBadge();
    ASSERT_TRUE(badge->isVisible());
    const Size bs = badge->getContentSize();
    const Vec2 corner = badge->convertToWorldSpace(Vec2(bs.width - 6.5f, 5.5f));
    EXPECT_TRUE(near(pixel(frame, fw, fh, int(corner.x), int(corner.y)),
                     picturePixel(res::ui2_general_coverPropDigit_png, int(bs.width) - 7, int(bs.height) - 1 - 5)));

    // The tip's frame near its bottom-left corner shows the frame picture's corner.
    EXPECT_TRUE(near(pixel(frame, fw, fh, 300 + 10, 10), picturePixel(res::ui2_general_tipsBorder_png, 10, 10)));

    Director::instance().setRenderer(nullptr);
}
