#pragma once
// Stand-in for the newbie guide until it is built: the layer the guided scenes add over
// themselves (it shows nothing and takes no touch), the step counters, the test of whether
// the guide runs, and the names of the guide's notifications.
#include "engine/Layer.h"

class NGLayerChild : public engine::Layer {
public:
    static NGLayerChild* create() { return engine::createWith<NGLayerChild>(); }
    const char* typeName() const override { return "NGLayerChild"; }
    void ChangeSubID();   // one sub-step on
    void ResetSubID();
};

class NGLayer : public engine::Layer {
public:
    static constexpr int kZOrder = 20000;
    static constexpr const char* NG_NOTIFICATION_SHOW_FULLCOVER = "NG_NOTIFICATION_SHOW_FULLCOVER";
    static constexpr const char* NG_NOTIFICATION_SHOW_FULLCOVER_AUTO = "NG_NOTIFICATION_SHOW_FULLCOVER_AUTO";
    static constexpr const char* NG_NOTIFICATION_SHOW_NG = "NG_NOTIFICATION_SHOW_NG";
    static constexpr const char* NG_NOTIFICATION_SHOW_EXPLAIN = "NG_NOTIFICATION_SHOW_EXPLAIN";
    static constexpr const char* NG_NOTIFICATION_TERMINATE_NG = "NG_NOTIFICATION_TERMINATE_NG";

    static int ms_node;    // the guide's step
    static int ms_subID;   // the sub-step inside it

    // A new guide layer (the previous one leaves its parent) with z-order 20000.
    static NGLayer* sharedNGLayerEx();
    static NGLayer* sharedNGLayer();
    static NGLayerChild* getNGLayerChild();   // may be null
    // True while the server's guide step, as an unsigned number, is below 10.
    static bool InNG();
    static void ChangeNode();   // one step on, unless at 10 or -1

    const char* typeName() const override { return "NGLayer"; }
    ~NGLayer() override;

private:
    static NGLayer* ms_layer;
    static NGLayerChild* ms_layerChild;
};
