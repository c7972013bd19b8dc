// The scripted player's steps in the activity centre the hub opened: each activity's panel
// looked at (the list scrolled so its tab stands in view), the consumption ranking opened
// from its panel and closed, then the centre opened again for the lucky cat.
#include <algorithm>
#include <string>
#include <vector>

#include "app/AutoPlay.h"
#include "engine/TableView.h"
#include "engine/testing/TestSupport.h"
#include "scenes/economy/ConsumeRankLayer.h"
#include "scenes/economy/ExcellentActivity.h"
#include "scenes/economy/FortuneCatLayer.h"
#include "scenes/town/PrimaryCity.h"
#include "ui/SpriteButton.h"
#include "ui/StretchButton.h"

using engine::Node;
using engine::Scene;
using engine::test::PlayerStep;

namespace autoplay {

namespace {

ExcellentActivity* centreOf(Node* window) { return dynamic_cast<ExcellentActivity*>(window); }

// The tab of an activity, the list scrolled first so that the whole tab shows; null while it
// is the one chosen or the centre does not list it.
template <unsigned Id>
Node* tab(Scene*, Node* window) {
    ExcellentActivity* centre = centreOf(window);
    engine::TableView* list = centre ? centre->tabList() : nullptr;
    if (!list) return nullptr;
    const auto& rows = ExcellentActivity::m_vecActivityData;
    auto it = std::find_if(rows.begin(), rows.end(), [](const tagActivityData& r) { return r.ID == int(Id); });
    if (it == rows.end()) return nullptr;
    const unsigned index = static_cast<unsigned>(it - rows.begin());
    if (centre->selectedIndex() == static_cast<int>(index)) return nullptr;
    const float cellY = list->offsetFromIndex(index).y;
    const float cellH = centre->tableCellSizeForIndex(list, index).height;
    const float viewH = list->getViewSize().height;
    const float y = list->getContentOffset().y;
    if (cellY + y < 0 || cellY + cellH + y > viewH) {
        const float want = (viewH - cellH) / 2 - cellY;
        list->setContentOffset(engine::Vec2(0, std::max(list->minContainerOffset().y, std::min(0.0f, want))));
    }
    return pressable(centre->tabButton(Id));
}

// A button of the chosen panel.
template <unsigned Id, int Tag>
Node* panelButton(Scene*, Node* window) {
    ExcellentActivity* centre = centreOf(window);
    if (!centre || centre->selectedIndex() < 0) return nullptr;
    const auto& rows = ExcellentActivity::m_vecActivityData;
    const size_t i = static_cast<size_t>(centre->selectedIndex());
    if (i >= rows.size() || rows[i].ID != int(Id)) return nullptr;
    return pressable(buttonTagged(centre->panel(), Tag));
}

Node* closeRanking(Scene*, Node* window) {
    auto* w = dynamic_cast<ConsumeRankLayer*>(window);
    return w ? pressable(w->closeButton()) : nullptr;
}

Node* closeCat(Scene*, Node* window) {
    auto* w = dynamic_cast<FortuneCatLayer*>(window);
    return w ? pressable(w->closeButton()) : nullptr;
}

Node* activityButton(Scene* s, Node*) {
    PrimaryCity* hub = engine::test::findByType<PrimaryCity>(s);
    return hub ? shown(hub->iconButton(PrimaryCity::kActivity)) : nullptr;
}

struct Step {
    const char* window;
    const char* what;
    Node* (*target)(Scene*, Node*);
};

constexpr Step kSteps[] = {
    {"ExcellentActivity", "look at the recharge gifts", tab<1>},
    {"ExcellentActivity", "look at the spending gifts", tab<2>},
    {"ExcellentActivity", "look at the pet feeding", tab<3>},
    {"ExcellentActivity", "look at the rare pet sale", tab<4>},
    {"ExcellentActivity", "look at the login gift", tab<6>},
    {"ExcellentActivity", "look at the treasure draws", tab<7>},
    {"ExcellentActivity", "look at the eggs", tab<8>},
    {"ExcellentActivity", "look at the top spenders' panel", tab<9>},
    {"ExcellentActivity", "open the consumption ranking", panelButton<9, ExcellentActivity::kRanking>},
    {"ConsumeRankLayer", "close the consumption ranking", closeRanking},
    {"", "open the activity centre again", activityButton},
    {"ExcellentActivity", "look at the lucky cat's panel", tab<5>},
    {"ExcellentActivity", "open the lucky cat", panelButton<5, ExcellentActivity::kLuckyCat>},
    {"FortuneCatLayer", "close the lucky cat", closeCat},
};

}  // namespace

std::vector<PlayerStep> activitySteps() {
    std::vector<PlayerStep> out;
    for (const Step& s : kSteps) out.push_back(PlayerStep{"PrimaryCity", s.window, s.what, s.target});
    return out;
}

}  // namespace autoplay
