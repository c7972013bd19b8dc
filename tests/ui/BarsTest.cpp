/*
 * Checks the small status displays of the UI: the health bar, the experience display with its
 * stars, the star badge, the selection frame and the title plate. Each test builds a widget
 * through its own factory, drives its setters and reads back the percentage, text, texture or
 * child count that results. Simulated time passes through harness_.advance, so the trail can be
 * checked at chosen moments. Expected textures and the widths in the layout sums come from sprites
 * made from the same pictures, which keeps those sums in step with the artwork.
 */
#include "engine/CharMapLabel.h"
#include "engine/Label.h"
#include "engine/SpriteFrameCache.h"
#include "kit_fixture.h"
#include "ui/BuildTitle.h"
#include "ui/ChoiceBorder.h"
#include "ui/ExpProgress.h"
#include "ui/HealthBar.h"
#include "ui/LevelStarLayer.h"
#include "util/ResourcePaths.h"

using namespace engine;

using Bars = KitTest;

TEST_F(Bars, HealthTrailFollowsInHalfASecond) {
    HealthBar* bar = show(HealthBar::create());
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->top(), nullptr);
    ASSERT_NE(bar->trail(), nullptr);
    EXPECT_FLOAT_EQ(bar->top()->getPercentage(), 100);

    bar->SetPercentage(60);
    EXPECT_FLOAT_EQ(bar->top()->getPercentage(), 60) << "the top bar jumps";
    harness_.advance(0.25);
    // Half of the 0.5 s has passed, so the trail has covered half of the 40 points: 100 - 20 = 80.
    // It moves 80 points a second here, so the tolerance of 1.5 is less than 0.02 s of movement.
    EXPECT_NEAR(bar->trail()->getPercentage(), 80, 1.5) << "the trail is half way";

    bar->SetPercentage(20);   // a second hit restarts the trail from where it stands
    // Read after the hit, because the restarted trail begins here: from about 80, half way to 20
    // is about 50.
    const float from = bar->trail()->getPercentage();
    harness_.advance(0.25);
    EXPECT_NEAR(bar->trail()->getPercentage(), from + (20 - from) / 2, 1.5);
    // 0.25 + 0.3 s is past the half second, so the trail has landed and can be compared exactly.
    harness_.advance(0.3);
    EXPECT_FLOAT_EQ(bar->trail()->getPercentage(), 20);
    EXPECT_FLOAT_EQ(bar->top()->getPercentage(), 20);
}

TEST_F(Bars, HealthElementIcon) {
    HealthBar* bar = show(HealthBar::create());
    bar->SetElement(ElementWind);
    bar->SetElement(ElementFire);
    ASSERT_NE(bar->elementIcon(), nullptr);
    EXPECT_EQ(bar->elementIcon()->getPosition(), Vec2(-14, -2));
    std::vector<Sprite*> all;
    test::findAllByType<Sprite>(bar, all);
    int icons = 0;
    // The icon is told from the bar's other sprites by its z order of 3; a first icon left behind
    // by the second SetElement would make this 2.
    for (Sprite* s : all) icons += s->getZOrder() == 3;
    EXPECT_EQ(icons, 1);
    bar->SetElement(ElementNone);
    EXPECT_EQ(bar->elementIcon(), nullptr);
}

TEST_F(Bars, ExperienceStars) {
    ExpProgress* exp = show(ExpProgress::Create(12, 37, 3));
    ASSERT_NE(exp, nullptr);
    auto* level = dynamic_cast<CharMapLabel*>(exp->getChildByTag(ExpProgress::kLevelTag));
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->getString(), "12");
    ASSERT_NE(exp->bar(), nullptr);
    EXPECT_FLOAT_EQ(exp->bar()->getPercentage(), 37);
    auto* percent = dynamic_cast<Label*>(exp->bar()->getChildByTag(ExpProgress::kBarLabelTag));
    ASSERT_NE(percent, nullptr);
    EXPECT_EQ(percent->getString(), "37%");

    Node* stars = exp->getChildByTag(ExpProgress::kStarsTag);
    ASSERT_NE(stars, nullptr);
    // The slots are the children tagged 0 to 4, and the casts rely on each being a Sprite.
    auto slotSize = [&](int i) { return static_cast<Sprite*>(stars->getChildByTag(i))->getTextureRect().size; };
    auto slotTexture = [&](int i) { return static_cast<Sprite*>(stars->getChildByTag(i))->getTexture(); };
    Texture2D* lit = Sprite::create(res::ui2_general_GIconStar3_png)->getTexture();
    Texture2D* empty = Sprite::create(res::ui2_general_GIconStar4_png)->getTexture();
    Texture2D* tier = Sprite::create(res::ui2_general_GIconStar2_png)->getTexture();

    struct Case { int stars; int tier, lit; };   // slots from the left: tier, then lit, then empty
    // Above five, each further star turns one lit slot into a tier slot from the left: 7 stars
    // give 7 - 5 = 2 tier slots and 3 lit ones, 10 give five tier slots.
    const Case cases[] = {{0, 0, 0}, {5, 0, 5}, {3, 0, 3}, {7, 2, 3}, {10, 5, 0}, {6, 1, 4}};
    for (const auto& c : cases) {
        exp->setStar(c.stars);
        for (int i = 0; i < 5; ++i) {
            Texture2D* want = i < c.tier ? tier : i < c.tier + c.lit ? lit : empty;
            EXPECT_EQ(slotTexture(i), want) << c.stars << " stars, slot " << i;
            // The tier picture is larger than the other two, so setStar has to change the texture
            // rectangle together with the texture.
            EXPECT_EQ(slotSize(i), i < c.tier ? Size(70, 70) : Size(57, 58));
        }
    }
    exp->setStar(11);   // out of range: unchanged
    exp->setStar(-1);
    // The last valid case was 6 stars, one tier slot and four lit, and that must still be showing.
    EXPECT_EQ(slotTexture(0), tier);
    EXPECT_EQ(slotTexture(4), lit);
}

TEST_F(Bars, StarBadgeSelectionFrameAndPlate) {
    LevelStarLayer* badge = LevelStarLayer::Create(res::ui2_general_GIconStar3_png, 3, 12);
    ASSERT_NE(badge, nullptr);
    Label* count = test::findByType<Label>(badge);
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->getString(), "3/12");
    Node* plate = count->getParent();
    Node* star = plate->getChildren()[0];
    // Star and count are centred on the plate as one row, and the start is cut to a whole unit: a
    // plate of 100 with widths 57 and 20 would start at 11, not 11.5.
    const float x0 = static_cast<float>(
        static_cast<int>((plate->getContentSize().width - count->getContentSize().width - star->getContentSize().width) * 0.5f));
    EXPECT_FLOAT_EQ(star->getPositionX(), x0);
    EXPECT_FLOAT_EQ(count->getPositionX(), x0 + star->getContentSize().width);

    ChoiceBorder* border = ChoiceBorder::Create(100, 50);
    ASSERT_NE(border, nullptr);
    const float cap = Sprite::create(res::ui2_explore_borderLeft_png)->getContentSize().width;
    const float centre = Sprite::create(res::ui2_explore_borderChoose_png)->getContentSize().width;
    // The 150 is the sum of the two arguments, 100 + 50.
    EXPECT_FLOAT_EQ(border->getContentSize().width, 2 * cap + centre + 150);

    // Create finds its pictures by frame name, so the sheet has to be in the cache first.
    SpriteFrameCache::instance().addSpriteFramesWithFile("itemIcon10.plist", "itemIcon10.png");
    BuildTitle* plain = BuildTitle::Create("itemIcon10frameProp1.png", "no-such-frame.png");
    ASSERT_NE(plain, nullptr);
    // A missing centre frame costs just the child; a missing plate frame, as in the last check,
    // gives no title at all.
    EXPECT_EQ(plain->getChildrenCount(), 0u);
    BuildTitle* withCentre = BuildTitle::Create("itemIcon10frameProp1.png", "item10101.png");
    ASSERT_NE(withCentre, nullptr);
    EXPECT_EQ(withCentre->getChildrenCount(), 1u);
    EXPECT_EQ(BuildTitle::Create("no-such-frame.png", "item10101.png"), nullptr);
}
