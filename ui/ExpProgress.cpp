/*
 * Builds a bar panel out of tagged child nodes and later updates it by looking those nodes up
 * again. init creates the level digits, the progress bar with its percent label and a holder with
 * five star sprites, then calls the same setters that callers use afterwards. Setters skip a part
 * that could not be created. Star sprites stay in place; only their texture and rect change.
 */
#include "ui/ExpProgress.h"

#include "engine/CharMapLabel.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "util/FormatText.h"
#include "util/ResourcePaths.h"

using namespace engine;

namespace {
const char* kFont = "DroidSansFallback1.ttf";
constexpr int kSlots = 5;

// Loads the file through a temporary sprite and hands its texture to the sprite already in the
// slot. If loading fails the old picture stays. The rect goes with the texture because the star
// pictures are cut at different sizes, 57 x 58 and 70 x 70.
void setSlot(Node* stars, int slot, const std::string& file, const Rect& rect) {
    if (!stars) return;
    auto* s = dynamic_cast<Sprite*>(stars->getChildByTag(slot));
    if (!s) return;
    Sprite* picture = Sprite::create(file);
    if (picture && picture->getTexture()) {
        s->setTexture(picture->getTexture());
        s->setTextureRect(rect);
    }
    s->setVisible(true);
}
}  // namespace

ExpProgress* ExpProgress::Create(int level, int expPercent, int star) {
    return engine::createWith<ExpProgress>(level, expPercent, star);
}

bool ExpProgress::init(int level, int expPercent, int star) {
    if (!Layer::init()) return false;
    Sprite* plate = Sprite::create(res::ui2_PetInfo_level_png);
    if (!plate) plate = Sprite::create();
    plate->setAnchorPoint(Vec2(0, 0));
    plate->setPosition(Vec2(0, 0));

    Sprite* barBg = Sprite::create(res::ui2_PetInfo_expbg_png);
    if (!barBg) barBg = Sprite::create();
    barBg->setAnchorPoint(Vec2(0, 0));
    barBg->setPosition(Vec2(plate->getContentSize().width * 0.5f - 5, -2));
    barBg->setScaleY(1.2f);

    if (Sprite* barPicture = Sprite::create(res::ui2_PetInfo_exp_png)) {
        bar_ = ProgressTimer::create(barPicture);
        if (bar_) {
            bar_->setType(ProgressTimer::Type::Bar);
            bar_->setAnchorPoint(Vec2(0, 0));
            bar_->setPosition(Vec2(52, 8));
            // Midpoint x 0 with change rate (1, 0) makes the bar grow from its left edge, in width
            // only.
            bar_->setMidpoint(Vec2(0, 1));
            bar_->setBarChangeRate(Vec2(1, 0));
            bar_->setPercentage(100);
            bar_->setScaleY(1.1f);
            bar_->setTag(kBarTag);
            if (Label* percent = Label::create("0%", kFont, 26)) {
                percent->setPosition(Vec2(bar_->getContentSize().width * 0.5f, 12));
                // kBarLabelTag and kLevelTag are both 1; they do not clash because this label is a
                // child of the bar and the digits are a child of the layer.
                bar_->addChild(percent, 0, kBarLabelTag);
            }
        }
    }
    addChild(barBg);
    if (bar_) barBg->addChild(bar_);
    addChild(plate);

    if (CharMapLabel* digits = CharMapLabel::create("1", res::ui2_character_digits4_png, 45, 47, '0')) {
        digits->setAnchorPoint(Vec2(0.5f, 0.5f));
        digits->setPosition(Vec2(62, 60));
        addChild(digits, 2, kLevelTag);
    }

    Node* stars = Node::create();
    stars->setTag(kStarsTag);
    for (int i = 0; i < kSlots; ++i) {
        Sprite* s = Sprite::create(res::ui2_general_GIconStar4_png);
        if (!s) s = Sprite::create();
        s->setPosition(Vec2(160 + 80.0f * i, 74));
        stars->addChild(s, 0, i);
    }
    addChild(stars);

    // The setters look children up by tag, so they work only once everything is added.
    setLevel(level);
    setStar(star);
    setExpPercent(expPercent);
    return true;
}

void ExpProgress::setLevel(int level) {
    if (auto* digits = dynamic_cast<CharMapLabel*>(getChildByTag(kLevelTag))) digits->setString(FormatText("%d", level));
}

void ExpProgress::setExpPercent(int percent) {
    if (!bar_) return;
    bar_->setPercentage(static_cast<float>(percent));
    if (auto* label = dynamic_cast<Label*>(bar_->getChildByTag(kBarLabelTag))) label->setString(FormatText("%d%%", percent));
}

void ExpProgress::setOneStar(Node* stars, int slot) {
    setSlot(stars, slot, res::ui2_general_GIconStar3_png, Rect(0, 0, 57, 58));
}

void ExpProgress::clearOneStar(Node* stars, int slot) {
    setSlot(stars, slot, res::ui2_general_GIconStar4_png, Rect(0, 0, 57, 58));
}

void ExpProgress::setSecondTierStar(Node* stars, int slot) {
    setSlot(stars, slot, res::ui2_general_GIconStar2_png, Rect(0, 0, 70, 70));
}

void ExpProgress::setStar(int star) {
    Node* stars = getChildByTag(kStarsTag);
    if (!stars || star < 0 || star > 10) return;
    if (star <= kSlots) {
        for (int i = 0; i < kSlots; ++i) i < star ? setOneStar(stars, i) : clearOneStar(stars, i);
    } else {
        // Six to ten: second-tier stars from the left, lit stars after them.
        for (int i = 0; i < kSlots; ++i) i <= star - 6 ? setSecondTierStar(stars, i) : setOneStar(stars, i);
    }
}
