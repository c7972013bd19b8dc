#include "ui/TaskChooseItem.h"

TaskChooseItem* TaskChooseItem::createWithTypeAndName(engine::Sprite* icon, engine::Label* name, int group) {
    auto* row = new TaskChooseItem();
    if (row->initWithTypeAndName(icon, name, group)) {
        row->autorelease();
        return row;
    }
    delete row;
    return nullptr;
}
