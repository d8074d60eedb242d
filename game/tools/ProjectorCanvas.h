// A receiver of the projector's box for a height-map projector material on a body part.
#pragma once

#include <any>
#include <memory>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "platform/core/Component.h"

namespace platform {
class Material;
}

// Nothing in the game flow calls it. Main thread only.
class ProjectorCanvas : public platform::Component {
public:
    static constexpr const char* shaderNmae = "Game/GameProjectorHeight";

    std::shared_ptr<platform::Material> mat;  // authored, else found when it starts

    void SetProjectors(const glm::vec3& point, const glm::vec3& size, const glm::mat4& area);
    // Exactly three values (point, size, matrix); any other count does nothing.
    void SetProjector(const std::vector<std::any>& obj);
    void CloseArea();

    void Start() override;
};
