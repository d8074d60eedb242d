// The shader registry.
#include "platform/render/Shader.h"

#include <map>

#include "platform/log/Log.h"

namespace platform {

namespace {

// Keeps shaders in one map keyed by name, which the static functions of Shader share. Register
// files a shader under the name it was built with, Find looks it up and All walks the map, so its
// result comes sorted by name. The map is created on first use, so it exists however early the
// first registration runs.
std::map<std::string, std::shared_ptr<Shader>, std::less<>>& Registry() {
    static std::map<std::string, std::shared_ptr<Shader>, std::less<>> registry;
    return registry;
}

}  // namespace

Shader::Shader(std::string name, std::vector<ShaderProperty> properties)
    : m_Name(std::move(name)), m_Properties(std::move(properties)) {}

const ShaderProperty* Shader::FindProperty(std::string_view property) const {
    for (const ShaderProperty& p : m_Properties) {
        if (p.name == property) return &p;
    }
    return nullptr;
}

std::shared_ptr<Shader> Shader::Find(std::string_view name) {
    auto& registry = Registry();
    auto it = registry.find(name);
    if (it == registry.end()) {
        Log::Warning("Shader not found: " + std::string(name));
        return nullptr;
    }
    return it->second;
}

std::shared_ptr<Shader> Shader::Register(std::shared_ptr<Shader> shader) {
    if (!shader) return nullptr;
    // Replaces an entry of the same name; holders of the earlier shader keep it alive through
    // their own pointers.
    Registry()[shader->name()] = shader;
    return shader;
}

void Shader::ClearRegistry() { Registry().clear(); }

std::vector<std::shared_ptr<Shader>> Shader::All() {
    std::vector<std::shared_ptr<Shader>> all;
    for (const auto& [name, shader] : Registry()) all.push_back(shader);
    return all;
}

}  // namespace platform
