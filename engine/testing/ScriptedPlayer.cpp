/*
 * Once per drawn frame, afterFrame works out which scene and window are up and compares them with
 * the stored names. A new screen first goes through leave, then gets its frames counted again from
 * zero. Its second frame goes to glance as a fallback, and once it has settled meet takes the
 * proper shot and check. Only a met screen is tapped, one step at a time, and each tap sends the
 * screen back to settling. Failed checks pile up without stopping the run; meet ends it at the
 * goal, and the two time limits end it elsewhere.
 */
#include "engine/testing/ScriptedPlayer.h"

#include <cstdio>
#include <filesystem>

#include "engine/ActionManager.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Screenshot.h"
#include "engine/Transition.h"
#include "engine/testing/TestSupport.h"

namespace engine::test {

namespace {
// Only letters, digits and a few marks go into a file name.
std::string fileSafe(const std::string& name) {
    std::string out;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        out += ok ? c : '_';
    }
    return out;
}

// The visible area need not start at zero, so its origin is added: origin (80, 0) with size 800 x
// 640 gives (480, 320).
Vec2 screenCentre() {
    const Director& d = Director::instance();
    const Vec2 o = d.getVisibleOrigin();
    const Size s = d.getVisibleSize();
    return Vec2(o.x + s.width / 2, o.y + s.height / 2);
}
}  // namespace

// steps_ is declared before done_, so done_ is sized from the vector already moved in, one flag
// per step at the same index.
ScriptedPlayer::ScriptedPlayer(Options options, std::vector<PlayerStep> steps)
    : options_(std::move(options)), steps_(std::move(steps)), done_(steps_.size(), false) {
    if (!options_.shotDir.empty()) {
        // With an error_code a folder that cannot be made does not throw; the run goes on, and
        // shots that fail to save are not counted.
        std::error_code ec;
        std::filesystem::create_directories(options_.shotDir, ec);
        if (options_.shotDir.back() != '/') options_.shotDir += '/';
    }
}

ScriptedPlayer::~ScriptedPlayer() = default;

double ScriptedPlayer::seconds() const { return Director::instance().clock().now(); }

void ScriptedPlayer::say(const std::string& line) const {
    if (options_.log) options_.log(line);
    else log("player: %s", line.c_str());
}

std::string ScriptedPlayer::screenName() const {
    return "scene " + (scene_.empty() ? std::string("none") : scene_) + ", " +
           (window_.empty() ? std::string("no window") : "window " + window_);
}

// Clearing pictureNext_ tells the host that no further frame needs drawing; later calls of
// afterFrame return false at once.
void ScriptedPlayer::finish(int code, const std::string& outcome) {
    finished_ = true;
    exitCode_ = code;
    outcome_ = outcome;
    pictureNext_ = false;
    say(outcome);
}

bool ScriptedPlayer::afterFrame() {
    if (finished_) return false;
    const double now = seconds();
    // Both limits count from the first frame, not from construction, so loading before the loop
    // costs nothing.
    if (start_ < 0) start_ = lastProgress_ = now;

    Scene* running = Director::instance().getRunningScene();
    // No scene or a running transition is no screen at all: nothing is counted, checked or tapped,
    // and windowOf is not asked.
    const bool changing = !running || dynamic_cast<TransitionScene*>(running);
    Node* window = changing || !options_.windowOf ? nullptr : options_.windowOf(running);
    const std::string scene = changing ? std::string() : sceneName(running);
    const std::string windowName = window ? className(window) : std::string();
    // The node is compared as well as its class, so a second window of the same class opened in
    // place of the first is a new screen. During a transition this branch runs on each frame and
    // renews lastProgress_, which leaves only the total limit to end a transition that hangs.
    if (changing || scene != scene_ || windowName != window_ || window != windowNode_) {
        if (!changing || !scene_.empty()) leave();
        // Back on a scene whose window has gone: the touch there is checked once it settles.
        if (!changing && !window_.empty() && windowName.empty() && scene == scene_) windowSeen_ = true;
        // The old names stay through a transition, so a message then still tells which screen came
        // last.
        if (!changing) {
            scene_ = scene;
            window_ = windowName;
            windowNode_ = window;
        }
        framesOnScreen_ = stillFrames_ = 0;
        met_ = glanced_ = false;
        screenOrder_ = 0;
        lastProgress_ = now;
    }
    if (!changing) {
        ++framesOnScreen_;
        const bool ready = !options_.ready || options_.ready(running, window);
        // One moving or unready frame starts the still count over. With settleFrames at 30, an
        // action last seen on frame 50 makes frame 51 the first still one, and the screen is met
        // on frame 80.
        stillFrames_ = !ready || Director::instance().actionManager().numberOfEndingActions() ? 0 : stillFrames_ + 1;
    }
    const bool busy = !changing && options_.busy && options_.busy(running);

    if (!changing && !met_ && !glanced_ && framesOnScreen_ == 2) glance(running, window);
    const bool ready = changing || !options_.ready || options_.ready(running, window);
    // maxSettleFrames overrides only the wait for stillness; a screen that is not ready is not met
    // however long it has been up.
    if (!changing && !met_ && ready && framesOnScreen_ >= options_.settleFrames &&
        (stillFrames_ >= options_.settleFrames || framesOnScreen_ >= options_.maxSettleFrames))
        meet(running, window);
    if (finished_) return false;
    if (!changing && met_ && !busy && tapNext(running, window)) {
        lastProgress_ = now;
        framesOnScreen_ = stillFrames_ = 0;   // the screen settles again and is shot with what the tap changed
        met_ = glanced_ = false;
        // The next shot takes a new number, so the one from before the tap is not overwritten.
        screenOrder_ = 0;
    }
    // The frames that need drawing: a screen's second one, and the one it may be met on.
    const unsigned next = framesOnScreen_ + 1;
    // The answer is for the coming frame, hence the +1: after 29 still frames with settleFrames at
    // 30, the next one may be shot and must be drawn.
    pictureNext_ = !met_ && (next == 2 || (next >= options_.settleFrames && ready &&
                                           (stillFrames_ + 1 >= options_.settleFrames || next >= options_.maxSettleFrames)));

    if (now - lastProgress_ > options_.stuckSeconds) {
        finish(1, "stuck on " + screenName() + " for " + std::to_string(int(options_.stuckSeconds)) + " s");
    } else if (now - start_ > options_.totalSeconds) {
        finish(1, "out of time on " + screenName() + " after " + std::to_string(int(options_.totalSeconds)) + " s");
    }
    return !finished_;
}

std::string ScriptedPlayer::shotPath() const {
    char order[16];
    // The third screen, scene "Town" with window "ui::Notice", gives "03-Town-ui__Notice.png".
    std::snprintf(order, sizeof order, "%02u-", screenOrder_);
    return options_.shotDir + order + fileSafe(scene_) + (window_.empty() ? "" : "-" + fileSafe(window_)) + ".png";
}

void ScriptedPlayer::glance(Scene* scene, Node* window) {
    glanced_ = true;
    glanceReady_ = !options_.ready || options_.ready(scene, window);
    // Zero means no number yet. meet keeps a number taken here, so the settled shot lands on the
    // same file.
    if (!screenOrder_) screenOrder_ = ++order_;
    if (!options_.shotDir.empty() && saveScreenshot(shotPath())) ++shots_;
    LegibilityOptions only;
    only.within = window;
    glance_ = checkLegibility(scene, only);
    if (!window_.empty()) glance_.scene += " (" + window_ + ")";
}

// This must run before afterFrame stores the new names and clears screenOrder_, as the log line
// and shot path are built from the old ones.
void ScriptedPlayer::leave() {
    // A screen that went before it settled is judged by its second frame, unless it was still
    // coming up then (an intro halfway).
    if (!glanced_ || met_) return;
    say("passed " + screenName());
    if (!options_.shotDir.empty()) say("screenshot " + shotPath());
    if (glanceReady_ && !glance_.ok()) {
        say(glance_.text());
        failures_.push_back(std::move(glance_));
    }
    glanced_ = false;
    screenOrder_ = 0;
}

void ScriptedPlayer::meet(Scene* scene, Node* window) {
    met_ = true;
    if (!screenOrder_) screenOrder_ = ++order_;
    if (!options_.shotDir.empty()) {
        const std::string path = shotPath();   // over its second frame's
        if (saveScreenshot(path)) {
            // After a glance the file was written over, so it is not counted twice.
            if (!glanced_) ++shots_;
            say("screenshot " + path);
        }
    }
    glanced_ = false;
    LegibilityOptions only;
    only.within = window;
    LegibilityReport report = checkLegibility(scene, only);
    if (!window_.empty()) report.scene += " (" + window_ + ")";

    if (!window) {
        const Vec2 centre = screenCentre();
        // This check needs the point and taker from before the window opened, so it comes before
        // probe_ is filled anew below.
        if (windowSeen_ && probe_.valid && probedScene_ == scene_)
            checkTouchReturned(probe_.point, probe_.taker.get(), probeTouch(probe_.point), report);
        windowSeen_ = false;
        probe_.point = centre;
        probe_.taker = const_cast<Node*>(probeTouch(centre));
        probe_.valid = true;
        probedScene_ = scene_;
    }
    say("met " + screenName());
    if (!report.ok()) {
        say(report.text());
        failures_.push_back(std::move(report));
    }
    // The goal ends the run once nothing is left to tap there.
    if (scene_ == options_.goal && window_.empty() && !stepReady(scene, window)) {
        if (failures_.empty()) finish(0, "reached " + options_.goal + " after " + std::to_string(taken_.size()) + " taps");
        else finish(2, "reached " + options_.goal + ", but " + std::to_string(failures_.size()) + " screens could not be read");
    }
}

// Unlike tapNext this marks nothing as done, but it does call target. A target may be asked many
// times before its tap, so it has to bear repeated calls.
bool ScriptedPlayer::stepReady(Scene* scene, Node* window) const {
    for (size_t i = 0; i < steps_.size(); ++i) {
        const PlayerStep& step = steps_[i];
        if (!done_[i] && step.scene == scene_ && step.window == window_ && step.target && step.target(scene, window))
            return true;
    }
    return false;
}

// Takes the first open step that fits the screen and has a target. List order is only a
// preference: a step whose target is null is passed over and asked again on a later frame.
bool ScriptedPlayer::tapNext(Scene* scene, Node* window) {
    for (size_t i = 0; i < steps_.size(); ++i) {
        const PlayerStep& step = steps_[i];
        if (done_[i] || step.scene != scene_ || step.window != window_ || !step.target) continue;
        Node* target = step.target(scene, window);
        if (!target) continue;
        LegibilityReport report;
        report.scene = scene_ + (window_.empty() ? "" : " (" + window_ + ")");
        // A target that fails the check is recorded and tapped all the same, so the tour goes on
        // but can no longer end with code 0.
        checkTappable(target, report);
        if (!report.ok()) {
            say(report.text());
            failures_.push_back(std::move(report));
        }
        // A step is spent even if its tap changes nothing; it is not tried twice, and the stuck
        // limit catches a screen that then stays put.
        done_[i] = true;
        taken_.push_back(step.what);
        say("tap: " + step.what);
        // What takes a touch at the probe point is read again just before a tap on the bare
        // screen: finding the target may have moved the screen (a town dragged to a building).
        if (window_.empty() && probe_.valid && probedScene_ == scene_)
            probe_.taker = const_cast<Node*>(probeTouch(probe_.point));
        tap(target);
        return true;
    }
    return false;
}

}  // namespace engine::test
