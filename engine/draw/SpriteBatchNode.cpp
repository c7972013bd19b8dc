/*
 * Creates a node that holds one texture, either passed in or loaded through the texture cache, and
 * keeps a counted reference to it until the node is destroyed.
 */
#include "engine/SpriteBatchNode.h"

#include "engine/Log.h"
#include "engine/TextureCache.h"

namespace engine {

SpriteBatchNode* SpriteBatchNode::create(const std::string& file, unsigned capacity) {
    Texture2D* t = TextureCache::instance().addImage(file);
    if (!t) {
        log("batch picture \"%s\" missing", file.c_str());
        return nullptr;
    }
    return createWithTexture(t, capacity);
}

SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture2D* texture, unsigned capacity) {
    return createWithInit<SpriteBatchNode>([&](SpriteBatchNode* b) { return b->initWithTexture(texture, capacity); });
}

bool SpriteBatchNode::initWithTexture(Texture2D* texture, unsigned capacity) {
    // Both checks come before the retain, so a failed init leaves no reference behind for the
    // destructor to release.
    if (!texture || !Node::init()) return false;
    texture->retain();
    texture_ = texture;
    capacity_ = capacity;
    return true;
}

SpriteBatchNode::~SpriteBatchNode() {
    if (texture_) texture_->release();
}

}  // namespace engine
