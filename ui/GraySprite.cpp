#include "ui/GraySprite.h"

#include "engine/ShaderCache.h"

using namespace engine;

namespace {
const char* kGreyFragment = R"(
#ifdef GL_ES
precision mediump float;
#endif
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    vec4 c = texture2D(u_texture, v_texCoord);
    float grey = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    gl_FragColor = vec4(grey, grey, grey, c.a);
}
)";

const char* kColourFragment = R"(
#ifdef GL_ES
precision mediump float;
#endif
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord);
}
)";
}  // namespace

GraySprite* GraySprite::create(const char* file) {
    auto* s = new GraySprite();
    if (file && s->initWithFile(file)) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

GraySprite* GraySprite::createWithSpriteFrameName(const char* name) {
    auto* s = new GraySprite();
    if (name && s->initWithSpriteFrameName(name)) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

GraySprite* GraySprite::createEmpty() {
    auto* s = new GraySprite();
    if (s->init()) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

bool GraySprite::initWithTexture(Texture2D* texture, const Rect& rect) {
    return Sprite::initWithTexture(texture, rect);
}

void GraySprite::setGray(bool gray) {
    gray_ = gray;
    // A new program per call: callers switch only when a button changes state.
    setShaderProgram(ShaderProgram::create(ShaderProgram::standardVertexSource(), gray ? kGreyFragment : kColourFragment));
}
