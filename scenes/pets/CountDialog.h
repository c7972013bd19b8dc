#pragma once
// The modal dialog in which the player picks how many of an item to use, sell or make: the
// item's name on a plate, a minus, a number field, a plus and a maximum button, and a confirm
// button. The dialog only shows; its owner receives the buttons (tags below) and the field's
// return, and keeps the rules.
#include <string>

#include "engine/EditBox.h"
#include "ui/Delegates.h"
#include "ui/TouchDispatcherLayer.h"

class StretchButton;

class CountDialog : public TouchDispatcherLayer {
public:
    enum Tag { kClose = 4, kMinus = 5, kPlus = 6, kMax = 7, kConfirm = 9 };
    static constexpr int kCountTextId = 206;

    static CountDialog* create(const std::string& name, int count, StretchButtonDelgate* buttons,
                               engine::EditBoxDelegate* field);
    bool init(const std::string& name, int count, StretchButtonDelgate* buttons, engine::EditBoxDelegate* field);
    using TouchDispatcherLayer::init;
    const char* typeName() const override { return "CountDialog"; }

    // The number in the field: digits after an optional sign, anything after them ignored, held to
    // the int range; 0 when there are none.
    int typedCount() const;
    static int parseCount(const std::string& text);
    void setCount(int count);

    engine::EditBox* field() const { return field_; }
    StretchButton* button(int tag) const;
    engine::Node* frame() const { return frame_; }

private:
    engine::EditBox* field_ = nullptr;
    engine::Node* frame_ = nullptr;
};
