/*
 * Builds the shared frames that windows and pop-ups stand on. The pieces come from the header's
 * picture helpers, so a lost picture leaves an empty node and the layout still goes through.
 * titledFrame hands back a node the caller must attach and place, while addShade and framedPanel
 * attach their nodes to the one passed in, which must not be null.
 */
#include "ui/KitParts.h"

#include "engine/Director.h"
#include "ui/TouchDispatcherLayer.h"
#include "util/ResourcePaths.h"

using namespace engine;

namespace kit {

namespace {
constexpr float kPanelFontSize = 30;
}

Node* titledFrame(const Size& size, const Size& innerSize, const std::string& titleFile) {
    Node* outer = nineSlice(res::ui2_general_GOuterFrame_png, size);
    Node* inner = nineSlice(res::ui2_general_colorPopupFrame_png, innerSize);
    inner->setAnchorPoint(Vec2(0.5f, 0));
    inner->setPosition(size.width / 2, 29);
    outer->addChild(inner);
    Sprite* plate = picture(res::ui2_general_GNamePlate_png);
    plate->setAnchorPoint(Vec2(0.5f, 1));
    plate->setPosition(size.width / 2, size.height - 10);
    outer->addChild(plate);
    Sprite* title = picture(titleFile);
    // In the plate's own coordinates, so the title follows the plate if that is moved.
    title->setPosition(plate->getContentSize().width / 2, plate->getContentSize().height / 2 + 5);
    plate->addChild(title);
    return outer;
}

Node* addShade(TouchDispatcherLayer* window, int z) {
    const Size win = Director::instance().getWinSize();
    Node* shade = nineSlice(res::ui2_general_GLayerBg_png, win);
    shade->setPosition(win.width / 2, win.height / 2);
    window->addChild(shade, z);
    window->setBackdrop(shade);
    return shade;
}

FramedPanel framedPanel(Node* parent, const Size& size, const std::string& frameFile, const std::string& backFile,
                        const std::string& panelFile) {
    FramedPanel out;
    const Size win = Director::instance().getWinSize();

    // The plate is 10 smaller than the frame both ways and shares its centre, so the frame's rim
    // reaches 5 past the plate on each side.
    Node* back = nineSlice(backFile, Size(size.width - 10, size.height - 10));
    back->setPosition(win.width / 2, win.height / 2);
    parent->addChild(back);

    out.frame = nineSlice(frameFile, size);
    out.frame->setPosition(back->getContentSize().width / 2, back->getContentSize().height / 2);
    back->addChild(out.frame);

    out.panel = nineSlice(panelFile, Size(size.width - 54, size.height - 137));
    const Size ps = out.panel->getContentSize();
    out.panel->ignoreAnchorPointForPosition(false);
    out.panel->setAnchorPoint(Vec2(0.5f, 0.5f));
    // Puts the panel's top edge 25 below the frame's top. For a frame of 645 x 323 the panel is
    // 591 x 186 and its centre lies at 323 - 93 - 25 = 205.
    out.panel->setPosition(size.width / 2, size.height - ps.height / 2 - 25);
    out.frame->addChild(out.panel);

    out.label = Label::create("", kFont1, kPanelFontSize, Size(ps.width - 45, ps.height - 47), TextHAlignment::Center,
                              TextVAlignment::Center);
    if (out.label) {
        out.label->setPosition(ps.width / 2, ps.height / 2);
        out.panel->addChild(out.label);
    }
    return out;
}

}  // namespace kit
