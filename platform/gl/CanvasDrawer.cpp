// UI drawing. Graphics are turned into world-space triangles on the CPU and drawn in batches that
// share a texture; a radial fill or a change of texture closes a batch.
#include "platform/gl/CanvasDrawer.h"

#include <cmath>
#include <string>

#include <GLES3/gl3.h>
#include <glm/glm.hpp>

#include "platform/core/GameObject.h"
#include "platform/gl/BuiltinShaders.h"
#include "platform/gl/GLProgram.h"
#include "platform/gl/GLResources.h"
#include "platform/gl/GlyphAtlas.h"
#include "platform/log/Log.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace platform {

namespace {

// Where a radial fill turns around, where it starts and how far it sweeps, in the rectangle's
// 0..1 space. Origins: Radial90 corners 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right;
// Radial180 edges 0 bottom, 1 left, 2 top, 3 right; Radial360 0 bottom, 1 right, 2 top, 3 left.
void RadialSetup(const Image& image, glm::vec2& pivot, glm::vec2& start, float& span) {
    // C++ keeps the sign in %, so the second step is needed for negative values: -1 becomes 3, and
    // 5 becomes 1.
    const int origin = ((image.fillOrigin % 4) + 4) % 4;
    auto rotate = [](glm::vec2 v, float degrees) {
        const float r = glm::radians(degrees);
        return glm::vec2(v.x * std::cos(r) - v.y * std::sin(r), v.x * std::sin(r) + v.y * std::cos(r));
    };
    // A clockwise sweep starts at the counter-clockwise edge of the sector, and the other way round.
    const float side = image.fillClockwise ? 1.0f : -1.0f;
    switch (image.fillMethod) {
        case Image::FillMethod::Radial90: {
            static const glm::vec2 corners[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
            pivot = corners[origin];
            const glm::vec2 inward = glm::normalize(glm::vec2(0.5f) - pivot);
            // For corner 0 the inward direction points at 45 degrees. Clockwise adds 45 and starts
            // straight up, sweeping down to the right; counter-clockwise starts at the right and
            // sweeps up.
            start = rotate(inward, 45.0f * side);
            span = glm::half_pi<float>();
            break;
        }
        case Image::FillMethod::Radial180: {
            static const glm::vec2 edges[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
            pivot = edges[origin];
            const glm::vec2 inward = glm::normalize(glm::vec2(0.5f) - pivot);
            // For the bottom edge inward is up, so a clockwise fill starts pointing left and
            // sweeps over the top to the right.
            start = rotate(inward, 90.0f * side);
            span = glm::pi<float>();
            break;
        }
        // A full circle has no sector edges, so the origin gives the start direction itself and
        // only the shader's direction flag differs between the two ways round.
        default: {
            static const glm::vec2 directions[4] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
            pivot = glm::vec2(0.5f);
            start = directions[origin];
            span = glm::two_pi<float>();
            break;
        }
    }
}

// Fills by another method need no mask here and are drawn as whatever triangles PopulateMesh
// returns.
bool IsRadial(const Image& image) {
    return image.type == Image::Type::Filled && (image.fillMethod == Image::FillMethod::Radial90 ||
                                                 image.fillMethod == Image::FillMethod::Radial180 ||
                                                 image.fillMethod == Image::FillMethod::Radial360);
}

}  // namespace

// Needs a current GL context. If the program fails to build, the error is logged and Draw does
// nothing, but the buffer objects are still created.
CanvasDrawer::CanvasDrawer(GLTextureCache& textures) : m_Textures(textures) {
    std::string error;
    m_Program = GLProgram::Build("UI", builtin::kUIVertex, builtin::kUIFragment, "", "", &error);
    if (!m_Program) Log::Error(error);
    m_Atlas = std::make_unique<GlyphAtlas>();
    glGenVertexArrays(1, &m_Vao);
    glGenBuffers(1, &m_Buffer);
    // The vertex array remembers the layout set below together with the buffer each attribute
    // reads, so Flush only has to bind it. The component counts and offsets must match Vertex.
    glBindVertexArray(m_Vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_Buffer);
    const GLsizei stride = sizeof(Vertex);
    glEnableVertexAttribArray(kAttribPosition);
    glVertexAttribPointer(kAttribPosition, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(kAttribColor);
    glVertexAttribPointer(kAttribColor, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, color)));
    glEnableVertexAttribArray(kAttribUV);
    glVertexAttribPointer(kAttribUV, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(kAttribLocal);
    glVertexAttribPointer(kAttribLocal, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, local)));
    glBindVertexArray(0);
}

// The GL context must still be current here.
CanvasDrawer::~CanvasDrawer() {
    glDeleteBuffers(1, &m_Buffer);
    glDeleteVertexArrays(1, &m_Vao);
}

// Walks the canvas tree, collecting triangles into the pending batch and drawing whenever a batch
// closes. The depth and blend state set here is not restored on return.
void CanvasDrawer::Draw(const Canvas& canvas, const glm::mat4& viewProj, int viewportHeight) {
    if (!m_Program) return;
    glUseProgram(m_Program->id());
    glUniformMatrix4fv(m_Program->Location("uViewProj"), 1, GL_FALSE, &viewProj[0][0]);
    glUniform1i(m_Program->Location("uTexture"), 0);
    // Without depth testing, draw order alone decides what covers what, so batching must never
    // reorder graphics.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    // Alpha uses a source factor of ONE so that a target's coverage is kept: alpha 0.5 over an
    // opaque pixel gives 0.5 + 0.5 = 1, where SRC_ALPHA would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    // Depth first in child order; a nested canvas with its own sorting is drawn by the caller.
    struct Walker {
        CanvasDrawer& self;
        const glm::mat4& viewProj;
        int viewportHeight;
        // top is true only for the canvas being drawn, so its own overrideSorting does not make it
        // skip itself.
        void Walk(const Transform& t, bool top) {
            const GameObject& object = t.gameObject();
            // Returning here hides the whole subtree. activeSelf is enough because the ancestors
            // were tested on the way down, and those above the canvas by activeInHierarchy before
            // the walk.
            if (!object.activeSelf() || object.IsDestroying()) return;
            if (!top) {
                if (Canvas* nested = object.GetComponent<Canvas>();
                    nested && nested->isActiveAndEnabled() && nested->overrideSorting())
                    return;
            }
            // An object's own graphics come before its children's, so children appear on top.
            for (Graphic* g : object.GetComponents<Graphic>())
                if (g->isActiveAndEnabled()) self.Visit(*g, viewProj, viewportHeight);
            for (const Transform* child : t.children()) Walk(*child, false);
        }
    } walker{*this, viewProj, viewportHeight};
    if (canvas.gameObject().activeInHierarchy()) walker.Walk(canvas.transform(), true);
    // The last batch has nothing after it to close it, and it must be drawn while this canvas's
    // uViewProj is set.
    Flush();
}

void CanvasDrawer::Visit(const Graphic& graphic, const glm::mat4& viewProj, int viewportHeight) {
    if (const auto* text = dynamic_cast<const Text*>(&graphic)) {
        EmitText(*text, viewProj, viewportHeight);
    } else {
        EmitGraphic(graphic);
    }
}

void CanvasDrawer::EmitGraphic(const Graphic& graphic) {
    std::vector<UIVertex> geometry;
    graphic.PopulateMesh(geometry);
    if (geometry.empty()) return;
    Batch batch;
    // The default for graphics with no sprite texture: the shader multiplies colour by texel, so
    // white leaves the vertex colour as it is.
    batch.texture = m_Textures.White();
    glm::vec2 rectMin(0.0f), rectSize(1.0f);
    if (const RectTransform* rt = graphic.rectTransform()) {
        const Rect r = rt->rect();
        rectMin = r.min();
        // The lower bound keeps the division below from hitting zero when the rectangle has no
        // width or height.
        rectSize = glm::max(r.size(), glm::vec2(1e-6f));
    }
    if (const auto* image = dynamic_cast<const Image*>(&graphic)) {
        if (image->sprite() && image->sprite()->texture) batch.texture = m_Textures.Get(image->sprite()->texture);
        if (IsRadial(*image)) {
            glm::vec2 pivot, start;
            RadialSetup(*image, pivot, start, batch.fillSpan);
            batch.radial = true;
            batch.fillPivot[0] = pivot.x;
            batch.fillPivot[1] = pivot.y;
            batch.fillStart[0] = start.x;
            batch.fillStart[1] = start.y;
            batch.fillAmount = image->fillAmount();
            batch.clockwise = image->fillClockwise;
        }
    }
    const glm::mat4 toWorld = graphic.transform().localToWorldMatrix();
    std::vector<Vertex> vertices;
    vertices.reserve(geometry.size());
    bool visible = false;
    for (const UIVertex& v : geometry) {
        // Transforming on the CPU lets graphics with different transforms share one draw call.
        const glm::vec4 p = toWorld * glm::vec4(v.position, 1.0f);
        // Maps the rectangle to 0..1, the space in which RadialSetup gives its pivot and start.
        const glm::vec2 local = (glm::vec2(v.position) - rectMin) / rectSize;
        visible = visible || v.color.a > 0.0f;
        vertices.push_back({{p.x, p.y, p.z}, {v.color.r, v.color.g, v.color.b, v.color.a}, {v.uv.x, v.uv.y}, {local.x, local.y}});
    }
    // A graphic whose vertices are all transparent is dropped, so it cannot break up a batch
    // either.
    if (visible) Queue(batch, vertices);
}

void CanvasDrawer::EmitText(const Text& text, const glm::mat4& viewProj, int viewportHeight) {
    if (text.text().empty() || text.fontSize <= 0) return;
    glm::vec4 color = text.color();
    color.a *= CanvasGroup::AlphaOf(text.gameObject());
    if (color.a <= 0.0f) return;
    const glm::mat4 toWorld = text.transform().localToWorldMatrix();
    // Pixels of the picture per local unit, vertically: glyphs are rasterised at the size they show.
    const glm::mat4 toClip = viewProj * toWorld;
    // Projects the local origin and a point one unit above it. Their distance in clip space, times
    // half the viewport height, is pixels per unit: 0.004 at a height of 1000 gives 2.
    const glm::vec4 o = toClip * glm::vec4(0, 0, 0, 1), up = toClip * glm::vec4(0, 1, 0, 1);
    float perUnit = 1.0f;
    if (std::abs(o.w) > 1e-9f && std::abs(up.w) > 1e-9f)
        perUnit = std::abs(up.y / up.w - o.y / o.w) * 0.5f * static_cast<float>(viewportHeight);
    // Font size 20 at 2 pixels per unit is rasterised at 40, and toLocal becomes 0.5 to bring
    // glyph pixels back to local units. Past the 256 limit the glyphs are stretched by toLocal
    // instead.
    const int pixelSize = std::clamp(static_cast<int>(std::lround(text.fontSize * perUnit)), 1, 256);
    const float toLocal = static_cast<float>(text.fontSize) / static_cast<float>(pixelSize);

    const Font& font = *text.font();
    const float ascent = font.Ascent(static_cast<float>(text.fontSize));
    const std::vector<TextGlyph> layout = text.Layout();
    Batch batch;
    batch.coverage = true;
    // Fetching a glyph can reset the atlas, which makes texture coordinates taken earlier in the
    // same pass stale. A changed reset count therefore discards this pass's vertices and builds
    // them again. If the second pass sees a reset too, the label is not queued.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int resets = m_Atlas->resets();
        std::vector<Vertex> vertices;
        for (const TextGlyph& g : layout) {
            if (g.codePoint == U' ') continue;
            const GlyphAtlas::Glyph glyph = m_Atlas->Get(font, g.codePoint, pixelSize);
            if (glyph.empty) continue;
            // y points up, so the baseline lies one ascent below the top of the glyph's layout
            // box.
            const float baseline = g.max.y - ascent;
            // Glyph offsets and sizes are in atlas pixels: with toLocal 0.5, left 2 and width 10
            // start the quad 1 unit in and make it 5 wide.
            const float x0 = g.min.x + glyph.left * toLocal, x1 = x0 + glyph.width * toLocal;
            const float y1 = baseline + glyph.top * toLocal, y0 = y1 - glyph.height * toLocal;
            auto corner = [&](float x, float y, float u, float v) {
                const glm::vec4 p = toWorld * glm::vec4(x, y, 0, 1);
                vertices.push_back({{p.x, p.y, p.z}, {color.r, color.g, color.b, color.a}, {u, v}, {0, 0}});
            };
            const glm::vec2 t0 = glyph.uvTopLeft, t1 = glyph.uvBottomRight;
            // Two triangles sharing a diagonal. The upper edge y1 takes the v of uvTopLeft and the
            // lower edge y0 that of uvBottomRight, which keeps the glyph upright.
            corner(x0, y0, t0.x, t1.y);
            corner(x0, y1, t0.x, t0.y);
            corner(x1, y1, t1.x, t0.y);
            corner(x1, y1, t1.x, t0.y);
            corner(x1, y0, t1.x, t1.y);
            corner(x0, y0, t0.x, t1.y);
        }
        if (m_Atlas->resets() != resets) {
            // The atlas filled up while this label was laid out: queued text refers to the old atlas.
            Flush();
            continue;
        }
        batch.texture = m_Atlas->Texture();
        if (!vertices.empty()) Queue(batch, vertices);
        return;
    }
}

void CanvasDrawer::Queue(const Batch& batch, const std::vector<Vertex>& vertices) {
    // Only the latest batch can grow, which preserves draw order: textures A, A, B, A take three
    // draws, not two. Radial fills never merge, since their pivot, start and amount are uniforms
    // for the whole draw.
    const bool same = !m_Pending.empty() && !batch.radial && !m_PendingBatch.radial &&
                      batch.texture == m_PendingBatch.texture && batch.coverage == m_PendingBatch.coverage;
    // Flush reads m_PendingBatch, so it must run before the new batch replaces it.
    if (!same) Flush();
    m_PendingBatch = batch;
    m_Pending.insert(m_Pending.end(), vertices.begin(), vertices.end());
}

// Relies on Draw having made the program current and set its shared uniforms. With nothing pending
// it does no GL work.
void CanvasDrawer::Flush() {
    if (m_Pending.empty()) return;
    const Batch& b = m_PendingBatch;
    // Glyph texels are uploaded when the atlas texture is asked for, after the glyphs were added.
    const unsigned texture = b.coverage ? m_Atlas->Texture() : b.texture;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glUniform1i(m_Program->Location("uCoverage"), b.coverage ? 1 : 0);
    // Set for every batch, because uniforms keep their value and a radial mask would otherwise
    // carry over to the next plain batch.
    glUniform1i(m_Program->Location("uRadial"), b.radial ? 1 : 0);
    if (b.radial) {
        glUniform2fv(m_Program->Location("uFillPivot"), 1, b.fillPivot);
        glUniform2fv(m_Program->Location("uFillStart"), 1, b.fillStart);
        glUniform1f(m_Program->Location("uFillSpan"), b.fillSpan);
        glUniform1f(m_Program->Location("uFillAmount"), b.fillAmount);
        glUniform1i(m_Program->Location("uFillClockwise"), b.clockwise ? 1 : 0);
    }
    glBindVertexArray(m_Vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_Buffer);
    const size_t bytes = m_Pending.size() * sizeof(Vertex);
    if (bytes > m_BufferCapacity) {
        // At least doubling keeps reallocations rare: from 1000 bytes, a need for 1200 allocates
        // 2000, and a need for 3000 allocates 3000.
        m_BufferCapacity = std::max(bytes, m_BufferCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_BufferCapacity), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), m_Pending.data());
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(m_Pending.size()));
    glBindVertexArray(0);
    ++m_DrawCalls;
    // An empty list is also what tells Queue to start a new batch.
    m_Pending.clear();
}

}  // namespace platform
