#pragma once
// The application object the host drives: launch, background and foreground.
#include "engine/Director.h"

class GameApplication : public engine::Application {
public:
    GameApplication() = default;
    // Releases what the tables hold in the engine's caches while the engine still runs.
    ~GameApplication() override;

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // The host re-created its drawing surface: cached graphics are reloaded and
    // kComeToForeground is posted; the running scene stays.
    static void graphicsContextRecreated();

    static constexpr double kFrameInterval = 1.0 / 60;
    static constexpr const char* kComeToForeground = "event_come_to_foreground";   // no object
};
