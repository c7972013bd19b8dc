#pragma once
// A player that goes through the screens by itself, frame by frame in the real loop: on each
// screen (a scene, with the window on show over it) it waits until the screen settles, saves a
// screenshot and checks that it can be read, then taps what its steps say through the real touch
// dispatcher. A screen that goes before it settles is kept as it was on its second frame. It
// ends when the goal scene is reached with none of its steps left to take there (a step whose
// target never shows is passed by), or names the screen it is stuck on.
// The steps come from the game; finding, tapping, waiting and shooting are done here.
#include <functional>
#include <string>
#include <vector>

#include "engine/Layer.h"
#include "engine/Ref.h"
#include "engine/testing/Legibility.h"

namespace engine::test {

struct PlayerStep {
    std::string scene;    // the class of the scene's own layer
    std::string window;   // the class of the window on show; empty: no window
    std::string what;     // for the log ("close the notice")
    // What to tap on that screen, or null while it is not there or not ready yet.
    std::function<Node*(Scene* scene, Node* window)> target;
};

class ScriptedPlayer {
public:
    struct Options {
        std::string goal;                       // the scene class that ends the run well
        std::string shotDir;                    // screenshots go here when not empty
        // A screen is met once unchanged and still (nothing moving that ends by itself) for
        // settleFrames, or once up for maxSettleFrames whatever moves on it.
        unsigned settleFrames = 30;
        unsigned maxSettleFrames = 180;
        double stuckSeconds = 45;               // no new screen and no tap for this long: stuck
        double totalSeconds = 1800;             // the whole tour, on a loaded machine; stuckSeconds catches a hang
        // The window on show over the scene (the game knows its windows), or null.
        std::function<Node*(Scene*)> windowOf;
        // True while the screen may not be touched (a request is pending).
        std::function<bool(Scene*)> busy;
        // False while a screen is still coming up in a way nothing else tells (an intro that
        // waits for an animation's event); such a screen is neither met nor tapped.
        std::function<bool(Scene*, Node* window)> ready;
        std::function<void(const std::string&)> log;   // default: the engine's log
    };

    ScriptedPlayer(Options options, std::vector<PlayerStep> steps);
    ~ScriptedPlayer();

    // Call after each frame is drawn (before the buffers swap). Returns false once the run is over.
    bool afterFrame();
    // The host may leave the next frame undrawn when this is false: the player only needs a
    // picture for the screenshot it is about to take.
    bool wantsPicture() const { return pictureNext_; }

    bool finished() const { return finished_; }
    // 0: the goal was reached and every screen was legible; 1: stuck or out of time; 2: the goal
    // was reached, but some screen could not be read.
    int exitCode() const { return exitCode_; }
    const std::string& outcome() const { return outcome_; }
    const std::vector<LegibilityReport>& failures() const { return failures_; }
    unsigned screenshots() const { return shots_; }
    const std::vector<std::string>& stepsTaken() const { return taken_; }

private:
    struct Probe {
        Vec2 point;
        RefPtr<Node> taker;   // what took a touch there before a window opened
        bool valid = false;
    };
    std::string screenName() const;
    void meet(Scene* scene, Node* window);
    void glance(Scene* scene, Node* window);   // the second frame of a screen
    void leave();                              // the screen goes
    std::string shotPath() const;
    bool tapNext(Scene* scene, Node* window);
    bool stepReady(Scene* scene, Node* window) const;   // a step of this screen can be taken now
    void finish(int code, const std::string& outcome);
    void say(const std::string& line) const;
    double seconds() const;

    Options options_;
    std::vector<PlayerStep> steps_;
    std::vector<bool> done_;
    std::string scene_, window_;
    const Node* windowNode_ = nullptr;
    unsigned framesOnScreen_ = 0, stillFrames_ = 0;
    bool met_ = false;
    unsigned screenOrder_ = 0;          // the shot number the current screen took
    bool glanced_ = false, glanceReady_ = false;
    LegibilityReport glance_;           // the check of its second frame, kept if it never settles
    bool pictureNext_ = true;
    double start_ = -1, lastProgress_ = -1;
    unsigned order_ = 0, shots_ = 0;
    bool finished_ = false;
    int exitCode_ = 1;
    std::string outcome_;
    std::vector<LegibilityReport> failures_;
    std::vector<std::string> taken_;
    // Where a touch went on the scene before its window opened, per scene.
    std::string probedScene_;
    Probe probe_;
    bool windowSeen_ = false;
};

}  // namespace engine::test
