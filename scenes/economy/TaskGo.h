#pragma once
// Where a task's go button leads, by the task's TaskClass: a window of the feature where the
// task is done (opened over the task window's parent, the task window going), or the chapter
// map. A chapter is reached in two steps: the big chapter's chapters are asked for unless they
// are known, and the task window opens the chapter when the list is there
// (TaskLayer::GetChaptersToContinue).
#include <string>

#include "data/ConfigRecords.h"

namespace engine {
class Node;
}

namespace taskgo {

constexpr int kArenaLevel = 27;
constexpr int kGuideChapter = 101;

void go(const tagTaskData& row, unsigned taskId, bool dailyTab);

// Opens a window in the task window's place (z 7 on its parent); false without a task window.
bool openInstead(engine::Node* window);
// True when the chapters of that big chapter (1..10) were fetched.
bool chaptersFetched(int bigChapterId);
void markChaptersFetched(int bigChapterId);
// A toast at the screen centre, on the task window (or the running scene without one).
void toast(const std::string& text);

}  // namespace taskgo
