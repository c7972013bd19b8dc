#pragma once
// The hub as a returning player reaches it through the whole entry flow, and the means to walk
// its screens: finders for the buttons a player presses, a tap that waits (boundedly) for its
// button, and a record of what takes touches on the hub, to tell a touch lock left behind.
#include <algorithm>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "e2e_support.h"
#include "engine/Touch.h"
#include "engine/testing/Legibility.h"
#include "scenes/economy/TaskLayer.h"
#include "scenes/town/MainCityDownBar.h"
#include "scenes/town/MainCityTopBar.h"
#include "ui/ExtSprite.h"
#include "ui/SpriteButton.h"
#include "ui/StretchButton.h"
#include "ui/TouchDispatcherLayer.h"
#include "ui/TouchDispatcherLayerTop.h"

namespace e2ehub {

using engine::Node;
using engine::Vec2;

inline engine::Scene* scene() { return engine::Director::instance().getRunningScene(); }

// Shown all the way up and running; null otherwise.
inline Node* shown(Node* n) {
    if (!n || !n->isRunning()) return nullptr;
    for (const Node* p = n; p; p = p->getParent())
        if (!p->isVisible()) return nullptr;
    return n;
}
inline Node* pressable(StretchButton* b) { return b && !b->isGray() && b->GetEnabled() ? shown(b) : nullptr; }

// The last node of a class in drawing order: the topmost one when windows of a kind stack.
inline Node* topmost(const std::string& typeName) {
    Node* found = nullptr;
    std::vector<Node*> todo{scene()};
    while (!todo.empty()) {
        Node* n = todo.back();
        todo.pop_back();
        if (!n) continue;
        if (typeName == n->typeName()) found = n;
        const auto& children = n->getChildren();
        for (auto it = children.rbegin(); it != children.rend(); ++it) todo.push_back(*it);
    }
    return found;
}

// A button of the topmost window of a class, by its delegate tag, once it can be pressed.
inline Node* buttonOf(const std::string& typeName, int tag) {
    std::vector<StretchButton*> buttons;
    engine::test::findAllByType(topmost(typeName), buttons);
    for (StretchButton* b : buttons)
        if (b->getButtonTag() == tag)
            if (Node* n = pressable(b)) return n;
    return nullptr;
}

inline PrimaryCity* hub() { return engine::test::findByType<PrimaryCity>(scene()); }

// A building, once the town is dragged so that it stands in the window.
inline Node* building(int tag) {
    PrimaryCity* h = hub();
    ExtSprite* b = h ? h->building(tag) : nullptr;
    if (!b || !b->getArmature()) return nullptr;
    engine::ScrollView* town = h->middleStrip();
    const float W = engine::Director::instance().getWinSize().width;
    const float x = std::max(town->minContainerOffset().x, std::min(0.0f, W / 2 - b->getPositionX()));
    if (x != town->getContentOffset().x) town->setContentOffset(Vec2(x, 0), false);
    return b->getArmature();
}
inline Node* hubIcon(int tag) {
    PrimaryCity* h = hub();
    if (!h) return nullptr;
    switch (tag) {
    case PrimaryCity::kTask: return shown(h->taskButton());
    case PrimaryCity::kChat: return shown(h->chatButton());
    case PrimaryCity::kRecharge: return shown(h->rechargeButton());
    default: return shown(h->iconButton(tag));
    }
}
inline Node* topBar(int tag) {
    PrimaryCity* h = hub();
    return h && h->topBar() ? shown(h->topBar()->button(tag)) : nullptr;
}
// The ball of the bottom bar while its menu is closed (open false) or open, and still.
inline Node* ball(bool open) {
    PrimaryCity* h = hub();
    MainCityDownBar* bar = h ? h->downBar() : nullptr;
    if (!bar || !bar->ballItem() || MainCityDownBar::ballIsOpen != open || !bar->ballMenu()->isEnabled()) return nullptr;
    return bar->ballItem();
}
inline Node* menuIcon(int tag) {
    PrimaryCity* h = hub();
    MainCityDownBar* bar = h ? h->downBar() : nullptr;
    if (!bar || !MainCityDownBar::ballIsOpen || !bar->ballMenu()->isEnabled()) return nullptr;
    return shown(bar->icon(tag));
}

// What takes touches while the hub is on show and at rest: the windows over it, the handlers
// that swallow, and the node a touch at a few points goes to, each by its description (so a
// rebuilt hub compares with the one before).
struct TouchState {
    std::vector<std::string> windows;
    std::vector<std::string> swallowers;
    std::vector<std::string> probes;
};

inline std::vector<Vec2> probePoints() {
    std::vector<Vec2> points;
    PrimaryCity* h = hub();
    if (!h) return points;
    for (Node* n : {static_cast<Node*>(h->taskButton()), static_cast<Node*>(h->chatButton()),
                    static_cast<Node*>(h->rechargeButton())})
        if (shown(n)) points.push_back(engine::test::centreOf(n));
    const engine::Size win = engine::Director::instance().getWinSize();
    points.push_back(Vec2(win.width / 2, win.height / 2));   // the town
    return points;
}

inline TouchState touchState() {
    TouchState s;
    // The town back at its start, so that the point in its middle meets the same building.
    if (PrimaryCity* h = hub()) h->middleStrip()->setContentOffset(Vec2(0, 0), false);
    std::vector<TouchDispatcherLayer*> windows;
    engine::test::findAllByType(scene(), windows);
    for (TouchDispatcherLayer* w : windows)
        if (w->isRunning()) s.windows.push_back(engine::test::describeNode(w));
    for (const auto& d : engine::Director::instance().touchDispatcher().targetedDelegates())
        if (d.swallows) s.swallowers.push_back(d.node ? engine::test::describeNode(d.node) : std::string("(no node)"));
    std::sort(s.swallowers.begin(), s.swallowers.end());
    for (const Vec2& p : probePoints()) {
        const Node* taker = engine::test::probeTouch(p);
        s.probes.push_back(taker ? engine::test::describeNode(taker) : std::string("(the scene)"));
    }
    return s;
}

// The default scenario as the local server answers it.
inline const nlohmann::json& scenario() {
    static const nlohmann::json s = [] {
        std::ifstream in(e2e::scenarioPath("default.json"));
        return nlohmann::json::parse(in);
    }();
    return s;
}
// The first frame of a reply of a given type.
inline const nlohmann::json& replyFrame(const std::string& key, int type) {
    static const nlohmann::json none;
    const auto& replies = scenario()["replies"];
    if (!replies.contains(key)) return none;
    for (const auto& f : replies[key])
        if (f.value("type", 0) == type) return f;
    return none;
}
// A little-endian 32-bit value of a frame given as hex (offsets after the message type).
inline int32_t hexInt(const nlohmann::json& frame, size_t offset) {
    const std::string hex = frame.value("payload", "");
    if (hex.size() < (offset + 4) * 2) return -1;
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | uint32_t(std::stoul(hex.substr((offset + size_t(i)) * 2, 2), nullptr, 16));
    return static_cast<int32_t>(v);
}

class HubSession : public e2e::Session {
protected:
    void SetUp() override {
        e2e::Session::SetUp();
        MainCityDownBar::ballIsOpen = false;
        TaskLayer::isPoping = false;
    }
    void TearDown() override {
        e2e::Session::TearDown();
        MainCityDownBar::ballIsOpen = false;
        TaskLayer::isPoping = false;
    }

    // From launch to the hub at rest, the finished-task popups of the returning player claimed.
    PrimaryCity* enterHub() {
        startServers("default.json");
        LoginScene* title = toTitle();
        if (!title || !chooseServer(title)) return nullptr;
        if (!hubReached()) {
            ADD_FAILURE() << "no hub\n" << engine::test::dumpTree(running());
            return nullptr;
        }
        if (!atRest()) return nullptr;
        for (int claimed = 0; claimed < 4; ++claimed) {
            TaskLayer* popup = find<TaskLayer>();
            if (!popup || !popup->isAuto()) break;
            const unsigned task = popup->taskId();
            steady(0.3);
            if (!tapButton(popup->popupCommit()) || !stepUntil([&] {
                    TaskLayer* now = find<TaskLayer>();
                    return !now || now->taskId() != task;
                }, 20)) {
                ADD_FAILURE() << "the finished-task popup stays";
                return nullptr;
            }
            if (!atRest()) return nullptr;
        }
        return find<PrimaryCity>();
    }

    // No reply awaited, the busy blocker down, and the opening or closing animations over (a
    // window that asks the server as it closes does so at the end of its animation).
    bool quietNow() const {
        if (fading() || netDispatcher.isReplyAwaited()) return false;
        auto* blocker = engine::test::findByType<TouchDispatcherLayerTop>(running());
        return !blocker || !blocker->isBlocking();
    }
    bool atRest(double seconds = 30) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            const double left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
            if (left <= 0 || !stepUntil([&] { return quietNow(); }, left)) {
                ADD_FAILURE() << "the scene stays busy\n" << engine::test::dumpTree(running());
                return false;
            }
            steady(0.6);   // the longest opening or closing animation
            if (quietNow()) return true;
        }
    }

    // Waits for the button the finder names, then taps it through the touch dispatcher.
    bool pressWhenReady(const std::function<Node*()>& button, const std::string& what) {
        Node* b = nullptr;
        if (!stepUntil([&] { return !fading() && (b = button()) != nullptr; }, 20)) {
            ADD_FAILURE() << "no button to " << what << "\n" << engine::test::dumpTree(running());
            return false;
        }
        engine::test::LegibilityReport report;
        report.scene = engine::test::sceneName(running());
        engine::test::checkTappable(b, report);
        EXPECT_TRUE(report.ok()) << what << ": " << report.text();
        tapButton(b);
        harness_->stepFrames(2);
        return true;
    }

    // What differs between two lists: the entries of `now` not in `before` and back.
    static std::string difference(std::vector<std::string> now, std::vector<std::string> before) {
        std::sort(now.begin(), now.end());
        std::sort(before.begin(), before.end());
        std::vector<std::string> extra, missing;
        std::set_difference(now.begin(), now.end(), before.begin(), before.end(), std::back_inserter(extra));
        std::set_difference(before.begin(), before.end(), now.begin(), now.end(), std::back_inserter(missing));
        std::string out;
        for (const auto& e : extra) out += "\n  + " + e;
        for (const auto& m : missing) out += "\n  - " + m;
        return out;
    }
    void expectSameTouches(const TouchState& before, const std::string& what) {
        const TouchState now = touchState();
        EXPECT_EQ(now.windows, before.windows) << what << ": a window stays" << difference(now.windows, before.windows);
        EXPECT_EQ(now.swallowers, before.swallowers)
            << what << ": the swallowing handlers differ" << difference(now.swallowers, before.swallowers);
        EXPECT_EQ(now.probes, before.probes) << what << ": a touch no longer reaches the hub as before"
                                             << difference(now.probes, before.probes);
    }
};

}  // namespace e2ehub
