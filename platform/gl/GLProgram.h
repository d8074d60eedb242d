// A linked GLSL ES 3.00 program and the locations of its active uniforms by name.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace platform {

// Vertex inputs every program of the renderer reads: position, normal and texture coordinate for
// meshes; position, colour, texture coordinate and a 0..1 place in the widget's rectangle for UI.
inline constexpr unsigned kAttribPosition = 0;
inline constexpr unsigned kAttribNormal = 1;
inline constexpr unsigned kAttribUV = 2;
inline constexpr unsigned kAttribColor = 3;
inline constexpr unsigned kAttribLocal = 4;

class GLProgram {
public:
    // Compiles and links. `label` names the program in messages ("Game/Beauty"), the file names
    // name each stage's source. Null on failure with one line in `error`: the label, the file of
    // the stage at fault and the compiler's (or linker's) messages joined by "; ".
    static std::unique_ptr<GLProgram> Build(const std::string& label, const std::string& vertexSource,
                                            const std::string& fragmentSource, const std::string& vertexFile,
                                            const std::string& fragmentFile, std::string* error);
    ~GLProgram();
    GLProgram(const GLProgram&) = delete;
    GLProgram& operator=(const GLProgram&) = delete;

    unsigned id() const { return m_Program; }
    // The location of an active uniform, or -1 (never declared, or optimised away).
    int Location(std::string_view name) const;

private:
    GLProgram() = default;
    unsigned m_Program = 0;
    std::unordered_map<std::string, int> m_Locations;
};

}  // namespace platform
