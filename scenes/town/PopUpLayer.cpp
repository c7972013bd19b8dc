/*
 * Closes itself on a touch that both begins and ends outside its frame, so a finger sliding out of
 * the frame or into it leaves the layer up. Without a frame, any touch counts as outside.
 */
#include "scenes/town/PopUpLayer.h"

#include "engine/Director.h"

PopUpLayer* PopUpLayer::create(std::function<void()> onGone) { return engine::createWith<PopUpLayer>(std::move(onGone)); }

bool PopUpLayer::init(std::function<void()> onGone) {
    if (!TouchDispatcherLayer::Init(true, true, 0)) return false;
    onGone_ = std::move(onGone);
    setContentSize(engine::Director::instance().getWinSize());
    setKeypadEnabled(true);
    return true;
}

bool PopUpLayer::touchBegan(engine::Touch* touch) {
    outside_ = !frame_ || !frame_->containsWorldPoint(touch->getLocation());
    return true;
}

void PopUpLayer::touchEnded(engine::Touch* touch) {
    if (outside_ && (!frame_ || !frame_->containsWorldPoint(touch->getLocation()))) close();
    outside_ = false;
}

void PopUpLayer::close() {
    if (closing_) return;
    closing_ = true;
    // Moved to a local, with the layer held by keep, because the removal may drop the last
    // reference and the callback runs after it.
    std::function<void()> gone = std::move(onGone_);
    onGone_ = nullptr;
    engine::RefPtr<PopUpLayer> keep(this);
    removeFromParentAndCleanup(true);
    if (gone) gone();
}
