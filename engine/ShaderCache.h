#pragma once
// Shader programs by name: "default" (texture times vertex colour), "grey" (luminance of the
// texture, its own alpha, no tint), "plain" (the texture as it is, no tint). Programs from
// sources bind the attributes a_position (0), a_color (1), a_texCoord (2) and may use the
// uniforms u_mvp (mat4), u_texture (sampler2D); the varyings of the standard vertex shader
// are v_fragmentColor and v_texCoord.
#include <string>

#include "engine/Ref.h"
#include "engine/RetainedMap.h"

namespace engine {

class ShaderProgram : public Ref {
public:
    // How the null backend rasterises it (render-target read-backs).
    enum class Kind { Default, Grey, Plain, AlphaTest, Custom };

    static ShaderProgram* create(const std::string& vertexSource, const std::string& fragmentSource);  // autoreleased
    static const char* standardVertexSource();

    Kind kind() const { return kind_; }
    const std::string& vertexSource() const { return vs_; }
    const std::string& fragmentSource() const { return fs_; }

    // GL side, kept by the GL backend; a program belongs to one context generation.
    struct Gpu {
        unsigned program = 0, generation = 0, version = 0;
        int mvp = -1, texture = -1, alphaValue = -1;
        bool failed = false;
    };
    Gpu& gpu() const { return gpu_; }

private:
    friend class ShaderCache;
    Kind kind_ = Kind::Custom;
    std::string vs_, fs_;
    mutable Gpu gpu_;
};

class ShaderCache {
public:
    static ShaderCache& instance();
    ShaderProgram* programForKey(const std::string& name);  // null when unknown
    void addProgram(ShaderProgram* program, const std::string& name);  // retained
    // After a lost context: every program compiles again on its next use.
    void reloadDefaultShaders();
    unsigned reloadVersion() const { return reloads_; }

private:
    ShaderCache();
    ~ShaderCache() = default;
    RetainedMap<ShaderProgram> programs_;
    unsigned reloads_ = 0;
};

}  // namespace engine
