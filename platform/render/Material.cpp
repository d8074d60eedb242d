// Material properties with shader defaults.
#include "platform/render/Material.h"

#include <algorithm>
#include <set>

namespace platform {

Material::Material(std::shared_ptr<Shader> shader) : m_Shader(std::move(shader)) {}

// The shader and textures are shared with the source, while the property maps are separate, so
// later writes to one material do not show in the other. The version is left out and starts again
// at 0, so it can only be compared with earlier versions of the same material. A new member must
// be added to this list, or copies lose it.
Material::Material(const Material& source)
    : Asset(source),
      renderQueue(source.renderQueue),
      doubleSided(source.doubleSided),
      m_Shader(source.m_Shader),
      m_Floats(source.m_Floats),
      m_Colors(source.m_Colors),
      m_Vectors(source.m_Vectors),
      m_Matrices(source.m_Matrices),
      m_Textures(source.m_Textures) {}

// Values set on the material survive the change; only the fallbacks for unset properties now come
// from the new shader. That can change what the getters return, hence the new version.
void Material::SetShader(std::shared_ptr<Shader> shader) {
    m_Shader = std::move(shader);
    ++m_Version;
}

// Gives null both without a shader and for a name the shader does not declare. The declared type
// is not compared, so callers read the default as the kind they want.
const ShaderProperty* Material::Declared(std::string_view property) const {
    return m_Shader ? m_Shader->FindProperty(property) : nullptr;
}

bool Material::HasProperty(std::string_view property) const {
    return m_Floats.contains(property) || m_Colors.contains(property) || m_Vectors.contains(property) ||
           m_Matrices.contains(property) || m_Textures.contains(property) || Declared(property) != nullptr;
}

// The map's transparent comparison finds the name without building a string, so one is allocated
// only on the first write. The version rises even when the value is the same as before.
void Material::SetFloat(std::string_view property, float value) {
    auto it = m_Floats.find(property);
    if (it == m_Floats.end()) {
        m_Floats.emplace(std::string(property), value);
    } else {
        it->second = value;
    }
    ++m_Version;
}

// A shader default is held as four components, and a float takes the first. An explicitly set 0
// still wins over the default, because presence in the map decides, not the value.
float Material::GetFloat(std::string_view property) const {
    if (auto it = m_Floats.find(property); it != m_Floats.end()) return it->second;
    if (const ShaderProperty* p = Declared(property)) return p->defaultValue.x;
    return 0.0f;
}

void Material::SetColor(std::string_view property, const glm::vec4& value) {
    auto it = m_Colors.find(property);
    if (it == m_Colors.end()) {
        m_Colors.emplace(std::string(property), value);
    } else {
        it->second = value;
    }
    ++m_Version;
}

glm::vec4 Material::GetColor(std::string_view property) const {
    if (auto it = m_Colors.find(property); it != m_Colors.end()) return it->second;
    // Colours and vectors share one kind of slot in a shader, so a vector set under the name reads too.
    if (auto it = m_Vectors.find(property); it != m_Vectors.end()) return it->second;
    if (const ShaderProperty* p = Declared(property)) return p->defaultValue;
    // Reached only when the name is neither set nor declared, so a shader's own default for
    // "_Color" wins over white.
    if (property == "_Color") return {1, 1, 1, 1};
    return {0, 0, 0, 0};
}

void Material::SetVector(std::string_view property, const glm::vec4& value) {
    auto it = m_Vectors.find(property);
    if (it == m_Vectors.end()) {
        m_Vectors.emplace(std::string(property), value);
    } else {
        it->second = value;
    }
    ++m_Version;
}

// Mirrors GetColor with the search order reversed. If a name has been written as both kinds, each
// getter returns the value of its own kind. There is no white fallback here: an unknown "_Color"
// reads as zeros.
glm::vec4 Material::GetVector(std::string_view property) const {
    if (auto it = m_Vectors.find(property); it != m_Vectors.end()) return it->second;
    if (auto it = m_Colors.find(property); it != m_Colors.end()) return it->second;
    if (const ShaderProperty* p = Declared(property)) return p->defaultValue;
    return {0, 0, 0, 0};
}

void Material::SetMatrix(std::string_view property, const glm::mat4& value) {
    auto it = m_Matrices.find(property);
    if (it == m_Matrices.end()) {
        m_Matrices.emplace(std::string(property), value);
    } else {
        it->second = value;
    }
    ++m_Version;
}

// The shader is not asked, since its four-component default cannot hold a matrix; an unset matrix
// is the identity.
glm::mat4 Material::GetMatrix(std::string_view property) const {
    if (auto it = m_Matrices.find(property); it != m_Matrices.end()) return it->second;
    return glm::mat4(1.0f);
}

// Finds or creates the slot for a write. A new slot has no texture, scale (1, 1) and offset (0,
// 0), so the three texture setters may be called in any order. Getters must not use it, because it
// inserts the name and raises the version.
Material::TextureSlot& Material::Slot(std::string_view property) {
    auto it = m_Textures.find(property);
    if (it == m_Textures.end()) it = m_Textures.emplace(std::string(property), TextureSlot{}).first;
    ++m_Version;
    return it->second;
}

void Material::SetTexture(std::string_view property, std::shared_ptr<Texture> texture) {
    Slot(property).texture = std::move(texture);
}

// Null means either an unknown property or a cleared binding; HasProperty still answers true for
// the cleared one.
std::shared_ptr<Texture> Material::GetTexture(std::string_view property) const {
    if (auto it = m_Textures.find(property); it != m_Textures.end()) return it->second.texture;
    return nullptr;
}

void Material::SetTextureScale(std::string_view property, glm::vec2 scale) { Slot(property).scale = scale; }

glm::vec2 Material::GetTextureScale(std::string_view property) const {
    if (auto it = m_Textures.find(property); it != m_Textures.end()) return it->second.scale;
    return {1, 1};
}

void Material::SetTextureOffset(std::string_view property, glm::vec2 offset) { Slot(property).offset = offset; }

glm::vec2 Material::GetTextureOffset(std::string_view property) const {
    if (auto it = m_Textures.find(property); it != m_Textures.end()) return it->second.offset;
    return {0, 0};
}

// The set both sorts the names and merges duplicates: with "_MainTex" set here and "_MainTex" and
// "_BumpMap" declared as textures, the result is "_BumpMap", "_MainTex".
std::vector<std::string> Material::GetTexturePropertyNames() const {
    std::set<std::string> names;
    for (const auto& [name, slot] : m_Textures) names.insert(name);
    if (m_Shader) {
        for (const ShaderProperty& p : m_Shader->properties()) {
            if (p.type == ShaderPropertyType::Texture) names.insert(p.name);
        }
    }
    return {names.begin(), names.end()};
}

// A name written as several kinds appears once. A texture property counts even when only its scale
// was set or its texture is null, since the slot exists.
std::vector<std::string> Material::GetSetPropertyNames() const {
    std::set<std::string> names;
    for (const auto& [name, value] : m_Floats) names.insert(name);
    for (const auto& [name, value] : m_Colors) names.insert(name);
    for (const auto& [name, value] : m_Vectors) names.insert(name);
    for (const auto& [name, value] : m_Matrices) names.insert(name);
    for (const auto& [name, slot] : m_Textures) names.insert(name);
    return {names.begin(), names.end()};
}

}  // namespace platform
