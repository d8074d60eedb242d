// The base of components that draw: the material slots, shared versus own instances.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace platform {

// `sharedMaterials` are the materials as assigned (often shared by many renderers). The first call
// of `materials()` or `material()` replaces each slot with an instance copied from it (named
// "<name> (Instance)"), owned by this renderer; from then on both lists give those instances, so
// changes through either touch this renderer only. Assigning shared materials again drops the
// instances.
class Renderer : public Component {
public:
    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return m_Materials; }
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
    std::shared_ptr<Material> sharedMaterial() const { return m_Materials.empty() ? nullptr : m_Materials[0]; }
    void SetSharedMaterial(std::shared_ptr<Material> material);

    const std::vector<std::shared_ptr<Material>>& materials();
    std::shared_ptr<Material> material();
    // Assigns the given materials as this renderer's own (no further copy is made).
    void SetMaterials(std::vector<std::shared_ptr<Material>> materials);
    void SetMaterial(std::shared_ptr<Material> material);
    bool HasInstancedMaterials() const { return m_Instanced; }

    // The mesh this renderer draws, in its own transform's space, for the current pose (a skinned
    // renderer bakes it). Null when it has none (the base: renderers that draw no mesh).
    virtual std::shared_ptr<const Mesh> CurrentMesh() { return nullptr; }
    // World-space bounds of what it draws (the base: an empty box at the object's position).
    virtual Bounds bounds();

    int sortingOrder = 0;

private:
    std::vector<std::shared_ptr<Material>> m_Materials;
    bool m_Instanced = false;
};

}  // namespace platform
