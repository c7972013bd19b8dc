#pragma once
// Stand-in until the mail box is built: a window with its name that closes on its close
// button, a touch outside it or the back key. The mail screens tell the hub through
// NOTIFICATIONUPDATEMAILSTATE whether unread mail is left (object non-null: yes).
#include "ui/StandInWindow.h"

class MailLayer : public StandInWindow {
public:
    static constexpr const char* NOTIFICATIONUPDATEMAILSTATE = "MailNOTIFICATIONUPDATEMAILSTATE";
    static MailLayer* create();
    bool init() override { return initStandIn("MailLayer"); }
    const char* typeName() const override { return "MailLayer"; }
};
