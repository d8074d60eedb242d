// Writes the projector's light box and reveal fade into the customer's "Game/Beauty" materials.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class Material;
}

// Added to the customer model by the injection mode for the step. Main thread only.
class ProjectorModelCanvas : public platform::Component {
public:
    static constexpr const char* shaderNmae = "Game/Beauty";
    static constexpr float kFadeIn = 0.8f;
    static constexpr float kFadeTime = 0.5f;

    // The live canvases: a canvas joins when it starts and leaves when destroyed.
    static std::vector<platform::Ref<ProjectorModelCanvas>>& Canvas();

    // Every "Game/Beauty" material below the object (inactive renderers included), each once.
    std::vector<std::shared_ptr<platform::Material>> ProjectorMat;
    std::string ShaderAreaSizeProertyID = "_AreaSize";
    std::string ShaderAreaMatrix4x4ProertyID = "AreaMatrix";

    // To every live canvas.
    static void PostData(const glm::vec3& areaSize, const glm::mat4& areaMatrix);
    static void PostFadeData(const std::string& mode, bool inOrOut);

    void SetProjectoData(const glm::vec3& areaSize, const glm::mat4& areaMatrix);
    // Tweens "_{mode}Fade" to 0.8 (in) or 0 (out) over 0.5 s on the materials whose float `mode` is 1.
    void SetFadeAnim(const std::string& mode, bool inOrOut);

    void Start() override;
    void OnDestroy() override;

private:
    bool m_Joined = false;
};
