#pragma once
// The scene between the title and the game and between the game's big screens. Not yet
// logged in, it connects, authenticates and sends the login-time requests one after another,
// each when the previous list is complete, then preloads the hub; a player without a
// character goes to portrait and name choice or first-pet choice instead. Logged in, it only
// preloads the scene the loader names next and opens it.
#include <cstddef>
#include <string>
#include <vector>

#include "engine/NotificationCenter.h"
#include "ui/BaseLayer.h"

namespace engine {
class Armature;
class Label;
class ProgressTimer;
}  // namespace engine

class LoadScene : public BaseLayer {
public:
    static constexpr float kTick = 0.02f;
    static constexpr float kDispatchSeconds = 0.1f;
    static constexpr float kFadeSeconds = 0.5f;
    // A request of the chain whose reply has not ended after this long counts as a lost link.
    static constexpr double kChainTimeout = 16.0;
    static constexpr int kAuthRefusedTextId = 10105;
    // The chain stopped on an error reply or on a list that the server ended unfinished.
    static constexpr int kChainFailedBoxTag = 1004;
    static constexpr int kChainFailedTextId = 10111;
    static constexpr int kFirstTipTextId = 14001;
    static constexpr int kTipCount = 6;
    static constexpr int kBarTag = 10;
    static constexpr int kPercentLabelTag = 11;
    static constexpr int kTipLabelTag = 12;

    // Where the chain stands.
    enum class Phase { Idle, Connecting, Authenticating, Lists, BigChapters, SummonConfig, NewPlayer, Done, Failed };

    static engine::Scene* scene(int jumpChapterId, bool logined);
    static LoadScene* Create(bool logined, int jumpChapterId);
    using BaseLayer::init;
    bool init(bool logined, int jumpChapterId);
    const char* typeName() const override { return "LoadScene"; }
    void onEnter() override;
    void onExit() override;
    void Confirm(engine::Sprite* messageBox) override;

    void StartConnect(float dt);
    void Dispatcher(float dt);
    void checkPercent(float dt);
    void startLoad(float dt);
    void connectedCall(float dt);
    void ReplaceScene();
    void LoadPrimaryCityRes();
    void LoadLevelSceneRes();
    void LoadWarRes(int chapterId);
    void LoadArenaRes();
    void updateCallBack(const engine::Payload& p);

    // The login chain has completed (cleared by every reset of the link).
    static bool isLogined;
    // Set when the chain ends; the level-up popup clears it.
    static bool isFirstEntryGame;

    // State, for tests and the screen.
    int targetPercent() const { return target_; }
    int shownPercent() const { return shown_; }
    bool nextSceneOpened() const { return opened_; }
    Phase phase() const { return phase_; }
    size_t bigChaptersAsked() const { return bigChapterCounter_; }

private:
    void observeChain();
    void onChainNotification(const std::string& name, const engine::Payload& p);
    void onEndOfReply(const engine::Payload& p);
    void sendAuthentication();
    void afterAuthentication();
    void sendList(size_t index);
    void startBigChapters();
    void askBigChapter(unsigned id);
    void finishChain(bool askSummonConfig);
    void failChain();
    void openBox(int tag, int textId);
    void restartConnection();
    void countRequest(int sent);
    double clockNow() const;
    void openNextScene();
    void toTitle();
    const void* endWatcher() const { return &endWatcher_; }

    int jumpChapterId_ = 0;
    int progressBase_ = 0;
    int progressSpan_ = 0;
    int target_ = 0;
    int shown_ = 0;
    bool opened_ = false;

    engine::Label* percentLabel_ = nullptr;
    engine::ProgressTimer* bar_ = nullptr;
    engine::Armature* runner_ = nullptr;
    engine::Vec2 runnerBase_{-70, 90};
    engine::Label* tip_ = nullptr;

    Phase phase_ = Phase::Idle;
    size_t listIndex_ = 0;
    // Wide enough for any number of big chapters.
    size_t bigChapterCounter_ = 0;
    std::vector<unsigned> bigChapterIds_;
    // Requests of the chain whose end of reply has not come yet.
    int pendingEnds_ = 0;
    // Last send or end of reply of the chain, on the engine's clock.
    double lastChainActivity_ = 0;
    char endWatcher_ = 0;   // its address observes the end of every reply
};
