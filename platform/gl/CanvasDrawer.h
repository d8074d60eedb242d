// Draws UI canvases: each canvas's graphics in hierarchy order (later siblings on top), images with
// their sprite and fill (radial fills masked per texel), text from the glyph atlas. Canvas groups'
// alpha comes in through the graphics' own geometry.
#pragma once

#include <memory>
#include <vector>

#include <glm/mat4x4.hpp>

namespace platform {

class Canvas;
class Graphic;
class GLProgram;
class GLTextureCache;
class GlyphAtlas;
class Text;
class Image;

// Needs a current GL context, which must outlive it. Main thread only.
class CanvasDrawer {
public:
    explicit CanvasDrawer(GLTextureCache& textures);
    ~CanvasDrawer();
    CanvasDrawer(const CanvasDrawer&) = delete;
    CanvasDrawer& operator=(const CanvasDrawer&) = delete;

    // Draws one canvas and its subtree, except nested canvases with their own sorting (the caller
    // draws those as canvases of their own). `viewProj` maps world positions to clip space;
    // `viewportHeight` is the picture's height in pixels (glyphs are rasterised at the size shown).
    void Draw(const Canvas& canvas, const glm::mat4& viewProj, int viewportHeight);

    int drawCalls() const { return m_DrawCalls; }
    void ResetCounters() { m_DrawCalls = 0; }
    GlyphAtlas& atlas() { return *m_Atlas; }

private:
    struct Vertex {
        float position[3];
        float color[4];
        float uv[2];
        float local[2];
    };
    struct Batch {
        unsigned texture = 0;
        bool coverage = false;
        bool radial = false;
        float fillPivot[2] = {0, 0}, fillStart[2] = {0, 0};
        float fillSpan = 0, fillAmount = 0;
        bool clockwise = true;
    };
    void Visit(const Graphic& graphic, const glm::mat4& viewProj, int viewportHeight);
    void EmitText(const Text& text, const glm::mat4& viewProj, int viewportHeight);
    void EmitGraphic(const Graphic& graphic);
    void Queue(const Batch& batch, const std::vector<Vertex>& vertices);
    void Flush();

    GLTextureCache& m_Textures;
    std::unique_ptr<GLProgram> m_Program;
    std::unique_ptr<GlyphAtlas> m_Atlas;
    unsigned m_Vao = 0, m_Buffer = 0;
    size_t m_BufferCapacity = 0;
    std::vector<Vertex> m_Pending;
    Batch m_PendingBatch;
    int m_DrawCalls = 0;
};

}  // namespace platform
