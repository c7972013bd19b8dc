#pragma once
// Stand-in for the chapter map until the map itself is built: a scene of this class that
// pumps the server link, names itself and keeps the place it was opened at.
#include "engine/Layer.h"

class LevelScene : public engine::Layer {
public:
    static engine::Scene* scene();
    static engine::Scene* scene(int bigMapId, int group, int difficulty);
    static LevelScene* create(int bigMapId, int group, int difficulty);
    using engine::Layer::init;
    bool init(int bigMapId, int group, int difficulty);
    const char* typeName() const override { return "LevelScene"; }

    void Dispatcher(float dt);

    // -1 when opened without a place.
    int bigMapId() const { return bigMapId_; }
    int group() const { return group_; }
    int difficulty() const { return difficulty_; }

    static constexpr int kNameLabelTag = 1;

    // Set by a task's go button before it asks for a big chapter's chapters: what the map opens
    // (1 the stage panel, 2 a chapter, 3 a big chapter) and which.
    static int selectFlag;
    static int selectChapterId;

private:
    int bigMapId_ = -1;
    int group_ = -1;
    int difficulty_ = -1;
};
