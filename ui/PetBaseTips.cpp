/*
 * Fills a tip card with a pet's name, icon, three attribute rows, description and three skills.
 * The height has to be known before anything can be placed, so the texts are created first, then
 * the card is laid out, and then the parts are positioned from the top down. A user's pet goes
 * through the same build with its data row, after which its own element replaces the one shown.
 */
#include "ui/PetBaseTips.h"

#include "data/DataDispatcher.h"
#include "ui/ItemLayer.h"
#include "util/FormatText.h"

using namespace engine;

namespace {
// Several of these are the first of a run of text ids, to which a type number or index is added:
// skill k = 2 takes its heading from 13041 + 2 = 13043.
enum TextId {
    kKindLabel = 13036, kGrowthLabel = 13039, kElementLabel = 13040, kSkillHeadings = 13041,
    kCareerNames = 10641, kGrowthNames = 10647, kElementNames = 5399,
};
const Color3B kOrange(255, 127, 0);

std::string elementText(const tagElementData* e) {
    if (!e) return std::string();
    return FormatText("%s+%d", dataDispatcher.GetStringData(kElementNames + e->ElementType), e->ElementLevel);
}

// Relies on addRow putting the value label first among the row's children; gives null when the row
// is missing or its first child is no label.
Label* valueOf(Label* row) {
    return (row && !row->getChildren().empty()) ? dynamic_cast<Label*>(row->getChildren()[0]) : nullptr;
}
}  // namespace

PetBaseTips* PetBaseTips::CreateWidthPetData(tagPetData* pet) { return pet ? createWith<PetBaseTips>(pet) : nullptr; }

PetBaseTips* PetBaseTips::CreateWidthPet(tagUserPet* pet) { return pet ? createWith<PetBaseTips>(pet) : nullptr; }

void PetBaseTips::changePetIcon(tagPetData* pet) {
    if (!pet || !icon_) return;
    if (const tagModelData* model = dataDispatcher.GetModelData(pet->ModelID)) icon_->setFrontBg(model->icon);
}

bool PetBaseTips::init(tagPetData* pet) {
    if (!pet || !BaseTips::init()) return false;
    if (title_) {
        title_->setString(pet->Name);
        title_->setColor(Color3B(0, 0, 0));
    }
    // A lookup may give null; the skill then keeps its heading but has an empty name and caption.
    const tagSkillData* skills[3] = {dataDispatcher.GetSkillData(pet->InnateSkillFrist),
                                     dataDispatcher.GetSkillData(pet->InnateSkillSecond),
                                     dataDispatcher.GetSkillData(pet->InnateSkillThird)};
    const tagElementData* element = dataDispatcher.GetElementData(pet->ElementID);
    changePetIcon(pet);

    // Build the texts first: the height depends on the skills.
    description_ = addText(pet->Caption, 560, 40, 0);
    float skillHeights = 0;
    for (int k = 0; k < 3; ++k) {
        Skill& s = skills_[k];
        s.heading = addText(text(kSkillHeadings + k), 560, 40, 0);
        if (s.heading) {
            s.name = Label::create(skills[k] ? skills[k]->Name : std::string(), "DroidSansFallback1.ttf", 30);
            if (s.name) {
                s.name->setColor(kOrange);
                s.name->setAnchorPoint(Vec2(0, 0.5f));
                // The name is a child of the heading, so it moves along when the heading is placed
                // further down.
                s.name->setPosition(Vec2(140, s.heading->getContentSize().height * 0.5f));
                s.heading->addChild(s.name);
            }
            skillHeights += s.heading->getContentSize().height;
        }
        s.caption = addText(skills[k] ? skills[k]->Caption : std::string(), 420, 170, 0);
        if (s.caption) skillHeights += s.caption->getContentSize().height;
    }
    // Headings and captions adding up to 300 give 360 + 300 + 120 = 780; the casts drop any
    // fraction.
    const float H = 360 + static_cast<float>(static_cast<int>(skillHeights + 3 * 40));
    layoutCard(H);

    career_ = addRow(text(kKindLabel), text(kCareerNames + pet->Career), H - 120);
    growth_ = addRow(text(kGrowthLabel), text(kGrowthNames + pet->GrowUpType), H - 160);
    element_ = addRow(text(kElementLabel), elementText(element), H - 200);
    elementValue_ = valueOf(element_);

    // With H = 780 the rows lie at 660, 620 and 580 and this line at 520. The description starts
    // at 500; if it is 80 high, the second line falls at 400.
    const float separator1 = H - 200 - 60;
    addSeparator(separator1);
    const float descY = separator1 - 20;
    const float descH = description_ ? description_->getContentSize().height : 0;
    if (description_) description_->setPosition(Vec2(40, descY));
    const float separator2 = descY - descH - 20;
    addSeparator(separator2);

    float y = separator2 - 20;
    for (auto& s : skills_) {
        if (s.heading) s.heading->setPosition(Vec2(40, y));
        const float captionY = y - 40;
        if (s.caption) s.caption->setPosition(Vec2(170, captionY));
        // Moves below the caption just placed. From y = 380 the caption starts at 340, and if it
        // is 60 high the next heading starts at 340 - 60 - 10 = 270.
        y = captionY - (s.caption ? s.caption->getContentSize().height : 0) - 10;
    }
    return true;
}

bool PetBaseTips::init(tagUserPet* pet) {
    if (!pet) return false;
    // Lives until this call returns, so no pointer to it may be kept by the build.
    tagPetData none;   // a pet without a row shows empty texts
    tagPetData* row = dataDispatcher.GetPetData(pet->petId);
    if (!init(row ? row : &none)) return false;
    // Must follow the build, which creates elementValue_. If the pet's own element row is not
    // found, the element from the data row stays.
    if (const tagElementData* e = dataDispatcher.GetElementData(pet->elementRowId))
        if (elementValue_) elementValue_->setString(elementText(e));
    return true;
}
