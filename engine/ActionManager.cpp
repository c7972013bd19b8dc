/*
 * Keeps a list of running actions for each node and advances them once per update(). addAction()
 * retains an action and starts it on its node, update() steps it until it reports done, and
 * removal gives the reference back. Callbacks run by a step may add or remove actions and nodes,
 * so update() works on copies of the lists and checks the live map again before it touches
 * anything. Only actions that finish in update() get stop(); removed ones are just released.
 */
#include "engine/ActionManager.h"

#include <algorithm>

#include "engine/Action.h"
#include "engine/Node.h"

namespace engine {

struct ActionManager::Item {
    Action* action;   // retained while listed
    bool fresh;       // added during this frame's update: first step next frame
};

struct ActionManager::Entry {
    Node* target = nullptr;
    std::vector<Item> items;
    bool paused = false;
};

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    auto& e = targets_[target];
    if (!e) {
        e = std::make_shared<Entry>();
        e->target = target;
        // The flag counts only for a new entry; a node already listed keeps its present pause
        // state.
        e->paused = paused;
    }
    for (const auto& it : e->items) {
        if (it.action == action) return;  // already running on this node
    }
    action->retain();
    e->items.push_back(Item{action, frameInProgress_});
    action->startWithTarget(target);
}

void ActionManager::releaseItems(Entry& e) {
    // The list is emptied before the first release, so code run by a destructor finds no
    // half-released items.
    std::vector<Item> items;
    items.swap(e.items);
    for (auto& it : items) it.action->release();
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    for (auto& [target, e] : targets_) {
        for (auto it = e->items.begin(); it != e->items.end(); ++it) {
            if (it->action == action) {
                // The emptied entry stays in the map; update() erases it on its next pass unless
                // the target is paused.
                e->items.erase(it);
                action->release();
                return;
            }
        }
    }
}

void ActionManager::removeActionByTag(int tag, const Node* target) {
    auto found = targets_.find(target);
    if (found == targets_.end()) return;
    auto& items = found->second->items;
    for (auto it = items.begin(); it != items.end(); ++it) {
        if (it->action->getTag() == tag) {
            Action* a = it->action;
            items.erase(it);
            a->release();
            return;
        }
    }
}

void ActionManager::removeAllActionsFromTarget(const Node* target) {
    auto found = targets_.find(target);
    if (found == targets_.end()) return;
    // This copy keeps the entry alive after the erase, and the node is off the map before any
    // action is released.
    auto entry = found->second;
    targets_.erase(found);
    releaseItems(*entry);
}

void ActionManager::removeAllActions() {
    auto all = std::move(targets_);
    targets_.clear();
    for (auto& [target, e] : all) releaseItems(*e);
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    auto found = targets_.find(target);
    if (found == targets_.end()) return nullptr;
    for (const auto& it : found->second->items) {
        if (it.action->getTag() == tag) return it.action;
    }
    return nullptr;
}

unsigned ActionManager::numberOfRunningActionsInTarget(const Node* target) const {
    auto found = targets_.find(target);
    return found == targets_.end() ? 0 : static_cast<unsigned>(found->second->items.size());
}

unsigned ActionManager::numberOfEndingActions() const {
    unsigned n = 0;
    for (const auto& [target, e] : targets_) {
        if (e->paused) continue;
        for (const auto& it : e->items)
            if (dynamic_cast<const FiniteTimeAction*>(it.action) && !it.action->isDone()) ++n;
    }
    return n;
}

// A node without an entry has nothing to mark, so the pause is not remembered; addAction() takes
// the state as an argument instead.
void ActionManager::pauseTarget(const Node* target) {
    auto found = targets_.find(target);
    if (found != targets_.end()) found->second->paused = true;
}

void ActionManager::resumeTarget(const Node* target) {
    auto found = targets_.find(target);
    if (found != targets_.end()) found->second->paused = false;
}

bool ActionManager::isTargetPaused(const Node* target) const {
    auto found = targets_.find(target);
    return found != targets_.end() && found->second->paused;
}

void ActionManager::update(float dt) {
    updating_ = true;
    std::vector<std::pair<const Node*, std::shared_ptr<Entry>>> entries(targets_.begin(), targets_.end());
    for (auto& keyed : entries) {
        const Node* key = keyed.first;
        std::shared_ptr<Entry>& entry = keyed.second;
        // An earlier callback may have dropped this node or given it a new entry, so the copied
        // pair counts only if the map still holds the same entry.
        auto live = targets_.find(key);
        if (live == targets_.end() || live->second != entry || entry->paused) continue;
        RefPtr<Node> holdTarget(entry->target);  // a callback may remove the node from its parent
        // References to the actions due now: items can leave the list during a step without
        // freeing the action being stepped.
        std::vector<RefPtr<Action>> actions;
        for (const auto& it : entry->items) {
            if (!it.fresh) actions.emplace_back(it.action);
        }
        for (auto& a : actions) {
            auto listed = [&] {
                return std::any_of(entry->items.begin(), entry->items.end(),
                                   [&](const Item& it) { return it.action == a.get(); });
            };
            if (entry->paused || !listed()) continue;
            a->step(dt);
            // The step itself may have removed the action, and then it must not be stopped or
            // released a second time.
            if (a->isDone() && listed()) {
                a->stop();
                removeAction(a.get());
            }
        }
        auto again = targets_.find(key);
        if (again != targets_.end() && again->second == entry && entry->items.empty()) targets_.erase(again);
    }
    // Runs after the stepping and over paused targets too, so the actions held back this frame
    // become due on the next update.
    for (auto& [key, e] : targets_) {
        for (auto& it : e->items) it.fresh = false;
    }
    updating_ = false;
}

}  // namespace engine
