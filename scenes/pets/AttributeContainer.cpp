/*
 * Builds the two pages of a pet's attributes and the button that swaps them. init makes the scroll
 * view with placeholder rows, the fixed set of page 2 labels and the button, so it has to succeed
 * before either setter runs. setLayer1Info throws its rows away and builds new ones, which
 * rangerLabel then stacks; setLayer2Info keeps its labels and changes only their texts and places.
 * Both work downwards from the top and measure texts after setting them, since a wrapped text
 * pushes down what follows. page2Shown_ decides where the next press of the button leads.
 */
#include "scenes/pets/AttributeContainer.h"

#include <algorithm>
#include <cstring>

#include "data/DataDispatcher.h"
#include "data/UserRecords.h"
#include "engine/TextureCache.h"
#include "scenes/pets/AttributeLabel.h"
#include "scenes/pets/ElementLabel.h"
#include "ui/GraySprite.h"
#include "ui/KitParts.h"
#include "ui/StretchButton.h"
#include "util/FormatText.h"
#include "util/GlobalEntity.h"
#include "util/ResourcePaths.h"

using namespace engine;

namespace {

constexpr int kNoneText = 130;          // a skill slot without a skill; 130 + Career names the career
constexpr int kFirstValueText = 100;    // + tag on page 2
constexpr int kCaptionText = 128;
constexpr int kElementText = 124;
constexpr int kFirstSkillText = 125;
constexpr int kElementNameText = 5399;  // + ElementType
// Leaves room on the left for the star that AttributeLabel hangs at -26 from its row: it starts at
// x 24.
constexpr float kRowsX = 50;
// About the height of the scroll view (791). A shorter stack is padded to this, so the rows hang
// from the top instead of sinking to the bottom.
constexpr float kMinRowsHeight = 790;

// Page 1's title pictures of the three talent rows: unlocked, locked, and the star they need.
struct TalentRow {
    const res::Path* title;
    const res::Path* locked;
    int starNeeded;
};
// The index ties three things together: the picture pair, the skill in setLayer1Info and the row
// tag kTalent1Row + i. With 4 stars the first two rows are unlocked and the third, which needs 6,
// is locked.
const TalentRow kTalents[3] = {
    {&res::ui2_character_chrTalentTitle1_png, &res::ui2_character_chrTalentTitleGrey1_png, 2},
    {&res::ui2_character_chrTalentTitle2_png, &res::ui2_character_chrTalentTitleGrey2_png, 4},
    {&res::ui2_character_chrTalentTitle3_png, &res::ui2_character_chrTalentTitleGrey3_png, 6},
};

std::string text(int id) { return dataDispatcher.GetStringData(id); }

// Id 0 is never looked up, and an id without a record gives the same "none" text.
std::string skillName(int skillId) {
    const tagSkillData* skill = skillId != 0 ? dataDispatcher.GetSkillData(skillId) : nullptr;
    return skill ? skill->Name : text(kNoneText);
}

// "%.2f" of a number with its trailing zeros and point cut.
std::string trimmed(double value) {
    // removeLastZero edits a C string in place, so it gets a terminated copy; the result ends at
    // the first null it leaves.
    std::string s = FormatText("%.2f", value);
    std::vector<char> buf(s.begin(), s.end());
    buf.push_back('\0');
    removeLastZero(buf.data());
    return buf.data();
}

// The top left anchor makes a label's y its upper edge, so a text of several lines grows downwards
// from where it was placed.
Label* pageLabel(float size) {
    Label* l = Label::create("", kit::kFont1, size);
    if (!l) l = Label::create();
    l->setAnchorPoint(Vec2(0, 1));
    return l;
}

}  // namespace

// The rate is a fraction: 0.125 becomes 12.5, is printed as "12.50", cut to "12.5" and shown as
// "12.5%".
std::string AttributeContainer::rateText(const std::string& title, float rate) {
    return title + trimmed(static_cast<double>(rate) * 100) + "%";
}

// Growth is a plain number, not a fraction: 1.5 is printed as "1.50" and shown as "1.5".
std::string AttributeContainer::growthText(const std::string& title, float growth) { return title + trimmed(growth); }

AttributeContainer* AttributeContainer::Create() { return engine::createWith<AttributeContainer>(); }

bool AttributeContainer::init() {
    if (!LayerColor::initWithColor(Color4B(0, 0, 0, 0), kPageWidth, kMinRowsHeight)) return false;
    setTouchEnabled(true);
    setSwallowsTouches(false);

    // Page 1: placeholder rows in a scroll view.
    rows_ = LayerColor::create(Color4B(0, 0, 0, 0), kPageWidth, kPageHeight);
    scroll_ = ScrollView::create(Size(490, 791), rows_);
    scroll_->setDirection(ScrollDirection::Vertical);
    scroll_->setDelegate(this);
    scroll_->setPosition(0, -3);
    addChild(scroll_, 0, kPage1Tag);
    // These rows get no positions here; setLayer1Info replaces them before rangerLabel stacks
    // anything. The split and the element row have no placeholder.
    const int placeholders[] = {kCareerRow, kHealthRow, kAttackRow, kDefenseRow, kTalent1Row, kTalent2Row, kTalent3Row};
    for (int tag : placeholders) {
        const bool talent = tag >= kTalent1Row;
        if (AttributeLabel* row = AttributeLabel::Create("", 150, "", talent ? 280.0f : 320.0f, kit::kFont1, talent ? 24.0f : 35.0f))
            rows_->addChild(row, 0, tag);
    }

    // Page 2: empty labels.
    page2_ = LayerColor::create(Color4B(0, 0, 0, 0), kPageWidth, kPageHeight);
    // Hidden to agree with the starting values of page2Shown_ and buttonPicture_.
    page2_->setVisible(false);
    addChild(page2_, 0, kPage2Tag);
    name_ = Label::create("", kit::kFont1, 40);
    if (!name_) name_ = Label::create();
    name_->setPosition(225, 750);
    page2_->addChild(name_);
    // Tags 0 to 23 are the values in two columns, 24 is the element, 25 to 27 are the skills and
    // 28 is the caption. setLayer2Info uses these labels without a null check, so each tag has to
    // exist.
    for (int tag = 0; tag < kLabelCount; ++tag) page2_->addChild(pageLabel(tag == kCaptionLabel ? 22.0f : 21.0f), 0, tag);
    // A fixed width with height 0 wraps the text and lets the label grow; setLayer2Info reads the
    // resulting height.
    if (Label* caption = page2Label(kCaptionLabel)) caption->setDimensions(Size(410, 0));
    if (Label* element = page2Label(24)) element->setDimensions(Size(410, 0));
    cut1_ = kit::picture(res::ui2_general_GCutoff_png);
    cut2_ = kit::picture(res::ui2_general_GCutoff_png);
    page2_->addChild(cut1_);
    page2_->addChild(cut2_);

    button_ = StretchButton::create();
    if (button_) {
        button_->initWithBackground(res::ui2_PetInfo_info_png, res::ui2_PetInfo_info_png, kPageButtonTag);
        button_->SetDelegate(this);
        button_->setPosition(452, 792);
        addChild(button_, 2, kPageButtonTag);
    }
    return true;
}

// Null before init has made page 2, and for a tag that has no label.
Label* AttributeContainer::page2Label(int tag) const {
    return page2_ ? dynamic_cast<Label*>(page2_->getChildByTag(tag)) : nullptr;
}

// The inner loop repeats until the tag is gone, so several children under one tag are all removed.
// It also covers the split and the element row.
void AttributeContainer::clearRows() {
    for (int tag = kCareerRow; tag <= kTalent3Row; ++tag)
        while (Node* n = rows_->getChildByTag(tag)) rows_->removeChild(n);
}

// Can be called again for another pet: each call starts from cleared rows and ends with the scroll
// view back at the top.
void AttributeContainer::setLayer1Info(const tagPetData& pet, const tagBattlePetAttribute& block, int star,
                                       const tagUserPet& owned) {
    clearRows();
    struct Plain { int tag; const res::Path* title; std::string value; };
    // The career text is found by offset: Career 2 reads text 132.
    const Plain plain[] = {
        {kCareerRow, &res::ui2_character_chrStyleTitle_png, text(kNoneText + pet.Career)},
        {kHealthRow, &res::ui2_character_chrHealthTitle_png, FormatText("%d", block.maxHealth)},
        {kAttackRow, &res::ui2_character_chrAttackTitle_png, FormatText("%d", block.attack)},
        {kDefenseRow, &res::ui2_character_chrDefenseTitle_png, FormatText("%d", block.defense)},
    };
    // A row that cannot be created is left out, but rangerLabel still reserves its minimum space.
    for (const Plain& p : plain)
        if (AttributeLabel* row = AttributeLabel::Create(*p.title, 120, p.value, 160, kit::kFont1, 35)) rows_->addChild(row, 0, p.tag);

    Sprite* split = kit::picture(res::ui2_PetInfo_split_png);
    split->setAnchorPoint(Vec2(0, 0.5f));
    rows_->addChild(split, 0, kSplitRow);

    if (ElementLabel* element = ElementLabel::Create(res::ui2_character_chrElementTitle_png, 120, owned.elementRowId))
        rows_->addChild(element, 0, kElementRow);

    const int skills[3] = {pet.InnateSkillFrist, pet.InnateSkillSecond, pet.InnateSkillThird};
    for (int i = 0; i < 3; ++i) {
        // Reaching the needed star exactly unlocks the row. The same flag picks the grey title and
        // the grey star.
        const bool locked = static_cast<uint16_t>(star) < kTalents[i].starNeeded;
        AttributeLabel* row = AttributeLabel::Create(locked ? *kTalents[i].locked : *kTalents[i].title, 120,
                                                     skillName(skills[i]), 140, kit::kFont1, 24);
        if (!row) continue;
        // With its anchor at the top, the text starts at the title's height above the row's bottom
        // and runs downwards, instead of being centred as layout() leaves it.
        row->setTextAnchorPoint(Vec2(0, 1));
        row->setTextPositionY(row->getTitleHeight());
        row->addStar(locked);
        rows_->addChild(row, 0, kTalent1Row + i);
    }
    // This order matters: rangerLabel sets the size of rows_, the scroll view takes that size
    // over, and only then does the smallest offset point at the top.
    rangerLabel();
    scroll_->setContentSize(rows_->getContentSize());
    scroll_->setContentOffset(scroll_->minContainerOffset());   // the top of the rows
}

// Runs in two passes because positions count from the bottom: the total height must be known
// before the first row can be placed at the top.
void AttributeContainer::rangerLabel() {
    // Heights first, then the rows stacked from the top.
    float total = 0;
    float take[kTalent3Row + 1] = {};
    for (int tag = kCareerRow; tag <= kTalent3Row; ++tag) {
        Node* row = rows_->getChildByTag(tag);
        const float h = row ? row->getContentSize().height : 0;
        // The space a row takes can exceed its own height: the split always gets 40, the three
        // number rows at least 60, and a talent row 20 more than its height. Three talent rows of
        // height 44 therefore take 192.
        if (tag == kSplitRow) take[tag] = 40;
        else if (tag == kCareerRow) take[tag] = h;
        else if (tag <= kDefenseRow) take[tag] = std::max(60.0f, h);
        else if (tag == kElementRow) take[tag] = h;
        else take[tag] = h + 20;
        total += take[tag];
    }
    // With a total of 500 the stack still starts at 790: a career row of height 44 is placed at
    // 746, and the health row's space begins there.
    const float height = std::max(kMinRowsHeight, total);
    rows_->setContentSize(Size(kPageWidth, height));
    float top = height;
    for (int tag = kCareerRow; tag <= kTalent3Row; ++tag) {
        Node* row = rows_->getChildByTag(tag);
        if (row) {
            // The split is anchored at half its height and so sits in the middle of its 40, while
            // the other rows are placed by their lower edge.
            if (tag == kSplitRow) row->setPosition(kRowsX, top - take[tag] / 2);
            else row->setPosition(kRowsX, top - row->getContentSize().height);
        }
        top -= take[tag];
    }
}

// Places everything from one running y, so the order of the blocks below is their order on the
// page.
void AttributeContainer::setLayer2Info(const tagPetData& pet, const tagBattlePetAttribute& b, const tagUserPet& owned) {
    name_->setString(pet.Name);
    Label* caption = page2Label(kCaptionLabel);
    caption->setString(text(kCaptionText) + pet.Caption);
    caption->setPosition(20, 715);
    // Measured after setString, because the number of caption lines decides where the first cutoff
    // line and all below it go.
    float y = caption->getPositionY() - caption->getContentSize().height - 12;
    cut1_->setPosition(kPageWidth / 2, y);
    y -= 14;

    const float f = b.starFactor;
    // The index is the label's tag, and the text id is 100 plus that index; moving an entry moves
    // it on the page too. Growth values are scaled by the star factor, while the other entries are
    // shown as the block gives them.
    const std::string values[24] = {
        FormatText("%s%d", text(100), b.maxHealth),   growthText(text(101), pet.HealthGrow * f),
        FormatText("%s%d", text(102), b.attack),      growthText(text(103), pet.AttacksGrow * f),
        FormatText("%s%d", text(104), b.defense),     growthText(text(105), pet.DefenseGrow * f),
        rateText(text(106), b.hitRate),               rateText(text(107), b.dodgeRate),
        rateText(text(108), b.critRate),              rateText(text(109), b.damageRatio),
        rateText(text(110), b.damageDeepen),          rateText(text(111), b.damageReduction),
        rateText(text(112), b.grassBoost),            rateText(text(113), b.grassResistance),
        rateText(text(114), b.thunderBoost),          rateText(text(115), b.thunderResistance),
        rateText(text(116), b.windBoost),             rateText(text(117), b.windResistance),
        rateText(text(118), b.waterBoost),            rateText(text(119), b.waterResistance),
        rateText(text(120), b.fireBoost),             rateText(text(121), b.fireResistance),
        rateText(text(122), b.cure),                  rateText(text(123), b.beCured),
    };
    for (int tag = 0; tag < 24; ++tag) {
        Label* l = page2Label(tag);
        l->setString(values[tag]);
        // Even tags go left and odd tags right, with two to a line: tag 5 lands at x 240, 64 below
        // the first line.
        l->setPosition(tag % 2 == 0 ? 20 : 240, y - 32 * (tag / 2));
    }
    // Twelve lines of 32 and a gap of 10.
    y -= 32 * 12 + 10;
    cut2_->setPosition(kPageWidth / 2, y);

    Label* elementLabel = page2Label(24);
    // The pet's own element record decides the line; a pet without one shows it empty.
    const tagElementData* element = dataDispatcher.GetElementData(owned.elementRowId);
    // The text from the data is the format itself, so its placeholders must fit a name, a level
    // and a caption in this order.
    elementLabel->setString(element ? FormatText(text(kElementText), text(kElementNameText + element->ElementType),
                                                 element->ElementLevel, element->Caption)
                                    : std::string());
    elementLabel->setPosition(20, y - 10);
    // An empty or one-line element still takes 32, which keeps the skills clear of it; a wrapped
    // one pushes them further down.
    y -= 10 + std::max(32.0f, elementLabel->getContentSize().height);
    const int skills[3] = {pet.InnateSkillFrist, pet.InnateSkillSecond, pet.InnateSkillThird};
    for (int i = 0; i < 3; ++i) {
        Label* l = page2Label(25 + i);
        const tagSkillData* skill = skills[i] != 0 ? dataDispatcher.GetSkillData(skills[i]) : nullptr;
        l->setString(skill ? FormatText(text(kFirstSkillText + i), skill->Name) : std::string());   // no skill: empty
        l->setPosition(20, y - 32 * i);
    }
}

// The pages are never shown together, and page2Shown_ changes only here, so it matches what is
// visible.
void AttributeContainer::setLayer1Display(bool shown) {
    scroll_->setVisible(shown);
    page2_->setVisible(!shown);
    page2Shown_ = !shown;
}

// Ignored for a tag without an AttributeLabel, such as the split. The other rows are not stacked
// again, even if this one grows.
void AttributeContainer::setLayer1LabelText(int tag, const std::string& value) {
    if (auto* row = dynamic_cast<AttributeLabel*>(rows_->getChildByTag(tag))) row->setText(value);
}

void AttributeContainer::StrectButtonTouchEnded(int tag, Node*) {
    if (tag != kPageButtonTag || !button_) return;
    // Read before setLayer1Display flips it. The picture shown belongs to the page being opened:
    // info on page 1, infoBack on page 2.
    const bool toPage1 = page2Shown_;
    if (GraySprite* normal = button_->getNormalPicture()) {
        if (Texture2D* t = TextureCache::instance().addImage(toPage1 ? res::ui2_PetInfo_info_png : res::ui2_PetInfo_infoBack_png)) {
            normal->setTexture(t);
            // The new picture may differ in size, so the visible part is reset to its full area.
            normal->setTextureRect(Rect(0, 0, t->getContentSize().width, t->getContentSize().height));
        }
    }
    buttonPicture_ = toPage1 ? res::ui2_PetInfo_info_png.str() : res::ui2_PetInfo_infoBack_png.str();
    setLayer1Display(toPage1);
}
