// Switches found in the sources, the key of a material, and the programs compiled per key.
#include "platform/gl/GLShaderVariants.h"

#include <algorithm>
#include <cctype>

#include <glm/vec4.hpp>

#include "platform/gl/GLProgram.h"
#include "platform/render/Material.h"

namespace platform {

namespace {

// Turns the HAS_ tokens of a shader's sources into bits of a key and compiles one program per key
// asked for. The constructor fixes which declared property each bit stands for, KeyOf reads a
// material's values into those bits, and Get builds the matching program by putting defines into
// both sources. Bit i, m_Switches[i] and m_Names[i] belong together, so those lists must grow in
// step. Results, failures included, are kept per key.
constexpr std::string_view kPrefix = "HAS_";
// One bit each in the uint32_t key.
constexpr size_t kMaxSwitches = 32;

// The cast is needed because isalnum is undefined for negative values, which a plain char outside
// ASCII may have.
bool IdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Every "HAS_<name>" token of `source`, in order of first appearance.
void CollectNames(const std::string& source, std::vector<std::string>& names) {
    // A plain text scan: a token counts wherever it stands, in a comment too. The constructor
    // drops names that match no declared property.
    for (size_t at = source.find(kPrefix); at != std::string::npos; at = source.find(kPrefix, at + 1)) {
        if (at > 0 && IdentifierChar(source[at - 1])) continue;  // part of a longer name
        size_t end = at + kPrefix.size();
        while (end < source.size() && IdentifierChar(source[end])) ++end;
        std::string name = source.substr(at + kPrefix.size(), end - at - kPrefix.size());
        if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
    }
}

}  // namespace

GLShaderVariants::GLShaderVariants(const std::shared_ptr<Shader>& shader) : m_Shader(shader) {
    if (!shader) return;
    std::vector<std::string> names;
    CollectNames(shader->vertexSource, names);
    CollectNames(shader->fragmentSource, names);
    for (const std::string& name : names) {
        const ShaderProperty* property = shader->FindProperty(name);
        if (!property) property = shader->FindProperty("_" + name);
        if (!property) continue;  // never defined
        if (m_Switches.size() == kMaxSwitches) {
            m_AlwaysOn.push_back(std::string(kPrefix) + name);  // no bit left in the key
            continue;
        }
        // The property's declared name is kept for reading materials, while the define keeps the
        // spelling of the source: property "_Mask" with define "HAS_Mask".
        m_Switches.push_back({property->name, property->type});
        m_Names.push_back(std::string(kPrefix) + name);
    }
    // Three switches give 0b111. The full case is apart because shifting a 32-bit value by 32 is
    // undefined.
    m_AllOn = m_Switches.size() == kMaxSwitches ? ~0u : (1u << m_Switches.size()) - 1u;
}

GLShaderVariants::~GLShaderVariants() = default;

// With switches Mask and Glow, a material with no mask texture and a Glow of 0.5 gives 0b10, which
// is 2.
uint32_t GLShaderVariants::KeyOf(const Material& material) const {
    uint32_t key = 0;
    for (size_t i = 0; i < m_Switches.size(); ++i) {
        const Switch& s = m_Switches[i];
        bool on = true;
        switch (s.type) {
            case ShaderPropertyType::Float: on = material.GetFloat(s.property) != 0.0f; break;
            case ShaderPropertyType::Color: on = material.GetColor(s.property) != glm::vec4(0.0f); break;
            case ShaderPropertyType::Vector: on = material.GetVector(s.property) != glm::vec4(0.0f); break;
            case ShaderPropertyType::Texture: on = material.GetTexture(s.property) != nullptr; break;
            case ShaderPropertyType::Matrix: break;
        }
        if (on) key |= 1u << i;
    }
    return key;
}

const GLProgram* GLShaderVariants::Get(uint32_t key, std::string* error) {
    // Bits without a switch are dropped, so they can't cause the same program to be compiled
    // twice.
    key &= m_AllOn;
    if (auto it = m_Programs.find(key); it != m_Programs.end()) {
        if (!it->second && error) *error = m_Errors[key];
        return it->second.get();
    }
    const std::shared_ptr<Shader> shader = m_Shader.lock();
    if (!shader) {
        if (error) *error = "shader is gone";
        return nullptr;
    }
    std::vector<std::string> defines = m_AlwaysOn;
    for (size_t i = 0; i < m_Names.size(); ++i)
        if (key & (1u << i)) defines.push_back(m_Names[i]);
    // The full source keeps the shader's own name in messages; a reduced one says what it holds.
    std::string label = shader->name();
    if (key != m_AllOn) {
        label += " (with";
        for (const std::string& d : defines) label += " " + d;
        label += defines.empty() ? " no switch on)" : ")";
    }
    std::string why;
    auto program = GLProgram::Build(label, WithDefines(shader->vertexSource, defines),
                                    WithDefines(shader->fragmentSource, defines), shader->vertexFile,
                                    shader->fragmentFile, &why);
    if (!program) {
        m_Errors[key] = why;
        if (error) *error = why;
    }
    // A failed build is stored as null, which the lookup above finds next time and answers with
    // the saved message. The map owns the program; callers must not keep the pointer beyond this
    // object.
    return m_Programs.emplace(key, std::move(program)).first->second.get();
}

std::string GLShaderVariants::WithDefines(const std::string& source, const std::vector<std::string>& defines) {
    if (defines.empty()) return source;
    std::string block;
    for (const std::string& d : defines) block += "#define " + d + " 1\n";
    // A search limited to position 0 is a prefix test. GLSL wants "#version" before anything else
    // but comments and blanks, so the defines go first only when the source does not open with it.
    if (source.rfind("#version", 0) != 0) return block + "#line 1\n" + source;
    const size_t eol = source.find('\n');
    if (eol == std::string::npos) return source + "\n" + block;
    return source.substr(0, eol + 1) + block + "#line 2\n" + source.substr(eol + 1);
}

}  // namespace platform
