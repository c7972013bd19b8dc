/*
 * Builds the count dialog from two row tables and turns the typed text into a number. init lays
 * the outer frame, then the inner frame and name plate on it, then the buttons and number field on
 * the inner frame, and sets the starting count last. Button touches and field events go straight
 * to the delegates passed in. The owner reads the number with typedCount and writes it back with
 * setCount; parseCount accepts whatever text the field holds.
 */
#include "scenes/pets/CountDialog.h"

#include <climits>

#include "engine/Director.h"
#include "ui/KitParts.h"
#include "ui/StretchButton.h"
#include "ui/WindowLayout.h"
#include "util/FormatText.h"
#include "util/ResourcePaths.h"

using namespace engine;

namespace {
using kit::LayoutRow;

constexpr Size kOuter(640, 420);
constexpr Size kInner(560, 330);
constexpr float kRowY = 210;

// On the outer frame; the inner frame is row 0, the name plate row 1.
enum Row { kInnerRow = 0, kPlateRow = 1 };
// The Row values index the nodes built from this table, so a row inserted before the plate must be
// matched in the enum.
constexpr LayoutRow kFrameRows[] = {
    LayoutRow::nineSlice(res::ui2_general_colorPopupFrame_png, {0, -15}, kInner).from(0.5f, 0.5f),
    LayoutRow::picture(res::ui2_general_GNamePlate_png, {0, 4}).from(0.5f, 1).anchor(0.5f, 1).z(2),
    LayoutRow::button(res::ui2_general_btnClose_png, {-41, -41}, CountDialog::kClose).from(1, 1).z(3),
};
// On the inner frame.
enum InnerRow { kCaptionRow = 0, kMinusRow = 1 };
// InnerRow names the first two positions here, so the caption and the minus button must stay first
// and second.
constexpr LayoutRow kInnerRows[] = {
    LayoutRow::label(CountDialog::kCountTextId, {30, kRowY}, 30).anchor(0, 0.5f),
    LayoutRow::button(res::ui2_general_btnPointRight_png, {170, kRowY}, CountDialog::kMinus),
    LayoutRow::button(res::ui2_general_btnPointRight_png, {410, kRowY}, CountDialog::kPlus),
    LayoutRow::button(res::ui2_general_btnMax_png, {500, kRowY}, CountDialog::kMax),
    LayoutRow::button(res::ui2_general_btnGExecute_png, {0, 70}, CountDialog::kConfirm)
        .from(0.5f, 0).caption(res::ui2_character_chrOK_png),
};
constexpr Vec2 kFieldAt(290, kRowY);
constexpr Size kFieldSize(130, 50);
}  // namespace

CountDialog* CountDialog::create(const std::string& name, int count, StretchButtonDelgate* buttons,
                                 EditBoxDelegate* field) {
    return engine::createWith<CountDialog>(name, count, buttons, field);
}

bool CountDialog::init(const std::string& name, int count, StretchButtonDelgate* buttons, EditBoxDelegate* delegate) {
    if (!TouchDispatcherLayer::Init(true, true, 0)) return false;
    const Size win = Director::instance().getWinSize();
    setContentSize(win);

    frame_ = kit::nineSlice(res::ui2_general_GOuterFrame_png, kOuter);
    frame_->setPosition(win.width / 2, win.height / 2);
    addChild(frame_, 1);
    const std::vector<Node*> rows = kit::buildLayout(frame_, kFrameRows, buttons);
    Node* inner = rows[kInnerRow];
    Node* plate = rows[kPlateRow];
    if (Label* title = Label::create(name, kit::kFont1, 40)) {
        title->setPosition(plate->getContentSize().width / 2, plate->getContentSize().height / 2);
        plate->addChild(title);
    }
    const std::vector<Node*> innerRows = kit::buildLayout(inner, kInnerRows, buttons);
    innerRows[kCaptionRow]->setColor(Color3B(60, 34, 16));
    // The minus button uses the same arrow picture as the plus button; half a turn makes it point
    // the other way.
    innerRows[kMinusRow]->setRotation(180);

    field_ = EditBox::create(kFieldSize, kit::nineSlice(res::ui2_general_frameDigitInput_png, kFieldSize));
    // Without a field the dialog still opens: typedCount then gives 0 and setCount does nothing.
    if (field_) {
        field_->setPosition(kFieldAt);
        field_->setFont(kit::kFont1, 30);
        field_->setInputMode(EditBoxInputMode::Numeric);
        field_->setInputFlag(EditBoxInputFlag::Sensitive);
        field_->setReturnType(KeyboardReturnType::Done);
        // Ten characters are enough for 2147483647, the largest int. A text such as 9999999999
        // fits as well, and parseCount brings it down to that limit.
        field_->setMaxLength(10);
        field_->setDelegate(delegate);
        inner->addChild(field_, 1);
    }
    setCount(count);
    return true;
}

// Reads leading spaces, one optional sign, then digits up to the first other character: "  +12x"
// gives 12, "-5" gives -5, and "--5" gives 0 because the second sign ends the number.
int CountDialog::parseCount(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Holding the value at 2147483648 keeps the next multiplication by ten far inside long
        // long, however many digits follow.
        if (value > INT_MAX) value = INT_MAX + 1LL;   // held just past the range: the sign still counts
    }
    // The value is compared before it is negated and narrowed, so the cast sees nothing beyond
    // INT_MAX; -2147483648 and anything below it give INT_MIN.
    if (negative) return value > INT_MAX ? INT_MIN : -static_cast<int>(value);
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

int CountDialog::typedCount() const { return field_ ? parseCount(field_->getText()) : 0; }

void CountDialog::setCount(int count) {
    if (field_) field_->setText(FormatText("%d", count));
}

// Searches the frame's tree with an explicit stack and returns the first button met with that tag,
// or null when there is none. Null nodes are skipped, so a dialog without a frame also gives null.
StretchButton* CountDialog::button(int tag) const {
    std::vector<Node*> stack{frame_};
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        if (!n) continue;
        if (auto* b = dynamic_cast<StretchButton*>(n)) {
            if (b->getButtonTag() == tag) return b;
            // The search does not go down into a button's own children.
            continue;
        }
        for (Node* c : n->getChildren()) stack.push_back(c);
    }
    return nullptr;
}
