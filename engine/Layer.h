/*
 * Provides nodes that fill the window: a scene root, a layer that takes touches and the back key,
 * and a layer with a solid fill. Input settings may be made before a layer runs; they reach the
 * dispatchers in onEnter, and later changes are passed on at once. A subclass that overrides
 * onEnter or onExit has to call the Layer version, or the registrations are not made or removed.
 */
#pragma once
// Scene, layer and colour layer.
#include "engine/Node.h"
#include "engine/Touch.h"

namespace engine {

class Scene : public Node {
public:
    static Scene* create();
    bool init() override;   // window-sized, anchor centre ignored for position
    const char* typeName() const override { return "Scene"; }
};

// A window-sized node that can receive touches and the back key while running.
class Layer : public Node, public TargetedTouchDelegate, public StandardTouchDelegate, public KeypadDelegate {
public:
    static Layer* create();
    bool init() override;
    const char* typeName() const override { return "Layer"; }

    // AllAtOnce registers a standard delegate, OneByOne a targeted one; swallows_ is passed on
    // only for the latter.
    enum class TouchMode { AllAtOnce, OneByOne };
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    void setTouchMode(TouchMode m);
    void setTouchPriority(int priority);
    int getTouchPriority() const { return touchPriority_; }
    void setSwallowsTouches(bool s);
    bool isSwallowsTouches() const { return swallows_; }
    void setKeypadEnabled(bool enabled);
    bool isKeypadEnabled() const { return keypadEnabled_; }
    // Registers this layer with the dispatcher; override to choose another priority.
    virtual void registerWithTouchDispatcher();

    void onEnter() override;
    void onExit() override;

protected:
    bool touchEnabled_ = false;
    TouchMode touchMode_ = TouchMode::AllAtOnce;
    int touchPriority_ = 0;
    bool swallows_ = true;
    bool keypadEnabled_ = false;
    // True while a touch registration is in place. touchEnabled_ can't tell this, as it may be set
    // while the layer is off stage.
    bool registered_ = false;
    void unregisterTouch();
};

class LayerColor : public Layer {
public:
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    bool init() override { return initWithColor(Color4B(0, 0, 0, 0)); }
    bool initWithColor(const Color4B& color);
    bool initWithColor(const Color4B& color, float width, float height);
    const char* typeName() const override { return "LayerColor"; }
    void draw(Renderer& r) override;
    bool drawnArea(Rect& world) const override;
    bool paintsOpaque() const override;
};

}  // namespace engine
