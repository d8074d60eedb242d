// Arm settings of the customer resource; pure data that the logic does not read.
#pragma once

#include <glm/vec2.hpp>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

class PlayerLevelSetting : public platform::Component {
public:
    platform::Ref<platform::GameObject> LeftArm, RightArm;
    glm::vec2 upArm{0.0f}, downArm{0.0f};
};
