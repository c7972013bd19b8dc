#pragma once
// Stand-in until the task window is built: a window with its name that closes on its close
// button, a touch outside it or the back key. Opened for one finished task it is the
// finished-task popup, and isPoping holds while it is up.
#include "ui/StandInWindow.h"

class TaskLayer : public StandInWindow {
public:
    static bool isPoping;          // a finished-task popup is open
    static bool isPriCityCreate;   // the window stands on the hub (else on the chapter map)

    static TaskLayer* create();
    static TaskLayer* createWithTaskID(unsigned taskId);
    bool init() override { return initStandIn("TaskLayer"); }
    const char* typeName() const override { return "TaskLayer"; }
    void _RemoveAndClean() override;
    void onExit() override;
    unsigned taskId() const { return taskId_; }

private:
    void endPopup();
    unsigned taskId_ = 0;
    bool popup_ = false;
};
