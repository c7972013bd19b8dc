// The guide layer's pictures: the guide pet's arrival and the three explanation panels.
#include "engine/Actions.h"
#include "engine/Director.h"
#include "scenes/town/BeginningAnimation.h"
#include "scenes/town/NGLayer.h"
#include "scenes/town/NGXiaoming.h"
#include "ui/KitParts.h"
#include "ui/TouchDispatcherLayer.h"
#include "util/ResourcePaths.h"

using namespace engine;

namespace {
Node* g_explainLayer = nullptr;   // the panels' layer while panels 2 and 3 are still to come

struct ExplainSpec {
    const res::Path* dialog;
    const res::Path* text;
    Vec2 anchor;
    float rightOfMiddle, y;   // the dialog's place
    Vec2 textShift;           // the text from the dialog's centre
};
// Panels 1 to 3 in order, looked up by panel - 1. In a window 1280 wide the first dialog has its
// right edge at 640 + 630 = 1270, and the second its centre at 640 + 450 = 1090.
const ExplainSpec kExplain[] = {
    {&res::ui2_newbieguide_guideDialog2_png, &res::ui2_character_chrGuide1_png, Vec2(1, 0.5f), 630, 660, Vec2(20, 0)},
    {&res::ui2_newbieguide_guideDialog3_png, &res::ui2_character_chrGuide2_png, Vec2(0.5f, 0.5f), 450, 450, Vec2(25, 0)},
    {&res::ui2_newbieguide_guideDialog1_png, &res::ui2_character_chrGuide3_png, Vec2(0.5f, 0.5f), 260, 130, Vec2(0, 15)},
};
}  // namespace

Node* NGLayer::explainLayer() { return g_explainLayer; }

void NGLayer::forgetExplainLayer() {
    // The pointer may belong to another guide layer by now, so it is dropped only if its parent is
    // this one.
    if (g_explainLayer && g_explainLayer->getParent() == this) g_explainLayer = nullptr;
}

void NGLayer::playGuidePet() {
    const Size win = Director::instance().getWinSize();
    LayerColor* white = LayerColor::create(Color4B(255, 255, 255, 0));
    if (!white) return;
    // As a child of the white layer the blocker lasts until onTakePet removes that layer.
    if (TouchDispatcherLayerChild* blocker = TouchDispatcherLayerChild::Create(true, kPriority)) white->addChild(blocker);
    addChild(white, 1);
    RefPtr<LayerColor> keepWhite(white);

    Sprite* picture = kit::picture(res::ui2_newbieguide_newbieGuidePic3_png);
    picture->setPosition(win.width / 2, win.height / 2);
    // Starts tiny and transparent, so that ScaleTo and FadeIn have something to grow from.
    picture->setScale(0.001f);
    picture->setOpacity(0);
    white->addChild(picture, 1);
    BeginningAnimation::addCaption(picture, res::ui2_character_chrGuidePic3_png, 0.5f, 2.5f);
    // The turns are timed to the moves beside them: 3 x 0.1 s fills the 0.3 s entry and 4 x 0.1 s
    // the 0.4 s exit. With the 4 s pause the panel comes after about 4.7 s.
    picture->runAction(Sequence::create(
        Spawn::create(FadeIn::create(0.3f), ScaleTo::create(0.3f, 1), Repeat::create(RotateBy::create(0.1f, 360), 3)),
        DelayTime::create(4),
        Spawn::create(ScaleTo::create(0.4f, 0.3f), MoveTo::create(0.4f, Vec2(win.width, win.height)),
                      Repeat::create(RotateBy::create(0.1f, 360), 4)),
        CallFunc::create([this, white, picture] {
            picture->removeFromParentAndCleanup(true);
            if (NGXiaoming* panel = NGXiaoming::create()) {
                panel->InitWithType(NGTYPE_TAKE_PET);
                // The panel carries the white layer so that onTakePet can find it and remove both.
                panel->setUserObject(white);
                addChild(panel, 2);
            }
            NotificationCenter::instance().post(NG_NOTIFICATION_SHOW_FULLCOVER_AUTO, Payload::integer(kAutoClear));
        })));
}

void NGLayer::showExplain(const Payload& p) { explain(static_cast<int>(p.asInteger())); }

void NGLayer::explain(int panel) {
    if (panel < 1 || panel > 3) return;
    const float W = Director::instance().getWinSize().width;
    if (panel == 1) {
        g_explainLayer = Layer::create();
        if (!g_explainLayer) return;
        addChild(g_explainLayer, 1);
    }
    // Panels 2 and 3 belong to the layer panel 1 made on this guide layer.
    if (!g_explainLayer || g_explainLayer->getParent() != this) return;
    const ExplainSpec& spec = kExplain[panel - 1];
    Sprite* dialog = kit::picture(*spec.dialog);
    dialog->setAnchorPoint(spec.anchor);
    dialog->setPosition(W / 2 + spec.rightOfMiddle, spec.y);
    g_explainLayer->addChild(dialog);
    Sprite* text = kit::picture(*spec.text);
    // The text is a child of the dialog, so its place is worked out from the dialog's size and not
    // from the window.
    const Size d = dialog->getContentSize();
    text->setPosition(d.width / 2 + spec.textShift.x, d.height / 2 + spec.textShift.y);
    dialog->addChild(text, 1);
    if (panel != 3) return;
    // The series is complete: panels 2 and 3 are ignored until panel 1 comes again. Only the
    // pointer is dropped, and the pictures stay on the guide layer.
    g_explainLayer = nullptr;
    // One second here plus the 0.5 s inside kAutoShow brings the step up about 1.5 s after the
    // last panel.
    runAction(Sequence::create(DelayTime::create(1), CallFunc::create([] {
                                   NotificationCenter::instance().post(NG_NOTIFICATION_SHOW_FULLCOVER_AUTO,
                                                                       Payload::integer(kAutoShow));
                                   })));
}
