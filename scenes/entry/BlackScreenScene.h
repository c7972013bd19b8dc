#pragma once
// The short scene between the stage list and a campaign battle: shows the battle's
// background, then loads the battle's effect sheets and the given list on the main thread
// under "WarScene" and opens the battle.
#include <string>

#include "ui/BaseLayer.h"
#include "util/LoadList.h"

struct tagChapterData;

class BlackScreenScene : public BaseLayer {
public:
    static constexpr int kBackgroundTag = 2;   // 1 is the base layer's blocker

    static engine::Scene* scene(std::string target, LoadList& list, int chapterId);
    static BlackScreenScene* Create(std::string target, LoadList& list, int chapterId);
    bool initWithLoadlist(std::string target, LoadList& list, int chapterId);
    const char* typeName() const override { return "BlackScreenScene"; }
    void onEnter() override;
    void onExit() override;

    // The background picture chosen at set-up; empty when none was found.
    const std::string& backgroundPicture() const { return background_; }
    bool loaded() const { return loaded_; }

private:
    void loadAndOpen(float dt);

    LoadList list_;
    std::string target_;
    int32_t chapterId_ = 0;
    const tagChapterData* chapter_ = nullptr;
    std::string background_;
    bool loaded_ = false;
    unsigned enteredAtFrame_ = 0;
};
