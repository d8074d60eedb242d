// The scene registry's one rule of its own: the site model follows the main camera's projection.
#include "game/character/GameSceneManager.h"

#include "game/core/EventKey.h"
#include "game/core/EventManager.h"
#include "platform/camera/Camera.h"

void GameSceneManager::Awake() {
    EventManager::RegisterEvent(EventKey::CameraModeUpdate,
                                EventListener::Of(this, &GameSceneManager::OnCameraModeUpdate));
}

void GameSceneManager::OnDestroy() {
    EventManager::UnregisterEvent(EventKey::CameraModeUpdate,
                                  EventListener::Of(this, &GameSceneManager::OnCameraModeUpdate));
}

void GameSceneManager::OnCameraModeUpdate(EventMessageArgs*) {
    platform::GameObject* site = SiteModel.Get();
    platform::Camera* camera = platform::Camera::main();
    if (site && camera) site->SetActive(!camera->orthographic());
}
