// The paint canvas: target set-up at start, the four paint operations, baking at destroy.
#include "platform/paint/PaintCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/log/Log.h"
#include "platform/paint/PaintStamp.h"
#include "platform/paint/SurfacePoint.h"
#include "platform/physics/RaycastHit.h"
#include "platform/render/Graphics.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/Texture2D.h"

namespace platform {

namespace {

// A world point counts as on the surface within this share of the mesh's largest extent.
constexpr float kOnSurfaceTolerance = 0.01f;

}  // namespace

// A skinned renderer wins when the object carries both kinds. The result is null when it has
// neither, so callers test it before use.
Renderer* PaintCanvas::FindRenderer() const {
    if (auto* skinned = GetComponent<SkinnedMeshRenderer>()) return skinned;
    return GetComponent<MeshRenderer>();
}

void PaintCanvas::Start() { Initialize(); }

// Runs from Start or from the first Stamp, whichever comes first. The flag is set before any
// check, so a failed set-up is not tried again and its warnings appear once. Sets added to
// paintSets afterwards get no target.
void PaintCanvas::Initialize() {
    if (m_Initialized) return;
    m_Initialized = true;
    Renderer* renderer = FindRenderer();
    if (!renderer) {
        Log::Warning("PaintCanvas on '" + gameObject().name() + "': no mesh renderer on the object");
        return;
    }
    const auto& materials = renderer->materials();
    for (const PaintSet& set : paintSets) {
        // The switch is read here only; turning it on or off after set-up changes nothing.
        if (!set.useMainPaint) continue;
        // The range tests come first so that the slot is read only when the index is valid; the
        // last test catches an empty slot.
        if (set.materialIndex < 0 || static_cast<size_t>(set.materialIndex) >= materials.size() ||
            !materials[static_cast<size_t>(set.materialIndex)]) {
            Log::Warning("PaintCanvas on '" + gameObject().name() + "': no material in slot " +
                         std::to_string(set.materialIndex));
            continue;
        }
        const auto& material = materials[static_cast<size_t>(set.materialIndex)];
        std::shared_ptr<Texture> original = material->GetTexture(set.mainTextureName);
        if (!original || original->PixelCount() == 0) {
            Log::Warning("PaintCanvas on '" + gameObject().name() + "': material '" + material->name +
                         "' has no texture in '" + set.mainTextureName + "'");
            continue;
        }
        // Two sets naming the same property of the same material share one target.
        bool duplicate = std::any_of(m_Targets.begin(), m_Targets.end(), [&](const Target& t) {
            return t.material == material && t.set.mainTextureName == set.mainTextureName;
        });
        // The material is compared by pointer, so two slots holding the same material count as
        // one. Without this skip, the second set would take the first set's render target for its
        // original texture and replace it on the material.
        if (duplicate) continue;
        auto target = std::make_shared<RenderTexture>(original->width(), original->height(), 0,
                                                      RenderTextureFormat::ARGB32, RenderTextureReadWrite::Linear);
        target->name = original->name;
        target->filterMode = original->filterMode;
        target->wrapMode = original->wrapMode;
        // The copy must be made before SetTexture below, while the material still shows the
        // original image.
        Graphics::Blit(*original, target.get());
        Target entry;
        entry.set = set;
        entry.material = material;
        entry.target = target;
        entry.original = original;
        // A separate copy of the pixels, taken before any stamp lands, so Restore has an unpainted
        // image to go back to. It has the target's size, which ApplyStamp relies on when it
        // indexes both alike.
        entry.start.assign(target->RawPixels(), target->RawPixels() + target->PixelCount());
        material->SetTexture(set.mainTextureName, target);
        m_Targets.push_back(std::move(entry));
    }
}

// The common end of all the paint calls. Each target is stamped on its own, and one that changed
// is enough for a true result. Calling Initialize here lets a caller paint before the first frame.
bool PaintCanvas::Stamp(const Brush& brush, glm::vec2 uv) {
    Initialize();
    if (!std::isfinite(uv.x) || !std::isfinite(uv.y)) return false;
    bool painted = false;
    for (Target& t : m_Targets) {
        RenderTexture& rt = *t.target;
        if (!rt.IsCreated()) continue;
        // Each target has its own scale and offset, so one uv can land on different texels in
        // each. With scale 2 and offset 0.1, a uv of 0.25 becomes 0.6.
        glm::vec2 at = uv * t.material->GetTextureScale(t.set.mainTextureName) +
                       t.material->GetTextureOffset(t.set.mainTextureName);
        // Restore takes precedence when both flags are on.
        StampMode mode = restore ? StampMode::Restore : (eraseMode ? StampMode::Erase : StampMode::Blend);
        if (ApplyStamp(rt.MutableRawPixels(), rt.width(), rt.height(), brush, at, mode, t.start.data())) {
            // ApplyStamp writes straight into the pixel memory, so the target has to be told; a
            // stamp that missed the image skips this.
            rt.MarkChanged();
            painted = true;
        }
    }
    return painted;
}

bool PaintCanvas::Paint(const Brush& brush, const RaycastHit& hit) { return Stamp(brush, hit.textureCoord); }

bool PaintCanvas::PaintUVDirect(const Brush& brush, glm::vec2 uv) { return Stamp(brush, uv); }

// Either output pointer may be null when the caller doesn't want that value. Both are left
// untouched on failure.
bool PaintCanvas::NearestSurfacePoint(glm::vec3 worldPoint, glm::vec3* surfacePoint, glm::vec2* uv) {
    Renderer* renderer = FindRenderer();
    if (!renderer) return false;
    std::shared_ptr<const Mesh> mesh = renderer->CurrentMesh();
    if (!mesh) return false;
    SurfacePoint found;
    if (!FindNearestSurfacePoint(*mesh, renderer->transform().localToWorldMatrix(), worldPoint, &found)) return false;
    if (surfacePoint) *surfacePoint = found.point;
    if (uv) *uv = found.uv;
    return true;
}

// Has no distance limit: a point far from the mesh still paints at the nearest spot. Use
// PaintWorldPoint to refuse such points.
bool PaintCanvas::PaintNearestTriangleSurface(const Brush& brush, glm::vec3 worldPoint) {
    glm::vec2 uv;
    if (!NearestSurfacePoint(worldPoint, nullptr, &uv)) return false;
    return Stamp(brush, uv);
}

// Runs the search itself instead of calling NearestSurfacePoint, because it needs the distance,
// which that method doesn't hand out.
bool PaintCanvas::PaintWorldPoint(const Brush& brush, glm::vec3 worldPoint) {
    Renderer* renderer = FindRenderer();
    if (!renderer) return false;
    std::shared_ptr<const Mesh> mesh = renderer->CurrentMesh();
    if (!mesh) return false;
    const glm::mat4 toWorld = renderer->transform().localToWorldMatrix();
    SurfacePoint found;
    if (!FindNearestSurfacePoint(*mesh, toWorld, worldPoint, &found)) return false;
    const Bounds world = TransformBounds(mesh->bounds(), toWorld);
    const glm::vec3 size = world.size();
    // The tolerance follows the mesh's size in the world, scale included: a largest extent of 2
    // allows 0.02. The floor of 0.0001 takes over for extents under 0.01, where rounding could
    // otherwise reject points on the surface.
    const float tolerance = std::max(1e-4f, kOnSurfaceTolerance * std::max({size.x, size.y, size.z}));
    if (found.distance > tolerance) return false;
    return Stamp(brush, found.uv);
}

// This lookup doesn't trigger Initialize, so it returns null until Start or a paint call has run.
std::shared_ptr<RenderTexture> PaintCanvas::GetPaintMainTexture(std::string_view property) const {
    for (const Target& t : m_Targets) {
        if (t.set.mainTextureName == property) return t.target;
    }
    return nullptr;
}

std::shared_ptr<RenderTexture> PaintCanvas::GetPaintMainTexture(std::string_view property, int materialIndex) const {
    for (const Target& t : m_Targets) {
        if (t.set.mainTextureName == property && t.set.materialIndex == materialIndex) return t.target;
    }
    return nullptr;
}

void PaintCanvas::OnDestroy() {
    for (Target& t : m_Targets) {
        // Only a property still bound to our target is baked back; a caller that has bound another
        // texture since keeps it.
        if (t.material->GetTexture(t.set.mainTextureName) == t.target) {
            // The new texture takes its name from the original but its filter and wrap modes from
            // the target, so changes made to those while painting are kept.
            auto baked = std::make_shared<Texture2D>(t.target->width(), t.target->height(), TextureFormat::RGBA32, false);
            baked->name = t.original->name;
            baked->filterMode = t.target->filterMode;
            baked->wrapMode = t.target->wrapMode;
            Graphics::CopyTexture(*t.target, *baked);
            baked->Apply();
            t.material->SetTexture(t.set.mainTextureName, baked);
        }
        // Must follow the copy above, which reads the target. It also runs for a target that is no
        // longer bound, and affects callers still holding the pointer from GetPaintMainTexture.
        t.target->Release();
    }
    // The initialized flag stays on, so a paint call after this finds no targets and returns false
    // instead of setting up again.
    m_Targets.clear();
}

}  // namespace platform
