// The hint dialog's action button opens the screens the application registers for it.
#include "app/ScreenFactories.h"
#include "engine/testing/Legibility.h"
#include "engine/Sprite.h"
#include "scenes/pets/KnapsackLayer.h"
#include "tests/ui/dialog_fixture.h"
#include "ui/DialogLayer.h"
#include "util/ResourcePaths.h"

using namespace engine;

// Adds the application's screen factories to the plain dialog fixture. The dialog finds its
// screens through that registration, so without it the action button would have nothing to open.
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
        // The reference keeps the dialog alive after the tap, which takes it off its parent;
        // getParent() is read after that.
        RefPtr<DialogLayer> dialog(DialogLayer::CreateDialogLayer(static_cast<DialogType>(c.type)));
        ASSERT_TRUE(dialog) << c.type;
        EXPECT_EQ(dialog->textLabel()->getString(), DialogLayer::getLineString(dataDispatcher.GetStringData(c.text)));
        Sprite* expected = Sprite::create(*c.title);
        // Compares textures and not sprites: two sprites made from one image share its texture, so
        // equality shows that the right picture was used.
        EXPECT_EQ(dialog->titleSprite()->getTexture(), expected->getTexture()) << c.type;
        open(dialog.get());
        ASSERT_TRUE(test::tap(button(dialog.get(), DialogLayer::kActionButton))) << c.type;
        EXPECT_EQ(dialog->getParent(), nullptr) << "the dialog is gone at once";
        Node* opened = nullptr;
        // The opened window is whatever child the screen has besides the dialog's holder. This
        // also proves that it was added to the holder's parent and not to the holder.
        for (Node* n : screen->getChildren())
            if (n != holder) opened = n;
        if (!c.opens) {
            EXPECT_EQ(opened, nullptr) << c.type;
        } else {
            ASSERT_NE(opened, nullptr) << c.type;
            EXPECT_STREQ(opened->typeName(), c.opens);
            EXPECT_EQ(opened->getZOrder(), c.z);
        }
        // The cast gives null for the other screens and for the unknown type, where nothing was
        // opened.
        if (auto* bag = dynamic_cast<KnapsackLayer*>(opened)) {
            EXPECT_EQ(bag->currentTab(), 0);
        }
        // Removes the screen together with the window on it, and lets a frame pass before the next
        // type is tried.
        screen->removeFromParent();
        harness_.stepFrames(1);
    }
}
