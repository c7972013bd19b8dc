#pragma once
// A parent for sprites of one texture. The backend batches consecutive draws that share a
// texture and a program, so the children of a batch node cost one draw call.
#include <string>

#include "engine/Node.h"
#include "engine/Texture2D.h"

namespace engine {

class SpriteBatchNode : public Node {
public:
    static SpriteBatchNode* create(const std::string& file, unsigned capacity = 29);  // null when the file fails
    static SpriteBatchNode* createWithTexture(Texture2D* texture, unsigned capacity = 29);
    bool initWithTexture(Texture2D* texture, unsigned capacity);
    ~SpriteBatchNode() override;
    const char* typeName() const override { return "SpriteBatchNode"; }
    Texture2D* getTexture() const { return texture_; }
    unsigned getCapacity() const { return capacity_; }

private:
    Texture2D* texture_ = nullptr;
    unsigned capacity_ = 0;
};

}  // namespace engine
