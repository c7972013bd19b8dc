#include "scenes/economy/TaskLayer.h"

bool TaskLayer::isPoping = false;
bool TaskLayer::isPriCityCreate = true;

TaskLayer* TaskLayer::create() { return engine::createWith<TaskLayer>(); }

TaskLayer* TaskLayer::createWithTaskID(unsigned taskId) {
    TaskLayer* w = engine::createWith<TaskLayer>();
    if (!w) return nullptr;
    w->taskId_ = taskId;
    w->popup_ = true;
    isPoping = true;
    return w;
}

void TaskLayer::endPopup() {
    if (!popup_) return;
    popup_ = false;
    isPoping = false;
}

void TaskLayer::_RemoveAndClean() {
    endPopup();
    StandInWindow::_RemoveAndClean();
}

// A popup taken away with its scene must not leave the flag set for the next hub.
void TaskLayer::onExit() {
    endPopup();
    StandInWindow::onExit();
}
