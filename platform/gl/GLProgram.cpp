// Shader compilation with messages that say which file failed, and the uniform table.
#include "platform/gl/GLProgram.h"

#include <algorithm>
#include <vector>

#include <GLES3/gl3.h>

namespace platform {

namespace {

// Driver logs are several lines; a report is one.
std::string OneLine(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\0')) text.pop_back();
    // Trailing line ends, spaces and terminators are already gone, so the text does not end in a
    // stray "; ". For example "a\r\nb\n" becomes "a; b".
    std::string out;
    for (char c : text) {
        if (c == '\n') {
            out += "; ";
        } else if (c != '\r') {
            out += c;
        }
    }
    return out;
}

// Works for both kinds of object because shaders and programs have separate query calls; `program`
// must match what `object` is.
std::string InfoLog(GLuint object, bool program) {
    GLint length = 0;
    program ? glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length) : glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // The reported length includes the terminating null, so 1 means an empty log. OneLine later
    // strips that null from the copied text.
    if (length <= 1) return "no message from the driver";
    std::string log(static_cast<size_t>(length), '\0');
    program ? glGetProgramInfoLog(object, length, nullptr, log.data())
            : glGetShaderInfoLog(object, length, nullptr, log.data());
    return OneLine(log);
}

// Returns the shader, which the caller must delete, or 0 with the reason in `error`. The pointer
// is written without a check, so it must not be null; Build passes its own string.
GLuint Compile(GLenum stage, const std::string& source, const std::string& where, std::string* error) {
    if (source.empty()) {
        *error = where + ": no source";
        return 0;
    }
    GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        *error = where + ": " + InfoLog(shader, false);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

// Compiles both stages, links them and records the uniform locations. Each early return first
// deletes the GL objects made so far, because nothing owns them until the GLProgram exists.
std::unique_ptr<GLProgram> GLProgram::Build(const std::string& label, const std::string& vertexSource,
                                            const std::string& fragmentSource, const std::string& vertexFile,
                                            const std::string& fragmentFile, std::string* error) {
    std::string why;
    auto fail = [&](const std::string& message) -> std::unique_ptr<GLProgram> {
        if (error) *error = "shader " + label + " does not compile: " + message;
        return nullptr;
    };
    GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, vertexFile.empty() ? "vertex stage" : vertexFile, &why);
    if (!vs) return fail(why);
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, fragmentFile.empty() ? "fragment stage" : fragmentFile, &why);
    if (!fs) {
        glDeleteShader(vs);
        return fail(why);
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    // Fixed input slots, whatever the source declares, so one vertex layout serves every program.
    glBindAttribLocation(program, kAttribPosition, "aPosition");
    glBindAttribLocation(program, kAttribNormal, "aNormal");
    glBindAttribLocation(program, kAttribUV, "aUV");
    glBindAttribLocation(program, kAttribColor, "aColor");
    glBindAttribLocation(program, kAttribLocal, "aLocal");
    // Attribute slots take effect only at linking, so the bindings above have to come before this
    // call.
    glLinkProgram(program);
    // The shaders stay attached, so GL only marks them here and frees them together with the
    // program. This covers the failure path below as well.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        // The log belongs to the program, so it is copied out before the program is deleted.
        const std::string log = InfoLog(program, true);
        glDeleteProgram(program);
        return fail((fragmentFile.empty() ? std::string("linking") : "linking " + vertexFile + " with " + fragmentFile) +
                    ": " + log);
    }
    // From here the result owns the program and its destructor deletes it.
    std::unique_ptr<GLProgram> result(new GLProgram());
    result->m_Program = program;
    GLint count = 0, longest = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    glGetProgramiv(program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &longest);
    // The longest length includes the terminating null. A program without active uniforms may
    // report 0, and one byte keeps the buffer valid.
    std::vector<char> name(static_cast<size_t>(std::max(longest, 1)));
    for (GLint i = 0; i < count; ++i) {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, static_cast<GLuint>(i), longest, &length, &size, &type, name.data());
        std::string uniform(name.data(), static_cast<size_t>(length));
        // GL reports an array as "name[0]"; it is stored as "name", which glGetUniformLocation
        // also accepts for the first element.
        if (auto bracket = uniform.find('['); bracket != std::string::npos) uniform.resize(bracket);
        result->m_Locations[uniform] = glGetUniformLocation(program, uniform.c_str());
    }
    return result;
}

GLProgram::~GLProgram() {
    if (m_Program) glDeleteProgram(m_Program);
}

// A lookup in the table filled by Build, with no GL call, so it is cheap enough to use for each
// draw. Callers test for -1 or pass it on, since GL ignores uniform writes to location -1.
int GLProgram::Location(std::string_view name) const {
    auto it = m_Locations.find(std::string(name));
    return it == m_Locations.end() ? -1 : it->second;
}

}  // namespace platform
