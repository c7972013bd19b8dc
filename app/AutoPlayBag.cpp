// The scripted player's tour of the bag and the equipment screen, once the hub has opened them:
// every tab looked at, a stack used (its gains shown by the reward bag) and offered for sale,
// room asked for, a recipe made, items chosen and swallowed, and each window closed again.
#include <string>
#include <vector>

#include "app/AutoPlay.h"
#include "engine/Menu.h"
#include "engine/testing/TestSupport.h"
#include "net/NetDispatcher.h"
#include "scenes/economy/TreasureBag.h"
#include "scenes/economy/TreasureBagShow.h"
#include "scenes/pets/CountDialog.h"
#include "scenes/pets/KnapsackLayer.h"
#include "scenes/pets/PropSwallowedList.h"
#include "scenes/pets/StrengthenEquipmentLayer.h"
#include "scenes/pets/StrengthenLayer.h"
#include "ui/ItemLayer.h"
#include "ui/PopUpButton.h"
#include "ui/PopupWindow.h"
#include "ui/StretchButton.h"

using engine::Node;
using engine::Scene;
using engine::test::PlayerStep;

namespace autoplay {

namespace {

// Nothing asked of the server is still unanswered, and no gains are on show.
bool idle() {
    TreasureBag* bag = TreasureBag::getInstance();
    return !netDispatcher.isReplyAwaited() && !(bag && bag->popup());
}

// ---- the bag

KnapsackLayer* bagOf(Node* window) { return dynamic_cast<KnapsackLayer*>(window); }

template <int Tab>
Node* bagTab(Scene*, Node* window) {
    KnapsackLayer* bag = bagOf(window);
    if (!bag || !idle() || !bag->tabs() || bag->tabs()->cards().size() <= size_t(Tab)) return nullptr;
    return shown(bag->tabs()->cards()[size_t(Tab)].card);
}

// The cell of the first record of an item on the tab on show (when its row is built).
template <int ItemId>
Node* bagCell(Scene*, Node* window) {
    KnapsackLayer* bag = bagOf(window);
    if (!bag || !idle()) return nullptr;
    const auto& list = bag->list(bag->currentTab());
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].itemId == ItemId)
            return shown(bag->grid(bag->currentTab())->GetCellLayer(engine::Vec2(float(i % 4), float(i / 4))));
    return nullptr;
}

template <int ItemId>
const tagUserItem* chosenIs(KnapsackLayer* bag) {
    const auto& list = bag->list(bag->currentTab());
    const int at = bag->selectedIndex();
    return at >= 0 && size_t(at) < list.size() && list[size_t(at)].itemId == ItemId ? &list[size_t(at)] : nullptr;
}

template <int ItemId>
Node* useStack(Scene*, Node* window) {
    KnapsackLayer* bag = bagOf(window);
    return bag && idle() && chosenIs<ItemId>(bag) ? pressable(bag->useButton()) : nullptr;
}
template <int ItemId>
Node* sellStack(Scene*, Node* window) {
    KnapsackLayer* bag = bagOf(window);
    return bag && idle() && chosenIs<ItemId>(bag) ? pressable(bag->sellButton()) : nullptr;
}
Node* askForRoom(Scene*, Node* window) {
    KnapsackLayer* bag = bagOf(window);
    return bag && idle() ? pressable(bag->buyRoomButton()) : nullptr;
}
Node* takeTheGifts(Scene*, Node* window) {
    auto* popup = dynamic_cast<TreasureBagShow*>(window);
    return popup && bagOf(popup->getParent() ? popup->getParent()->getParent() : nullptr) ? pressable(popup->okButton())
                                                                                          : nullptr;
}
Node* closeBag(Scene*, Node* window) {
    KnapsackLayer* bag = bagOf(window);
    return bag && idle() ? pressable(bag->closeButton()) : nullptr;
}

// ---- the count dialog, of the bag or of the synthesis tab

template <class Owner, int Tag>
Node* countButton(Scene*, Node* window) {
    auto* dialog = dynamic_cast<CountDialog*>(window);
    if (!dialog || !dynamic_cast<Owner*>(dialog->getParent())) return nullptr;
    return pressable(dialog->button(Tag));
}

// A question of the bag (by its tag) answered Yes or No.
template <int Tag, bool Yes>
Node* bagAnswer(Scene*, Node* window) {
    auto* popup = dynamic_cast<PopupWindow*>(window);
    if (!popup || popup->getTag() != Tag || !bagOf(popup->getParent())) return nullptr;
    return pressable(Yes ? popup->getFirstButton() : popup->getSecondButton());
}

// ---- the equipment screen

StrengthenEquipmentLayer* screenOf(Node* window) { return dynamic_cast<StrengthenEquipmentLayer*>(window); }

template <int Tab>
Node* screenTab(Scene*, Node* window) {
    StrengthenEquipmentLayer* screen = screenOf(window);
    if (!screen || !idle() || StrengthenEquipmentLayer::tableSelectIndex == Tab) return nullptr;
    return shown(screen->tabs()->cards().at(size_t(Tab)).card);
}
Node* synthesize(Scene*, Node* window) {
    StrengthenEquipmentLayer* screen = screenOf(window);
    return screen && idle() && StrengthenEquipmentLayer::tableSelectIndex == 1 ? pressable(screen->synthesizeButton())
                                                                              : nullptr;
}
Node* autoFill(Scene*, Node* window) {
    StrengthenLayer* tab = StrengthenEquipmentLayer::strengthenLayer;
    if (!screenOf(window) || !tab || StrengthenEquipmentLayer::tableSelectIndex != 0) return nullptr;
    return shown(tab->checkBox());
}
Node* firstSlot(Scene*, Node* window) {
    if (!screenOf(window) || !idle() || StrengthenEquipmentLayer::tableSelectIndex != 0) return nullptr;
    if (StrengthenLayer::vecPropAddItems.empty()) return nullptr;
    return shown(StrengthenLayer::vecPropAddItems.front());
}
template <int Row>
Node* listRow(Scene*, Node* window) {
    auto* list = dynamic_cast<PropSwallowedList*>(window);
    if (!list || size_t(Row) >= list->rows().size() || list->rowChosen(Row)) return nullptr;
    return shown(list->table()->cellAtIndex(Row));
}
Node* confirmList(Scene*, Node* window) {
    auto* list = dynamic_cast<PropSwallowedList*>(window);
    return list && !PropSwallowedList::vectorChosen.empty() ? pressable(list->okButton()) : nullptr;
}
Node* swallow(Scene*, Node* window) {
    if (!screenOf(window) || !idle() || StrengthenEquipmentLayer::tableSelectIndex != 0) return nullptr;
    return pressable(StrengthenLayer::btnSwallow);
}
// The question about a precious item, or the refusal's notice, on the equipment screen.
Node* screenAnswer(Scene*, Node* window) {
    auto* popup = dynamic_cast<PopupWindow*>(window);
    if (!popup || !screenOf(popup->getParent())) return nullptr;
    return pressable(popup->getFirstButton());
}
Node* closeScreen(Scene*, Node* window) {
    StrengthenEquipmentLayer* screen = screenOf(window);
    StrengthenLayer* tab = StrengthenEquipmentLayer::strengthenLayer;
    if (!screen || !idle() || (tab && tab->effectLayer())) return nullptr;
    return pressable(screen->closeButton());
}

struct Step {
    const char* window;
    const char* what;
    Node* (*target)(Scene*, Node*);
};

// In the order a player takes them; a step waits while what it needs is not on show.
constexpr Step kSteps[] = {
    // The bag: a look at each tab, the gift bags used (two made one by the minus button),
    // some potions offered for sale and kept, more room bought. The smithy comes first on the
    // hub, and the stones are used up there.
    {"KnapsackLayer", "look at the materials", bagTab<1>},
    {"KnapsackLayer", "look at the props", bagTab<2>},
    {"KnapsackLayer", "look at the equipment", bagTab<3>},
    {"KnapsackLayer", "back to everything", bagTab<0>},
    {"KnapsackLayer", "choose the gift bags", bagCell<30004>},
    {"KnapsackLayer", "use the gift bags", useStack<30004>},
    {"CountDialog", "one of them", countButton<KnapsackLayer, CountDialog::kMinus>},
    {"CountDialog", "use it", countButton<KnapsackLayer, CountDialog::kConfirm>},
    {"TreasureBagShow", "take what it gave", takeTheGifts},
    {"KnapsackLayer", "choose the potions", bagCell<30001>},
    {"KnapsackLayer", "offer potions for sale", sellStack<30001>},
    {"CountDialog", "one potion more", countButton<KnapsackLayer, CountDialog::kPlus>},
    {"CountDialog", "all the potions", countButton<KnapsackLayer, CountDialog::kMax>},
    {"CountDialog", "sell them", countButton<KnapsackLayer, CountDialog::kConfirm>},
    {"PopupWindow", "keep the potions after all", bagAnswer<KnapsackLayer::kSalePopup, false>},
    {"KnapsackLayer", "ask for more room", askForRoom},
    {"PopupWindow", "buy the room", bagAnswer<KnapsackLayer::kRoomPopup, true>},
    {"KnapsackLayer", "close the bag", closeBag},
    // The equipment screen: the automatic fill behind its gate, a recipe made twice over, then
    // two items swallowed by the first piece of equipment.
    {"StrengthenEquipmentLayer", "try the automatic fill", autoFill},
    {"StrengthenEquipmentLayer", "look at synthesis", screenTab<1>},
    {"StrengthenEquipmentLayer", "make a weapon", synthesize},
    {"CountDialog", "make two", countButton<StrengthenEquipmentLayer, CountDialog::kPlus>},
    {"CountDialog", "make them", countButton<StrengthenEquipmentLayer, CountDialog::kConfirm>},
    {"StrengthenEquipmentLayer", "back to strengthening", screenTab<0>},
    {"StrengthenEquipmentLayer", "open the swallow list", firstSlot},
    {"PropSwallowedList", "choose the first item", listRow<0>},
    {"PropSwallowedList", "choose the second item", listRow<1>},
    {"PropSwallowedList", "confirm the choice", confirmList},
    {"StrengthenEquipmentLayer", "swallow them", swallow},
    {"PopupWindow", "swallow the precious one too", screenAnswer},
    {"StrengthenEquipmentLayer", "close the equipment screen", closeScreen},
};

}  // namespace

std::vector<PlayerStep> bagSteps(const std::string& scene) {
    std::vector<PlayerStep> out;
    for (const Step& s : kSteps) out.push_back(PlayerStep{scene, s.window, s.what, s.target});
    return out;
}

}  // namespace autoplay
