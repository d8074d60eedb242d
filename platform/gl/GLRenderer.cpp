// Scene passes: cameras, the draw list of each, materials into uniforms, canvases.
#include "platform/gl/GLRenderer.h"

#include <algorithm>
#include <optional>

#include <GLES3/gl3.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/camera/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/gl/BuiltinShaders.h"
#include "platform/gl/CanvasDrawer.h"
#include "platform/gl/GLProgram.h"
#include "platform/gl/GLShaderVariants.h"
#include "platform/log/Log.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/ui/Canvas.h"

namespace platform {

namespace {

// Draws one picture of the current engine into the bound framebuffer. Render clears the target,
// sorts canvases and cameras, lets RenderCamera draw the meshes and canvases each camera sees, and
// then draws the remaining canvases as an overlay. RenderCamera turns renderers into a sorted draw
// list, and DrawMesh takes each entry through ProgramFor and ApplyMaterial to the GL call. The
// passes share GL state such as depth writes, culling and blending, so each one sets what it
// depends on and puts back what the next expects. Texture and mesh caches, warnings and statistics
// are kept in the renderer.
constexpr int kBlendedQueue = 2500;
// One light for every lit surface: from above, a little to the side and from the viewer's side of
// the room (the room camera looks along +z).
const glm::vec3 kLightDirection = glm::normalize(glm::vec3(0.35f, 0.8f, -0.55f));
constexpr float kAmbient = 0.45f;

// The mode and the camera are read from the root canvas, so nested canvases follow their root.
// Null means that no camera draws the canvas as its own: it is an overlay, a world canvas, or a
// camera canvas with no camera set.
Camera* CameraOf(const Canvas& canvas) {
    const Canvas* root = canvas.rootCanvas();
    if (root->renderMode == RenderMode::ScreenSpaceCamera) return root->worldCamera.Get();
    return nullptr;
}

// Whether a renderer's surfaces reach the screen turned over. Our triangles are front-facing
// when clockwise as seen; a mirroring world matrix shows them counter-clockwise. A skinned mesh is
// posed by its bones first, so each bone's pose and bind pose count too; bones that disagree leave
// the mesh partly mirrored, and it then keeps both sides rather than lose half of them.
std::optional<bool> Mirrored(Renderer& renderer, const glm::mat4& model) {
    // The sign of the 3x3 determinant tells whether the matrix mirrors: a scale of (-1, 1, 1)
    // gives a negative one, while (-1, -1, 1) is a rotation and gives a positive one.
    bool mirrored = glm::determinant(glm::mat3(model)) < 0.0f;
    auto* skinned = dynamic_cast<SkinnedMeshRenderer*>(&renderer);
    if (!skinned || !skinned->sharedMesh()) return mirrored;
    const std::vector<glm::mat4>& bindposes = skinned->sharedMesh()->bindposes();
    const glm::mat4 worldToSelf = skinned->transform().worldToLocalMatrix();
    std::optional<bool> bonesMirrored;
    const std::vector<Transform*> bones = skinned->bones();
    for (size_t i = 0; i < bones.size() && i < bindposes.size(); ++i) {
        if (!bones[i]) continue;
        // Taken relative to the renderer's own transform, so the model matrix's mirroring is not
        // counted twice.
        const bool m = glm::determinant(glm::mat3(worldToSelf * bones[i]->localToWorldMatrix() * bindposes[i])) < 0.0f;
        if (bonesMirrored && *bonesMirrored != m) return std::nullopt;
        bonesMirrored = m;
    }
    // Two mirrorings cancel out: a mirrored model with mirrored bones is seen the right way round.
    // With no usable bones the model matrix alone decides.
    return bonesMirrored && *bonesMirrored ? !mirrored : mirrored;
}

}  // namespace

// Needs a current GL context, since the fallback program is built at once. The canvas drawer keeps
// a reference to m_Textures, so both use one texture cache.
GLRenderer::GLRenderer() {
    std::string error;
    m_Fallback = GLProgram::Build("fallback", builtin::kFallbackVertex, builtin::kFallbackFragment, "", "", &error);
    if (!m_Fallback) Log::Error(error);
    m_Canvas = std::make_unique<CanvasDrawer>(m_Textures);
}

// Defined here, where the owned GL classes are complete types, as deleting them through unique_ptr
// requires.
GLRenderer::~GLRenderer() = default;

// Finds the largest centred rectangle with the screen's proportions. For an 800x480 target and a
// 540x960 screen the scale is min(1.48, 0.5) = 0.5, which gives 270x480 at x = (800 - 270) / 2 =
// 265, y = 0. With any size at or below zero there is nothing to scale, and the whole target is
// returned.
RenderViewport GLRenderer::Fit(int width, int height, int screenWidth, int screenHeight) {
    if (width <= 0 || height <= 0 || screenWidth <= 0 || screenHeight <= 0) return {0, 0, std::max(width, 0), std::max(height, 0)};
    const double scale = std::min(static_cast<double>(width) / screenWidth, static_cast<double>(height) / screenHeight);
    // Rounds to the nearest pixel; the clamp keeps a very thin picture at least one pixel wide and
    // never wider than the target.
    const int w = std::clamp(static_cast<int>(screenWidth * scale + 0.5), 1, width);
    const int h = std::clamp(static_cast<int>(screenHeight * scale + 0.5), 1, height);
    return {(width - w) / 2, (height - h) / 2, w, h};
}

// Goes through all shaders even after a failure, so every one gets its two builds tried, but
// reports only the first reason.
bool GLRenderer::CompileShaders(std::string* error) {
    bool ok = true;
    for (const auto& shader : Shader::All()) {
        // The full source and the one with every switch off: between them every line compiles.
        GLShaderVariants& variants = VariantsOf(shader);
        for (const uint32_t key : {variants.AllOn(), 0u}) {
            std::string why;
            if (!variants.Get(key, &why) && ok) {
                ok = false;
                if (error) *error = why;
            }
        }
    }
    return ok;
}

// The table is keyed by the shader's address, so Serves is asked whether an entry found there
// still fits this shader. If not, the entry is replaced and its programs are destroyed; do not
// hold the returned reference beyond the draw.
GLShaderVariants& GLRenderer::VariantsOf(const std::shared_ptr<Shader>& shader) {
    auto& entry = m_Programs[shader.get()];
    if (!entry || !entry->Serves(shader)) entry = std::make_unique<GLShaderVariants>(shader);
    return *entry;
}

// Picks the variant that matches the material's switches. Without a shader, or when the variant
// does not build, the fallback program is used so that the mesh still shows.
const GLProgram& GLRenderer::ProgramFor(const std::shared_ptr<Shader>& shader, const Material& material) {
    if (!shader) return *m_Fallback;
    GLShaderVariants& variants = VariantsOf(shader);
    std::string error;
    if (const GLProgram* program = variants.Get(variants.KeyOf(material), &error)) return *program;
    WarnOnce(error + "; its materials are drawn plain");
    return *m_Fallback;
}

// The set holds whole messages, so the same text is logged once in this renderer's life, however
// many frames repeat it.
void GLRenderer::WarnOnce(const std::string& message) {
    if (m_Warned.insert(message).second) Log::Error(message);
}

void GLRenderer::CheckProperties(const Material& material) {
    if (m_CheckedMaterials.size() > 4096) m_CheckedMaterials.clear();  // forget materials long gone
    auto [it, fresh] = m_CheckedMaterials.try_emplace(&material, material.version());
    // An unchanged version means these properties were already checked, which keeps the scan below
    // out of most frames. A new material or a new version goes on.
    if (!fresh && it->second == material.version()) return;
    it->second = material.version();
    const Shader* shader = material.shader().get();
    if (!shader) {
        WarnOnce("material \"" + material.name + "\" has no shader; it is drawn plain");
        return;
    }
    for (const std::string& property : material.GetSetPropertyNames())
        if (!shader->FindProperty(property))
            WarnOnce("shader " + shader->name() + " has no property \"" + property + "\" (set by material \"" +
                     material.name + "\"); it does not show");
}

// Writes the material into `program`, which must already be in use because glUniform calls act on
// the current program. Texture units are handed out from 0 in property order, and only to samplers
// the program really has.
void GLRenderer::ApplyMaterial(const Material& material, const Shader* shader, const GLProgram& program) {
    int unit = 0;
    auto bindTexture = [&](const std::string& name) {
        const int location = program.Location(name);
        if (location < 0) return;
        // Uploads bind on the active unit: select this property's unit first, so a fresh upload
        // never replaces the texture bound to the unit before it.
        glActiveTexture(GL_TEXTURE0 + unit);
        const auto texture = material.GetTexture(name);
        unsigned id = texture ? m_Textures.Get(texture) : 0;
        // Unbound: the property's declared default colour; the main texture reads white when it
        // declares none (the material's colour alone).
        if (!id) {
            const ShaderProperty* declared = shader ? shader->FindProperty(name) : nullptr;
            const glm::vec4 fallback = declared ? declared->defaultValue : glm::vec4(0.0f);
            // A declared default of all zeros is handled like no declaration: white for _MainTex,
            // transparent for other textures.
            if (fallback == glm::vec4(0.0f))
                id = name == "_MainTex" ? m_Textures.White() : m_Textures.Transparent();
            else
                id = m_Textures.Solid(Color32::FromColor(fallback));
        }
        glBindTexture(GL_TEXTURE_2D, id);
        glUniform1i(location, unit);
        ++unit;
        // Tiling travels in a companion uniform, for example "_MainTex_ST", with the scale in xy
        // and the offset in zw.
        const int st = program.Location(name + "_ST");
        if (st >= 0) {
            const glm::vec2 scale = material.GetTextureScale(name), offset = material.GetTextureOffset(name);
            glUniform4f(st, scale.x, scale.y, offset.x, offset.y);
        }
    };
    // The fallback does not know the shader's properties, so it gets only the main texture and
    // colour.
    if (!shader || &program == m_Fallback.get()) {
        bindTexture("_MainTex");
        const glm::vec4 color = material.GetColor("_Color");
        glUniform4fv(program.Location("_Color"), 1, glm::value_ptr(color));
        return;
    }
    for (const ShaderProperty& p : shader->properties()) {
        if (p.type == ShaderPropertyType::Texture) {
            bindTexture(p.name);
            continue;
        }
        const int location = program.Location(p.name);
        // Properties the linked variant does not use have no location, so their values are not
        // fetched.
        if (location < 0) continue;
        switch (p.type) {
            case ShaderPropertyType::Float: glUniform1f(location, material.GetFloat(p.name)); break;
            case ShaderPropertyType::Color: glUniform4fv(location, 1, glm::value_ptr(material.GetColor(p.name))); break;
            case ShaderPropertyType::Vector: glUniform4fv(location, 1, glm::value_ptr(material.GetVector(p.name))); break;
            case ShaderPropertyType::Matrix: {
                const glm::mat4 m = material.GetMatrix(p.name);
                glUniformMatrix4fv(location, 1, GL_FALSE, glm::value_ptr(m));
                break;
            }
            case ShaderPropertyType::Texture: break;
        }
    }
}

void GLRenderer::Render(int width, int height, RenderViewport viewport) {
    Engine* engine = Engine::TryCurrent();
    const int screenWidth = engine ? engine->screenWidth() : width;
    const int screenHeight = engine ? engine->screenHeight() : height;
    // A viewport without area asks for the letterboxed default.
    if (viewport.width <= 0 || viewport.height <= 0) viewport = Fit(width, height, screenWidth, screenHeight);
    m_Stats = RenderStats{};
    m_Textures.counters() = {};
    m_Meshes.counters() = {};
    m_Canvas->ResetCounters();
    m_Time = engine ? static_cast<float>(engine->realtimeSinceStartup()) : 0.0f;

    // Letterbox bars, then everything inside the viewport only.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 1);
    // glClear leaves depth untouched while depth writes are off, so they are turned on first.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Without an engine the picture is just black; the counters above are already reset, so the
    // statistics read zero draws.
    if (!engine) return;
    glViewport(viewport.x, viewport.y, viewport.width, viewport.height);
    glScissor(viewport.x, viewport.y, viewport.width, viewport.height);
    // glClear ignores the viewport but obeys the scissor, so the scissor keeps the first camera's
    // background colour out of the bars.
    glEnable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);  // on only for the single-sided surfaces of a camera's draw list

    Canvas::ForceUpdateCanvases();
    std::vector<Canvas*> canvases;
    // Nested canvases without their own sorting are left out, because they are drawn as part of
    // the canvas above them; listing them too would draw them twice.
    for (Canvas* c : Canvas::EnabledCanvases())
        if (c->gameObject().activeInHierarchy() && (c->isRootCanvas() || c->overrideSorting())) canvases.push_back(c);
    // Lower orders come first and so end up underneath. Equal sorting orders fall back to
    // renderOrder, and the stable sort keeps the remaining ties from changing places.
    std::stable_sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) {
        if (a->effectiveSortingOrder() != b->effectiveSortingOrder()) return a->effectiveSortingOrder() < b->effectiveSortingOrder();
        return a->renderOrder() < b->renderOrder();
    });

    std::vector<Camera*> cameras = Camera::allCameras();
    std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) { return a->depth() < b->depth(); });
    // The camera with the lowest depth comes first and is the one that clears colour; the others
    // draw over its picture.
    for (size_t i = 0; i < cameras.size(); ++i) RenderCamera(*cameras[i], i == 0, viewport, canvases);

    // Maps the engine's screen size to the whole viewport, so overlay positions are in screen
    // units whatever the picture's size. At half scale, x = 540 on a 540 wide screen still lands
    // on the right edge.
    const glm::mat4 overlay = glm::ortho(0.0f, static_cast<float>(screenWidth), 0.0f, static_cast<float>(screenHeight), -100000.0f, 100000.0f);
    for (Canvas* c : canvases) {
        // Takes what the camera loop does not handle. A camera canvas with no camera set also
        // lands here and is drawn as an overlay.
        if (c->rootCanvas()->renderMode == RenderMode::WorldSpace || CameraOf(*c)) continue;
        m_Canvas->Draw(*c, overlay, viewport.height);
    }
    // Leaves scissor, blending and depth writes in GL's default state for whoever draws next.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);

    m_Textures.Collect();
    m_Meshes.Collect();
    m_Stats.cameras = static_cast<int>(cameras.size());
    // Added rather than assigned, because DrawMesh has already counted the mesh draws here.
    m_Stats.drawCalls += m_Canvas->drawCalls();
    m_Stats.textureUploads = m_Textures.counters().textureUploads;
    m_Stats.meshUploads = m_Meshes.counters().meshUploads;
}

void GLRenderer::RenderCamera(const Camera& camera, bool first, const RenderViewport& viewport,
                              const std::vector<Canvas*>& canvases) {
    (void)viewport;
    // Later cameras keep the colours and clear only depth, so their meshes cover the earlier
    // picture instead of being hidden by its depths.
    if (first) {
        const glm::vec4 bg = camera.backgroundColor();
        glClearColor(bg.r, bg.g, bg.b, 1.0f);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    const glm::mat4 viewProj = camera.projectionMatrix() * camera.worldToCameraMatrix();
    const glm::vec3 eye = camera.transform().position();
    const int mask = camera.cullingMask();

    // Refilled for each camera, since culling, distances and therefore the order depend on it.
    m_Draws.clear();
    for (Renderer* r : Engine::Current().FindObjectsOfType<Renderer>()) {
        // A renderer is kept when the bit of its layer is set in the camera's mask: layer 5 tests
        // bit 32. The & 31 keeps the shift within an int.
        if (!r->enabled() || !(mask & (1 << (r->gameObject().layer() & 31)))) continue;
        const auto& materials = r->sharedMaterials();
        if (materials.empty()) continue;
        std::shared_ptr<const Mesh> mesh = r->CurrentMesh();
        if (!mesh || mesh->triangles().empty()) continue;
        const glm::mat4 model = r->transform().localToWorldMatrix();
        // One distance per renderer, from the eye to the centre of its bounds; all its sub-meshes
        // share it when sorting.
        const float distance = glm::length(r->bounds().center - eye);
        std::optional<std::optional<bool>> mirrored;  // worked out for the first single-sided sub-mesh
        // A mesh without sub-meshes is drawn as one. Sub-meshes beyond the material list are not
        // drawn.
        const int subMeshes = std::max(1, mesh->subMeshCount());
        for (int s = 0; s < subMeshes && s < static_cast<int>(materials.size()); ++s) {
            const Material* material = materials[static_cast<size_t>(s)].get();
            if (!material) continue;
            CheckProperties(*material);
            const Shader* shader = material->shader().get();
            Draw d;
            d.material = material;
            d.mesh = mesh;
            d.model = model;
            d.subMesh = s;
            d.distance = distance;
            // The material's own queue wins unless it is negative, then the shader's, then 2000.
            // With -1 on the material and 3000 on the shader the result is 3000, which counts as
            // blended because it is at least 2500.
            d.queue = material->renderQueue >= 0 ? material->renderQueue : shader ? shader->renderQueue : 2000;
            d.blended = d.queue >= kBlendedQueue;
            if (!material->doubleSided) {
                if (!mirrored) mirrored = Mirrored(*r, model);
                // Empty when the bones disagree; facing then keeps its initial value. The outer
                // optional only says whether Mirrored has been called yet for this renderer.
                if (*mirrored) d.facing = **mirrored ? Facing::MirroredFront : Facing::Front;
            }
            if (shader && shader->FindProperty("_Fade")) {
                const float fade = material->GetFloat("_Fade");
                if (fade <= 0.001f) continue;  // faded out completely
                // A partly faded surface needs blending even in an opaque queue. At 0.5 with queue
                // 2000 it moves to the blended group but keeps its queue, so it is drawn before
                // blended surfaces of queue 3000 at any distance.
                d.blended = d.blended || fade < 0.999f;
            }
            m_Draws.push_back(std::move(d));
        }
    }
    // Opaque near to far (less overdraw), blended far to near (each covers what is behind it).
    std::stable_sort(m_Draws.begin(), m_Draws.end(), [](const Draw& a, const Draw& b) {
        // Opaque draws go first so that their depth is in place when blended ones are tested
        // against it. The queue outranks distance in both groups.
        if (a.blended != b.blended) return !a.blended;
        if (a.queue != b.queue) return a.queue < b.queue;
        return a.blended ? a.distance > b.distance : a.distance < b.distance;
    });
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    bool blending = false;
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    // Matches the culling state set just above. The loop changes GL state only when a draw differs
    // from the one before it, so these two variables must always mirror what GL has.
    Facing facing = Facing::Both;
    for (const Draw& d : m_Draws) {
        if (d.facing != facing) {
            // Leaving Both turns culling on; a change between Front and MirroredFront only swaps
            // which winding counts as the front.
            if (facing == Facing::Both) {
                glEnable(GL_CULL_FACE);
                glCullFace(GL_BACK);
            }
            if (d.facing == Facing::Both) glDisable(GL_CULL_FACE);
            else glFrontFace(d.facing == Facing::Front ? GL_CW : GL_CCW);
            facing = d.facing;
        }
        if (d.blended != blending) {
            blending = d.blended;
            if (blending) {
                glEnable(GL_BLEND);
                // Alpha is accumulated with its own factors so that blending does not thin out an
                // opaque picture: source alpha 0.5 over 1 gives 0.5 + 1 * 0.5 = 1, where the
                // colour factors would give 0.75.
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                // Blended surfaces are still tested against depth but do not write it, so they
                // cannot hide one another.
                glDepthMask(GL_FALSE);
            } else {
                glDisable(GL_BLEND);
                glDepthMask(GL_TRUE);
            }
        }
        DrawMesh(d, viewProj, eye);
    }
    // Undoes the mesh pass before the canvases: no culling, GL's default winding, depth writes on
    // and no depth test.
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);

    for (Canvas* c : canvases) {
        const Canvas* root = c->rootCanvas();
        const bool inFront = CameraOf(*c) == &camera;
        // The render mode comes from the root, but the layer is the canvas's own. A world canvas
        // is drawn by each camera whose mask includes that layer, a camera canvas only by its own
        // camera.
        const bool inWorld = root->renderMode == RenderMode::WorldSpace && (mask & (1 << (c->gameObject().layer() & 31)));
        if (inFront || inWorld) m_Canvas->Draw(*c, viewProj, viewport.height);
    }
}

void GLRenderer::DrawMesh(const Draw& d, const glm::mat4& viewProj, const glm::vec3& cameraPosition) {
    const GLMesh* gl = m_Meshes.Get(d.mesh);
    // Nothing to draw, so no program is chosen and no draw is counted.
    if (!gl || gl->indexCount == 0) return;
    const auto& shaderRef = d.material->shader();
    const GLProgram& program = ProgramFor(shaderRef, *d.material);
    glUseProgram(program.id());
    auto setMat4 = [&](const char* name, const glm::mat4& m) {
        // Variants may lack any of these uniforms, so each one is set only where the program has
        // it.
        if (int l = program.Location(name); l >= 0) glUniformMatrix4fv(l, 1, GL_FALSE, glm::value_ptr(m));
    };
    setMat4("uModel", d.model);
    setMat4("uViewProj", viewProj);
    if (int l = program.Location("uNormalMatrix"); l >= 0) {
        // The inverse transpose keeps normals at right angles to the surface under uneven scale: a
        // scale of (2, 1, 1) multiplies the normal's x by 0.5. The result is not unit length.
        const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(d.model)));
        glUniformMatrix3fv(l, 1, GL_FALSE, glm::value_ptr(normal));
    }
    if (int l = program.Location("uCameraPos"); l >= 0) glUniform3fv(l, 1, glm::value_ptr(cameraPosition));
    if (int l = program.Location("uLightDir"); l >= 0) glUniform3fv(l, 1, glm::value_ptr(kLightDirection));
    if (int l = program.Location("uAmbient"); l >= 0) glUniform1f(l, kAmbient);
    if (int l = program.Location("uTime"); l >= 0) glUniform1f(l, m_Time);
    ApplyMaterial(*d.material, shaderRef.get(), program);

    // Without sub-meshes the whole index buffer is drawn, three indices to a triangle.
    int first = 0, count = gl->indexCount / 3;
    if (d.mesh->subMeshCount() > 0) {
        const Mesh::SubMesh sub = d.mesh->GetSubMesh(d.subMesh);
        first = sub.firstTriangle;
        count = sub.triangleCount;
    }
    if (count <= 0) return;
    glBindVertexArray(gl->vao);
    // The last argument is a byte offset into the index buffer bound to the vertex array. With
    // first = 10 and count = 4 it draws 12 indices from byte 10 * 3 * 4 = 120.
    glDrawElements(GL_TRIANGLES, count * 3, GL_UNSIGNED_INT, reinterpret_cast<void*>(static_cast<uintptr_t>(first) * 3 * sizeof(int)));
    // Unbound so that later index buffer bindings do not change this mesh's vertex array.
    glBindVertexArray(0);
    ++m_Stats.drawCalls;
}

}  // namespace platform
