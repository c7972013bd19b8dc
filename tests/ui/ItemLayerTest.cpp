/*
 * Checks the item icon widget and the grey sprite beside it. An icon takes its frames from one
 * sprite sheet: the icon's name picks the sheet, and the sheet's name becomes the prefix for
 * shared frames such as borders. Setters then show, hide or swap parts that already exist, while
 * the glow and the count's unit sign come and go. Several tests reuse one icon through a series of
 * calls, so the order of those calls is part of what they check.
 */
#include "engine/ShaderCache.h"
#include "engine/SpriteFrameCache.h"
#include "kit_fixture.h"
#include "ui/GraySprite.h"
#include "ui/ItemLayer.h"

using namespace engine;

using Icon = KitTest;

TEST_F(Icon, CountBadgeAndTheTenThousandSign) {
    struct Case { int count; bool shown; const char* text; bool unitSign; };
    // Counts of zero or less hide the badge. From 100000 on the number is divided by 10000 without
    // rounding and gets a unit sign: 1234567 shows as 123. The switch comes at six digits, so
    // 99999 is still written out in full.
    const Case cases[] = {
        {0, false, nullptr, false},
        {-3, false, nullptr, false},
        {1, true, "1", false},
        {99999, true, "99999", false},
        {100000, true, "10", true},
        {1234567, true, "123", true},
        {42, true, "42", false},   // a smaller value after a large one drops the sign again
    };
    ItemLayer* icon = show(ItemLayer::Create("item10101.png", ItemBackgroundNormal, ItemBorder2));
    ASSERT_NE(icon, nullptr);
    for (const auto& c : cases) {
        icon->setNum(c.count);
        EXPECT_EQ(icon->countBadge()->isVisible(), c.shown) << c.count;
        // A hidden badge has no expected text, so whatever its label holds is not compared.
        if (c.text) {
            EXPECT_EQ(icon->countLabel()->getString(), c.text) << c.count;
        }
        EXPECT_EQ(icon->countUnitSign() != nullptr, c.unitSign) << c.count;
        if (c.unitSign) {
            EXPECT_EQ(icon->countUnitSign()->getParent(), icon->countLabel());
            // The sign needs room beside the digits, so the label moves to the badge's height plus
            // 10; without a sign it sits at the badge's full width.
            EXPECT_FLOAT_EQ(icon->countLabel()->getPositionX(), icon->countBadge()->getContentSize().height + 10);
        } else if (c.shown) {
            EXPECT_FLOAT_EQ(icon->countLabel()->getPositionX(), icon->countBadge()->getContentSize().width);
        }
    }
}

TEST_F(Icon, LevelBadge) {
    ItemLayer* icon = show(ItemLayer::Create("item10101.png", ItemBackgroundNormal, ItemBorder1));
    ASSERT_NE(icon, nullptr);
    // Level 0 hides the badge, as a count of 0 does.
    icon->setLevel(0);
    EXPECT_FALSE(icon->levelBadge()->isVisible());
    icon->setLevel(5);
    EXPECT_TRUE(icon->levelBadge()->isVisible());
    EXPECT_EQ(icon->levelLabel()->getString(), "5");
    EXPECT_EQ(icon->levelBadge()->getAnchorPoint(), Vec2(1, 1));
    // With its anchor at its own top right corner, the badge sits 20 units in from the icon's top
    // right corner on both axes.
    EXPECT_EQ(icon->levelBadge()->getPosition(),
              Vec2(icon->getContentSize().width - 20, icon->getContentSize().height - 20));
    ASSERT_EQ(icon->levelLabel()->getChildrenCount(), 1u);   // the unit sign, left of the digits
    // This anchor is the middle of the sign's right edge, so the sign extends leftward from its
    // position.
    EXPECT_EQ(icon->levelLabel()->getChildren()[0]->getAnchorPoint(), Vec2(1, 0.5f));
}

TEST_F(Icon, PartsComeFromOneSheetInTheirOrder) {
    ItemLayer* plain = ItemLayer::Create("item10101.png", ItemBackgroundNormal, ItemBorder2);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->prefix(), "itemIcon10");
    const auto& parts = plain->batch()->getChildren();
    // The position in this list is the drawing order: a later part covers an earlier one.
    ASSERT_EQ(parts.size(), 7u);
    EXPECT_EQ(parts[0], plain->backFrame());
    EXPECT_EQ(parts[1], plain->qualityFrame());
    EXPECT_EQ(parts[2], plain->picture());
    EXPECT_EQ(parts[3], plain->border()) << "the border over the picture";
    EXPECT_TRUE(plain->border()->isFrameDisplayed(SpriteFrameCache::instance().spriteFrameByName("itemIcon10frameProp2.png")));

    ItemLayer* quality = ItemLayer::Create("item10101.png", ItemTypeQualityBorder, ItemBackgroundNormal, ItemBorder4);
    ASSERT_NE(quality, nullptr);
    const auto& q = quality->batch()->getChildren();
    EXPECT_EQ(q[2], quality->border()) << "type 4: the quality frame under the picture";
    EXPECT_EQ(q[3], quality->picture());
    // The item type changes the border's frame as well as its place: here border 4 uses a
    // "quality" frame, while border 2 of the plain icon used a "frameProp" one.
    EXPECT_TRUE(quality->border()->isFrameDisplayed(SpriteFrameCache::instance().spriteFrameByName("itemIcon10quality4.png")));

    ItemLayer* pet = ItemLayer::Create("pet01_icon.png", ItemBackgroundPortrait, ItemBorder1);
    ASSERT_NE(pet, nullptr);
    EXPECT_EQ(pet->prefix(), "petIcon10");
}

TEST_F(Icon, SheetAndFrameLookups) {
    EXPECT_EQ(ItemLayer::getTextureName("pet01_icon.png"), "petIcon10");
    // An unknown name still yields a sheet, which is why Create can build a widget for it further
    // down.
    EXPECT_EQ(ItemLayer::getTextureName("nowhere.png"), "itemIcon10") << "the first sheet in key order";
    EXPECT_EQ(ItemLayer::getIconName("itemIcon10", "item10101.png"), "item10101.png");
    // A shared frame name gets the sheet's name in front, while the item's own name above came
    // back as it was. The next check shows that an unknown sheet is simply joined to the name,
    // with no error.
    EXPECT_EQ(ItemLayer::getIconName("itemIcon10", "frameProp1.png"), "itemIcon10frameProp1.png");
    EXPECT_EQ(ItemLayer::getIconName("noSheet", "x.png"), "noSheetx.png");

    // An unknown icon still makes a widget, with its picture left empty.
    ItemLayer* unknown = ItemLayer::Create("nowhere.png", ItemBackgroundNormal, ItemBorder1);
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->picture()->getTexture(), nullptr);

    // Without any sheet no widget can be made.
    dataDispatcher.releaseEngineResources();
    // A copy of the index, put back at the end because the dispatcher is shared with other tests.
    auto saved = dataDispatcher.iconFrameIndex;
    dataDispatcher.iconFrameIndex.clear();
    EXPECT_EQ(ItemLayer::Create("item10101.png", ItemBackgroundNormal, ItemBorder1), nullptr);
    dataDispatcher.iconFrameIndex = saved;
}

TEST_F(Icon, QualityElementGlowAndOpacity) {
    ItemLayer* icon = show(ItemLayer::Create("item10101.png", ItemBackgroundNormal, ItemBorder1));
    ASSERT_NE(icon, nullptr);
    // Choosing a quality shows its frame and hides the ordinary border, so the two are not seen
    // together.
    icon->setQuality(QualityOrange);
    EXPECT_TRUE(icon->qualityFrame()->isVisible());
    EXPECT_FALSE(icon->border()->isVisible());
    icon->showQuality(false);
    EXPECT_FALSE(icon->qualityFrame()->isVisible());
    // The frame was hidden just before, so this also shows that a value without a frame does not
    // bring it back.
    icon->setQuality(static_cast<QualityType>(9));   // no such frame: nothing changes
    EXPECT_FALSE(icon->qualityFrame()->isVisible());

    icon->setAttribute(2);
    EXPECT_TRUE(icon->elementIcon()->isVisible());
    EXPECT_TRUE(icon->elementIcon()->isFrameDisplayed(SpriteFrameCache::instance().spriteFrameByName("itemIcon10iconThunder.png")));
    // A value with no element to show hides the icon left over from the call before.
    icon->setAttribute(6);
    EXPECT_FALSE(icon->elementIcon()->isVisible());

    icon->setSelected(false, ItemSelectedItem);   // no glow: nothing happens
    EXPECT_EQ(icon->selectionGlow(), nullptr);
    icon->setSelected(true, ItemSelectedItem);
    Sprite* glow = icon->selectionGlow();
    ASSERT_NE(glow, nullptr);
    // Selecting again with another kind keeps the existing glow object. A second one would be left
    // behind when the selection is cleared.
    icon->setSelected(true, ItemSelectedPet);
    EXPECT_EQ(icon->selectionGlow(), glow) << "one glow only";
    EXPECT_EQ(glow->getZOrder(), icon->getChildren().back()->getZOrder());
    icon->setSelected(false, ItemSelectedItem);
    EXPECT_EQ(icon->selectionGlow(), nullptr);

    icon->setAllOpacity(100);
    EXPECT_EQ(icon->picture()->getOpacity(), 100);
    EXPECT_EQ(icon->countBadge()->getOpacity(), 100);
    // Must follow setAllOpacity, which sets the picture too and would overwrite the 30. The back
    // frame stays at 100 because this call reaches only the front.
    icon->setFrontOpacity(30);
    EXPECT_EQ(icon->picture()->getOpacity(), 30);
    EXPECT_EQ(icon->backFrame()->getOpacity(), 100);

    icon->setFrontBg("item10102.png");
    EXPECT_TRUE(icon->picture()->isFrameDisplayed(SpriteFrameCache::instance().spriteFrameByName("item10102.png")));
}

TEST_F(Icon, GreySpriteFactories) {
    // Both factories return nullptr for an unknown name instead of an empty sprite, so callers
    // have to check the result.
    EXPECT_EQ(GraySprite::createWithSpriteFrameName("no-such-frame.png"), nullptr);
    EXPECT_EQ(GraySprite::create("no-such-file.png"), nullptr);
    GraySprite* s = GraySprite::createWithSpriteFrameName("item10101.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getShaderProgram(), nullptr) << "the default program until setGray";
    s->setGray(true);
    ShaderProgram* grey = s->getShaderProgram();
    ASSERT_NE(grey, nullptr);
    // The grey program is recognised by its brightness weights for red, green and blue. They add
    // up to 1, so white stays white, while pure green becomes a grey of 0.587.
    EXPECT_NE(grey->fragmentSource().find("0.299, 0.587, 0.114"), std::string::npos);
    // Switching grey off does not return the sprite to having no program: it gets a plain one,
    // whose source the last check reads.
    s->setGray(false);
    EXPECT_NE(s->getShaderProgram(), grey) << "the plain program";
    EXPECT_EQ(s->getShaderProgram()->fragmentSource().find("0.299"), std::string::npos);
}
