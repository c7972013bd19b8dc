#pragma once
// Saves PNGs of each scene the game reaches: a few frames after the running scene
// changes, and again once it has settled, named by order and by the scene's layer.
#include <string>

namespace engine {
class Scene;
}

class SceneShots {
public:
    explicit SceneShots(std::string directory);   // made when missing

    // Call after each frame is drawn, before the buffers swap.
    void afterFrame();

    // The class of the scene's own layer ("LoginScene"), or of the scene itself.
    static std::string sceneName(engine::Scene* scene);

    unsigned saved() const { return saved_; }
    const std::string& lastFile() const { return lastFile_; }

    static constexpr unsigned kFirstShotFrame = 1;     // a scene may leave after its first frame
    static constexpr unsigned kSettledShotFrame = 300;  // 5 s: intros and their moves are over

private:
    void save(const char* suffix);

    std::string dir_;
    engine::Scene* scene_ = nullptr;
    std::string name_;
    unsigned framesOnScene_ = 0;
    unsigned sceneCount_ = 0;
    unsigned saved_ = 0;
    std::string lastFile_;
};
