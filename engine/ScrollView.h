#pragma once
// A window onto a larger container that the finger drags. The container's
// position is the content offset: (0, 0) shows its bottom-left corner at the
// view's bottom-left; offsets run from minContainerOffset() to (0, 0).
#include "engine/Layer.h"

namespace engine {

class ScrollView;

enum class ScrollDirection { None, Horizontal, Vertical, Both };

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView* view) {}
    virtual void scrollViewDidZoom(ScrollView* view) {}
};

class ScrollView : public Layer {
public:
    // Without a container an empty node of the view's size is made.
    static ScrollView* create(const Size& viewSize, Node* container = nullptr);
    bool init() override { return initWithViewSize(Size(200, 200), nullptr); }
    bool initWithViewSize(const Size& viewSize, Node* container);
    ~ScrollView() override;
    const char* typeName() const override { return "ScrollView"; }

    void setViewSize(const Size& s);
    const Size& getViewSize() const { return viewSize_; }
    void setContainer(Node* container);
    Node* getContainer() const { return container_; }
    // The content size is the container's size (the node's own size is the view's).
    void setContentSize(const Size& s) override;
    const Size& getContentSize() const;

    void setDirection(ScrollDirection d) { direction_ = d; }
    ScrollDirection getDirection() const { return direction_; }

    // Not animated: clamped to the offsets when bounce is off, set at once and
    // reported. Animated: moves there over kAnimatedScrollTime.
    void setContentOffset(const Vec2& offset, bool animated = false);
    void setContentOffsetInDuration(const Vec2& offset, float seconds);
    Vec2 getContentOffset() const;
    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const;
    bool isAnimatingOffset() const { return animating_; }

    // Bounce on: the finger may pull the content up to the overscroll distance
    // past an edge and it springs back on release. Off: never past an edge.
    void setBounceable(bool b) { bounceable_ = b; }
    bool isBounceable() const { return bounceable_; }
    void setMaxOverscroll(float distance) { maxOverscroll_ = distance; }
    float getMaxOverscroll() const;

    void setDelegate(ScrollViewDelegate* d) { delegate_ = d; }
    ScrollViewDelegate* getDelegate() const { return delegate_; }
    void setClippingToBounds(bool c) { clipping_ = c; }
    bool isClippingToBounds() const { return clipping_; }

    bool isDragging() const { return dragging_; }
    bool isTouchMoved() const { return touchMoved_; }
    // The view's rectangle in world coordinates.
    Rect viewRectInWorld() const;
    bool isNodeVisible(Node* node) const;

    // Touch: on by default, priority 0, not swallowing; setTouchEnabled, setTouchPriority
    // and setSwallowsTouches (priority and swallowing take effect at registration).
    bool touchBegan(Touch* touch) override;
    void touchMoved(Touch* touch) override;
    void touchEnded(Touch* touch) override;
    void touchCancelled(Touch* touch) override;

    void onEnter() override;
    void onExit() override;
    void visit(Renderer& r) override;
    bool visitsPlainly() const override { return false; }

    static constexpr float kAnimatedScrollTime = 0.15f;
    static constexpr float kMoveThreshold = 7;   // design units before a touch counts as a drag

protected:
    // Called after every change of the offset; subclasses lay out, then the delegate hears it.
    virtual void didScroll();
    void moveContainerTo(const Vec2& offset);   // no clamping
    Vec2 clampOffset(const Vec2& offset, float slack) const;
    void tick(float dt);
    void startSpringBack();
    void ensureTicking();

    Size viewSize_;
    Node* container_ = nullptr;
    ScrollDirection direction_ = ScrollDirection::Both;
    ScrollViewDelegate* delegate_ = nullptr;
    bool bounceable_ = true;
    float maxOverscroll_ = -1;   // < 0: half the view
    bool clipping_ = true;

    Touch* touch_ = nullptr;
    Vec2 touchPoint_;
    bool dragging_ = false;
    bool touchMoved_ = false;
    Vec2 velocity_;              // units per frame while coasting

    bool animating_ = false;
    Vec2 animFrom_, animTo_;
    float animTime_ = 0, animDuration_ = 0;
};

}  // namespace engine
