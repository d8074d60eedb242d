// Shaders by name: a registry of what each shader declares (property names, kinds, defaults) and
// its sources for the GL backend. Content registers its shaders at start-up. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec4.hpp>

namespace platform {

enum class ShaderPropertyType { Float, Color, Vector, Matrix, Texture };

struct ShaderProperty {
    std::string name;
    ShaderPropertyType type = ShaderPropertyType::Float;
    glm::vec4 defaultValue{0, 0, 0, 0};  // x holds a float's default
};

class Shader {
public:
    explicit Shader(std::string name, std::vector<ShaderProperty> properties = {});

    const std::string& name() const { return m_Name; }
    const std::vector<ShaderProperty>& properties() const { return m_Properties; }
    const ShaderProperty* FindProperty(std::string_view property) const;

    std::string vertexSource;
    std::string fragmentSource;
    // Where the sources came from, for compiler messages (empty for shaders made in code).
    std::string vertexFile;
    std::string fragmentFile;
    // Draw order: below 2500 opaque (drawn first, front to back), from 2500 on blended (back to front).
    int renderQueue = 2000;

    // The registered shader of this name, or null (logged as a warning naming it).
    static std::shared_ptr<Shader> Find(std::string_view name);
    // Registers (or replaces) a shader under its name and returns it.
    static std::shared_ptr<Shader> Register(std::shared_ptr<Shader> shader);
    static void ClearRegistry();
    // Every registered shader, by name.
    static std::vector<std::shared_ptr<Shader>> All();

private:
    std::string m_Name;
    std::vector<ShaderProperty> m_Properties;
};

}  // namespace platform
