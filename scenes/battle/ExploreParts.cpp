/*
 * Small helpers that read star-exchange tiers from a big chapter's row, match the latest unlock to
 * a big chapter, and load and loop sprite frames. They keep no state: the unlock id sits in
 * netDispatcher and the frames in the shared cache, so a sheet must be loaded before playFrames
 * can find its frames.
 */
#include "scenes/battle/ExploreParts.h"

#include <vector>

#include "data/DataDispatcher.h"
#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "net/NetDispatcher.h"
#include "util/FormatText.h"

namespace explore {

namespace {
constexpr float kFrameDelay = 0.06f;
}

// Tiers count from 1, so tier 3 reads stars[2]; outside 1..6 the result is 0, indistinguishable
// from a zero threshold.
int tierStars(const tagBigChapterData& row, int tier) {
    const int stars[6] = {row.ExchangeStar1, row.ExchangeStar2, row.ExchangeStar3,
                          row.ExchangeStar4, row.ExchangeStar5, row.ExchangeStar6};
    return tier >= 1 && tier <= 6 ? stars[tier - 1] : 0;
}

int tierItem(const tagBigChapterData& row, int tier) {
    const int items[6] = {row.ExchangeItem1, row.ExchangeItem2, row.ExchangeItem3,
                          row.ExchangeItem4, row.ExchangeItem5, row.ExchangeItem6};
    return tier >= 1 && tier <= 6 ? items[tier - 1] : 0;
}

bool justUnlockedHere(int bigMapId) {
    // Id 0 means no unlock is recorded.
    if (netDispatcher.unlockedChapterId == 0) return false;
    const tagChapterData* row = dataDispatcher.GetChapterData(netDispatcher.unlockedChapterId);
    return row && row->DifficultyType == DIFFICULTY_NORMAL && row->BigMapID == bigMapId;
}

void loadIconSheets() {
    auto& frames = engine::SpriteFrameCache::instance();
    // A window that left may have purged the frames no node held; the sheets are read again whole.
    for (const char* sheet : {"itemIcon10", "petIcon10"})
        frames.addSpriteFramesWithFile(std::string(sheet) + ".plist", std::string(sheet) + ".png");
}

void playFrames(engine::Sprite* sprite, const char* format, int count) {
    if (!sprite) return;
    auto& cache = engine::SpriteFrameCache::instance();
    std::vector<engine::SpriteFrame*> frames;
    // Missing frames are skipped: with count 3 and frame 1 absent, frames 0 and 2 loop in 0.12 s.
    for (int n = 0; n < count; ++n)
        if (engine::SpriteFrame* f = cache.spriteFrameByName(FormatText(format, n))) frames.push_back(f);
    // front() on an empty vector is undefined, so the sprite keeps its picture.
    if (frames.empty()) return;
    sprite->setDisplayFrame(frames.front());
    engine::Animation* animation = engine::Animation::createWithSpriteFrames(frames, kFrameDelay);
    sprite->runAction(engine::RepeatForever::create(engine::Animate::create(animation)));
}

}  // namespace explore
