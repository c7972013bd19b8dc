/*
 * Draws an item icon from layered sprites of one icon sheet. initData finds the sheet, builds
 * every part and leaves the optional ones hidden; the setters then show them, change their frames
 * or fill in the numbers. Sheet parts share a batch node, while the two number badges come from
 * other pictures and are children of the layer itself. setFrontBg discards all this and builds it
 * again from the stored background and border, so level, count, quality and element have to be set
 * again afterwards.
 */
#include "ui/ItemLayer.h"

#include <cstdio>

#include "data/DataDispatcher.h"
#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/SpriteFrameCache.h"
#include "ui/GraySprite.h"
#include "util/FormatText.h"
#include "util/ResourcePaths.h"

using namespace engine;

namespace {
constexpr unsigned kBatchCapacity = 29;
constexpr int kGlowZ = 100;          // above every other child
constexpr int kGlowFrames = 14;
// One round of the 14 frames takes 0.84 s.
constexpr float kGlowDelay = 0.06f;

// A frame of the cache, or an empty sprite so the part still exists.
Sprite* frameSprite(const std::string& name) {
    if (SpriteFrameCache::instance().spriteFrameByName(name))
        if (Sprite* s = Sprite::createWithSpriteFrameName(name)) return s;
    return Sprite::create();
}

bool hasFrame(const std::string& name) { return SpriteFrameCache::instance().spriteFrameByName(name) != nullptr; }
}  // namespace

ItemLayer* ItemLayer::Create(std::string icon, ITEMBACKGROUND bg, ITEMBORDERTYPE border) {
    return engine::createWith<ItemLayer>(std::move(icon), bg, border);
}

ItemLayer* ItemLayer::Create(std::string icon, ItemType type, ITEMBACKGROUND bg, ITEMBORDERTYPE border) {
    return engine::createWith<ItemLayer>(std::move(icon), type, bg, border);
}

bool ItemLayer::init(std::string icon, ITEMBACKGROUND bg, ITEMBORDERTYPE border) {
    // Kept for setFrontBg, which builds again with the same background and border.
    bg_ = bg;
    borderType_ = border;
    if (!Layer::init()) return false;
    return initData(std::move(icon), bg, border);
}

bool ItemLayer::init(std::string icon, ItemType type, ITEMBACKGROUND bg, ITEMBORDERTYPE border) {
    // Must be set before the build, because initData picks the border's frame name and drawing
    // order by it.
    type_ = type;
    return init(std::move(icon), bg, border);
}

// Returns the first sheet that lists the icon. An unknown icon gets the first sheet of the index,
// so the background and border can still be drawn; the result is empty only when the index is.
std::string ItemLayer::getTextureName(std::string icon) {
    const auto& index = dataDispatcher.iconFrameIndex;
    for (const auto& [prefix, frames] : index)
        if (frames.count(icon)) return prefix;
    return index.empty() ? std::string() : index.begin()->first;
}

// A name listed in the sheet is used as it is, otherwise the prefix goes in front: with prefix
// "a_", an unlisted "b.png" becomes "a_b.png".
std::string ItemLayer::getIconName(std::string prefix, std::string icon) {
    const auto& index = dataDispatcher.iconFrameIndex;
    auto it = index.find(prefix);
    if (it != index.end() && it->second.count(icon)) return icon;
    return prefix + icon;
}

bool ItemLayer::initData(std::string icon, ITEMBACKGROUND bg, ITEMBORDERTYPE border) {
    prefix_ = getTextureName(icon);
    if (prefix_.empty()) return false;   // no icon sheet loaded

    batch_ = SpriteBatchNode::create(prefix_ + ".png", kBatchCapacity);
    if (!batch_) return false;

    back_ = frameSprite(FormatText("%scolorPropFrame%d.png", prefix_, static_cast<int>(bg)));
    // Border 3 reads "quality3.png" for the quality type and "frameProp3.png" for the others, each
    // after the sheet's prefix.
    border_ = frameSprite(type_ == ItemTypeQualityBorder
                              ? FormatText("%squality%d.png", prefix_, static_cast<int>(border))
                              : FormatText("%sframeProp%d.png", prefix_, static_cast<int>(border)));

    const Size borderSize = border_->getContentSize();
    // The border sets the size of the whole layer. A missing border frame gives an empty sprite
    // without a size, and then the background decides.
    const Size size = (borderSize.width > 0 || borderSize.height > 0) ? borderSize : back_->getContentSize();
    setContentSize(size);
    const Vec2 centre(size.width * 0.5f, size.height * 0.5f);
    back_->setPosition(centre);

    const std::string frame = getIconName(prefix_, icon);
    // The frame is looked up first, so an unknown icon becomes an empty sprite and icon_ is set
    // for the steps below.
    icon_ = hasFrame(frame) ? GraySprite::createWithSpriteFrameName(frame.c_str()) : nullptr;
    if (!icon_) icon_ = GraySprite::createEmpty();
    icon_->setPosition(centre);
    border_->setPosition(centre);

    // This frame only fills the place until setQuality swaps in another.
    quality_ = frameSprite(prefix_ + "quality1.png");
    quality_->setPosition(centre);
    quality_->setVisible(false);
    selectBg_ = frameSprite(prefix_ + "choiceItemBg.png");
    selectBg_->setPosition(centre);
    selectBg_->setVisible(false);

    const float W = size.width, H = size.height;
    element_ = frameSprite(prefix_ + "iconFire.png");
    // The element's top left corner meets the layer's; the attack mark below is centred on the top
    // right corner at half size.
    element_->setAnchorPoint(Vec2(0, 1));
    element_->setPosition(Vec2(0, H));
    element_->setVisible(false);
    attack_ = frameSprite(prefix_ + "iconAttack.png");
    attack_->setScale(0.5f);
    attack_->setPosition(Vec2(W, H));
    attack_->setVisible(false);

    levelBadge_ = Sprite::create(res::ui2_general_coverPropDigit_png);
    if (!levelBadge_) levelBadge_ = Sprite::create();
    levelBadge_->setAnchorPoint(Vec2(1, 1));
    levelBadge_->setVisible(false);
    levelBadge_->setPosition(Vec2(W - 20, H - 20));
    const Size lb = levelBadge_->getContentSize();
    // Digits are cut from a strip of 20 x 36 cells that starts at '/', the character just before
    // '0', so '0' is the second cell.
    levelLabel_ = CharMapLabel::create("1", res::ui2_character_digits1_png, 20, 36, '/');
    if (levelLabel_) {
        levelLabel_->setAnchorPoint(Vec2(1, 0.5f));
        levelLabel_->setPosition(Vec2(lb.width - 10, lb.height * 0.5f));
        levelLabel_->setColor(Color3B(255, 255, 255));
        levelUnit_ = Sprite::create(res::ui2_character_chrAdd_png);
        if (levelUnit_) {
            // The unit ends where the number begins. As a child of the label it moves along when a
            // right-anchored number grows to the left.
            levelUnit_->setAnchorPoint(Vec2(1, 0.5f));
            levelUnit_->setPosition(Vec2(0, lb.height * 0.5f));
            levelLabel_->addChild(levelUnit_);
        }
        levelBadge_->addChild(levelLabel_);
    }

    countBadge_ = Sprite::create(res::ui2_general_coverPropDigit_png);
    if (!countBadge_) countBadge_ = Sprite::create();
    countBadge_->setAnchorPoint(Vec2(1, 0));
    // The same badge picture serves the lower corner, turned upside down.
    countBadge_->setFlipY(true);
    countBadge_->setVisible(false);
    countBadge_->setPosition(Vec2(W - 20, 16));
    const Size cb = countBadge_->getContentSize();
    countLabel_ = CharMapLabel::create("1", res::ui2_character_digits1_png, 20, 36, '/');
    countUnit_ = nullptr;
    if (countLabel_) {
        countLabel_->setAnchorPoint(Vec2(1, 0.5f));
        // Remembered because setNum moves the label for large counts and must be able to put it
        // back.
        countLabelX_ = cb.width;
        countLabel_->setPosition(Vec2(cb.width, cb.height * 0.5f - 2));
        countLabel_->setColor(Color3B(255, 255, 255));
        countBadge_->addChild(countLabel_);
    }

    batch_->addChild(back_);
    batch_->addChild(quality_);
    // Children of equal z are drawn in the order they are added: a quality border lies under the
    // icon, any other border over it.
    if (type_ == ItemTypeQualityBorder) {
        batch_->addChild(border_);
        batch_->addChild(icon_);
    } else {
        batch_->addChild(icon_);
        batch_->addChild(border_);
    }
    batch_->addChild(selectBg_);
    batch_->addChild(element_);
    batch_->addChild(attack_);
    // A batch node draws from a single texture, so the badges stay outside it. Added later, they
    // appear on top.
    addChild(batch_);
    addChild(levelBadge_);
    addChild(countBadge_);
    return true;
}

void ItemLayer::setFrontBg(std::string icon) {
    if (batch_) batch_->removeFromParentAndCleanup(true);
    batch_ = nullptr;
    // These sprites went with the batch. They are cleared before the build because initData can
    // return early, and the setters rely on null to skip missing parts.
    back_ = border_ = quality_ = selectBg_ = element_ = attack_ = nullptr;
    icon_ = nullptr;
    // The new build adds badges of its own: the earlier ones would stay under its pictures.
    if (levelBadge_) levelBadge_->removeFromParentAndCleanup(true);
    if (countBadge_) countBadge_->removeFromParentAndCleanup(true);
    levelBadge_ = countBadge_ = nullptr;
    levelLabel_ = countLabel_ = nullptr;
    levelUnit_ = countUnit_ = nullptr;
    initData(std::move(icon), bg_, borderType_);
}

// A level below 1 still rewrites the text, but the last line hides the badge, so that text is not
// seen.
void ItemLayer::setLevel(int level) {
    if (!levelBadge_) return;
    levelBadge_->setVisible(true);
    if (levelUnit_) levelUnit_->setPosition(Vec2(0, levelBadge_->getContentSize().height * 0.5f));
    if (levelLabel_) levelLabel_->setString(FormatText("%u", static_cast<unsigned>(level)));
    levelBadge_->setVisible(level > 0);
}

void ItemLayer::setNum(int count) {
    if (!countLabel_ || !countBadge_) return;
    // The text and unit stay as they were behind the hidden badge; the next positive count resets
    // them.
    if (count < 1) {
        countBadge_->setVisible(false);
        return;
    }
    // A second call undoes the ten-thousand form of the first.
    if (countUnit_) {
        countUnit_->removeFromParentAndCleanup(true);
        countUnit_ = nullptr;
    }
    countLabel_->setPositionX(countLabelX_);
    // 99999 is written in full. From 100000 on, the count is in ten thousands with the rest cut
    // off: 123456 shows 12 and the unit picture.
    if (count <= 99999) {
        countLabel_->setString(FormatText("%d", count));
    } else {
        countLabel_->setString(FormatText("%d", count / 10000));
        countUnit_ = Sprite::create(res::ui2_character_chrW1_png);
        if (countUnit_) {
            // Measured after the new text is set, so the unit starts at the right edge of the
            // shortened number.
            const Size ls = countLabel_->getContentSize();
            countUnit_->setAnchorPoint(Vec2(0, 0.5f));
            countUnit_->setPosition(Vec2(ls.width, ls.height * 0.5f + 2));
            countLabel_->addChild(countUnit_);
        }
        countLabel_->setPositionX(countBadge_->getContentSize().height + 10);
    }
    countBadge_->setVisible(true);
}

// While a glow exists, a further call with on does nothing, even with another type; switch it off
// first to change the type.
void ItemLayer::setSelected(bool on, ITEMSELECTEDTYPE type) {
    if (!on) {
        if (glow_) {
            glow_->stopAllActions();
            glow_->removeFromParentAndCleanup(true);
            glow_ = nullptr;
        }
        return;
    }
    if (glow_) return;
    auto& cache = SpriteFrameCache::instance();
    if (type == ItemSelectedItem)
        cache.addSpriteFramesWithFile(res::effect_selectedEffect_itemSelectedEffect0_plist,
                                      res::effect_selectedEffect_itemSelectedEffect0_png);
    else
        cache.addSpriteFramesWithFile(res::effect_selectedEffect_petSelectedEffect0_plist,
                                      res::effect_selectedEffect_petSelectedEffect0_png);
    // Frames that are not found are left out, which shortens the round. With none at all the glow
    // is a still sprite.
    std::vector<SpriteFrame*> frames;
    for (int i = 0; i < kGlowFrames; ++i)
        if (SpriteFrame* f = cache.spriteFrameByName(FormatText("effect%d.png", i))) frames.push_back(f);
    glow_ = frameSprite("effect0.png");
    if (!frames.empty())
        glow_->runAction(RepeatForever::create(Animate::create(Animation::createWithSpriteFrames(frames, kGlowDelay))));
    glow_->setPosition(Vec2(getContentSize().width * 0.5f, getContentSize().height * 0.5f));
    addChild(glow_, kGlowZ);
}

// The quality picture takes the place of the border, which is hidden. If the sheet lacks the
// frame, nothing changes.
void ItemLayer::setQuality(QualityType q) {
    const std::string name = FormatText("%squality%d.png", prefix_, static_cast<int>(q));
    SpriteFrame* frame = SpriteFrameCache::instance().spriteFrameByName(name);
    if (!frame || !quality_) return;
    quality_->setDisplayFrame(frame);
    quality_->setVisible(true);
    if (border_) border_->setVisible(false);
}

// Shows the frame last given to setQuality, or quality1 if there was none.
void ItemLayer::showQuality(bool show) {
    if (quality_) quality_->setVisible(show);
}

void ItemLayer::setAttribute(int element) {
    static const char* const kElementFrames[] = {"iconGrass.png", "iconThunder.png", "iconWind.png", "iconWater.png",
                                                 "iconFire.png"};
    if (!element_) return;
    // Elements count from 1, so 1 picks "iconGrass.png" at index 0. An unknown element or a
    // missing frame hides the mark, so that an earlier element does not stay on show.
    if (element < 1 || element > 5) {
        element_->setVisible(false);
        return;
    }
    SpriteFrame* frame = SpriteFrameCache::instance().spriteFrameByName(prefix_ + kElementFrames[element - 1]);
    if (!frame) {
        element_->setVisible(false);
        return;
    }
    element_->setDisplayFrame(frame);
    element_->setVisible(true);
}

// Affects the icon alone. The value is limited before the cast, as 300 would otherwise wrap round
// to 44 instead of stopping at 255.
void ItemLayer::setFrontOpacity(int opacity) {
    if (icon_) icon_->setOpacity(static_cast<uint8_t>(opacity < 0 ? 0 : opacity > 255 ? 255 : opacity));
}

void ItemLayer::setAllOpacity(int opacity) {
    const auto o = static_cast<uint8_t>(opacity < 0 ? 0 : opacity > 255 ? 255 : opacity);
    // The glow is not in this list and keeps its own opacity. Hidden parts take the value too, and
    // have it when they are shown later.
    Node* parts[] = {icon_, back_, border_, quality_, selectBg_, element_, attack_, levelBadge_, countBadge_};
    for (Node* p : parts)
        if (p) p->setOpacity(o);
}
