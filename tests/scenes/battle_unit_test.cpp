// The battle unit's row of buff icons, its flipping and its parts; the top bar's turn number;
// the seats' cells and the cells' places on a 960-high screen.
#include "battle_support.h"

#include "engine/Sprite.h"
#include "scenes/battle/WarGrid.h"

using namespace battletest;

namespace {

class BattleUnit : public loadtest::LoadSceneTest {
protected:
    // A unit with a health bar, on stage.
    PetSprite* unitWithBar() {
        PetSprite* unit = PetSprite::create();
        unit->AddPeHealthBar(Vec2(128, 230));
        harness_.runNode(unit);
        harness_.stepFrames(1);
        return unit;
    }
    static engine::Sprite* icon() { return engine::Sprite::create(res::ui2_general_GBg_png); }
    static std::vector<float> offsets(const PetSprite* unit) {
        std::vector<float> out;
        for (const tagBuffIcon& b : unit->buffIcons()) out.push_back(b.offset);
        return out;
    }
    static std::vector<int> classes(const PetSprite* unit) {
        std::vector<int> out;
        for (const tagBuffIcon& b : unit->buffIcons()) out.push_back(b.functionClass);
        return out;
    }
};

}  // namespace

TEST_F(BattleUnit, TheIconRowClosesUpWhenABuffEnds) {
    PetSprite* unit = unitWithBar();
    const float left = unit->healthBar()->getPositionX() - unit->healthBar()->getContentSize().width / 2;
    unit->AddBuffIcon(icon(), 101, 1, 1, 2);
    unit->AddBuffIcon(icon(), 202, 2, 1, 3);
    unit->AddBuffIcon(icon(), 303, 3, 1, 1);
    EXPECT_EQ(offsets(unit), (std::vector<float>{0, 46, 92}));
    EXPECT_FLOAT_EQ(unit->buffIcons()[2].icon->getPositionX(), left + 38 + 92);
    EXPECT_FLOAT_EQ(unit->buffIcons()[2].icon->getPositionY(), unit->healthBar()->getPositionY() + 35);
    EXPECT_EQ(unit->GetLastSkillFunctionID(), 303);

    // The middle one ends: the third takes its place, the next one goes after it.
    unit->RemoveBuffIcon(2);
    EXPECT_EQ(classes(unit), (std::vector<int>{1, 3}));
    EXPECT_EQ(offsets(unit), (std::vector<float>{0, 46}));
    EXPECT_FLOAT_EQ(unit->buffIcons()[1].icon->getPositionX(), left + 38 + 46);
    EXPECT_FLOAT_EQ(unit->nextIconOffset(), 92);
    unit->AddBuffIcon(icon(), 404, 4, 1, 5);
    EXPECT_EQ(offsets(unit), (std::vector<float>{0, 46, 92}));

    // Each icon carries its turns; lowering them rewrites the counter of that class only.
    unit->LessBuffIcon(3, 0);
    EXPECT_EQ(unit->buffIcons()[1].turns, 0);
    EXPECT_EQ(unit->buffIcons()[1].turnsLabel->getString(), "0");
    EXPECT_EQ(unit->buffIcons()[2].turnsLabel->getString(), "5");

    // A refresh keeps the place; a refresh or an end of a class without an icon changes nothing.
    engine::Sprite* fresh = icon();
    unit->ReplaceBuffIcon(fresh, 505, 1, 2, 4);
    EXPECT_EQ(unit->buffIcons()[0].icon, fresh);
    EXPECT_EQ(unit->buffIcons()[0].functionId, 505);
    EXPECT_FLOAT_EQ(fresh->getPositionX(), left + 38);
    unit->ReplaceBuffIcon(icon(), 606, 9, 1, 1);
    unit->RemoveBuffIcon(9);
    EXPECT_EQ(classes(unit), (std::vector<int>{1, 3, 4}));
    unit->RemoveBuffIcon(1);
    unit->RemoveBuffIcon(3);
    unit->RemoveBuffIcon(4);
    EXPECT_EQ(unit->GetLastSkillFunctionID(), 0);
    EXPECT_FLOAT_EQ(unit->nextIconOffset(), 0);
}

TEST_F(BattleUnit, FlippingMirrorsTheBodyByItsScaleAndTheRestByTheirFlags) {
    engine::ArmatureDataManager::instance().addArmatureFileInfo(sceneres::petPicture("pet01"), sceneres::petFrameList("pet01"),
                                                              sceneres::petDescription("pet01"));
    engine::Armature* body = engine::Armature::create("pet01");
    ASSERT_NE(body, nullptr);
    PetSprite* unit = PetSprite::create();
    unit->AddPetBody(body, Vec2(128, 230));
    unit->AddShadow(engine::Sprite::create(res::shadow_png));
    unit->AddBuffEffect(icon());
    EXPECT_EQ(body->getAnchorPoint(), Vec2(0.5f, 0));
    EXPECT_EQ(body->getPosition(), Vec2(128, 20));
    unit->SetFlipX(true);
    EXPECT_FLOAT_EQ(body->getScaleX(), -1);
    EXPECT_TRUE(unit->shadow()->isFlipX());
    EXPECT_TRUE(unit->buffEffect()->isFlipX());
    unit->SetFlipX(false);
    EXPECT_FLOAT_EQ(body->getScaleX(), -1);   // flipping back leaves the body's scale
    EXPECT_FALSE(unit->shadow()->isFlipX());
    EXPECT_FALSE(unit->buffEffect()->isFlipX());
    // A new buff effect replaces the old one.
    engine::Sprite* second = icon();
    unit->AddBuffEffect(second);
    EXPECT_EQ(unit->buffEffect(), second);
    std::vector<engine::Sprite*> sprites;
    for (engine::Node* c : unit->getChildren())
        if (c->getZOrder() == PetSprite::kEffectZ) sprites.push_back(static_cast<engine::Sprite*>(c));
    EXPECT_EQ(sprites.size(), 1u);
}

TEST_F(BattleUnit, HidingTheBarOfAUnitWithoutOneDoesNothing) {
    PetSprite* bare = PetSprite::create();
    bare->AddShadow(engine::Sprite::create(res::shadow_png));
    bare->HiddenHealthBarAndIcon();
    bare->ShowHealthBarAndIcon();
    EXPECT_TRUE(bare->shadow()->isVisible());
    EXPECT_EQ(bare->getContentSize(), engine::Size(256, 256));

    PetSprite* unit = unitWithBar();
    unit->AddBuffIcon(icon(), 1, 1, 1, 1);
    unit->HiddenHealthBarAndIcon();
    EXPECT_FALSE(unit->healthBar()->isVisible());
    EXPECT_FALSE(unit->buffIcons()[0].icon->isVisible());
    unit->ShowHealthBarAndIcon();
    EXPECT_TRUE(unit->healthBar()->isVisible());
    EXPECT_TRUE(unit->buffIcons()[0].icon->isVisible());
    // Transparent, then back over the given time after the delay.
    unit->SetOut();
    EXPECT_EQ(unit->healthBar()->getOpacity(), 0);
    unit->FadeIn(0.5f, 0.2f);
    harness_.advance(0.4);
    EXPECT_EQ(unit->healthBar()->getOpacity(), 0);
    harness_.advance(0.4);
    EXPECT_EQ(unit->healthBar()->getOpacity(), 255);
}

TEST_F(BattleUnit, TheTurnNumberHalvesFromTenOnAndStaysSo) {
    WarTopBar* bar = WarTopBar::create();
    ASSERT_NE(bar, nullptr);
    harness_.runNode(bar);
    struct Case {
        int turn;
        float scale;
    };
    for (const Case& c : {Case{9, 1.0f}, Case{10, 0.5f}, Case{11, 0.5f}, Case{3, 0.5f}}) {
        bar->setNumber(c.turn);
        EXPECT_EQ(bar->numberLabel()->getString(), std::to_string(c.turn));
        EXPECT_FLOAT_EQ(bar->numberLabel()->getScale(), c.scale) << c.turn;
    }
}

TEST_F(BattleUnit, SeatsStandInTheirCellsNearerTheMiddleInTheMiddleRow) {
    // Seats 0 to 2 are the front column next to the empty middle one, 3 to 5 the back column.
    struct Case {
        int seat;
        TrendType side;
        Vec2 cell;
    };
    const Case cases[] = {
        {0, TrendTypeOwn, {1, 0}}, {1, TrendTypeOwn, {1, 1}}, {2, TrendTypeOwn, {1, 2}},
        {3, TrendTypeOwn, {0, 0}}, {4, TrendTypeOwn, {0, 1}}, {5, TrendTypeOwn, {0, 2}},
        {0, TrendTypeEnemy, {3, 0}}, {1, TrendTypeEnemy, {3, 1}}, {2, TrendTypeEnemy, {3, 2}},
        {3, TrendTypeEnemy, {4, 0}}, {4, TrendTypeEnemy, {4, 1}}, {5, TrendTypeEnemy, {4, 2}},
        {6, TrendTypeOwn, {-1, -1}}, {-1, TrendTypeEnemy, {-1, -1}}, {0, TrendTypeNone, {-1, -1}},
    };
    for (const Case& c : cases) EXPECT_EQ(WarScene::GetTrendType(c.seat, c.side), c.cell) << c.seat << " " << c.side;

    // On a 1280 by 960 screen the 5 by 3 grid of 236 by 180 spans 330 to 870 units from the top.
    WarGrid* grid = WarGrid::create(engine::Size(5, 3), engine::Size(236, 180));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->topLeft(), Vec2(640 - 590, 330));
    WarScene* war = WarScene::create();
    ASSERT_NE(war, nullptr);
    struct Place {
        Vec2 cell;
        Vec2 bottomMiddle;   // screen coordinates, y down
    };
    for (const Place& p : {Place{{1, 0}, {50 + 236 + 118, 510}}, Place{{1, 1}, {50 + 236 + 118 + 70, 690}},
                           Place{{0, 1}, {50 + 118 + 70, 690}}, Place{{3, 1}, {50 + 3 * 236 + 118 - 70, 690}},
                           Place{{4, 2}, {50 + 4 * 236 + 118, 870}}, Place{{3, 0}, {50 + 3 * 236 + 118, 510}}}) {
        const tagGridInfo g = war->GetCoordinateToScreen(p.cell);
        EXPECT_EQ(g.bottomMiddle, p.bottomMiddle) << p.cell.x << "," << p.cell.y;
        EXPECT_EQ(g.topLeft, g.bottomMiddle - Vec2(118, 180));
        EXPECT_EQ(g.centre, g.bottomMiddle - Vec2(0, 90));
    }
    // Model points count from the box's top left; a mirrored unit mirrors them.
    EXPECT_EQ(WarScene::ConvertInSpritePoint(Vec2(180, 56), false), Vec2(180, 200));
    EXPECT_EQ(WarScene::ConvertInSpritePoint(Vec2(180, 56), true), Vec2(76, 200));
}
