/*
 * Drives the "full" and "lacking" dialogs and the purchase dialog through real button taps, then
 * looks at the node tree to see what closed and what opened. A dialog sits in a holder whose
 * parent is the screen; its action button removes the dialog and adds the next window to that
 * screen, beside the holder. Tests therefore call open() first and inspect the children of both
 * nodes afterwards. The last test also runs a local server process to count the requests a
 * purchase sends.
 */
#include <chrono>
#include <thread>

#include "app/ResourcePaths.h"
#include "kit_fixture.h"
#include "net/NetDispatcher.h"
#include "scenes/pets/KnapsackLayer.h"
#include "scenes/pets/PetHouseLayer.h"
#include "scenes/pets/StrengthenEquipmentLayer.h"
#include "support/GameServerProcess.h"
#include "ui/BuyDialog.h"
#include "ui/DialogLayer.h"
#include "ui/StandInWindow.h"
#include "ui/StretchButton.h"
#include "util/FormatText.h"
#include "engine/testing/Legibility.h"

using namespace engine;

namespace {
// Searches the dialog's whole subtree and returns the first button with this tag, or nullptr when
// there is none, so tests need not know how the dialog nests its buttons.
StretchButton* button(Node* dialog, int tag) {
    std::vector<StretchButton*> all;
    test::findAllByType<StretchButton>(dialog, all);
    for (StretchButton* b : all)
        if (b->getButtonTag() == tag) return b;
    return nullptr;
}

struct Clicks : DialogDelegate {
    std::string log;
    void LeftClick() override { log += "L"; }
    void RightClick() override { log += "R"; }
};
}  // namespace

class Dialogs : public KitTest {
protected:
    // screen -> holder -> dialog, as a screen adds a dialog to one of its nodes.
    void open(Node* dialog) {
        // Each call overwrites both pointers but leaves the previous screen in the scene. A test
        // that opens several dialogs and wants a clean scene must remove the old screen before the
        // next call.
        screen = Node::create();
        holder = Node::create();
        scene_->addChild(screen);
        screen->addChild(holder);
        holder->addChild(dialog);
        harness_.stepFrames(1);
    }
    Node* screen = nullptr;
    Node* holder = nullptr;
};

TEST_F(Dialogs, LineBreaksOfTheStringTable) {
    struct Case { const char* in; const char* out; };
    // In the C++ literals "\\n" is a backslash followed by the letter n, as the table stores it;
    // the expected side holds a real newline. In the fourth case two backslashes precede the n:
    // the second one joins the n to form the break and the first stays as text.
    const Case cases[] = {{"one", "one"}, {"a\\nb", "a\nb"}, {"\\n", "\n"}, {"a\\\\nb", "a\\\nb"}, {"", ""}};
    for (const auto& c : cases) EXPECT_EQ(DialogLayer::getLineString(c.in), c.out) << c.in;
}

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
        // The reference keeps the dialog alive after the tap has removed it from the holder, so
        // that its parent can still be read below.
        RefPtr<DialogLayer> dialog(DialogLayer::CreateDialogLayer(static_cast<DialogType>(c.type)));
        ASSERT_TRUE(dialog) << c.type;
        EXPECT_EQ(dialog->textLabel()->getString(), DialogLayer::getLineString(dataDispatcher.GetStringData(c.text)));
        // A sprite made from the same path shares its texture with the title, so comparing the
        // texture pointers tells which image was used.
        Sprite* expected = Sprite::create(*c.title);
        EXPECT_EQ(dialog->titleSprite()->getTexture(), expected->getTexture()) << c.type;
        open(dialog.get());
        ASSERT_TRUE(test::tap(button(dialog.get(), DialogLayer::kActionButton))) << c.type;
        EXPECT_EQ(dialog->getParent(), nullptr) << "the dialog is gone at once";
        Node* opened = nullptr;
        // The screen started with the holder as its only child, so another child must be what the
        // button opened. For type 7 this stays nullptr, and the dynamic_cast below then gives
        // nullptr too.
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
            EXPECT_EQ(bag->getTab(), 0);
        }
        // Clears this case's screen and whatever was opened on it before the next type is tried.
        screen->removeFromParent();
        harness_.stepFrames(1);
    }
}

TEST_F(Dialogs, TheScreensItOpensCloseEveryWayAndLeaveNoTouchBehind) {
    struct Way {
        const char* name;
        std::function<void(StandInWindow*)> close;
    };
    // The three ways are crossed with three dialog types, nine passes in all. An ASSERT inside a
    // lambda leaves only the lambda, so the checks after close() still run when it fails.
    const Way ways[] = {
        {"its close button", [](StandInWindow* w) { ASSERT_TRUE(test::tap(w->closeButton())); }},
        {"a tap outside its panel", [](StandInWindow*) { test::tapAt(Vec2(4, 4)); }},
        {"the back key", [](StandInWindow*) { Director::instance().keypadDispatcher().dispatchBack(); }},
    };
    const Vec2 centre(Director::instance().getWinSize().width / 2, Director::instance().getWinSize().height / 2);
    for (DialogType type : {DialogPetHouseFull, DialogEquipmentFull, DialogKnapsackFull}) {
        for (const Way& way : ways) {
            // Taken before the dialog exists: the node that a touch at the centre reaches now must
            // be the one it reaches again once the window has closed.
            const Node* before = test::probeTouch(centre);
            DialogLayer* dialog = DialogLayer::CreateDialogLayer(type);
            open(dialog);
            ASSERT_TRUE(test::tap(button(dialog, DialogLayer::kActionButton)));
            // Holds the window past its closing. Without this reference the parent and delegate
            // checks further down could read a destroyed object.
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
            // Leaving the tree is not enough: the window must also be gone from the touch and
            // keypad dispatchers, or it would go on receiving input.
            EXPECT_FALSE(Director::instance().touchDispatcher().hasDelegate(static_cast<Layer*>(window.get())))
                << type << ", " << way.name;
            EXPECT_FALSE(Director::instance().keypadDispatcher().hasDelegate(window.get())) << type << ", " << way.name;
            EXPECT_EQ(test::probeTouch(centre), before) << type << ", " << way.name << ": a touch goes where it went";
            screen->removeFromParent();
            harness_.stepFrames(1);
        }
    }
}

TEST_F(Dialogs, ShortParentChainOpensNothingAndOkCloses) {
    RefPtr<Node> lone(Node::create());   // a holder with no screen above it
    DialogLayer* dialog = DialogLayer::CreateDialogLayer(DialogKnapsackFull);
    lone->addChild(dialog);
    // Called directly because the lone holder is not in the scene, where a tap could find the
    // button. The holder has no parent to receive a knapsack window, but the dialog must still
    // remove itself.
    dialog->StrectButtonTouchEnded(DialogLayer::kActionButton, nullptr);
    EXPECT_EQ(lone->getChildrenCount(), 0u) << "removed, and nothing opened";

    DialogLayer* second = DialogLayer::CreateDialogLayer(DialogPetHouseFull);
    open(second);
    ASSERT_TRUE(test::tap(button(second, DialogLayer::kOkButton)));
    EXPECT_EQ(holder->getChildrenCount(), 0u);
    // The one child left is the holder itself.
    EXPECT_EQ(screen->getChildrenCount(), 1u) << "OK opens nothing";
}

TEST_F(Dialogs, HeightFollowsTheText) {
    DialogLayer* dialog = DialogLayer::CreateDialogLayer(DialogVitality);
    const float labelH = dialog->textLabel()->getContentSize().height;
    EXPECT_EQ(dialog->textLabel()->lineCount(), 2u) << "one escaped line break, two lines";
    // The cast drops the fraction before 500 is added. A label 48.5 high gives 48.5 + 40 - 230 =
    // -141.5, cut to -141, so the dialog is 359 high. Casting the whole sum would give 358.
    EXPECT_FLOAT_EQ(dialog->getContentSize().height, static_cast<float>(static_cast<int>(labelH + 40 - 230)) + 500);
}

TEST_F(Dialogs, BuyDialogTextsFollowTheDoubleVitalitySwitch) {
    // The switch list is global state shared with other tests, so it is saved here and put back at
    // the end.
    const auto saved = userLocalData.vActiveSwitch;
    const std::string format = dataDispatcher.GetStringData(10669);
    // Must be set before Create, which builds the text. With 16 in the list the second number
    // reads 100 instead of 50.
    userLocalData.vActiveSwitch = {16};
    BuyDialog* on = BuyDialog::Create(50, 50, 3);
    ASSERT_NE(on, nullptr);
    EXPECT_EQ(on->priceText()->getString(), FormatText(format, 50, 100));
    userLocalData.vActiveSwitch.clear();
    BuyDialog* off = BuyDialog::Create(50, 50, 3);
    EXPECT_EQ(off->priceText()->getString(), FormatText(format, 50, 50));
    EXPECT_EQ(off->countText()->getString(),
              FormatText(dataDispatcher.GetStringData(10670), userLocalData.GetBuyVitalityCount()));
    userLocalData.vActiveSwitch = saved;
}

TEST_F(Dialogs, BuyDialogButtonsCallTheDelegateAndClose) {
    struct Case { int tag; const char* log; };
    const Case cases[] = {{BuyDialog::kCancelButton, "L"}, {BuyDialog::kOkButton, "R"}};
    for (const auto& c : cases) {
        // A fresh log for each button. It is declared before the dialog and lives to the end of
        // the pass, so the delegate pointer stays valid during the tap.
        Clicks clicks;
        BuyDialog* dialog = BuyDialog::Create(50, 50, 3);
        dialog->setDelegate(&clicks);
        open(dialog);
        ASSERT_TRUE(test::tap(button(dialog, c.tag)));
        EXPECT_EQ(clicks.log, c.log);
        EXPECT_EQ(holder->getChildrenCount(), 0u);
    }
    BuyDialog* none = BuyDialog::Create(50, 50, 3);   // no delegate: only closes
    open(none);
    ASSERT_TRUE(test::tap(button(none, BuyDialog::kOkButton)));
    EXPECT_EQ(holder->getChildrenCount(), 0u);
}

TEST_F(Dialogs, BuyDialogAsItsOwnDelegateSendsOneRequest) {
    testing_support::GameServerProcess server;
    ASSERT_TRUE(server.started());
    // The recorder has to exist before ConnectTo, or the connected notification could pass
    // unrecorded.
    test::NotificationRecorder rec;
    netDispatcher.ConnectTo("127.0.0.1", server.portText());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    // The connection makes progress only while the dispatcher is run, so the loop pumps it every 3
    // ms and gives up after 15 seconds.
    while (rec.count("NOTIFICATIONCONNECTED") == 0 && std::chrono::steady_clock::now() < deadline) {
        netDispatcher.RunDispatcher();
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    ASSERT_EQ(rec.count("NOTIFICATIONCONNECTED"), 1u);
    // Counted after connecting, so requests sent up to this point do not enter the sums below.
    const size_t before = server.requests().size();

    BuyDialog* cancel = BuyDialog::Create(50, 50, 3);
    cancel->setDelegate(cancel);
    open(cancel);
    test::tap(button(cancel, BuyDialog::kCancelButton));
    BuyDialog* ok = BuyDialog::Create(50, 50, 3);
    ok->setDelegate(ok);
    open(ok);
    test::tap(button(ok, BuyDialog::kOkButton));
    EXPECT_EQ(holder->getChildrenCount(), 0u);
    // Both dialogs have been answered by now, and one new request is expected between them. If
    // Cancel sent one as well, the count would reach before + 2 and the next check, which waits
    // 0.3 seconds for that, would fail.
    ASSERT_TRUE(server.waitForRequests(before + 1));
    EXPECT_FALSE(server.waitForRequests(before + 2, 0.3));
    const auto requests = server.requests();
    EXPECT_EQ(requests.back().type, 20466);
    netDispatcher.closeSocket();
    netDispatcher.NotifyCanTouch(1);
}
