#include "scenes/pets/KnapsackLayer.h"

KnapsackLayer* KnapsackLayer::Create(int tab) { return engine::createWith<KnapsackLayer>(tab); }
