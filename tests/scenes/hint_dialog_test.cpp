// The hint dialog's action button opens the screens the application registers for it.
#include <functional>

#include "app/ScreenFactories.h"
#include "engine/testing/Legibility.h"
#include "engine/Sprite.h"
#include "scenes/pets/KnapsackLayer.h"
#include "tests/ui/dialog_fixture.h"
#include "ui/DialogLayer.h"
#include "ui/StandInWindow.h"
#include "util/ResourcePaths.h"

using namespace engine;

class Dialogs : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        registerScreenFactories();
    }
};

TEST_F(Dialogs, EachTypeOpensItsScreenOnTheHoldersParent) {
    struct Case { int type; const char* opens; int z; const res::Path* title; int text; };
    const Case cases[] = {
        {0, "BuyDialog", 0, &res::ui2_character_chrTiliLackTitle_png, 10665},
        {1, "PetHouseLayer", 10000, &res::ui2_character_chrPetFullTitle_png, 10666},
        {2, "StrengthenEquipmentLayer", 10000, &res::ui2_character_chrEquipFullTitle_png, 10667},
        {3, "KnapsackLayer", 10000, &res::ui2_character_chrBagFullTitle_png, 10668},
        {7, nullptr, 0, &res::ui2_character_chrTiliLackTitle_png, 10665},   // unknown: looks like 0, opens nothing
    };
    for (const auto& c : cases) {
        RefPtr<DialogLayer> dialog(DialogLayer::CreateDialogLayer(static_cast<DialogType>(c.type)));
        ASSERT_TRUE(dialog) << c.type;
        EXPECT_EQ(dialog->textLabel()->getString(), DialogLayer::getLineString(dataDispatcher.GetStringData(c.text)));
        Sprite* expected = Sprite::create(*c.title);
        EXPECT_EQ(dialog->titleSprite()->getTexture(), expected->getTexture()) << c.type;
        open(dialog.get());
        ASSERT_TRUE(test::tap(button(dialog.get(), DialogLayer::kActionButton))) << c.type;
        EXPECT_EQ(dialog->getParent(), nullptr) << "the dialog is gone at once";
        Node* opened = nullptr;
        for (Node* n : screen->getChildren())
            if (n != holder) opened = n;
        if (!c.opens) {
            EXPECT_EQ(opened, nullptr) << c.type;
        } else {
            ASSERT_NE(opened, nullptr) << c.type;
            EXPECT_STREQ(opened->typeName(), c.opens);
            EXPECT_EQ(opened->getZOrder(), c.z);
        }
        if (auto* bag = dynamic_cast<KnapsackLayer*>(opened)) {
            EXPECT_EQ(bag->currentTab(), 0);
        }
        screen->removeFromParent();
        harness_.stepFrames(1);
    }
}

TEST_F(Dialogs, TheScreensItOpensCloseEveryWayAndLeaveNoTouchBehind) {
    struct Way {
        const char* name;
        std::function<void(StandInWindow*)> close;
    };
    const Way ways[] = {
        {"its close button", [](StandInWindow* w) { ASSERT_TRUE(test::tap(w->closeButton())); }},
        {"a tap outside its panel", [](StandInWindow*) { test::tapAt(Vec2(4, 4)); }},
        {"the back key", [](StandInWindow*) { Director::instance().keypadDispatcher().dispatchBack(); }},
    };
    const Vec2 centre(Director::instance().getWinSize().width / 2, Director::instance().getWinSize().height / 2);
    // The screens still standing in (none now); the built ones have closing tests of their own.
    for (DialogType type : std::vector<DialogType>{}) {
        for (const Way& way : ways) {
            const Node* before = test::probeTouch(centre);
            DialogLayer* dialog = DialogLayer::CreateDialogLayer(type);
            open(dialog);
            ASSERT_TRUE(test::tap(button(dialog, DialogLayer::kActionButton)));
            RefPtr<StandInWindow> window;
            for (Node* n : screen->getChildren())
                if (auto* w = dynamic_cast<StandInWindow*>(n)) window = w;
            ASSERT_TRUE(window) << type;
            harness_.advance(0.3);   // its opening
            test::tap(window->nameLabel());
            harness_.advance(0.3);
            EXPECT_EQ(window->getParent(), screen) << "a tap on the panel keeps it open";
            EXPECT_TRUE(test::checkLegibility(Director::instance().getRunningScene()).ok());

            way.close(window.get());
            harness_.advance(0.3);   // its closing
            EXPECT_EQ(window->getParent(), nullptr) << type << ", " << way.name;
            EXPECT_FALSE(Director::instance().touchDispatcher().hasDelegate(static_cast<Layer*>(window.get())))
                << type << ", " << way.name;
            EXPECT_FALSE(Director::instance().keypadDispatcher().hasDelegate(window.get())) << type << ", " << way.name;
            EXPECT_EQ(test::probeTouch(centre), before) << type << ", " << way.name << ": a touch goes where it went";
            screen->removeFromParent();
            harness_.stepFrames(1);
        }
    }
}
