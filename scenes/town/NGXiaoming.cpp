/*
 * Builds a speaker panel in two stages and hands its button's release to the guide layer. init
 * lays out the frames and a touch blocker; InitWithType must follow, as it adds the button and the
 * picture for one kind of panel. On release the button's tag picks the NGLayer handler, and that
 * handler removes the panel, directly or by ending the whole guide.
 */
#include "scenes/town/NGXiaoming.h"

#include "ui/KitParts.h"
#include "ui/StretchButton.h"
#include "ui/TouchDispatcherLayer.h"
#include "ui/WindowLayout.h"
#include "util/ResourcePaths.h"

using namespace engine;
using kit::LayoutRow;

namespace {
constexpr Size kOuterSize(778, 374);
constexpr float kButtonY = 55;

// The frames, centred in the window.
constexpr LayoutRow kFrameRows[] = {
    LayoutRow::nineSlice(res::ui2_general_bgPopupFrame_png, {0, 0}, {768, 364}).from(0.5f, 0.5f),
    LayoutRow::nineSlice(res::ui2_general_GOuterFrame_png, {0, 0}, kOuterSize).from(0.5f, 0.5f),
};
// Index of the outer frame in kFrameRows and so in the nodes buildLayout returns; it must change
// if the rows are reordered.
enum FrameRow { kOuterRow = 1 };
// On the outer frame: the inner frame near its top and the speaker at its lower left corner.
constexpr LayoutRow kOuterRows[] = {
    LayoutRow::nineSlice(res::ui2_general_frameAttr_png, {0, -26}, {671, 249}).from(0.5f, 1).anchor(0.5f, 1),
    LayoutRow::picture(res::ui2_newbieguide_guideXiaoming_png, {0, 0}).anchor(0.7f, 0).z(3),
};
enum OuterRow { kInnerRow = 0 };

struct TypeSpec {
    int tag;
    const res::Path* background;
    const res::Path* caption;
};
// Ordered as NGTYPE, since InitWithType indexes with type - 1: NGTYPE_TAKE_PET, 2, picks row 1,
// the take button.
constexpr TypeSpec kTypes[] = {
    {NGXiaoming::TAG_BTN_HELP, &res::ui2_general_btnGExecute_png, &res::ui2_character_chrHelp_png},
    {NGXiaoming::TAG_BTN_WITHDRAW, &res::ui2_general_btnGExecute_png, &res::ui2_character_chrTake_png},
    {NGXiaoming::TAG_BTN_START, &res::ui2_newbieguide_btnExecuteLong_png, &res::ui2_character_chrStartVenture_png},
};
// What the inner frame shows, by type.
constexpr LayoutRow kHelpContent[] = {
    LayoutRow::picture(res::ui2_character_chrGuide4_png, {0, 0}).from(0.5f, 0.5f),
};
constexpr LayoutRow kTakePetContent[] = {
    LayoutRow::picture(res::ui2_character_chrGuide6_png, {-15, 0}).from(0.5f, 0.5f),
    LayoutRow::picture(res::ui2_newbieguide_lightShine_png, {-110, 0}).from(1, 0.5f),
    LayoutRow::picture(res::ui2_newbieguide_guideMaomao_png, {-110, 0}).from(1, 0.5f).z(1),
};
constexpr LayoutRow kStartContent[] = {
    LayoutRow::picture(res::ui2_character_chrGuide5_png, {0, 0}).from(0.5f, 0.5f),
};
}  // namespace

NGXiaoming* NGXiaoming::create() { return createWith<NGXiaoming>(); }

bool NGXiaoming::init() {
    if (!LayerColor::initWithColor(Color4B(0, 0, 0, 0))) return false;
    if (TouchDispatcherLayerChild* blocker = TouchDispatcherLayerChild::Create(true, 0)) addChild(blocker, 0);
    std::vector<Node*> frames = kit::buildLayout(this, kFrameRows);
    outer_ = frames[kOuterRow];
    std::vector<Node*> parts = kit::buildLayout(outer_, kOuterRows);
    inner_ = parts[kInnerRow];
    return true;
}

void NGXiaoming::InitWithType(NGTYPE type) {
    // A second call would stack another button and picture on the first.
    if (typed_) return;
    const int index = static_cast<int>(type) - 1;
    // An unknown type is turned away before typed_ is set, so the panel can still be given a valid
    // one.
    if (index < 0 || index >= static_cast<int>(std::size(kTypes))) return;
    typed_ = true;
    const TypeSpec& spec = kTypes[index];
    button_ = StretchButton::Create(true, NGLayer::kPriority);
    if (button_) {
        button_->initWithBackground(*spec.background, *spec.background, spec.tag);
        button_->AddBackgroundCenter(kit::picture(*spec.caption));
        button_->SetDelegate(this);
        button_->setPosition(outer_->getContentSize().width / 2, kButtonY);
        outer_->addChild(button_, 4);
    }
    switch (type) {
    case NGTYPE_HELP: kit::buildLayout(inner_, kHelpContent); break;
    case NGTYPE_TAKE_PET: kit::buildLayout(inner_, kTakePetContent); break;
    case NGTYPE_START: kit::buildLayout(inner_, kStartContent); break;
    }
}

void NGXiaoming::StrectButtonTouchEnded(int tag, Node*) {
    NGLayer* guide = NGLayer::sharedNGLayer();
    if (!guide) {
        // With no guide layer to act on the release, the panel just closes.
        removeFromParentAndCleanup(true);
        return;
    }
    // The handlers take this panel out of its parent while its own method is still running, and
    // onStart takes the whole guide layer with it. The reference keeps the object alive until the
    // switch is done.
    RefPtr<NGXiaoming> keep(this);
    switch (tag) {
    case TAG_BTN_HELP: guide->onHelp(this); break;
    case TAG_BTN_WITHDRAW: guide->onTakePet(this); break;
    case TAG_BTN_START: guide->onStart(this); break;
    default: break;
    }
}
