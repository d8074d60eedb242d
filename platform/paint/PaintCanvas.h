// The paint canvas: turns texture properties of a renderer's materials into render targets that
// brush stamps draw into, and bakes them back into ordinary textures when it goes away.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/core/Component.h"
#include "platform/paint/Brush.h"
#include "platform/render/Material.h"
#include "platform/render/RenderTexture.h"

namespace platform {

struct RaycastHit;
class Renderer;

// One texture property of one material slot of the canvas's renderer.
struct PaintSet {
    int materialIndex = 0;            // slot in the renderer's materials
    std::string mainTextureName;      // the texture property to paint ("_TattooTex")
    bool useMainPaint = false;        // paint calls draw into this property only when on
};

// Add it to an object with a MeshRenderer or SkinnedMeshRenderer; set `eraseMode` and `paintSets`
// before its first frame. When it starts (Start, or the first paint call if that comes sooner),
// each set's property on the renderer's own material instance is replaced by a render target of
// the same size holding a copy of the texture that was there; stamps draw into that target.
// A set whose slot or texture is missing is logged and left out.
//
// Every paint call stamps `brush` at one texture coordinate into every active set's target and
// returns whether it painted (false when no target exists, the coordinate cannot be found, or the
// stamp lies wholly outside the image). With `eraseMode` the stamp lowers alpha (a fully applied
// stamp of strength 1 leaves alpha 0) instead of laying colour. With `restore` set, the stamp
// instead moves texels back toward the starting texture.
//
// When destroyed, each target's content is copied into a new readable Texture2D that stays bound
// to the property (named as the texture it replaced), and the target is released.
// The material's texture scale and offset of the property place the stamp, as the shader samples.
// Main thread only.
class PaintCanvas : public Component {
public:
    bool eraseMode = false;
    bool restore = false;
    std::vector<PaintSet> paintSets;

    // By raycast hit: at the hit's texture coordinate.
    bool Paint(const Brush& brush, const RaycastHit& hit);
    // By world point: the point must lie on the canvas's surface (within a small tolerance of its
    // size); the texture coordinate is interpolated on the triangle it lies on.
    bool PaintWorldPoint(const Brush& brush, glm::vec3 worldPoint);
    // By the surface point nearest to a world point, wherever that point is.
    bool PaintNearestTriangleSurface(const Brush& brush, glm::vec3 worldPoint);
    // By texture coordinate, given directly.
    bool PaintUVDirect(const Brush& brush, glm::vec2 uv);

    // The render target that replaced `property` (of the first set naming it, or of the set on
    // `materialIndex`), or null.
    std::shared_ptr<RenderTexture> GetPaintMainTexture(std::string_view property) const;
    std::shared_ptr<RenderTexture> GetPaintMainTexture(std::string_view property, int materialIndex) const;

    bool IsInitialized() const { return m_Initialized; }

    // The nearest point on the canvas's surface (world space) and its texture coordinate; false
    // when the canvas has no mesh with texture coordinates.
    bool NearestSurfacePoint(glm::vec3 worldPoint, glm::vec3* surfacePoint, glm::vec2* uv);

    void Start() override;
    void OnDestroy() override;

private:
    struct Target {
        PaintSet set;
        std::shared_ptr<Material> material;
        std::shared_ptr<RenderTexture> target;
        std::shared_ptr<Texture> original;
        std::vector<Color32> start;  // the starting image, for restore
    };

    void Initialize();
    Renderer* FindRenderer() const;
    bool Stamp(const Brush& brush, glm::vec2 uv);

    std::vector<Target> m_Targets;
    bool m_Initialized = false;
};

}  // namespace platform
