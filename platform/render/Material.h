// Materials: a shader plus named float, colour, vector, matrix and texture properties, with a
// scale and offset per texture property. Renderers copy them into their own instances.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/render/Shader.h"
#include "platform/render/Texture.h"
#include "platform/resources/Asset.h"

namespace platform {

// Getters of a property never set fall back to the shader's declared default, else zero (white for
// "_Color", scale (1, 1) for texture scales). Main thread only.
class Material : public Asset {
public:
    explicit Material(std::shared_ptr<Shader> shader = nullptr);
    // A copy of every property; the name is kept (renderer instances add " (Instance)").
    Material(const Material& source);
    Material& operator=(const Material&) = delete;

    const std::shared_ptr<Shader>& shader() const { return m_Shader; }
    void SetShader(std::shared_ptr<Shader> shader);

    // True when the property was set on this material or is declared by its shader.
    bool HasProperty(std::string_view property) const;

    void SetFloat(std::string_view property, float value);
    float GetFloat(std::string_view property) const;
    void SetInt(std::string_view property, int value) { SetFloat(property, static_cast<float>(value)); }
    int GetInt(std::string_view property) const { return static_cast<int>(GetFloat(property)); }
    void SetColor(std::string_view property, const glm::vec4& value);
    glm::vec4 GetColor(std::string_view property) const;
    void SetVector(std::string_view property, const glm::vec4& value);
    glm::vec4 GetVector(std::string_view property) const;
    void SetMatrix(std::string_view property, const glm::mat4& value);
    glm::mat4 GetMatrix(std::string_view property) const;

    // Texture properties. Setting null clears the binding (the property stays known).
    void SetTexture(std::string_view property, std::shared_ptr<Texture> texture);
    std::shared_ptr<Texture> GetTexture(std::string_view property) const;
    void SetTextureScale(std::string_view property, glm::vec2 scale);
    glm::vec2 GetTextureScale(std::string_view property) const;
    void SetTextureOffset(std::string_view property, glm::vec2 offset);
    glm::vec2 GetTextureOffset(std::string_view property) const;
    // Names of the texture properties set on this material or declared by its shader, sorted.
    std::vector<std::string> GetTexturePropertyNames() const;
    // Names of every property written on this material (any kind), sorted; declared-only ones are not.
    std::vector<std::string> GetSetPropertyNames() const;

    // "_MainTex" and "_Color".
    std::shared_ptr<Texture> mainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(std::shared_ptr<Texture> texture) { SetTexture("_MainTex", std::move(texture)); }
    glm::vec2 mainTextureScale() const { return GetTextureScale("_MainTex"); }
    void SetMainTextureScale(glm::vec2 scale) { SetTextureScale("_MainTex", scale); }
    glm::vec4 color() const { return GetColor("_Color"); }
    void SetColor(const glm::vec4& value) { SetColor("_Color", value); }

    int renderQueue = -1;  // -1: the shader's own queue
    // Single-sided surfaces have their back faces culled. Materials built in code keep both sides;
    // model files say which of theirs are closed or seen from one side only.
    bool doubleSided = true;

    // Changes with every property write, for the backend's uniform cache.
    uint64_t version() const { return m_Version; }

private:
    struct TextureSlot {
        std::shared_ptr<Texture> texture;
        glm::vec2 scale{1, 1};
        glm::vec2 offset{0, 0};
    };
    const ShaderProperty* Declared(std::string_view property) const;
    TextureSlot& Slot(std::string_view property);

    std::shared_ptr<Shader> m_Shader;
    std::map<std::string, float, std::less<>> m_Floats;
    std::map<std::string, glm::vec4, std::less<>> m_Colors;
    std::map<std::string, glm::vec4, std::less<>> m_Vectors;
    std::map<std::string, glm::mat4, std::less<>> m_Matrices;
    std::map<std::string, TextureSlot, std::less<>> m_Textures;
    uint64_t m_Version = 0;
};

}  // namespace platform
