// The first scene's objects, as the scene file of the game would hold them: the room marker with
// the site model, the camera rig (CameraControl on the root, the camera its child), the UI camera,
// the UI root "Canvas" with its "Main" child, the step watcher and the entry point.
#include "content/SceneBuilder.h"

#include <string>
#include <vector>

#include "content/RoomModel.h"

#include "game/character/CameraControl.h"
#include "game/character/GameRoom0.h"
#include "game/character/UICamera.h"
#include "game/config/CameraConfig.h"
#include "game/core/GlobalGenerator.h"
#include "game/core/Util.h"
#include "game/tools/BeautyMaster.h"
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
    uiCamera->AddComponent<UICamera>();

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

// The room: its marker and the set that some shots hide ("SiteModel", found by the root template).
void MakeRoom() {
    platform::GameObject* room = platform::GameObject::Create("GameRoom0");
    auto* marker = room->AddComponent<GameRoom0>();
    std::string error;
    if (platform::GameObject* model = BuildRoomModel("Room/Room0.glb", &error)) {
        // The model's set and chair hang from the marker itself; the file's own root goes.
        const std::vector<platform::Transform*> parts = model->transform().children();
        for (platform::Transform* part : parts) part->SetParent(&room->transform(), false);
        platform::GameObject::Destroy(model);
        if (platform::Transform* chair = room->transform().Find("Chair"))
            marker->chairTarPos = platform::Ref<platform::GameObject>(&chair->gameObject());
        return;
    }
    Util::EditorDisplayDialog("the room model is missing, the room stays empty: " + error, "", nullptr, nullptr);
    platform::GameObject* site = platform::GameObject::Create("SiteModel");
    site->transform().SetParent(&room->transform(), false);
}

// The rig starts at the hall shot, so the hall's first request for it leaves the camera standing.
void MakeCameraRig() {
    platform::GameObject* rig = platform::GameObject::Create("CameraControl");
    platform::GameObject* lens = MakeCamera("Main Camera", "MainCamera", false);
    lens->transform().SetParent(&rig->transform(), false);
    auto* camera = lens->GetComponent<platform::Camera>();
    camera->SetCullingMask(~(1 << 5));  // everything but the UI layer
    // The injection's zoomed shots come within 0.3 m of the hand and the syringe over it.
    camera->SetNearClipPlane(0.05f);
    const CameraConfig::Dictionary& shots = CameraConfig::ConfigDic();
    if (auto hall = shots.find(ESceneType::UIHall); hall != shots.end() && hall->second) {
        rig->transform().SetPosition(hall->second->pos);
        rig->transform().SetEulerAngles(hall->second->rot);
        camera->SetFieldOfView(hall->second->FOV);
    }
    auto* control = rig->AddComponent<CameraControl>();
    control->Camera = platform::Ref<platform::Camera>(camera);
    // The touch zoom eases in and settles.
    control->touchMoveCurve = platform::AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
}

}  // namespace

void BuildFirstScene() {
    // The entry point first: its start makes the root object, which the room's start registers with.
    platform::GameObject::Create("GlobalGenerator")->AddComponent<GlobalGenerator>();
    MakeRoom();
    MakeCameraRig();
    MakeUIRoot();
    platform::GameObject::Create("BeautyMaster")->AddComponent<BeautyMaster>();
}
