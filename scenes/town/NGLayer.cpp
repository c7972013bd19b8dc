#include "scenes/town/NGLayer.h"

#include <cstdint>

#include "data/UserLocalData.h"

int NGLayer::ms_node = 0;
int NGLayer::ms_subID = 0;
NGLayer* NGLayer::ms_layer = nullptr;
NGLayerChild* NGLayer::ms_layerChild = nullptr;

void NGLayerChild::ChangeSubID() { ++NGLayer::ms_subID; }
void NGLayerChild::ResetSubID() { NGLayer::ms_subID = 0; }

NGLayer* NGLayer::sharedNGLayerEx() {
    if (ms_layer && ms_layer->getParent()) ms_layer->removeFromParentAndCleanup(true);
    NGLayer* layer = engine::createWith<NGLayer>();
    if (!layer) return nullptr;
    layer->setZOrder(kZOrder);
    ms_layer = layer;
    return layer;
}

NGLayer* NGLayer::sharedNGLayer() { return ms_layer; }

NGLayerChild* NGLayer::getNGLayerChild() { return ms_layerChild; }

bool NGLayer::InNG() { return static_cast<uint32_t>(userLocalData.guideNode) < 10u; }

void NGLayer::ChangeNode() {
    if (ms_node != 10 && ms_node != -1) ++ms_node;
}

NGLayer::~NGLayer() {
    if (ms_layer == this) ms_layer = nullptr;
}
