/*
 * Builds the battle's top band once, in init, by laying out a fixed table of pictures and then
 * hanging the turn digits, portraits and name plates on the nodes that come back. The player's
 * side reads the local user data, while the opponent's side depends on whether this is an arena
 * fight. After that the turn number is what changes here, through setNumber. The labels and the
 * opponent's portrait are kept as plain pointers and may be null, so callers of the getters must
 * check them.
 */
#include "scenes/battle/WarTopBar.h"

#include "data/DataDispatcher.h"
#include "data/UserLocalData.h"
#include "engine/CharMapLabel.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "net/NetDispatcher.h"
#include "scenes/battle/BattlePictures.h"
#include "ui/KitParts.h"
#include "ui/WindowLayout.h"
#include "util/FormatText.h"

using namespace engine;
using kit::LayoutRow;

namespace {
// Positions count from the bar's left end (x) and its top edge (y, upwards).
constexpr LayoutRow kRows[] = {
    LayoutRow::picture(res::ui2_WarResult_topBlue_png, {0, 0}).anchor(0, 1),
    LayoutRow::picture(res::ui2_WarResult_topBlue_png, {0, 0}).from(1, 0).anchor(1, 1),     // mirrored
    LayoutRow::picture(res::ui2_WarResult_warTop_png, {0, 0}).from(0.5f, 0).anchor(1, 1),
    LayoutRow::picture(res::ui2_WarResult_warTop_png, {0, 0}).from(0.5f, 0).anchor(0, 1),   // mirrored
    LayoutRow::picture(res::ui2_WarResult_VS_png, {0, 0}).from(0.5f, 0).anchor(0.5f, 1),
    LayoutRow::picture(res::ui2_WarResult_petHeadFrame_png, {-4, 4}).anchor(0, 1).z(10),
    LayoutRow::picture(res::ui2_WarResult_petHeadFrame_png, {4, 4}).from(1, 0).anchor(1, 1).z(10),   // mirrored
};
// Indexes into the nodes built from kRows, so the names must stay in the order of the table; a row
// inserted in one needs its twin in the other.
enum Row { kBlueLeftRow, kBlueRightRow, kTopLeftRow, kTopRightRow, kVsRow, kPlayerFrameRow, kOpponentFrameRow };

// The turn digits: cells of 41 by 39 from '0'.
constexpr int kDigitW = 41, kDigitH = 39, kDigitFirst = 48;
// How far a name plate reaches in under its frame from the inner edge: on a frame 150 wide the
// player's plate starts at x = 92, the opponent's ends at x = 58.
constexpr float kPlateInset = 58;

// A node that is null or not a Sprite is left as it is.
void flip(Node* n) {
    if (auto* s = dynamic_cast<Sprite*>(n)) s->setFlipX(true);
}

// The name plate under a portrait frame, with the name centred on it.
Label* addPlate(Node* frame, const Vec2& anchor, const Vec2& at, bool mirrored, const std::string& name) {
    Sprite* plate = kit::picture(res::ui2_WarResult_warNameBk_png);
    plate->setAnchorPoint(anchor);
    plate->setPosition(at);
    if (mirrored) plate->setFlipX(true);
    frame->addChild(plate, -1);
    Label* label = Label::create(name, kit::kFont1, WarTopBar::kNameFontSize);
    // The plate is already on the frame here, so a failed label leaves a bare plate and a null
    // name pointer.
    if (!label) return nullptr;
    const Size s = plate->getContentSize();
    label->setPosition(s.width / 2, s.height / 2);
    plate->addChild(label);
    return label;
}
}  // namespace

WarTopBar* WarTopBar::create() { return engine::createWith<WarTopBar>(); }

bool WarTopBar::init() {
    if (!Sprite::init()) return false;
    // Set before the layout, because rows such as from(1, 0) are placed from the bar's right end
    // and need its width.
    setContentSize(Size(Director::instance().getWinSize().width, 0));
    std::vector<Node*> nodes = kit::buildLayout(this, kRows);
    flip(nodes[kBlueRightRow]);
    flip(nodes[kTopRightRow]);
    flip(nodes[kOpponentFrameRow]);

    Node* vs = nodes[kVsRow];
    number_ = CharMapLabel::create("0", res::ui2_character_digits6_png, kDigitW, kDigitH, kDigitFirst);
    if (number_) {
        number_->setAnchorPoint(Vec2(0.5f, 0.5f));
        const Size s = vs->getContentSize();
        number_->setPosition(s.width / 2 - 4, s.height / 2 + 23);
        vs->addChild(number_);
    }

    // The player.
    Node* mine = nodes[kPlayerFrameRow];
    if (Sprite* portrait = battlepics::picture(FormatText(res::format_wariconHead_png.str(), userLocalData.photo))) {
        portrait->setAnchorPoint(Vec2(0, 0));
        portrait->setPosition(0, 6);
        mine->addChild(portrait);
    }
    playerName_ = addPlate(mine, Vec2(0, 0), Vec2(mine->getContentSize().width - kPlateInset, 1), false,
                           userLocalData.nickname.str());

    // The opponent: the arena rival, or the stage's picture and name.
    Node* theirs = nodes[kOpponentFrameRow];
    // With neither an arena fight nor a known chapter both strings stay empty, and the plate is
    // still added.
    std::string picture, name;
    if (userLocalData.isArenaFight) {
        picture = FormatText(res::format_wariconHead_png.str(), userLocalData.arenaPhoto);
        name = userLocalData.arenaName.str();
    } else if (const tagChapterData* stage = dataDispatcher.GetChapterData(netDispatcher.currentChapter)) {
        picture = stage->PetPicture;
        name = stage->ChapterName;
    }
    opponentPortrait_ = battlepics::picture(picture);
    if (opponentPortrait_) {
        opponentPortrait_->setAnchorPoint(Vec2(0.5f, 0));
        opponentPortrait_->setPosition(theirs->getContentSize().width / 2 + 4, 6);
        // The portrait is mirrored like its frame, so that the two sides face each other.
        opponentPortrait_->setFlipX(true);
        theirs->addChild(opponentPortrait_);
    }
    opponentName_ = addPlate(theirs, Vec2(1, 0), Vec2(kPlateInset, 1), true, name);
    return true;
}

// Two digits at half size take 2 * 41 * 0.5 = 41, the width of one full digit, so 10 to 99 fit
// where 0 to 9 did.
void WarTopBar::setNumber(int number) {
    if (!number_) return;
    number_->setString(FormatText("%d", number));
    if (number >= 10) number_->setScale(0.5f);
}
