/*
 * Picks the background of a campaign battle, shows it for at least one drawn frame, then blocks
 * the main thread while the battle's resources load, and hands over to WarScene. Set-up chooses
 * the picture; onEnter notes the frame number and schedules loadAndOpen, which waits for a later
 * frame before it works. With a target other than the war scene's key nothing is scheduled, so the
 * screen just stays.
 */
#include "scenes/entry/BlackScreenScene.h"

#include <cstdlib>

#include "data/DataDispatcher.h"
#include "data/SceneResourceLists.h"
#include "data/UserLocalData.h"
#include "engine/Director.h"
#include "engine/SpriteFrameCache.h"
#include "net/NetDispatcher.h"
#include "scenes/battle/WarScene.h"
#include "ui/KitParts.h"
#include "util/TextureManager2.h"

namespace {
const char* const kGuideBattleBackground = "map/war/jianzhu3.jpg";
constexpr int kGuideBattleStep = 2;

struct SheetFiles {
    const char* frames;
    const char* picture;
};
// The battle's shared effect sheets, in loading order.
constexpr SheetFiles kEffectSheets[] = {
#define BATTLE_SHEET(plist, picture) {plist, picture},
#include "data/SceneResourceLists.inc"
#undef BATTLE_SHEET
};
}  // namespace

engine::Scene* BlackScreenScene::scene(std::string target, LoadList& list, int chapterId) {
    engine::Scene* s = engine::Scene::create();
    if (BlackScreenScene* layer = Create(std::move(target), list, chapterId)) s->addChild(layer);
    return s;
}

BlackScreenScene* BlackScreenScene::Create(std::string target, LoadList& list, int chapterId) {
    return engine::createWithInit<BlackScreenScene>(
        [&](BlackScreenScene* layer) { return layer->initWithLoadlist(std::move(target), list, chapterId); });
}

bool BlackScreenScene::initWithLoadlist(std::string target, LoadList& list, int chapterId) {
    // Kept as a member because loading starts frames later, when the caller's list may be gone.
    list_ = list;
    target_ = std::move(target);
    chapterId_ = chapterId;
    if (!BaseLayer::init()) return false;

    if (userLocalData.guideNode == kGuideBattleStep) {
        background_ = kGuideBattleBackground;
    } else {
        // The remainder is 0 to 2, so index runs from 1 to 3: a remainder of 1 gives 2 and picks
        // ChapterMap2. The number is stored as well, so the choice outlives this scene.
        const int index = static_cast<int>(lrand48() % 3) + 1;
        userLocalData.battleMapIndex = index;
        chapter_ = dataDispatcher.GetChapterData(netDispatcher.currentChapter);
        // An unknown chapter or big chapter leaves the screen black.
        if (const tagBigChapterData* big = chapter_ ? dataDispatcher.GetBigChapterData(chapter_->BigMapID) : nullptr)
            background_ = index == 1 ? big->ChapterMap1 : index == 2 ? big->ChapterMap2 : big->ChapterMap3;
    }
    if (!background_.empty()) {
        engine::Sprite* picture = kit::picture(background_);
        const engine::Size win = engine::Director::instance().getWinSize();
        picture->setPosition(win.width / 2, win.height / 2);
        addChild(picture, 0, kBackgroundTag);
    }
    return true;
}

void BlackScreenScene::onEnter() {
    BaseLayer::onEnter();
    // The load blocks the main thread: let one frame with the background be drawn first.
    enteredAtFrame_ = engine::Director::instance().getTotalFrames();
    if (target_ == sceneres::kWarSceneKey) schedule(&BlackScreenScene::loadAndOpen, 0);
}

void BlackScreenScene::onExit() {
    unschedule(&BlackScreenScene::loadAndOpen);
    BaseLayer::onExit();
}

// Interval 0 calls this once a frame. Entered at frame 50, the call in frame 50 returns and the
// one in frame 51 loads.
void BlackScreenScene::loadAndOpen(float) {
    // The frame in which the scene came on stage runs its schedules before it draws.
    if (loaded_ || engine::Director::instance().getTotalFrames() <= enteredAtFrame_) return;
    loaded_ = true;
    unschedule(&BlackScreenScene::loadAndOpen);
    auto& frames = engine::SpriteFrameCache::instance();
    for (const SheetFiles& sheet : kEffectSheets) frames.addSpriteFramesWithFile(sheet.frames, sheet.picture);
    TextureManager2* loader = TextureManager2::SharedTextureManager();
    // Same steps and order as LoadScene::LoadArenaRes: the list is registered under its key before
    // its images, frames and bones are loaded. WarScene is built only after the last of them
    // returns.
    loader->setUikey(sceneres::kWarSceneKey, sceneres::kWarSceneKey, list_);
    loader->addImageListSyn(sceneres::kWarSceneKey, list_.getImageMap());
    loader->addFrameList(sceneres::kWarSceneKey, list_.getFrameMap());
    loader->addBoneList(list_.getBoneMap());
    engine::Director::instance().replaceScene(WarScene::scene());
}
