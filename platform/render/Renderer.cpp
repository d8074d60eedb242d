// Material slots of renderers: shared assignments and per-renderer instances.
#include "platform/render/Renderer.h"

#include "platform/core/Transform.h"

namespace platform {

// Keeps one list of material slots and a flag telling whether its entries already belong to this
// renderer. The shared setters clear the flag; the first read through materials() copies each
// filled slot and sets it, and SetMaterials sets it without copying. The bounds given here are a
// zero-size box at the object's position.
Bounds Renderer::bounds() { return Bounds(transform().position(), glm::vec3(0)); }

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    m_Materials = std::move(materials);
    m_Instanced = false;
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    if (m_Materials.empty()) {
        m_Materials.push_back(std::move(material));
    } else {
        m_Materials[0] = std::move(material);
    }
    m_Instanced = false;
}

const std::vector<std::shared_ptr<Material>>& Renderer::materials() {
    if (!m_Instanced) {
        for (auto& slot : m_Materials) {
            if (!slot) continue;
            auto instance = std::make_shared<Material>(*slot);
            instance->name = slot->name + " (Instance)";
            slot = std::move(instance);
        }
        m_Instanced = true;
    }
    return m_Materials;
}

std::shared_ptr<Material> Renderer::material() {
    const auto& list = materials();
    return list.empty() ? nullptr : list[0];
}

void Renderer::SetMaterials(std::vector<std::shared_ptr<Material>> materials) {
    m_Materials = std::move(materials);
    m_Instanced = true;
}

void Renderer::SetMaterial(std::shared_ptr<Material> material) {
    // Called for its side effect: the other slots become own copies and the flag is set, even for
    // an empty list, so a later materials() call does not copy the material stored below.
    materials();
    if (m_Materials.empty()) {
        m_Materials.push_back(std::move(material));
    } else {
        m_Materials[0] = std::move(material);
    }
}

}  // namespace platform
