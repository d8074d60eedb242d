// The height-map projector material's box.
#include "game/tools/ProjectorCanvas.h"

#include "platform/core/GameObject.h"
#include "platform/log/Log.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"

// Finds the material by shader name unless one is authored, then passes a box to it as a point, a
// size and a matrix. SetProjector unpacks loosely typed values and hands them to SetProjectors;
// until a material is set, SetProjectors writes nothing.
void ProjectorCanvas::Start() {
    if (mat) return;
    if (platform::Renderer* renderer = GetComponent<platform::Renderer>())
        for (const auto& material : renderer->materials())
            if (material && material->shader() && material->shader()->name() == shaderNmae) {
                mat = material;
                return;
            }
    platform::Log::Warning("ProjectorCanvas on '" + gameObject().name() + "': no material with the shader " +
                           shaderNmae);
}

void ProjectorCanvas::SetProjectors(const glm::vec3& point, const glm::vec3& size, const glm::mat4& area) {
    if (!mat) return;
    mat->SetVector("_PaintUV", {point, 0.0f});
    mat->SetVector("_BoxSize", {size, 0.0f});
    mat->SetMatrix("area", area);
}

void ProjectorCanvas::SetProjector(const std::vector<std::any>& obj) {
    if (obj.size() != 3) return;
    // The pointer form of any_cast gives null on a type mismatch instead of throwing. The type
    // must match exactly: a vec4 is not accepted as a point.
    const auto* point = std::any_cast<glm::vec3>(&obj[0]);
    const auto* size = std::any_cast<glm::vec3>(&obj[1]);
    const auto* area = std::any_cast<glm::mat4>(&obj[2]);
    if (!point || !size || !area) {
        platform::Log::Warning("ProjectorCanvas on '" + gameObject().name() +
                               "': SetProjector expects a point, a size and a matrix");
        return;
    }
    SetProjectors(*point, *size, *area);
}

void ProjectorCanvas::CloseArea() {
    platform::Log::Error("CloseArea");
    // Only the size is zeroed; the point and the matrix keep their last values.
    if (mat) mat->SetVector("_BoxSize", {0.0f, 0.0f, 0.0f, 0.0f});
}
