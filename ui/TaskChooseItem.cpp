/*
 * Builds a task row by running its initWithTypeAndName on a new object through createWithInit.
 */
#include "ui/TaskChooseItem.h"

TaskChooseItem* TaskChooseItem::createWithTypeAndName(engine::Sprite* icon, engine::Label* name, int group) {
    return engine::createWithInit<TaskChooseItem>(
        [&](TaskChooseItem* row) { return row->initWithTypeAndName(icon, name, group); });
}
