#pragma once
// One bar of the fusion tab: the main pet's experience (or element experience) in its level,
// the gain the chosen materials would give, and the run to the new value after a fusion.
#include <functional>

#include "data/UserLocalData.h"
#include "engine/Layer.h"
#include "engine/NotificationCenter.h"

namespace engine {
class Label;
class ProgressTimer;
}  // namespace engine

class PFExpProgress : public engine::Layer {
public:
    static constexpr float kRunSeconds = 0.4f;
    static PFExpProgress* create(bool isElement);
    bool initWithKind(bool isElement);
    const char* typeName() const override { return "PFExpProgress"; }
    void onEnter() override;
    void onExit() override;

    // How the bar's run holds the fusion tab's touches: called with true when the run starts and
    // false when it ends or the bar leaves the stage first.
    using RunHold = std::function<void(bool)>;
    void setRunHold(RunHold hold) { hold_ = std::move(hold); }

    void callFuncForUpdate(const engine::Payload& after);

    // The (level, into, span) of a value on this bar.
    void levelOf(int64_t value, int& level, int64_t& into, int64_t& span) const;
    // The two legs of a run from percent c to p across a level change (seconds).
    static void splitRun(float c, float p, float& first, float& second);

    engine::ProgressTimer* bar() const { return bar_; }
    engine::Label* gainLabel() const { return gain_; }
    engine::Label* levelLabel() const { return level_; }
    engine::Label* amountLabel() const { return amount_; }
    int shownLevel() const { return shownLevel_; }
    float shownPercent() const { return percent_; }
    bool running() const { return running_; }

private:
    void show(int level, int64_t into, int64_t span);
    void endRun();
    bool element_ = false;
    engine::ProgressTimer* bar_ = nullptr;
    engine::Label* amount_ = nullptr;
    engine::Label* gain_ = nullptr;
    engine::Label* level_ = nullptr;
    int shownLevel_ = 0;
    float percent_ = 0;
    bool running_ = false;
    RunHold hold_;
};
