#include "scenes/town/MailLayer.h"

MailLayer* MailLayer::create() { return engine::createWith<MailLayer>(); }
