#pragma once
// Dialogs added as a screen adds them: screen -> holder -> dialog.
#include <string>
#include <vector>

#include "engine/testing/TestSupport.h"
#include "kit_fixture.h"
#include "ui/Delegates.h"
#include "ui/StretchButton.h"

inline StretchButton* button(engine::Node* dialog, int tag) {
    std::vector<StretchButton*> all;
    engine::test::findAllByType<StretchButton>(dialog, all);
    for (StretchButton* b : all)
        if (b->getButtonTag() == tag) return b;
    return nullptr;
}

struct Clicks : DialogDelegate {
    std::string log;
    void LeftClick() override { log += "L"; }
    void RightClick() override { log += "R"; }
};

class DialogFixture : public KitTest {
protected:
    // screen -> holder -> dialog, as a screen adds a dialog to one of its nodes.
    void open(engine::Node* dialog) {
        screen = engine::Node::create();
        holder = engine::Node::create();
        scene_->addChild(screen);
        screen->addChild(holder);
        holder->addChild(dialog);
        harness_.stepFrames(1);
    }
    engine::Node* screen = nullptr;
    engine::Node* holder = nullptr;
};
