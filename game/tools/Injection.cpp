// A tap casts a ray through the pointer and centres the canvas's area on the coordinate hit.
#include "game/tools/Injection.h"

#include "game/tools/InjectionCanvas.h"
#include "platform/camera/Camera.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"

void Injection::Update() {
    if (!platform::Input::GetPointerDown()) return;
    platform::Camera* camera = platform::Camera::main();
    if (!camera) return;
    auto hit = platform::Physics::Raycast(camera->ScreenPointToRay(platform::Input::pointerPosition()));
    if (!hit) return;
    if (!dynamic_cast<platform::MeshCollider*>(hit->collider.Get()))
        platform::Log::Warning("Raycast may be unexpected if you do not use MeshCollider.");
    if (::InjectionCanvas* canvas = InjectionCanvas.Get()) canvas->SetArea(hit->textureCoord);
}
