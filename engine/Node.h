#pragma once
// The scene graph node.
#include <functional>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace engine {

class Action;
class Renderer;
using SchedulerFunc = std::function<void(float)>;
constexpr unsigned kRepeatForever = 0xfffffffe;
constexpr int kInvalidTag = -1;

class Node : public Ref {
public:
    static Node* create();
    virtual bool init() { return true; }
    ~Node() override;

    // Type name for tree dumps and find-by-type ("Node", "Sprite", "Label", ...).
    virtual const char* typeName() const { return "Node"; }
    // Text shown in tree dumps (labels return their string).
    virtual std::string describeText() const { return {}; }

    // Children: drawn in z order, then insertion order.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int zOrder);
    virtual void addChild(Node* child, int zOrder, int tag);
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeAllChildren(bool cleanup = true);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    virtual void reorderChild(Node* child, int zOrder);
    Node* getChildByTag(int tag) const;  // first match wins
    const std::vector<Node*>& getChildren() const { return children_; }
    size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    void sortAllChildren();

    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    int getZOrder() const { return z_; }
    void setZOrder(int z);
    void* getUserData() const { return userData_; }
    void setUserData(void* d) { userData_ = d; }
    Ref* getUserObject() const { return userObject_; }
    void setUserObject(Ref* o);  // retained

    // Life on stage.
    bool isRunning() const { return running_; }
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    virtual void cleanup();  // stops actions and schedules, recursively

    // Geometry.
    virtual void setPosition(const Vec2& p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    virtual void setAnchorPoint(const Vec2& a);
    const Vec2& getAnchorPoint() const { return anchor_; }
    Vec2 getAnchorPointInPoints() const { return {anchor_.x * size_.width, anchor_.y * size_.height}; }
    void ignoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }
    virtual void setContentSize(const Size& s);
    const Size& getContentSize() const { return size_; }
    virtual void setScale(float s) { scaleX_ = scaleY_ = s; }
    float getScale() const { return scaleX_; }
    virtual void setScaleX(float s) { scaleX_ = s; }
    virtual void setScaleY(float s) { scaleY_ = s; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    virtual void setRotation(float degrees) { rotation_ = degrees; }
    float getRotation() const { return rotation_; }
    virtual void setSkewX(float d) { skewX_ = d; }
    virtual void setSkewY(float d) { skewY_ = d; }
    float getSkewX() const { return skewX_; }
    float getSkewY() const { return skewY_; }
    virtual void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }

    // Colour and opacity; cascading is off unless enabled (layers and menus enable it).
    virtual void setOpacity(uint8_t o);
    uint8_t getOpacity() const { return opacity_; }
    uint8_t getDisplayedOpacity() const { return displayedOpacity_; }
    virtual void setColor(const Color3B& c);
    const Color3B& getColor() const { return color_; }
    const Color3B& getDisplayedColor() const { return displayedColor_; }
    void setCascadeOpacityEnabled(bool e) { cascadeOpacity_ = e; }
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    void setCascadeColorEnabled(bool e) { cascadeColor_ = e; }
    bool isCascadeColorEnabled() const { return cascadeColor_; }
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    virtual void updateDisplayedColor(const Color3B& parentColor);

    // Transforms.
    Affine nodeToParentTransform() const;
    Affine nodeToWorldTransform() const;
    Affine worldToNodeTransform() const { return nodeToWorldTransform().inverse(); }
    Vec2 convertToNodeSpace(const Vec2& world) const;
    Vec2 convertToWorldSpace(const Vec2& local) const;
    Vec2 convertToNodeSpaceAR(const Vec2& world) const;
    Vec2 convertToWorldSpaceAR(const Vec2& local) const;
    Rect boundingBox() const;  // in the parent's space
    Rect getBoundingBox() const { return boundingBox(); }

    // Scheduling: callbacks are paused while the node is not running.
    void scheduleUpdate(int priority = 0);  // calls update(dt) every frame
    void unscheduleUpdate();
    virtual void update(float dt) {}
    void schedule(const std::string& key, SchedulerFunc fn, float interval = 0,
                  unsigned repeat = kRepeatForever, float delay = 0);
    void scheduleOnce(const std::string& key, SchedulerFunc fn, float delay);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllSelectors();
    template <class T>
    void schedule(void (T::*method)(float), float interval = 0, unsigned repeat = kRepeatForever, float delay = 0) {
        T* self = static_cast<T*>(this);
        schedule(methodKey(method), [self, method](float dt) { (self->*method)(dt); }, interval, repeat, delay);
    }
    template <class T>
    void scheduleOnce(void (T::*method)(float), float delay) {
        T* self = static_cast<T*>(this);
        scheduleOnce(methodKey(method), [self, method](float dt) { (self->*method)(dt); }, delay);
    }
    template <class T>
    void unschedule(void (T::*method)(float)) { unschedule(methodKey(method)); }
    template <class T>
    bool isScheduled(void (T::*method)(float)) const { return isScheduled(methodKey(method)); }
    template <class M>
    static std::string methodKey(M method) {
        std::string key("m:");
        key.append(reinterpret_cast<const char*>(&method), sizeof(method));
        return key;
    }

    // Actions.
    Action* runAction(Action* action);
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActions();
    Action* getActionByTag(int tag) const;
    unsigned numberOfRunningActions() const;
    void pauseSchedulerAndActions();
    void resumeSchedulerAndActions();

    // Drawing.
    virtual void visit(Renderer& r);
    virtual void draw(Renderer& r) {}

    // Occlusion (see OcclusionCull.h). The world rectangle that draw() may touch; false when
    // unknown, and such a node is never skipped.
    virtual bool drawnArea(Rect& world) const { return false; }
    // Whether draw() paints every pixel of drawnArea fully opaque, hiding what lies below.
    virtual bool paintsOpaque() const { return false; }
    // Whether this node is drawn by Node::visit: its children in order around draw(). A node
    // that draws its children any other way (clipping, scissors, render targets, fades) must
    // say no; then nothing inside it is skipped or hides anything.
    virtual bool visitsPlainly() const { return true; }
    // Marked by the occlusion pass of the frame being drawn: draw() is skipped then.
    void setOccludedInPass(unsigned pass) { occludedInPass_ = pass; }
    static void setOcclusionPass(unsigned pass) { occlusionPass_ = pass; }

    // Touch hit-testing helper: is a world point inside this node's rectangle?
    bool containsWorldPoint(const Vec2& world) const;

protected:
    Node();
    void setParent(Node* p) { parent_ = p; }
    void insertChild(Node* child, int z);

    std::vector<Node*> children_;
    Node* parent_ = nullptr;
    int tag_ = kInvalidTag;
    int z_ = 0;
    unsigned orderOfArrival_ = 0;
    bool reorderDirty_ = false;
    void* userData_ = nullptr;
    Ref* userObject_ = nullptr;
    bool running_ = false;

    Vec2 position_;
    Vec2 anchor_;
    bool ignoreAnchor_ = false;
    Size size_;
    float scaleX_ = 1, scaleY_ = 1, rotation_ = 0, skewX_ = 0, skewY_ = 0;
    bool visible_ = true;

    uint8_t opacity_ = 255, displayedOpacity_ = 255;
    Color3B color_, displayedColor_;
    bool cascadeOpacity_ = false, cascadeColor_ = false;

private:
    unsigned occludedInPass_ = 0;
    static unsigned occlusionPass_;   // the pass of the frame being drawn, 0 outside one
};

}  // namespace engine
