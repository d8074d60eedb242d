// The relay of the light box and the reveal to the customer's skin materials.
#include "game/tools/ProjectorModelCanvas.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/tween/Tweens.h"

// Senders call the static PostData and PostFadeData, which walk a copy of this shared list and
// pass the values to each live canvas. A canvas writes them to the skin materials it gathered in
// Start. It joins the list there, so nothing posted earlier reaches it, and OnDestroy takes it
// out.
std::vector<platform::Ref<ProjectorModelCanvas>>& ProjectorModelCanvas::Canvas() {
    static std::vector<platform::Ref<ProjectorModelCanvas>> canvases;
    return canvases;
}

void ProjectorModelCanvas::Start() {
    ProjectorMat.clear();
    // A material shared by several renderers is kept once; a second entry would start a second
    // fade on the same value.
    for (platform::Renderer* renderer : gameObject().GetComponentsInChildren<platform::Renderer>(true))
        for (const auto& material : renderer->materials())
            if (material && material->shader() && material->shader()->name() == shaderNmae &&
                std::find(ProjectorMat.begin(), ProjectorMat.end(), material) == ProjectorMat.end())
                ProjectorMat.push_back(material);
    Canvas().emplace_back(this);
    m_Joined = true;
}

void ProjectorModelCanvas::OnDestroy() {
    // A canvas destroyed before its Start never joined the list, so there is nothing to remove.
    if (!m_Joined) return;
    auto& list = Canvas();
    // Entries whose canvas is already gone are dropped in the same pass.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [this](const platform::Ref<ProjectorModelCanvas>& c) { return !c || c.Get() == this; }),
               list.end());
}

void ProjectorModelCanvas::PostData(const glm::vec3& areaSize, const glm::mat4& areaMatrix) {
    // A copy: a receiver's reaction may change the list.
    const auto canvases = Canvas();
    // Each reference is resolved only when its turn comes, so a canvas destroyed by an earlier
    // receiver can be skipped.
    for (const auto& ref : canvases)
        if (ProjectorModelCanvas* canvas = ref.Get()) canvas->SetProjectoData(areaSize, areaMatrix);
}

void ProjectorModelCanvas::PostFadeData(const std::string& mode, bool inOrOut) {
    const auto canvases = Canvas();
    for (const auto& ref : canvases)
        if (ProjectorModelCanvas* canvas = ref.Get()) canvas->SetFadeAnim(mode, inOrOut);
}

void ProjectorModelCanvas::SetProjectoData(const glm::vec3& areaSize, const glm::mat4& areaMatrix) {
    for (const auto& material : ProjectorMat) {
        material->SetVector(ShaderAreaSizeProertyID, {areaSize, 0.0f});
        material->SetMatrix(ShaderAreaMatrix4x4ProertyID, areaMatrix);
    }
}

// The mode string names two values: for "X", the switch "X" must be exactly 1 for the material to
// take part, and "_XFade" is what gets animated.
void ProjectorModelCanvas::SetFadeAnim(const std::string& mode, bool inOrOut) {
    const std::string key = "_" + mode + "Fade";
    for (const auto& material : ProjectorMat) {
        if (material->GetFloat(mode) != 1.0f) continue;
        // The tween holds the material weakly, so a running fade does not keep it alive; once it
        // is gone, reads give 0 and writes are skipped.
        std::weak_ptr<platform::Material> weak = material;
        platform::Tweens::To([weak, key] {
                                 auto live = weak.lock();
                                 return live ? live->GetFloat(key) : 0.0f;
                             },
                             [weak, key](float v) {
                                 if (auto live = weak.lock()) live->SetFloat(key, v);
                             },
                             inOrOut ? kFadeIn : 0.0f, kFadeTime)
            .SetTarget(*this);
    }
}
