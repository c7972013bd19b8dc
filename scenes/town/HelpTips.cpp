/*
 * Loads the help rows from a CSV file and shows them by topic in a two-panel window. A topic
 * button in the left table reports its tag to StrectButtonTouchEnded, which passes tag + 1 to
 * findTag; that finds the topic's run of rows in rows_ and hands its start and length to
 * setCaptionData, which builds a fresh scroll view in the right panel. init opens the first topic
 * itself, so the rows must be loaded and the right panel built before that call.
 */
#include "scenes/town/HelpTips.h"

#include <algorithm>
#include <cstdlib>

#include "data/CSVParse.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/ScrollView.h"
#include "ui/KitParts.h"
#include "ui/StretchButton.h"
#include "ui/WindowLayout.h"
#include "util/GlobalEntity.h"
#include "util/ResourcePaths.h"

using engine::Size;
using engine::Vec2;

namespace {
using kit::LayoutRow;

constexpr Size kBack(1213, 805), kFrame(1221, 815), kLeft(292, 770), kRight(871, 770), kTableView(340, 735);
constexpr Size kCell(300, 80);
// The text width of 811 is the right panel's 871 less kTextX on both sides.
constexpr float kTextX = 30, kFirstTitleDrop = 50, kTitleGap = 10, kEntryGap = 20, kTextWidth = 811;
constexpr float kTitleSize = 40, kTextSize = 30;
constexpr const char* kHelpFile = "help.csv";
// Dark ink on the light content panel.
const engine::Color3B kTitleColour(120, 40, 10), kTextColour(60, 36, 18);

// The order is the link between button and data: the picture at position i gets button tag i and
// opens the rows whose Type is i + 1. Moving a picture alone would put it on another topic.
const res::Path* const kTopicPictures[HelpTips::kTopics] = {
    &res::ui2_HelpTips_petFont_png,       &res::ui2_HelpTips_talentFont_png,
    &res::ui2_HelpTips_FusionFont_png,    &res::ui2_HelpTips_upStarFont_png,
    &res::ui2_HelpTips_equipFont_png,     &res::ui2_HelpTips_StrengthenFont_png,
    &res::ui2_HelpTips_sophisticationFont_png, &res::ui2_HelpTips_formationFont_png,
    &res::ui2_HelpTips_tollgateFont_png,  &res::ui2_HelpTips_taskFont_png,
    &res::ui2_HelpTips_activityFont_png,  &res::ui2_HelpTips_callFont_png,
    &res::ui2_HelpTips_holdFont_png,      &res::ui2_HelpTips_storeFont_png,
    &res::ui2_HelpTips_rankingFont_png,   &res::ui2_HelpTips_competitiveFont_png,
};

enum Row { kLeftRow = 0, kRightRow };
constexpr LayoutRow kRows[] = {
    LayoutRow::nineSlice(res::ui2_general_GContentBg_png, {22, 0}, kLeft).from(0, 0.5f).anchor(0, 0.5f),
    LayoutRow::nineSlice(res::ui2_general_GContentBg_png, {-22, 0}, kRight).from(1, 0.5f).anchor(1, 0.5f),
    LayoutRow::picture(res::ui2_general_GNamePlate2_png, {0, 0}).from(0.5f, 1).z(2),
    LayoutRow::picture(res::ui2_HelpTips_helpAndSkill_png, {0, 4}).from(0.5f, 1).z(3),
    LayoutRow::button(res::ui2_general_btnClose_png, {-6, -6}, HelpTips::kCloseTag).from(1, 1).z(3),
};

// Reads leading decimal digits and ignores what follows, so "12abc" gives 12. Text without a
// number, or a value above UINT32_MAX, gives 0, which no topic button asks for, as their types
// start at 1.
uint32_t number(const std::string& text) {
    char* end = nullptr;
    const unsigned long v = std::strtoul(text.c_str(), &end, 10);
    return end == text.c_str() || v > UINT32_MAX ? 0 : static_cast<uint32_t>(v);
}
}  // namespace

HelpTips* HelpTips::create() { return engine::createWith<HelpTips>(); }

// If the layer can't be created, the caller still gets a scene, but an empty one.
engine::Scene* HelpTips::scene() {
    engine::Scene* s = engine::Scene::create();
    if (HelpTips* layer = create()) s->addChild(layer);
    return s;
}

bool HelpTips::init() {
    if (!TouchDispatcherLayer::Init(true, true, 0)) return false;
    const Size win = engine::Director::instance().getWinSize();
    setContentSize(win);
    // topics_ keeps bare pointers into the resource paths, without copying the text. It has to be
    // filled before reloadData, because the table takes its cell count from it.
    for (const res::Path* p : kTopicPictures) topics_.push_back(p->c_str());
    LoadData();

    kit::addShade(this);
    engine::Node* back = kit::nineSlice(res::ui2_general_GColorBg_png, kBack);
    back->setPosition(win.width / 2, win.height / 2);
    addChild(back);
    engine::Node* frame = kit::nineSlice(res::ui2_general_GOuterFrame_png, kFrame);
    frame->setPosition(win.width / 2, win.height / 2);
    addChild(frame);

    const std::vector<engine::Node*> nodes = kit::buildLayout(frame, kRows, this);
    // Set before findTag(1) below; setCaptionData returns at once while right_ is null, and the
    // window would open with an empty right side.
    right_ = nodes[kRightRow];
    table_ = engine::TableView::create(this, kTableView);
    table_->setDirection(engine::ScrollDirection::Vertical);
    table_->setVerticalFillOrder(engine::TableView::VerticalFill::TopDown);
    table_->setTableDelegate(this);
    // Across, it is the 300-wide cell that is centred in the panel and not the 340-wide view,
    // which gives (292 - 300) / 2 = -4; upwards, the view itself is centred at (770 - 735) / 2 =
    // 17.5.
    table_->setPosition((kLeft.width - kCell.width) / 2, (kLeft.height - kTableView.height) / 2);
    nodes[kLeftRow]->addChild(table_);
    table_->reloadData();
    findTag(1);
    return true;
}

void HelpTips::onEnter() {
    TouchDispatcherLayer::onEnter();
    ShowUI(true);
}

std::vector<helpData> HelpTips::parseRows(CSVParse& csv) {
    std::vector<helpData> out;
    csv.Before();
    while (csv.Next()) {
        helpData row;
        row.ID = number(csv.Read("ID"));
        row.Name = csv.Read("Name");
        row.Memo = csv.Read("Memo");
        row.Type = number(csv.Read("Type"));
        row.Caption = getLineString(csv.Read("Caption"));
        out.push_back(std::move(row));
    }
    return out;
}

void HelpTips::LoadData() {
    CSVParse csv;
    csv.initWidthFile(kHelpFile);
    rows_ = parseRows(csv);
}

// Takes one unbroken run of rows: with types 1, 1, 2, 1 a call with 1 gives index 0 and count 2,
// and the last row stays out. Rows of a topic must therefore stand together in the file. The test
// for type >= 0 comes before the cast, which would turn -1 into a large unsigned number.
void HelpTips::findTag(int type) {
    const auto first = std::find_if(rows_.begin(), rows_.end(),
                                    [type](const helpData& r) { return type >= 0 && r.Type == uint32_t(type); });
    if (first == rows_.end()) return;
    auto end = first;
    while (end != rows_.end() && end->Type == first->Type) ++end;
    setCaptionData(int(first - rows_.begin()), int(end - first));
}

void HelpTips::setCaptionData(int index, int count) {
    // A bad range leaves the entries already on show in place, since the old view is removed only
    // at the end.
    if (!right_ || index < 0 || size_t(index) >= rows_.size() || count <= 0) return;
    // The nearest of three ends wins: the table's, the run's and the display limit's. With 20
    // rows, index 5 and count 7 the ends are 20, 12 and 9, so rows 5 to 8 are shown.
    const size_t last = std::min({rows_.size(), size_t(index) + size_t(count), size_t(index) + kEntriesShown});

    // Laid out from the top down; the list scrolls when it is taller than the panel.
    std::vector<engine::Label*> labels;
    float height = kFirstTitleDrop;
    for (size_t i = size_t(index); i < last; ++i) {
        if (i > size_t(index)) height += kEntryGap;
        engine::Label* title = engine::Label::create(rows_[i].Name, kit::kFont1, kTitleSize);
        engine::Label* text = engine::Label::create(rows_[i].Caption, kit::kFont1, kTextSize, Size(kTextWidth, 0),
                                                    engine::TextHAlignment::Left, engine::TextVAlignment::Top);
        // An entry is added as a pair or not at all; the second loop tells titles from texts by
        // even and odd positions.
        if (!title || !text) continue;
        title->setColor(kTitleColour);
        text->setColor(kTextColour);
        labels.push_back(title);
        labels.push_back(text);
        height += title->getContentSize().height + kTitleGap + text->getContentSize().height;
    }
    const float viewHeight = kRight.height - 10;
    // The page is at least as tall as the view. Four entries with titles 48 and texts 200 high
    // need 50 + 4 * 258 + 3 * 20 = 1142, so the page is 1162 high and the offset below is 760 -
    // 1162 = -402.
    const float total = std::max(viewHeight, height + kEntryGap);
    engine::Layer* page = engine::Layer::create();
    page->setContentSize(Size(kRight.width, total));
    // y runs down from the page's top and marks the upper edge of the next label, which is why the
    // labels are anchored at their top left corner.
    float y = total - kFirstTitleDrop;
    for (size_t i = 0; i < labels.size(); ++i) {
        engine::Label* l = labels[i];
        const bool isTitle = i % 2 == 0;
        if (isTitle && i > 0) y -= kEntryGap;
        if (!isTitle) y -= kTitleGap;
        l->setAnchorPoint(Vec2(0, 1));
        l->setPosition(kTextX, y);
        y -= l->getContentSize().height;
        page->addChild(l);
    }
    engine::ScrollView* view = engine::ScrollView::create(Size(kRight.width, viewHeight), page);
    view->setDirection(engine::ScrollDirection::Vertical);
    view->setBounceable(false);
    view->setClippingToBounds(true);
    view->setPosition(0, 5);
    view->setContentOffset(Vec2(0, viewHeight - total));   // the top of the list
    // The old view goes first, because both carry the same tag and shownTexts looks the view up by
    // it.
    right_->removeChildByTag(kContentTag, true);
    right_->addChild(view, 1, kContentTag);
}

std::vector<std::string> HelpTips::shownTexts() const {
    std::vector<std::string> out;
    auto* view = right_ ? dynamic_cast<engine::ScrollView*>(right_->getChildByTag(kContentTag)) : nullptr;
    if (!view || !view->getContainer()) return out;
    for (engine::Node* n : view->getContainer()->getChildren())
        if (auto* l = dynamic_cast<engine::Label*>(n)) out.push_back(l->getString());
    return out;
}

Size HelpTips::cellSizeForTable(engine::TableView*) { return kCell; }

unsigned HelpTips::numberOfCellsInTableView(engine::TableView*) { return unsigned(topics_.size()); }

engine::TableViewCell* HelpTips::tableCellAtIndex(engine::TableView* table, unsigned idx) {
    engine::TableViewCell* cell = table->dequeueCell();
    if (!cell) cell = engine::TableViewCell::create();
    // A reused cell still holds the button of the topic it showed before.
    cell->removeAllChildren(true);
    if (idx >= topics_.size()) return cell;
    StretchButton* button = StretchButton::create();
    button->initWithBackground(res::ui2_HelpTips_helpFaceBtn_png, res::ui2_HelpTips_helpFaceBtn_png, int(idx));
    button->setAnchorPoint(Vec2(0.5f, 0.5f));
    button->setPosition(150, 40);
    button->SetDelegate(this);
    cell->addChild(button);
    // The topic's name stands at (115, 37) of the cell, on the button.
    engine::Sprite* name = kit::picture(topics_[idx]);
    const Size b = button->getContentSize();
    // Turns a point of the cell into one of the button, whose centre is at (150, 40). For a button
    // of 280 by 70 the lower left corner is at (10, 5), so (115, 37) becomes (105, 32).
    name->setPosition(115 - (150 - b.width / 2), 37 - (40 - b.height / 2));
    button->AddBackground(name);
    return cell;
}

// Topic buttons and the close button share this handler; their tags stay apart because topics use
// 0 to 15 and the close tag is 20.
void HelpTips::StrectButtonTouchEnded(int tag, engine::Node*) {
    if (tag >= 0 && tag < kTopics) {
        findTag(tag + 1);
        return;
    }
    if (tag == kCloseTag && !closing_) {
        // Set before RemoveUI so that a second tap during the closing doesn't start it again.
        closing_ = true;
        RemoveUI(true);
    }
}
