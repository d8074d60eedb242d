// The programs of one shader, one per combination of its switches in use: a block of the source
// under "#ifdef HAS_<property>" is compiled in only while that property of the material is on
// (without the property's leading underscore, as GLSL reserves "__": "_Mask" is HAS_Mask).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/Shader.h"

namespace platform {

class GLProgram;
class Material;

// A switch is a declared property whose name follows "HAS_" somewhere in the shader's sources (the
// property of exactly that name, else the one with a leading underscore). It
// is on while a Float, Color or Vector property is not zero in every component, or a Texture
// property is bound; Matrix properties are always on. A block under a switch must draw nothing
// while its property is off (zero, or the texture's declared default), so dropping it never changes
// the picture: it only spares the software rasteriser work that masked branches would still do.
// Needs a current GL context for Get. Main thread only.
class GLShaderVariants {
public:
    explicit GLShaderVariants(const std::shared_ptr<Shader>& shader);
    ~GLShaderVariants();
    GLShaderVariants(const GLShaderVariants&) = delete;
    GLShaderVariants& operator=(const GLShaderVariants&) = delete;

    // False once the shader is gone or its registration was replaced.
    bool Serves(const std::shared_ptr<Shader>& shader) const { return m_Shader.lock() == shader; }

    // The switches in source order (at most 32; later ones are always on).
    const std::vector<std::string>& switches() const { return m_Names; }
    // One bit per switch, set while the switch is on for `material`.
    uint32_t KeyOf(const Material& material) const;
    uint32_t AllOn() const { return m_AllOn; }

    // The program of a combination, compiled on first use. Null when it does not compile (tried
    // once), with the compiler's message in `error`.
    const GLProgram* Get(uint32_t key, std::string* error);

    // `source` with "#define" lines after its "#version" line, and a "#line" that keeps the
    // compiler's line numbers those of the file.
    static std::string WithDefines(const std::string& source, const std::vector<std::string>& defines);

private:
    struct Switch {
        std::string property;
        ShaderPropertyType type = ShaderPropertyType::Float;
    };
    std::weak_ptr<Shader> m_Shader;
    std::vector<Switch> m_Switches;
    std::vector<std::string> m_Names;
    std::vector<std::string> m_AlwaysOn;  // switches past the 32nd: defined in every program
    uint32_t m_AllOn = 0;
    std::map<uint32_t, std::unique_ptr<GLProgram>> m_Programs;  // null: does not compile
    std::map<uint32_t, std::string> m_Errors;
};

}  // namespace platform
