/*
 * Sends the player from a task to the place where it can be done, chosen by TaskClass. Most
 * classes covered here build a feature window and pass it to openInstead, which swaps it for the
 * task window. Campaign tasks and class 29 go through toChapters instead, which leaves the task's
 * id in TaskLayer::selectTaskId and lets TaskLayer::GetChaptersToContinue finish the job. That
 * step runs at once when the chapter list is known, otherwise after the reply to the request.
 */
#include "scenes/economy/TaskGo.h"

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "engine/Director.h"
#include "engine/NotificationCenter.h"
#include "net/NetDispatcher.h"
#include "net/messages/BattleChapterNotifications.h"
#include "scenes/battle/LevelScene.h"
#include "scenes/battle/PKLayer.h"
#include "scenes/economy/FirstRewardLayer.h"
#include "scenes/economy/FortuneCatLayer.h"
#include "scenes/economy/TMallLayer.h"
#include "scenes/economy/TaskLayer.h"
#include "scenes/pets/FormationLayer.h"
#include "scenes/pets/PetHouseLayer.h"
#include "scenes/pets/StrengthenEquipmentLayer.h"
#include "scenes/town/FriendLayer.h"
#include "ui/KitParts.h"
#include "ui/TouchDispatcherLayer.h"
#include "util/FormatText.h"

using namespace engine;

namespace taskgo {

namespace {
constexpr int kOpenWindowZ = 7;
constexpr int kFlagChapter = 2, kFlagBigChapter = 3;
constexpr int kClosedTextId = 15030, kArenaTextId = 1006, kArenaLevelTextId = 6208;

// The chapters of big chapter B are asked for (the reply comes back to the task window),
// unless they are known: then the task window goes on at once.
void toChapters(unsigned taskId, int bigChapterId, bool known, int flag, int selectId) {
    // selectTaskId is written before the post because GetChaptersToContinue looks the task's row
    // up by it.
    if (known) {
        TaskLayer::selectTaskId = static_cast<int>(taskId);
        NotificationCenter::instance().post(BattleChapterNotification::kGetChaptersToShow);
        return;
    }
    // The request is sent with LevelScene's selection already in place, so the reply can be
    // handled against the right chapter.
    LevelScene::selectFlag = flag;
    LevelScene::selectChapterId = selectId;
    netDispatcher.GetChapterForBigId(bigChapterId);
    TaskLayer::selectTaskId = static_cast<int>(taskId);
}

void goCampaign(const tagTaskData& row, unsigned taskId) {
    switch (row.TaskNode) {
    case 1: {
        const int chapter = row.TaskValue;
        const tagChapterData* data = dataDispatcher.GetChapterData(chapter);
        // big stays 0 for a missing row, but it is not used for a request then, since such a
        // chapter counts as known.
        const int big = data ? data->BigMapID : 0;
        // A chapter without a row goes straight on, where it is refused with a toast.
        const bool known = !data || chaptersFetched(big) || chapter == kGuideChapter;
        toChapters(taskId, big, known, kFlagChapter, chapter);
        break;
    }
    case 4: {
        const int big = userLocalData.getCanfightBigChapter();
        // toChapters returns before it sets selectChapterId when the list is known, yet
        // GetChaptersToContinue reads it for this kind of task. It is therefore set here.
        if (chaptersFetched(big)) LevelScene::selectChapterId = big;
        toChapters(taskId, big, chaptersFetched(big), kFlagBigChapter, big);
        break;
    }
    default: break;
    }
}

void goArena(bool dailyTab) {
    // Level 27 opens the arena and level 26 gets a toast, whose wording depends on the tab the
    // task was on.
    if (userLocalData.level >= kArenaLevel) {
        openInstead(PKLayer::create());
        return;
    }
    if (dailyTab)
        toast(dataDispatcher.GetStringData(kArenaTextId) + FormatText(dataDispatcher.GetStringData(kArenaLevelTextId), kArenaLevel));
    else
        toast(FormatText(dataDispatcher.GetStringData(kClosedTextId), kArenaLevel));
}
}  // namespace

// Ids start at 1 and the flags at index 0, so id 3 reads flags[2]. Id 0 and ids past the end count
// as not fetched.
bool chaptersFetched(int bigChapterId) {
    const auto& flags = userLocalData.vBigChapterFetched;
    return bigChapterId >= 1 && static_cast<size_t>(bigChapterId) <= flags.size() &&
           flags[static_cast<size_t>(bigChapterId - 1)] == 1;
}

// An id outside the vector is ignored; the vector is not grown.
void markChaptersFetched(int bigChapterId) {
    auto& flags = userLocalData.vBigChapterFetched;
    if (bigChapterId >= 1 && static_cast<size_t>(bigChapterId) <= flags.size())
        flags[static_cast<size_t>(bigChapterId - 1)] = 1;
}

bool openInstead(Node* window) {
    TaskLayer* tasks = TaskLayer::getLayer();
    Node* parent = tasks ? tasks->getParent() : nullptr;
    if (!window || !parent) return false;
    // The parent was taken beforehand, as the task window loses it on removal. After this swap the
    // caller must not rely on the task window still existing.
    parent->addChild(window, kOpenWindowZ);
    tasks->removeFromParentAndCleanup(true);
    return true;
}

void toast(const std::string& text) {
    Node* on = TaskLayer::getLayer();
    // A task window that is not on the running stage could not show the text, so the scene takes
    // it.
    if (!on || !on->isRunning()) on = Director::instance().getRunningScene();
    if (!on) return;
    const Size win = Director::instance().getWinSize();
    TouchDispatcherLayer::SShowWarning(on, text, 50, kit::kFont1, 40, Vec2(win.width / 2, win.height / 2),
                                       Color3B(255, 255, 255), Vec2(0.5f, 0.5f));
}

void go(const tagTaskData& row, unsigned taskId, bool dailyTab) {
    switch (row.TaskClass) {
    case 1: goCampaign(row, taskId); break;
    case 3:
    case 20:
    case 26: openInstead(TMallLayer::create()); break;
    case 4: openInstead(FirstRewardLayer::create()); break;
    case 6:
    case 8: openInstead(StrengthenEquipmentLayer::CreateToStrengthenEquipment(0)); break;
    case 7:
    case 27: openInstead(StrengthenEquipmentLayer::CreateToStrengthenEquipment(1)); break;
    case 9: openInstead(PetHouseLayer::createWithIdx(0)); break;
    case 10:
    case 11: openInstead(PetHouseLayer::createWithIdx(1)); break;
    case 13: openInstead(FormationLayer::create()); break;
    case 16: openInstead(FortuneCatLayer::create()); break;
    case 17: openInstead(FriendLayer::create()); break;
    case 18:
    case 19: goArena(dailyTab); break;
    // Here the big chapter comes from the task's own row, and GetChaptersToContinue reads it from
    // there again.
    case 29: {
        const int big = row.TaskValue;
        toChapters(taskId, big, chaptersFetched(big), kFlagBigChapter, big);
        break;
    }
    default: break;   // done where no screen leads (2, 5, 12, 14, 15, 21 to 25, 28)
    }
}

}  // namespace taskgo
