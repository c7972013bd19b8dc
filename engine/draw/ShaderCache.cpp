/*
 * Keeps shader programs by name and supplies the built-in ones. On first use the cache joins a
 * common fragment head to each built-in body and stores the results; Sprite then looks programs up
 * by name, and addProgram adds others. A program here is source text plus a kind, and no compiling
 * happens in this code.
 */
#include "engine/ShaderCache.h"

namespace engine {
namespace {

const char* kVertex = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 u_mvp;
#ifdef GL_ES
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
#else
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
#endif
void main() {
    gl_Position = u_mvp * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";

// What every built-in fragment shader starts with.
const char* kFragmentHead = R"(
#ifdef GL_ES
precision mediump float;
#endif
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
)";

const char* kDefaultFragment = R"(void main() {
    gl_FragColor = v_fragmentColor * texture2D(u_texture, v_texCoord);
}
)";

// The weights sum to 1, so white stays white. The vertex colour is not read, so a sprite's tint
// and opacity have no effect.
const char* kGreyFragment = R"(void main() {
    vec4 c = texture2D(u_texture, v_texCoord);
    float grey = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    gl_FragColor = vec4(grey, grey, grey, c.a);
}
)";

const char* kPlainFragment = R"(void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord);
}
)";

// The body declares its own uniform, which the common head lacks. Equality also discards, so a
// threshold of 0 drops fully transparent fragments.
const char* kAlphaTestFragment = R"(uniform float u_alphaValue;
void main() {
    vec4 c = v_fragmentColor * texture2D(u_texture, v_texCoord);
    if (c.a <= u_alphaValue) discard;
    gl_FragColor = c;
}
)";

}  // namespace

const char* ShaderProgram::standardVertexSource() { return kVertex; }

// The common head is not added here, so fragmentSource must be complete. The result is
// autoreleased, and a caller that keeps it must retain it.
ShaderProgram* ShaderProgram::create(const std::string& vertexSource, const std::string& fragmentSource) {
    auto* p = new ShaderProgram();
    p->vs_ = vertexSource;
    p->fs_ = fragmentSource;
    p->autorelease();
    return p;
}

ShaderCache& ShaderCache::instance() {
    static ShaderCache* cache = new ShaderCache();  // lives to process end; programs may outlive statics
    return *cache;
}

ShaderCache::ShaderCache() {
    struct Builtin { const char* name; ShaderProgram::Kind kind; const char* fragment; };
    const Builtin builtins[] = {
        {"default", ShaderProgram::Kind::Default, kDefaultFragment},
        {"grey", ShaderProgram::Kind::Grey, kGreyFragment},
        {"plain", ShaderProgram::Kind::Plain, kPlainFragment},
        {"alphaTest", ShaderProgram::Kind::AlphaTest, kAlphaTestFragment},
    };
    for (const auto& b : builtins) {
        // Built without create, whose autorelease would give away the reference that adopt takes
        // over.
        auto* p = new ShaderProgram();
        p->vs_ = kVertex;
        p->fs_ = std::string(kFragmentHead) + b.fragment;
        p->kind_ = b.kind;
        programs_.adopt(b.name, p);  // the cache holds the first reference
    }
}

ShaderProgram* ShaderCache::programForKey(const std::string& name) { return programs_.find(name); }

void ShaderCache::addProgram(ShaderProgram* program, const std::string& name) { programs_.put(name, program); }

// Only the counter moves; the stored programs and their sources stay as they are.
void ShaderCache::reloadDefaultShaders() { ++reloads_; }

}  // namespace engine
