#include <chrono>
#include <functional>
#include <thread>

#include "dialog_fixture.h"
#include "net/NetDispatcher.h"
#include "support/GameServerProcess.h"
#include "ui/BuyDialog.h"
#include "ui/DialogLayer.h"
#include "ui/StretchButton.h"
#include "util/FormatText.h"

using namespace engine;

using Dialogs = DialogFixture;

TEST_F(Dialogs, LineBreaksOfTheStringTable) {
    struct Case { const char* in; const char* out; };
    const Case cases[] = {{"one", "one"}, {"a\\nb", "a\nb"}, {"\\n", "\n"}, {"a\\\\nb", "a\\\nb"}, {"", ""}};
    for (const auto& c : cases) EXPECT_EQ(DialogLayer::getLineString(c.in), c.out) << c.in;
}

TEST_F(Dialogs, ActionOpensWhatIsRegisteredForTheType) {
    struct Case { DialogType type; bool registered; };
    const Case cases[] = {
        {DialogPetHouseFull, true}, {DialogEquipmentFull, true}, {DialogKnapsackFull, true},
        {DialogKnapsackFull, false},   // nothing registered: the dialog only closes
    };
    for (const auto& c : cases) {
        Node* made = nullptr;
        DialogLayer::setScreenFactory(
            c.type, c.registered ? std::function<Node*()>([&] { return made = Node::create(); }) : nullptr);
        DialogLayer* dialog = DialogLayer::CreateDialogLayer(c.type);
        open(dialog);
        ASSERT_TRUE(test::tap(button(dialog, DialogLayer::kActionButton))) << c.type;
        ASSERT_EQ(made != nullptr, c.registered) << c.type;
        EXPECT_EQ(screen->getChildrenCount(), c.registered ? 2u : 1u) << c.type;
        if (made) {
            EXPECT_EQ(made->getParent(), screen);
            EXPECT_EQ(made->getZOrder(), DialogLayer::kOpenedScreenZ);
        }
        DialogLayer::setScreenFactory(c.type, nullptr);
        screen->removeFromParent();
        harness_.stepFrames(1);
    }
}

TEST_F(Dialogs, ShortParentChainOpensNothingAndOkCloses) {
    RefPtr<Node> lone(Node::create());   // a holder with no screen above it
    DialogLayer* dialog = DialogLayer::CreateDialogLayer(DialogKnapsackFull);
    lone->addChild(dialog);
    dialog->StrectButtonTouchEnded(DialogLayer::kActionButton, nullptr);
    EXPECT_EQ(lone->getChildrenCount(), 0u) << "removed, and nothing opened";

    DialogLayer* second = DialogLayer::CreateDialogLayer(DialogPetHouseFull);
    open(second);
    ASSERT_TRUE(test::tap(button(second, DialogLayer::kOkButton)));
    EXPECT_EQ(holder->getChildrenCount(), 0u);
    EXPECT_EQ(screen->getChildrenCount(), 1u) << "OK opens nothing";
}

TEST_F(Dialogs, HeightFollowsTheText) {
    DialogLayer* dialog = DialogLayer::CreateDialogLayer(DialogVitality);
    const float labelH = dialog->textLabel()->getContentSize().height;
    EXPECT_EQ(dialog->textLabel()->lineCount(), 2u) << "one escaped line break, two lines";
    EXPECT_FLOAT_EQ(dialog->getContentSize().height, static_cast<float>(static_cast<int>(labelH + 40 - 230)) + 500);
}

TEST_F(Dialogs, BuyDialogTextsFollowTheDoubleVitalitySwitch) {
    const auto saved = userLocalData.vActiveSwitch;
    const std::string format = dataDispatcher.GetStringData(10669);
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
    test::NotificationRecorder rec;
    netDispatcher.ConnectTo("127.0.0.1", server.portText());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (rec.count("NOTIFICATIONCONNECTED") == 0 && std::chrono::steady_clock::now() < deadline) {
        netDispatcher.RunDispatcher();
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    ASSERT_EQ(rec.count("NOTIFICATIONCONNECTED"), 1u);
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
    ASSERT_TRUE(server.waitForRequests(before + 1));
    EXPECT_FALSE(server.waitForRequests(before + 2, 0.3));
    const auto requests = server.requests();
    EXPECT_EQ(requests.back().type, 20466);
    netDispatcher.closeSocket();
    netDispatcher.NotifyCanTouch(1);
}
