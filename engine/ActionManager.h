#pragma once
// Runs the actions of every node, once per frame, paused while a node is not running.
#include <map>
#include <memory>
#include <vector>

namespace engine {

class Action;
class Node;

class ActionManager {
public:
    // Starts the action on the target at once (start values are read now).
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, const Node* target);
    void removeAllActionsFromTarget(const Node* target);
    void removeAllActions();
    Action* getActionByTag(int tag, const Node* target) const;
    unsigned numberOfRunningActionsInTarget(const Node* target) const;
    // Actions that end by themselves, still under way on targets that are not paused (a screen
    // with none of them is still, whatever it repeats for ever).
    unsigned numberOfEndingActions() const;
    void pauseTarget(const Node* target);
    void resumeTarget(const Node* target);
    bool isTargetPaused(const Node* target) const;

    // Actions added while a frame is being updated wait for the next frame.
    void setFrameInProgress(bool on) { frameInProgress_ = on; }
    void update(float dt);

private:
    struct Item;
    struct Entry;
    std::map<const Node*, std::shared_ptr<Entry>> targets_;
    bool frameInProgress_ = false;
    bool updating_ = false;
    void releaseItems(Entry& e);
};

}  // namespace engine
