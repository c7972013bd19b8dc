/*
 * Lays ten letter pictures side by side, tags them 1 to 10, and keeps one jump going by letting
 * each finished jump start the next.
 */
#include "scenes/entry/JumpLanguage.h"

#include <cstdio>

#include "engine/Actions.h"
#include "ui/KitParts.h"

JumpLanguage* JumpLanguage::create() { return engine::createWith<JumpLanguage>(); }

bool JumpLanguage::init() {
    if (!engine::Layer::init()) return false;
    float x = 0;
    float height = 0;
    for (int i = 1; i <= kLetters; ++i) {
        // The last two letters repeat the eighth picture.
        char name[40];
        std::snprintf(name, sizeof name, "ui2/loading/unknown%d.png", i > 8 ? 8 : i);
        engine::Sprite* letter = kit::picture(name);
        letter->setAnchorPoint(engine::Vec2(0, 0));
        letter->setPosition(x, 0);
        addChild(letter, 0, i);
        x += letter->getContentSize().width;
        if (i == 1) height = letter->getContentSize().height;
    }
    setContentSize(engine::Size(x, height));
    jump();
    return true;
}

void JumpLanguage::jump() {
    // current_ starts at 0, so the call from init jumps letter 1.
    current_ = current_ >= kLetters ? 1 : current_ + 1;
    engine::Node* letter = getChildByTag(current_);
    if (!letter) return;
    // The jump covers no distance, so the letter lands where it stood; the callback runs after the
    // landing, which keeps two letters from jumping together.
    letter->runAction(engine::Sequence::create(
        {engine::JumpBy::create(kJumpSeconds, engine::Vec2(0, 0), kJumpHeight, 1),
         engine::CallFunc::create([this] { jump(); })}));
}
