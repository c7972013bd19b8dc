/*
 * Builds the labels and picture lines of a card, attaches each to the given frame and returns it
 * for further changes. Both helpers return null for a null frame.
 */
#include "ui/RewardCardParts.h"

#include "util/FormatText.h"

using namespace engine;

namespace rewardcard {

Label* text(Node* frame, const std::string& s, float size, const Vec2& at, const Color3B& colour) {
    Label* l = Label::create(s, "DroidSansFallback1.ttf", size);
    if (!l || !frame) return nullptr;
    l->setColor(colour);
    l->setAnchorPoint(Vec2(0, 1));
    l->setPosition(at);
    frame->addChild(l);
    return l;
}

Sprite* amountLine(Node* frame, const std::string& picture, unsigned amount, const Vec2& at, float amountY) {
    Sprite* s = frame ? Sprite::create(picture) : nullptr;
    if (!s) return nullptr;
    s->setScale(0.75f);
    s->setAnchorPoint(Vec2(0, 1));
    s->setPosition(at);
    frame->addChild(s);
    // The label is a child of the picture and shares its 0.75 scale: size 50 shows as 37.5 and the
    // gap of 20 as 15. If the label fails, the picture is still returned.
    if (Label* l = Label::create(FormatText("+ %u", amount), "DroidSansFallback1.ttf", 50)) {
        l->setColor(Color3B(255, 0, 0));
        l->setAnchorPoint(Vec2(0, 0.5f));
        l->setPosition(Vec2(s->getContentSize().width + 20, s->getContentSize().height * amountY));
        s->addChild(l);
    }
    return s;
}

}  // namespace rewardcard
