// The renderer: draws the current engine's scene from its CPU-side render data into the bound
// framebuffer. Start here for drawing (GL.h lists the rest).
//
// One picture:
//   - every enabled camera, lowest depth first (then in the order they were enabled); the first
//     clears the picture to its background colour, later ones clear only depth and draw on top
//     (cameras cover the whole screen, so a second full clear would hide the first camera);
//   - per camera, the renderers on its culling layers: opaque materials (queue below 2500) first,
//     then blended ones (queue 2500 and up, or "_Fade" below 1) from far to near; then the canvases
//     placed in front of that camera or in the world;
//   - last, the overlay canvases, by sorting order.
// A shader's sources may hold blocks under "#ifdef HAS_<property>"; each material is drawn with
// the program compiled for the switches it has on (GLShaderVariants.h says when one is on).
// The screen is the engine's (1080x1920 unless set); the picture shows it letterboxed in the
// viewport given, so a window of another shape keeps the game's proportions.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>

#include "platform/gl/GLResources.h"

namespace platform {

class Camera;
class Canvas;
class CanvasDrawer;
class GLProgram;
class GLShaderVariants;
class Material;
class Shader;

struct RenderViewport {
    int x = 0, y = 0, width = 0, height = 0;
};

struct RenderStats {
    int cameras = 0;
    int drawCalls = 0;  // meshes and UI batches
    int textureUploads = 0;
    int meshUploads = 0;
};

// Needs a current GL context, which must outlive it. Main thread only.
class GLRenderer {
public:
    GLRenderer();
    ~GLRenderer();
    GLRenderer(const GLRenderer&) = delete;
    GLRenderer& operator=(const GLRenderer&) = delete;

    // Compiles every registered shader now. False when one does not compile, with the compiler's
    // message (shader name and source file included) in `error`; the others stay usable.
    bool CompileShaders(std::string* error);

    // Draws one picture of the current engine into the bound framebuffer (`width` x `height`
    // pixels), the screen letterboxed into `viewport` (the whole framebuffer when empty).
    void Render(int width, int height, RenderViewport viewport = {});

    // The largest rectangle of the screen's shape centred in a framebuffer.
    static RenderViewport Fit(int width, int height, int screenWidth, int screenHeight);

    const RenderStats& lastFrame() const { return m_Stats; }
    GLTextureCache& textures() { return m_Textures; }
    GLMeshCache& meshes() { return m_Meshes; }

private:
    // Which faces a draw keeps: both, or the front ones of a surface turned as built or mirrored.
    enum class Facing { Both, Front, MirroredFront };
    struct Draw {
        const Material* material = nullptr;
        std::shared_ptr<const Mesh> mesh;
        glm::mat4 model{1.0f};
        int subMesh = 0;
        int queue = 2000;
        bool blended = false;
        float distance = 0.0f;
        Facing facing = Facing::Both;
    };

    void RenderCamera(const Camera& camera, bool first, const RenderViewport& viewport,
                      const std::vector<Canvas*>& canvases);
    void DrawMesh(const Draw& draw, const glm::mat4& viewProj, const glm::vec3& cameraPosition);
    // The shader's program for the material's switches; the stand-in when it does not compile.
    const GLProgram& ProgramFor(const std::shared_ptr<Shader>& shader, const Material& material);
    GLShaderVariants& VariantsOf(const std::shared_ptr<Shader>& shader);
    void ApplyMaterial(const Material& material, const Shader* shader, const GLProgram& program);
    void CheckProperties(const Material& material);
    void WarnOnce(const std::string& message);

    GLTextureCache m_Textures;
    GLMeshCache m_Meshes;
    std::unique_ptr<CanvasDrawer> m_Canvas;
    std::unique_ptr<GLProgram> m_Fallback;
    std::map<const Shader*, std::unique_ptr<GLShaderVariants>> m_Programs;
    std::map<const Material*, uint64_t> m_CheckedMaterials;
    std::set<std::string> m_Warned;
    std::vector<Draw> m_Draws;
    RenderStats m_Stats;
    float m_Time = 0.0f;
    glm::vec2 m_PictureScale{1.0f};
};

}  // namespace platform
