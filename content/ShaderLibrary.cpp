// Reads the shader descriptors of the content folder into the shader registry.
#include "content/ShaderLibrary.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/log/Log.h"
#include "platform/render/Shader.h"

namespace {

namespace fs = std::filesystem;

// Fills `text` only on success; a file that won't open leaves it as it was.
bool ReadText(const fs::path& file, std::string* text) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream out;
    out << in.rdbuf();
    *text = out.str();
    return true;
}

// Matches the exact, case-sensitive kind name; "float" is refused and `type` stays unchanged.
bool ParseType(const std::string& text, platform::ShaderPropertyType* type) {
    using T = platform::ShaderPropertyType;
    static const std::pair<const char*, T> kTypes[] = {
        {"Float", T::Float}, {"Color", T::Color}, {"Vector", T::Vector}, {"Matrix", T::Matrix}, {"Texture", T::Texture}};
    for (const auto& [name, value] : kTypes)
        if (text == name) {
            *type = value;
            return true;
        }
    return false;
}

std::shared_ptr<platform::Shader> ReadDescriptor(const fs::path& file, std::string* error) {
    std::string text;
    if (!ReadText(file, &text)) {
        *error = "cannot be read";
        return nullptr;
    }
    // With exceptions turned off, malformed JSON comes back as a discarded value, which the next
    // test turns into an ordinary error.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        *error = "is not a JSON object";
        return nullptr;
    }
    if (!doc.contains("name") || !doc["name"].is_string()) {
        *error = "has no \"name\"";
        return nullptr;
    }
    std::vector<platform::ShaderProperty> properties;
    for (const auto& entry : doc.value("properties", nlohmann::json::array())) {
        platform::ShaderProperty property;
        if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string()) {
            *error = "has a property without \"name\"";
            return nullptr;
        }
        property.name = entry["name"].get<std::string>();
        // A property that leaves out "type" is refused just like one with an unknown kind.
        if (!ParseType(entry.value("type", std::string()), &property.type)) {
            *error = "property \"" + property.name + "\" has an unknown \"type\"";
            return nullptr;
        }
        // A lone number sets x only. An array fills up to four components by position, and an
        // entry that is not a number leaves its component alone: [1, "a", 0.5] sets x and z, while
        // a fifth entry is ignored.
        if (entry.contains("default")) {
            const auto& d = entry["default"];
            if (d.is_number()) {
                property.defaultValue.x = d.get<float>();
            } else if (d.is_array()) {
                for (size_t i = 0; i < std::min<size_t>(4, d.size()); ++i)
                    if (d[i].is_number()) property.defaultValue[static_cast<int>(i)] = d[i].get<float>();
            }
        }
        properties.push_back(std::move(property));
    }
    auto shader = std::make_shared<platform::Shader>(doc["name"].get<std::string>(), std::move(properties));
    // Without a "queue" the shader keeps the value it was constructed with. Numbers must be whole:
    // 2500 is taken, 2500.5 rejects the descriptor.
    if (doc.contains("queue")) {
        const auto& q = doc["queue"];
        if (q.is_number_integer()) {
            shader->renderQueue = q.get<int>();
        } else if (q == "Opaque") {
            shader->renderQueue = 2000;
        } else if (q == "Transparent") {
            shader->renderQueue = 3000;
        } else {
            *error = "has a \"queue\" that is neither a number, \"Opaque\" nor \"Transparent\"";
            return nullptr;
        }
    }
    // Source paths are relative to the descriptor's own folder. The path is stored before the
    // read, so a shader whose source is missing still carries the file name and is still
    // registered.
    for (const char* key : {"vertex", "fragment"}) {
        if (!doc.contains(key) || !doc[key].is_string()) continue;
        const bool vertex = std::string(key) == "vertex";
        const fs::path source = file.parent_path() / doc[key].get<std::string>();
        (vertex ? shader->vertexFile : shader->fragmentFile) = source.string();
        std::string text;
        if (ReadText(source, &text)) (vertex ? shader->vertexSource : shader->fragmentSource) = std::move(text);
    }
    return shader;
}

}  // namespace

int RegisterShaders(const std::string& contentRoot) {
    const fs::path folder = fs::path(contentRoot) / "Shaders";
    std::error_code ec;
    // An empty root would otherwise make the folder "Shaders" under the working directory.
    if (contentRoot.empty() || !fs::is_directory(folder, ec)) return 0;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    // Directory iteration has no guaranteed order; sorting makes the order of registration and of
    // warnings repeatable for the same paths.
    std::sort(files.begin(), files.end());
    int registered = 0;
    for (const auto& file : files) {
        std::string error;
        if (auto shader = ReadDescriptor(file, &error)) {
            platform::Shader::Register(std::move(shader));
            ++registered;
        } else {
            platform::Log::Warning("shader descriptor " + file.string() + " " + error + "; skipped");
        }
    }
    return registered;
}
