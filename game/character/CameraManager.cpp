// Finds the camera named "UICamera" among the cameras.
#include "game/character/CameraManager.h"

#include "platform/camera/Camera.h"

void CameraManager::Start() {
    for (platform::Camera* camera : platform::Camera::allCameras())
        if (camera->gameObject().name() == "UICamera") UICamera = platform::Ref<platform::Camera>(camera);
}
