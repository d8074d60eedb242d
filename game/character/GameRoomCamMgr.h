// A room camera that jumps to named poses; nothing in the game drives it.
#pragma once

#include <map>
#include <string>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "game/config/GameConfig.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

class CameraView;
namespace platform {
class Camera;
}

class GameRoomCamMgr : public platform::Component {
public:
    static constexpr float camFieldOfView = 60.0f;

    platform::Ref<platform::Camera> Camera;
    platform::Ref<::CameraView> CameraView;
    glm::vec3 initPos{0.0f};
    glm::quat initRotation{1, 0, 0, 0};
    glm::vec3 tarPos{0.0f};
    glm::quat tarRot{1, 0, 0, 0};
    glm::vec3 drawPos{0.0f};
    glm::quat drawRot{1, 0, 0, 0};
    CameraMoveParameter Parameter;
    std::map<std::string, CameraMoveParameter> gameConfig;
    std::string curParameter;
    bool isLerp = false;  // set for a gradual move; nothing consumes it

    void SetTarPos(const glm::vec3& position);
    void SetTarRot(const glm::quat& rotation);
    void SetParameter(const CameraMoveParameter& parameter);
    void SetParameter(const std::string& key);

    void Awake() override;
};
