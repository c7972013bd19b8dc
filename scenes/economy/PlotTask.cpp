/*
 * Fills the shared task tab with story tasks: init() hands the base its layout, and the overrides
 * supply the rows, their rewards and icons, and what follows a commit. The two static checks need
 * no tab; they scan the user's task map for reached tasks.
 */
#include "scenes/economy/PlotTask.h"

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "engine/NotificationCenter.h"
#include "scenes/economy/TaskLayer.h"
#include "scenes/town/NGLayer.h"
#include "util/TextureManager2.h"

namespace {
// Splits the two checks at the end: a reached task of this class counts for checkAchTask(), one of
// any other class for checkPlotTask().
constexpr int16_t kAchievementKind = 4;
constexpr int kGuideCommitStep = 1250501;
}  // namespace

PlotTask* PlotTask::create() { return engine::createWith<PlotTask>(); }

bool PlotTask::init() {
    Style s;
    s.daily = false;
    s.cellHeight = 130;
    s.nameWidth = 220;
    s.rowAt = engine::Vec2(-10, 25);
    s.group = 0;
    s.titleDown = 60;
    s.progressDown = 150;
    s.textDown = 250;
    s.goDown = 50;
    // Must come before the lines below, which read the tab's finished_ and rows_.
    if (!initTab(s)) return false;
    if (!finished_.empty()) popBadges();
    hideBadges_ = false;
    // Opens with the first row's description; with no rows none is set.
    if (!rows_.empty()) setTaskDescription(rows_.front().taskId);
    return true;
}

void PlotTask::onExit() {
    TaskTab::onExit();
    // A go button may have loaded the chapter map's pictures for nothing; not when it went on to
    // the chapter map, which draws them.
    if (!TaskLayer::hasOpenedChapterMap())
        TextureManager2::SharedTextureManager()->removeLoadListByKey("LevelScene", "LevelScene");
}

TaskRowGroups PlotTask::readRows() const { return taskrows::storyRows(userLocalData.mapUserTask, dataDispatcher); }

std::vector<reward> PlotTask::rewardsOf(const tagTaskData& row) const {
    return taskrows::storyRewards(row, dataDispatcher);
}

// Every type other than the main line gets the branch picture.
const res::Path& PlotTask::typeIcon(const tagTaskData& row) const {
    return row.TaskType == taskrows::kMainLine ? res::ui2_character_chrMainTaskBoard_png
                                               : res::ui2_character_chrBranchTaskBoard_png;
}

void PlotTask::afterCommit() {
    if (!NGLayer::InNG()) return;
    NGLayer::ChangeNode();
    // Fetched after ChangeNode(), and it may be null; the notification is posted either way.
    if (NGLayerChild* child = NGLayer::getNGLayerChild()) child->ResetSubID();
    engine::NotificationCenter::instance().post(NGLayer::NG_NOTIFICATION_SHOW_FULLCOVER,
                                                engine::Payload::integer(kGuideCommitStep));
}

// Returns the class of the first match in the map's order, not a count: reached tasks of classes 4
// and 2 give 2. 0 means none.
int PlotTask::checkPlotTask() {
    for (const auto& [id, t] : userLocalData.mapUserTask)
        if (t.taskClass != kAchievementKind && taskrows::reached(t)) return t.taskClass;
    return 0;
}

// Only a flag, 1 or 0, unlike the class returned above.
int PlotTask::checkAchTask() {
    for (const auto& [id, t] : userLocalData.mapUserTask)
        if (t.taskClass == kAchievementKind && taskrows::reached(t)) return 1;
    return 0;
}
