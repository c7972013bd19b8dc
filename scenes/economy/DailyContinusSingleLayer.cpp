/*
 * Draws one chest of the continuous-login bar and tells whether it is claimed or can be claimed.
 * InitWithData builds the whole picture from one record, while the two static queries read the
 * global player state. The picture is therefore a snapshot: once that state changes, the chest has
 * to be filled again. The parts overlap by z order, from the glow at 0 through chest, stamp and
 * number up to the title at 4.
 */
#include "scenes/economy/DailyContinusSingleLayer.h"

#include <algorithm>

#include "data/UserLocalData.h"
#include "engine/CharMapLabel.h"
#include "engine/SpriteFrameCache.h"
#include "scenes/economy/RewardParts.h"
#include "ui/KitParts.h"
#include "util/FormatText.h"
#include "util/GlobalEntity.h"
#include "util/ResourcePaths.h"

using namespace engine;

namespace {
constexpr int kGlowFrames = 9;
constexpr float kGlowSeconds = 1.0f / 24;
constexpr int kDigitWidth = 32, kDigitHeight = 47;
// The digit strip starts one character before '0', so the digit 7 is cell 8 of the strip.
constexpr char kDigitFirst = '/';
constexpr float kTitleSize = 24;
constexpr float kChestY = 78;    // the chest stands over its title
constexpr float kTitleY = 14;
const Color3B kTitleColour(255, 255, 255);   // on the bar's blue panel

// The chest's picture: its picture name in the sign-in folder.
std::string chestPicture(const std::string& name) {
    return GlobalEntity::MergePath(res::ui2_sign_icon_everyday_bg_png.dir(), "sign/" + name + ".png");
}
}  // namespace

DailyContinusSingleLayer* DailyContinusSingleLayer::create() { return engine::createWith<DailyContinusSingleLayer>(); }

bool DailyContinusSingleLayer::init() {
    if (!Layer::init()) return false;
    setContentSize(Size(kWidth, kHeight));
    return true;
}

// The flags are stored by position, not by threshold, so the index found in the list also picks
// the flag. With thresholds 3, 7, 7 both chests of 7 read flag 1. A threshold found only past the
// fifth entry, or not at all, counts as unclaimed.
bool DailyContinusSingleLayer::isClaimed(uint8_t threshold) {
    const auto& list = userLocalData.vDailyContinuousReward;
    for (size_t i = 0; i < std::min(list.size(), kCounted); ++i)
        if (list[i].day == threshold) return userLocalData.continuousTaken[i] == 1;
    return false;
}

bool DailyContinusSingleLayer::isClaimable(const tagDailyContinuousRewardData& data) {
    return userLocalData.signInCount >= data.day && !isClaimed(data.day);
}

// May be called again on the same node. The three pointers cleared here are set only on some
// branches below and would otherwise keep pointing at removed children; chest_ and title_ are
// assigned on every call.
void DailyContinusSingleLayer::InitWithData(const tagDailyContinuousRewardData& data) {
    removeAllChildren(true);
    glow_ = stamp_ = number_ = nullptr;
    data_ = data;

    Sprite* chest = kit::picture(chestPicture(data.label));
    chest->setPosition(kWidth / 2, kChestY);
    addChild(chest, 1);
    chest_ = chest;
    const Size cs = chest->getContentSize();

    if (isClaimable(data)) {
        SpriteFrameCache::instance().addSpriteFramesWithFile(res::effect_uiEffect_Pingjieffect0_plist,
                                                             res::effect_uiEffect_Pingjieffect0_png);
        // Without an animation the chest simply has no glow, so glow_ can be null on a claimable
        // chest too.
        if (Animation* a = rewardparts::frameAnimation("Pingjieffect", 1, kGlowFrames, kGlowSeconds)) {
            Sprite* glow = rewardparts::loopingSprite(a);
            glow->setPosition(chest->getPosition());
            addChild(glow, 0);
            glow_ = glow;
        }
    }
    // Flags of 0 and 255 fall outside the range and draw no number.
    if (data.flag >= 1 && data.flag <= 254) {
        // "VIP n double" over the chest's top.
        Node* mark = Node::create();
        Sprite* before = kit::picture(res::ui2_character_chrvip_png);
        CharMapLabel* digits = CharMapLabel::create(FormatText("%u", static_cast<unsigned>(data.flag)),
                                                    res::ui2_character_digits7_png, kDigitWidth, kDigitHeight,
                                                    kDigitFirst);
        Sprite* after = kit::picture(res::ui2_sign_v1_double_png);
        float x = 0, h = 0;
        // Lines the parts up from the left at half size. Widths of 60, 40 and 80 put them at 0, 30
        // and 50 and leave x at 90, the width used to centre the mark.
        for (Node* part : {static_cast<Node*>(before), static_cast<Node*>(digits), static_cast<Node*>(after)}) {
            if (!part) continue;
            part->setAnchorPoint(Vec2(0, 0.5f));
            part->setScale(0.5f);
            part->setPosition(x, 0);
            x += part->getContentSize().width * 0.5f;
            h = std::max(h, part->getContentSize().height * 0.5f);
            mark->addChild(part);
        }
        mark->setContentSize(Size(x, h));
        // The parts are centred on the mark's own y of 0, so lowering it by h / 2 sets the tallest
        // part's upper edge level with the chest's top.
        mark->setPosition(kWidth / 2 - x / 2, kChestY + cs.height / 2 - h / 2);
        addChild(mark, 3);
        number_ = mark;
    }
    if (isClaimed(data.day)) {
        Sprite* stamp = kit::picture(res::ui2_sign_sign_receive_png);
        stamp->setPosition(chest->getPosition());
        addChild(stamp, 2);
        stamp_ = stamp;
    }
    title_ = Label::create(data.title, kit::kFont1, kTitleSize);
    if (title_) {
        title_->setColor(kTitleColour);
        title_->setAnchorPoint(Vec2(0, 0.5f));
        title_->setPosition(kWidth / 2 - title_->getContentSize().width / 2, kTitleY);
        addChild(title_, 4);
    }
}
