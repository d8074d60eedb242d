// The first scene's objects, as the scene file of the game would hold them: the room camera, the
// UI camera, the UI root "Canvas" with its "Main" child, and the entry point.
#include "content/SceneBuilder.h"

#include "game/core/GlobalGenerator.h"
#include "platform/camera/Camera.h"
#include "platform/core/GameObject.h"
#include "platform/ui/UI.h"

namespace {

platform::GameObject* MakeCamera(const char* name, const char* tag, bool orthographic) {
    platform::GameObject* object = platform::GameObject::Create(name);
    object->SetTag(tag);
    auto* camera = object->AddComponent<platform::Camera>();
    camera->SetOrthographic(orthographic);
    return object;
}

void MakeUIRoot() {
    platform::GameObject* uiCamera = MakeCamera("UICamera", "Untagged", true);
    uiCamera->SetLayer(5);
    uiCamera->transform().SetPosition({0.0f, 0.0f, -1000.0f});
    // Drawn after the room camera and only the UI layer, so the room is not drawn twice.
    auto* camera = uiCamera->GetComponent<platform::Camera>();
    camera->SetDepth(1.0f);
    camera->SetCullingMask(1 << 5);

    platform::GameObject* root = platform::GameObject::Create("Canvas");
    root->SetLayer(5);
    platform::RectTransform::Ensure(*root);
    root->AddComponent<platform::Canvas>();
    auto* scaler = root->AddComponent<platform::CanvasScaler>();
    scaler->uiScaleMode = platform::CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1080.0f, 1920.0f};
    root->AddComponent<platform::GraphicRaycaster>();

    platform::GameObject* main = platform::GameObject::Create("Main");
    main->SetLayer(5);
    platform::RectTransform* rect = platform::RectTransform::Ensure(*main);
    main->transform().SetParent(&root->transform(), false);
    rect->SetAnchorMin({0.0f, 0.0f});
    rect->SetAnchorMax({1.0f, 1.0f});
    rect->SetSizeDelta({0.0f, 0.0f});
    rect->SetAnchoredPosition({0.0f, 0.0f});
}

}  // namespace

void BuildFirstScene() {
    platform::GameObject* room = MakeCamera("Main Camera", "MainCamera", false);
    room->transform().SetPosition({0.0f, 1.5f, -5.0f});
    room->GetComponent<platform::Camera>()->SetCullingMask(~(1 << 5));  // everything but the UI layer
    MakeUIRoot();
    platform::GameObject::Create("GlobalGenerator")->AddComponent<GlobalGenerator>();
}
