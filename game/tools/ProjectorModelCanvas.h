// Writes the projector's light box and reveal fade into the customer's "Game/Beauty" materials.
#pragma once

#include <string>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "platform/core/Component.h"

class ProjectorModelCanvas : public platform::Component {
public:
    // To every live canvas.
    static void PostData(const glm::vec3& areaSize, const glm::mat4& areaMatrix);
    static void PostFadeData(const std::string& mode, bool inOrOut);

    void SetProjectoData(const glm::vec3& areaSize, const glm::mat4& areaMatrix);
    void SetFadeAnim(const std::string& mode, bool inOrOut);
};
