// The room camera's named poses.
#include "game/character/GameRoomCamMgr.h"

#include "game/character/CameraView.h"
#include "platform/camera/Camera.h"
#include "platform/core/Transform.h"

// Keeps a start pose and a target pose for one camera, both taken in Awake from where the camera
// stands. A CameraMoveParameter replaces the target and either moves the camera there at once or
// just raises isLerp.
void GameRoomCamMgr::Awake() {
    CameraView = platform::Ref<::CameraView>(GetComponent<::CameraView>());
    // A camera assigned beforehand keeps its own field of view; the default goes only to one found
    // among the children, inactive ones included.
    if (!Camera) {
        Camera = platform::Ref<platform::Camera>(gameObject().GetComponentInChildren<platform::Camera>(true));
        if (platform::Camera* camera = Camera.Get()) camera->SetFieldOfView(camFieldOfView);
    }
    drawPos = glm::vec3(-1.66f, 1.6f, -1.74f);
    drawRot = platform::EulerToQuat(glm::vec3(25.0f, 45.0f, 0.0f));
    if (platform::Camera* camera = Camera.Get()) {
        initPos = tarPos = camera->transform().position();
        initRotation = tarRot = camera->transform().rotation();
    }
}

void GameRoomCamMgr::SetTarPos(const glm::vec3& position) { tarPos = position; }

void GameRoomCamMgr::SetTarRot(const glm::quat& rotation) { tarRot = rotation; }

void GameRoomCamMgr::SetParameter(const CameraMoveParameter& parameter) {
    Parameter = parameter;
    curParameter = parameter.name;
    tarPos = parameter.pos;
    // The parameter holds Euler angles, while the target is kept as a quaternion.
    tarRot = platform::EulerToQuat(parameter.rat);
    if (parameter.isPromptly) {
        if (platform::Camera* camera = Camera.Get()) camera->transform().SetPositionAndRotation(tarPos, tarRot);
    } else {
        isLerp = true;
    }
}

void GameRoomCamMgr::SetParameter(const std::string&) {}
