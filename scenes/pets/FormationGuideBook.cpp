/*
 * Shows a scrolling guide of formations in a popup that grows open and shrinks shut. Static tables
 * shared by all instances, filled once by initData, give the row heights, the texts of the four
 * introductory rows and the number codes of the formation rows. The table asks for cells, and
 * tableCellAtIndex builds them with makeLabelWithInfo1 or makeLabelWithInfo2, the latter turning
 * codes into text through lineText and pairText. Entering the scene starts the opening; a touch
 * outside the frame or the close button leads to closeBook, whose animation ends in the callback
 * and the removal.
 */
#include "scenes/pets/FormationGuideBook.h"

#include "data/DataDispatcher.h"
#include "engine/Actions.h"
#include "engine/Label.h"
#include "ui/KitParts.h"
#include "util/FormatText.h"
#include "util/ResourcePaths.h"

using namespace engine;

bool FormationGuideBook::m_bDataInited = false;
std::map<int, Size> FormationGuideBook::m_mapSize;
std::map<int, tagCellInfo> FormationGuideBook::m_mapBookCellInfo1;
std::map<int, tagCellInfo2> FormationGuideBook::m_mapBookCellInfo2;
std::map<uint32_t, int> FormationGuideBook::m_mapStrIDAttackType;
std::map<uint32_t, int> FormationGuideBook::m_mapStrIDAttackRange;

namespace {

constexpr Size kFrameSize(700, 690);
constexpr Size kPopupSize(658, 650);
constexpr Size kTableSize(590, 600);
constexpr float kCellWidth = 590;
constexpr int kLine1Text = 320, kLine2Text = 321;

// Rows 4..19: title, number; line 1 types, ranges; line 2 types, ranges.
constexpr uint32_t kFormations[16][14] = {
    {314, 1, 1, 1, 0, 0, 0, 0, 2, 3, 4, 0, 0, 0}, {314, 2, 3, 1, 0, 0, 0, 0, 2, 2, 4, 0, 0, 0},
    {314, 3, 3, 1, 0, 0, 0, 0, 4, 2, 4, 0, 0, 0}, {315, 1, 1, 4, 0, 0, 1, 0, 4, 4, 2, 0, 0, 2},
    {315, 2, 1, 3, 0, 0, 3, 0, 4, 4, 2, 0, 0, 2}, {316, 1, 1, 3, 0, 0, 4, 0, 4, 2, 2, 0, 4, 4},
    {316, 2, 1, 1, 0, 0, 1, 0, 2, 2, 4, 4, 4, 0}, {316, 3, 1, 1, 0, 5, 5, 0, 2, 2, 2, 4, 4, 4},
    {317, 1, 3, 1, 0, 3, 0, 0, 3, 3, 4, 3, 3, 0}, {317, 2, 3, 1, 0, 3, 0, 0, 3, 2, 4, 3, 2, 0},
    {317, 3, 3, 1, 0, 3, 5, 0, 3, 3, 3, 3, 3, 3}, {318, 1, 1, 3, 0, 0, 1, 0, 2, 2, 4, 2, 2, 0},
    {318, 2, 2, 1, 0, 2, 1, 0, 2, 2, 4, 2, 2, 0}, {319, 1, 1, 1, 1, 0, 6, 6, 0, 4, 4, 2, 2, 0},
    {319, 2, 1, 1, 3, 6, 6, 3, 4, 4, 0, 2, 0, 0}, {319, 3, 1, 1, 1, 6, 6, 6, 4, 4, 0, 2, 0, 0},
};

// Id 0 stands for no text. lookUp gives 0 for an unknown key, so an unknown code also ends up as
// an empty string.
std::string textOf(int id) { return id != 0 ? dataDispatcher.GetStringData(id) : std::string(); }

int lookUp(const std::map<uint32_t, int>& map, uint32_t key) {
    auto it = map.find(key);
    return it == map.end() ? 0 : it->second;
}

Label* bookLabel(const std::string& text, float size, const Size& dimensions, TextHAlignment align) {
    Label* l = Label::create(text, kit::kFont1, size, dimensions, align, TextVAlignment::Center);
    // An empty label replaces one that could not be made, so callers can use the result without a
    // null check.
    if (!l) l = Label::create();
    l->setColor(Color3B(255, 255, 255));   // read on the dark inset of the popup frame
    return l;
}

}  // namespace

// Has to run before the table loads, since the cell sizes and contents come from these maps. Later
// calls return at once.
void FormationGuideBook::initData() {
    if (m_bDataInited) return;
    m_mapSize = {{0, Size(590, 60)}, {1, Size(590, 260)}, {2, Size(590, 180)}, {3, Size(590, 40)}};
    for (int row = 4; row < kRowCount; ++row) m_mapSize[row] = Size(590, 120);
    m_mapBookCellInfo1 = {{0, {{304}, 30}}, {1, {{305, 306, 307, 308, 309}, 25}}, {2, {{310, 311, 312}, 25}}, {3, {{313}, 25}}};
    // Row 4 takes entry 0 of kFormations, so row 19 takes the last of the 16. kRowCount must not
    // go past 20 unless entries are added.
    for (int row = 4; row < kRowCount; ++row) {
        tagCellInfo2 info;
        for (int w = 0; w < 14; ++w) info.words[w] = kFormations[row - 4][w];
        m_mapBookCellInfo2[row] = info;
    }
    m_mapStrIDAttackType = {{0, 0}, {1, 322}, {2, 323}, {3, 324}, {4, 325}};
    m_mapStrIDAttackRange = {{0, 0}, {1, 326}, {2, 327}, {3, 328}, {4, 329}, {5, 330}, {6, 331}};
    m_bDataInited = true;
}

// Joins the type text and the range text with nothing between them: type 4 with range 1 gives
// string 325 followed by string 326. A code of 0 adds nothing, so 0 and 0 give an empty pair.
std::string FormationGuideBook::pairText(uint32_t type, uint32_t range) {
    return textOf(lookUp(m_mapStrIDAttackType, type)) + textOf(lookUp(m_mapStrIDAttackRange, range));
}

std::string FormationGuideBook::lineText(const tagCellInfo2& info, int line) {
    const int base = line == 0 ? 2 : 8;
    std::string pairs[3];
    for (int i = 0; i < 3; ++i) pairs[i] = pairText(info.words[base + i], info.words[base + 3 + i]);
    // The first pair decides whether the line exists at all; an entry must therefore fill its
    // pairs from the front.
    if (pairs[0].empty()) return std::string();
    std::string text = textOf(line == 0 ? kLine1Text : kLine2Text) + pairs[0];
    for (int i = 1; i < 3; ++i)
        if (!pairs[i].empty()) text += "+" + pairs[i];
    return text;
}

FormationGuideBook* FormationGuideBook::create() { return engine::createWith<FormationGuideBook>(); }

bool FormationGuideBook::init() {
    if (!TouchDispatcherLayer::Init(true, true, 0)) return false;
    initData();
    setContentSize(kFrameSize);
    setVisible(false);
    setKeypadEnabled(true);
    frame_ = kit::nineSlice(res::ui2_general_tipsBorder_png, kFrameSize);
    // Anchored at its top left corner, the frame grows out of that corner and shrinks back into
    // it.
    frame_->setAnchorPoint(Vec2(0, 1));
    frame_->setPosition(0, kFrameSize.height);
    // The starting scale matches the end of closeBook; openBook brings it to full size.
    frame_->setScale(0.01f);
    addChild(frame_);
    Node* popup = kit::nineSlice(res::ui2_general_frameChrPopup_png, kPopupSize);
    popup->setAnchorPoint(Vec2(0.5f, 0.5f));
    popup->setPosition(kFrameSize.width / 2, kFrameSize.height / 2);
    frame_->addChild(popup);
    table_ = TableView::create(this, kTableSize);
    if (!table_) return false;
    table_->setDirection(ScrollDirection::Vertical);
    table_->setVerticalFillOrder(TableView::VerticalFill::TopDown);
    // The delegate and the fill order are set before reloadData, so the first cells are already
    // laid out by them.
    table_->setTableDelegate(this);
    table_->setPosition((kPopupSize.width - kTableSize.width) / 2, (kPopupSize.height - kTableSize.height) / 2);
    popup->addChild(table_);
    table_->reloadData();
    return true;
}

void FormationGuideBook::onEnter() {
    TouchDispatcherLayer::onEnter();
    openBook();
}

void FormationGuideBook::openBook() {
    setVisible(true);
    // Stops a scaling still in progress, so that two of them do not work on the frame at once.
    frame_->stopAllActions();
    frame_->runAction(ScaleTo::create(kOpenSeconds, 1.0f));
}

void FormationGuideBook::closeBook() {
    // closing_ is not reset here, so a second tap or button press during the shrinking cannot
    // start another close and run the end step twice.
    if (closing_) return;
    closing_ = true;
    frame_->stopAllActions();
    frame_->runAction(Sequence::create(ScaleTo::create(kOpenSeconds, 0.01f), CallFunc::create([this] { callFuncForCloseTouchClip(); })));
}

void FormationGuideBook::callFuncForCloseTouchClip() {
    // The callback or the removal may drop the last reference to this object. The extra one keeps
    // it alive to the end of the method, and autorelease gives it back later instead of destroying
    // the object while its own code is running.
    retain();
    if (onClosed_) onClosed_();
    // Cleared so that the callback is not called a second time and whatever it captured is let go.
    onClosed_ = nullptr;
    removeFromParentAndCleanup(true);
    autorelease();
}

bool FormationGuideBook::insideFrame(const Vec2& world) const {
    // In the frame's own coordinates its rectangle starts at (0, 0), wherever the frame stands.
    const Vec2 p = frame_->convertToNodeSpace(world);
    return Rect(0, 0, frame_->getContentSize().width, frame_->getContentSize().height).containsPoint(p);
}

// Closing takes a touch that begins outside the frame, never moves into it and ends outside. A
// drag that starts on the table and leaves the frame therefore keeps the book open.
bool FormationGuideBook::touchBegan(Touch* touch) {
    closeOnRelease_ = !insideFrame(touch->getLocation());
    return true;
}

void FormationGuideBook::touchMoved(Touch* touch) {
    if (insideFrame(touch->getLocation())) closeOnRelease_ = false;
}

void FormationGuideBook::touchEnded(Touch* touch) {
    if (closeOnRelease_ && !insideFrame(touch->getLocation())) closeBook();
    // Reset after the test, so the next touch starts afresh.
    closeOnRelease_ = false;
}

void FormationGuideBook::StrectButtonTouchEnded(int tag, Node*) {
    if (tag == TAG_BTN_CLOSE) closeBook();
}

Size FormationGuideBook::tableCellSizeForIndex(TableView*, unsigned idx) {
    auto it = m_mapSize.find(static_cast<int>(idx));
    return it == m_mapSize.end() ? Size(kCellWidth, 120) : it->second;
}

TableViewCell* FormationGuideBook::tableCellAtIndex(TableView* table, unsigned idx) {
    TableViewCell* cell = table->dequeueCell();
    // A reused cell still carries the content of another row, which would show beneath the new
    // one.
    if (cell) cell->removeAllChildren();
    else cell = TableViewCell::create();
    const int row = static_cast<int>(idx);
    // Rows 0 to 3 are the introductory texts, and those from 4 on are formations. Either maker may
    // return null, which leaves an empty cell of the right size.
    Node* content = row < 4 ? makeLabelWithInfo1(row) : makeLabelWithInfo2(row);
    const Size size = tableCellSizeForIndex(table, idx);
    cell->setContentSize(size);
    if (content) {
        content->setAnchorPoint(Vec2(0.5f, 0.5f));
        content->setPosition(size.width / 2, size.height / 2);
        cell->addChild(content);
    }
    return cell;
}

Node* FormationGuideBook::makeLabelWithInfo1(int row) {
    auto it = m_mapBookCellInfo1.find(row);
    if (it == m_mapBookCellInfo1.end()) return nullptr;
    std::string text;
    // The texts become the lines of one label: row 1 joins strings 305 to 309 with four line
    // breaks.
    for (size_t i = 0; i < it->second.textIds.size(); ++i) text += (i ? "\n" : "") + textOf(it->second.textIds[i]);
    const Size size = m_mapSize[row];
    Label* label = bookLabel(text, it->second.fontSize, size, row == 3 ? TextHAlignment::Center : TextHAlignment::Left);
    // Row 1 carries a divider as a child of its label, placed 20 below the label's lower edge,
    // towards row 2.
    if (row == 1) {
        Sprite* cut = kit::picture(res::ui2_general_GCutoff_png);
        cut->setPosition(size.width / 2, -20);
        label->addChild(cut);
    }
    return label;
}

// Stacks two labels, the title above the one or two lines of codes. The title is a string and a
// number, so words 314 and 1 give string 314 followed by "1".
Node* FormationGuideBook::makeLabelWithInfo2(int row) {
    auto it = m_mapBookCellInfo2.find(row);
    if (it == m_mapBookCellInfo2.end()) return nullptr;
    const tagCellInfo2& info = it->second;
    Label* title = bookLabel(textOf(static_cast<int>(info.words[0])) + FormatText("%d", static_cast<int>(info.words[1])), 30, Size(),
                              TextHAlignment::Left);
    std::string lines;
    for (int line = 0; line < 2; ++line) {
        const std::string l = lineText(info, line);
        // An empty line is skipped, break included, so it leaves no gap in the body.
        if (l.empty()) continue;
        lines += (lines.empty() ? "" : "\n") + l;
    }
    Label* body = bookLabel(lines, 25, Size(kCellWidth, 0), TextHAlignment::Left);
    Node* content = Node::create();
    // The heights come from the finished labels: a body 60 high and a title 35 high give a node 95
    // high with the title starting at 60.
    const float h = title->getContentSize().height + body->getContentSize().height;
    content->setContentSize(Size(kCellWidth, h));
    body->setAnchorPoint(Vec2(0, 0));
    body->setPosition(0, 0);
    title->setAnchorPoint(Vec2(0, 0));
    title->setPosition(0, body->getContentSize().height);
    content->addChild(body, 0, 2);
    content->addChild(title, 0, 1);
    return content;
}
