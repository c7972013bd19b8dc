/*
 * Names the running scene by its C++ class and saves a picture of it at two fixed frame counts.
 * afterFrame() drives everything: it detects a change of scene, restarts the frame count and calls
 * save() when a count is reached. sceneName() needs no instance, so other code can label scenes in
 * the same way.
 */
#include "app/SceneShots.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <typeinfo>

#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/Screenshot.h"
#include "engine/Transition.h"

namespace {

std::string typeName(const engine::Node& node) {
    // Node is polymorphic, so typeid gives the class of the actual object, not Node itself.
    const char* raw = typeid(node).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : raw;
    // __cxa_demangle allocates its result with malloc, so it is freed here, after the copy; on
    // failure the pointer is null and free does nothing.
    std::free(demangled);
    return name;
}

bool isEngineType(const std::string& name) { return name.rfind("engine::", 0) == 0; }
// "engine::Scene" gives "Scene"; without a colon rfind returns npos, npos + 1 wraps to 0 and the
// whole name is kept.
std::string unqualified(const std::string& name) { return name.substr(name.rfind(':') + 1); }

// Only letters, digits and a few marks go into a file name.
std::string fileSafe(const std::string& name) {
    std::string out;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        out += ok ? c : '_';
    }
    return out.empty() ? "Scene" : out;
}

}  // namespace

SceneShots::SceneShots(std::string directory) : dir_(std::move(directory)) {
    if (!dir_.empty() && dir_.back() != '/') dir_ += '/';
    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);
}

std::string SceneShots::sceneName(engine::Scene* scene) {
    if (!scene) return "None";
    std::string own = typeName(*scene);
    if (!isEngineType(own)) return fileSafe(unqualified(own));
    for (engine::Node* child : scene->getChildren()) {
        std::string name = typeName(*child);
        // A plain engine scene takes the name of its first child that is not an engine type.
        if (!isEngineType(name)) return fileSafe(unqualified(name));
    }
    return fileSafe(unqualified(own));
}

void SceneShots::afterFrame() {
    engine::Scene* running = engine::Director::instance().getRunningScene();
    // A fade between scenes is no scene of its own.
    if (!running || dynamic_cast<engine::TransitionScene*>(running)) return;
    const std::string name = sceneName(running);
    // A new scene object can reuse a freed one's address; the name tells most apart.
    if (running != scene_ || name != name_) {
        scene_ = running;
        name_ = name;
        framesOnScene_ = 0;
        ++sceneCount_;
    }
    ++framesOnScene_;
    // The tests are for equality, so each picture is tried once per stay on a scene.
    if (framesOnScene_ == kFirstShotFrame) save("");
    else if (framesOnScene_ == kSettledShotFrame) save("-settled");
}

void SceneShots::save(const char* suffix) {
    char order[16];
    // sceneCount_ is raised before the first save, so numbering starts at 01; a third scene
    // LoginScene gives "03-LoginScene.png" and "03-LoginScene-settled.png".
    std::snprintf(order, sizeof order, "%02u-", sceneCount_);
    const std::string path = dir_ + order + name_ + suffix + ".png";
    if (engine::saveScreenshot(path)) {
        ++saved_;
        lastFile_ = path;
        engine::log("screenshot: %s", path.c_str());
    }
}
