#pragma once
// The row of the task lists: a type icon and a name on the standard cell pictures.
#include "ui/MailChooseItem.h"

class TaskChooseItem : public MailChooseItem {
public:
    static TaskChooseItem* createWithTypeAndName(engine::Sprite* icon, engine::Label* name, int group);
    virtual bool initWithTypeAndName(engine::Sprite* icon, engine::Label* name, int group) {
        return initWithStateAndRecver(icon, name, group);
    }
    const char* typeName() const override { return "TaskChooseItem"; }
};
