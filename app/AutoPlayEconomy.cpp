// The scripted player's steps in the task window and the shop, both opened from the hub: the
// finished-task popups the hub opens by itself are claimed; the task list is looked at on both
// tabs; the shop shows an offer in the buy dialog, asks about a refresh, and buys one offer of
// the honour shop.
#include <vector>

#include "app/AutoPlay.h"
#include "engine/testing/TestSupport.h"
#include "scenes/economy/ItemCard.h"
#include "scenes/economy/MallBuyLayer.h"
#include "scenes/economy/PlotTask.h"
#include "scenes/economy/TMallLayer.h"
#include "scenes/economy/TMallPropLayer.h"
#include "scenes/economy/TaskLayer.h"
#include "ui/ChooseItem.h"
#include "ui/PopUpButton.h"
#include "ui/PopupWindow.h"
#include "ui/StretchButton.h"
#include "ui/TableControl.h"

using engine::Node;
using engine::Scene;
using engine::test::PlayerStep;

namespace autoplay {

namespace {

// The task window in either form, once it is open and still.
TaskLayer* taskWindow(Node* window, bool popup) {
    auto* t = dynamic_cast<TaskLayer*>(window);
    if (!t || t->isAuto() != popup || t->getScale() < 1 || t->stampLayer()) return nullptr;
    return t;
}

Node* claimPopup(Scene*, Node* window) {
    TaskLayer* popup = taskWindow(window, true);
    return popup ? pressable(popup->popupCommit()) : nullptr;
}

Node* tabCard(TableControl* tabs, int card) {
    if (!tabs || card >= static_cast<int>(tabs->cards().size())) return nullptr;
    return shown(tabs->cards()[static_cast<size_t>(card)].card);
}

// Another row of the story list than the first: its description is another task's.
Node* storyRow(Scene*, Node* window) {
    TaskLayer* list = taskWindow(window, false);
    if (!list || list->frontTab() != TaskLayer::kStoryTab || !list->plotTab()) return nullptr;
    std::vector<ChooseItem*> rows;
    engine::test::findAllByType(list->plotTab(), rows);
    if (rows.size() < 2) return nullptr;
    return shown(rows[rows.size() > 2 ? 2 : 1]);
}
Node* dailyTab(Scene*, Node* window) {
    TaskLayer* list = taskWindow(window, false);
    return list && list->frontTab() == TaskLayer::kStoryTab ? tabCard(list->tabs(), TaskLayer::kDailyTab) : nullptr;
}
Node* closeTasks(Scene*, Node* window) {
    TaskLayer* list = taskWindow(window, false);
    return list ? pressable(list->closeButton()) : nullptr;
}

// The shop once its offers are in.
TMallLayer* shop(Node* window) {
    auto* s = dynamic_cast<TMallLayer*>(window);
    return s && s->getScale() >= 1 && s->grid(1) && s->grid(2) ? s : nullptr;
}

// The buy button of the first offer on show that is not sold out.
Node* firstOffer(TMallPropLayer* grid) {
    if (!grid) return nullptr;
    std::vector<ItemCard*> cards;
    engine::test::findAllByType(grid, cards);
    for (ItemCard* c : cards)
        if (Node* b = pressable(c->buyButton())) return b;
    return nullptr;
}
Node* propsOffer(Scene*, Node* window) {
    TMallLayer* s = shop(window);
    return s ? firstOffer(s->grid(1)) : nullptr;
}
Node* refreshProps(Scene*, Node* window) {
    TMallLayer* s = shop(window);
    return s && shown(s->grid(1)) && s->grid(1)->getPositionX() == 0 ? pressable(s->button(TMallLayer::kRefreshTag))
                                                                      : nullptr;
}
Node* honourTab(Scene*, Node* window) {
    TMallLayer* s = shop(window);
    return s ? tabCard(s->tabs(), TMallLayer::kSecondCard) : nullptr;
}
Node* honourOffer(Scene*, Node* window) {
    TMallLayer* s = shop(window);
    return s && s->grid(2)->getPositionX() == 0 ? firstOffer(s->grid(2)) : nullptr;
}
Node* closeShop(Scene*, Node* window) {
    TMallLayer* s = shop(window);
    return s ? pressable(s->button(TMallLayer::kCloseTag)) : nullptr;
}

template <int Tag>
Node* dialogButton(Scene*, Node* window) {
    auto* d = dynamic_cast<MallBuyLayer*>(window);
    return d && d->getScale() >= 1 ? pressable(d->button(Tag)) : nullptr;
}

Node* refuseRefresh(Scene*, Node* window) {
    auto* p = dynamic_cast<PopupWindow*>(window);
    return p && p->getParent() && dynamic_cast<TMallLayer*>(p->getParent()) ? pressable(p->getSecondButton()) : nullptr;
}

struct Step {
    const char* window;
    const char* what;
    Node* (*target)(Scene*, Node*);
};

// On each window the first step that can be taken is; the later ones wait for the earlier.
constexpr Step kSteps[] = {
    // A returning player with finished main-line tasks meets their popups on arrival.
    {"TaskLayer", "claim the finished task", claimPopup},
    {"TaskLayer", "claim the next finished task", claimPopup},
    {"TaskLayer", "claim one more finished task", claimPopup},
    {"TaskLayer", "choose another story task", storyRow},
    {"TaskLayer", "look at the daily tasks", dailyTab},
    {"TaskLayer", "close the tasks", closeTasks},
    {"TMallLayer", "look at an offer of the props shop", propsOffer},
    {"MallBuyLayer", "keep the diamonds", dialogButton<MallBuyLayer::kCancelTag>},
    {"TMallLayer", "ask to refresh the props shop", refreshProps},
    {"PopupWindow", "keep the props on offer", refuseRefresh},
    {"TMallLayer", "look at the honour shop", honourTab},
    {"TMallLayer", "pick an offer of the honour shop", honourOffer},
    {"MallBuyLayer", "buy it", dialogButton<MallBuyLayer::kBuyTag>},
    {"TMallLayer", "close the shop", closeShop},
};

}  // namespace

bool stampPlaying(Scene* scene) {
    std::vector<TaskLayer*> windows;
    engine::test::findAllByType(scene, windows);
    for (TaskLayer* t : windows)
        if (t->stampLayer()) return true;
    return false;
}

std::vector<PlayerStep> economySteps() {
    std::vector<PlayerStep> out;
    for (const Step& s : kSteps) out.push_back(PlayerStep{"PrimaryCity", s.window, s.what, s.target});
    return out;
}

}  // namespace autoplay
