/*
 * Shows the arena fights held in userLocalData as a column of text lines in a window. init builds
 * the window pictures and an empty content node; each onEnter then has show_fightinfo refill that
 * node, with sentence wording one record at a time. The close button and the back key meet in
 * StrectButtonTouchEnded, which removes the window.
 */
#include "scenes/battle/PKnotes.h"

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "engine/Director.h"
#include "ui/KitParts.h"
#include "ui/WindowLayout.h"
#include "util/TextureManager2.h"

using namespace engine;

namespace {
using kit::LayoutRow;

constexpr int kNameOpenText = 10701, kNameCloseText = 10702, kTheyChallengedText = 15023, kYouChallengedText = 15024,
              kWonText = 15025, kLostText = 15026;
constexpr float kLineSize = 55;
const Color3B kLineColour(70, 40, 20);   // dark on the light content panel
constexpr Size kFrame(1280, 960);
constexpr Size kContent(1175, 770);

// Pictures on the window, placed from the window's top (W, H: the window's size).
enum Row { kFrameRow = 0, kContentRow = 3 };
// The order of these rows matters: init picks the frame and the content panel out of the built
// nodes by kFrameRow and kContentRow, so a row added before either must move its index too.
const LayoutRow kRows[] = {
    LayoutRow::nineSlice(res::ui2_general_GBg_png, {0, 0}, kFrame).from(0.5f, 0.5f).anchor(0.5f, 0.5f),
    LayoutRow::nineSlice(res::ui2_general_GOuterFrame_png, {0, -112}, Size(1222, 816)).from(0.5f, 1).anchor(0.5f, 1),
    LayoutRow::nineSlice(res::ui2_general_GColorBg_png, {0, -116}, Size(1212, 804)).from(0.5f, 1).anchor(0.5f, 1),
    LayoutRow::nineSlice(res::ui2_general_GContentBg_png, {0, -135}, kContent).from(0.5f, 1).anchor(0.5f, 1),
};
// On the frame.
const LayoutRow kFrameRows[] = {
    LayoutRow::button(res::ui2_general_btnClose_png, {-6, -6}, PKnotes::kClose).from(1, 1).anchor(1, 1).z(5),
};

std::string text(int id) { return dataDispatcher.GetStringData(id); }
}  // namespace

PKnotes* PKnotes::create() { return createWith<PKnotes>(); }

Scene* PKnotes::scene() {
    Scene* s = Scene::create();
    PKnotes* w = s ? create() : nullptr;
    if (!w) return nullptr;
    s->addChild(w);
    return s;
}

bool PKnotes::init() {
    if (!TouchDispatcherLayer::Init(true, true, 0)) return false;
    const Size win = Director::instance().getWinSize();
    setContentSize(win);
    kit::addShade(this);
    const std::vector<Node*> nodes = kit::buildLayout(this, kRows);
    kit::buildLayout(nodes[kFrameRow], kFrameRows, this);
    content_ = Node::create();
    content_->setContentSize(kContent);
    nodes[kContentRow]->addChild(content_, 1);
    setKeypadEnabled(true);
    return true;
}

// value1 gives the direction and value2 the outcome. With 0 and 0 the result is the "you
// challenged" text, the name, then the won text; with 1 and 1 it is the name, the "they
// challenged" text, then the lost text. Other values give an empty string.
std::string PKnotes::sentence(const ArenaBattleUnit& record) {
    if (record.value2 != 0 && record.value2 != 1) return "";
    const std::string name = text(kNameOpenText) + record.name.str() + text(kNameCloseText);
    const std::string outcome = text(record.value2 == 0 ? kWonText : kLostText);
    if (record.value1 == 0) return text(kYouChallengedText) + name + outcome;
    if (record.value1 == 1) return name + text(kTheyChallengedText) + outcome;
    return "";
}

// Can be called again to refresh. lines_ holds plain pointers to labels that are children of
// content_, so it is cleared together with them.
void PKnotes::show_fightinfo() {
    if (!content_) return;
    content_->removeAllChildren(true);
    lines_.clear();
    const auto& records = userLocalData.vArenaBattle;
    for (size_t i = 0; i < records.size(); ++i) {
        Label* l = nullptr;
        const std::string s = sentence(records[i]);
        if (!s.empty() && (l = Label::create(s, kit::kFont1, kLineSize))) {
            l->setAnchorPoint(Vec2(0, 0.5f));
            l->setColor(kLineColour);
            // The place comes from the record's index, not from the number of labels made: record
            // 2 sits at 676.5 - 2 * 60 = 556.5 even if record 1 has no sentence. Record 11 is the
            // last above the node's bottom edge, at 16.5.
            l->setPosition(30, kLineTop - kLineStep * static_cast<float>(i));
            content_->addChild(l);
        }
        lines_.push_back(l);   // a record without a sentence keeps its place empty
    }
}

void PKnotes::onEnter() {
    TouchDispatcherLayer::onEnter();
    show_fightinfo();
    ShowUI(true);
}

void PKnotes::onExit() {
    TouchDispatcherLayer::onExit();
    TextureManager2::SharedTextureManager()->removeUnusedRes();
}

// The handler goes by the tag and ignores the button, so null will do here.
void PKnotes::keyBackClicked() { StrectButtonTouchEnded(kClose, nullptr); }

void PKnotes::StrectButtonTouchEnded(int tag, Node*) {
    if (tag == kClose) RemoveUI(true);
}
