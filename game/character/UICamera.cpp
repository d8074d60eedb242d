// Publishes the UI camera.
#include "game/character/UICamera.h"

#include "platform/camera/Camera.h"

// Hands out the camera stored by the latest Awake, held through a Ref.
platform::Camera* UICamera::main() { return s_Main.Get(); }

void UICamera::Awake() { s_Main = platform::Ref<platform::Camera>(GetComponent<platform::Camera>()); }
