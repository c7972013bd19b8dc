#include "scenes/battle/ExploreLayer.h"

ExploreLayer* ExploreLayer::createWithChapterID(int bigMapId, int group, int difficulty) {
    return engine::createWith<ExploreLayer>(bigMapId, group, difficulty);
}
