// The brush frame step: touch hooks, the ray through the tip, the paint call, relative dragging.
#include "game/tools/BrushControl.h"

#include <algorithm>

#include "game/config/PhoneData.h"
#include "game/core/GameIo.h"
#include "platform/camera/Camera.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/paint/PaintCanvas.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Renderer.h"
#include "platform/tween/Tweens.h"

using platform::Input;

// Each frame, Update casts a ray through the tip, paints where it lands, then drags the tool by
// the pointer's movement since the previous frame. Painting comes before the move, so a frame
// paints where the tip stood when it began. Derived tools join in through the virtual hooks, with
// OnUpdate running last, touched or not. ExitGameMode sets isDestroy, which stops this loop, and
// leaves the rest to two tweens.
void BrushControl::OnTouchDown() {
    if (PhoneData* phone = GameIo::PhoneData()) phone->OnceHaptic(platform::HapticTypes::Selection);
}

void BrushControl::Update() {
    // Cleared before the early return, so a leaving tool does not keep reporting a touch.
    isTouch = false;
    if (isDestroy) return;
    hitInfo = platform::RaycastHit{};

    if (Input::GetPointerDown()) {
        OnTouchDown();
        // Restarting from the press position makes the first offset zero; otherwise the tool would
        // jump by the gap between the last drag's end and this press.
        lastInputPos = Input::pointerPosition();
    }
    isTouch = Input::GetPointer();
    if (isTouch) {
        platform::Camera* camera = platform::Camera::main();
        if (camera && point) {
            ScreenPoint = camera->WorldToScreenPoint(point->position());
            ray = camera->ScreenPointToRay(ScreenPoint);
            if (auto hit = platform::Physics::Raycast(ray, kRayDistance, kRayLayerMask)) hitInfo = *hit;
        }
        // OnApply follows every hit while painting is on, even when PaintHit found no canvas or
        // the paint call failed.
        if (hitInfo.collider && isDisabled) {
            PaintHit();
            OnApply();
        }
        const glm::vec3 pointer = Input::pointerPosition();
        SetMove(pointer - lastInputPos);
        lastInputPos = pointer;
        OnTouchUpdate();
    }
    if (Input::GetPointerUp()) OnTouchUp();
    OnUpdate();
}

void BrushControl::PaintHit() {
    platform::Collider* collider = hitInfo.collider.Get();
    auto* canvas = collider->GetComponent<platform::PaintCanvas>();
    if (!canvas) return;
    if (erase) canvas->restore = true;
    bool painted = false;
    switch (useMethodType) {
        case UseMethodType::RaycastHitInfo: painted = canvas->Paint(brush, hitInfo); break;
        case UseMethodType::WorldPoint: painted = canvas->PaintWorldPoint(brush, hitInfo.point); break;
        case UseMethodType::NearestSurfacePoint:
            painted = canvas->PaintNearestTriangleSurface(brush, hitInfo.point);
            break;
        case UseMethodType::DirectUV:
            if (!dynamic_cast<platform::MeshCollider*>(collider))
                platform::Log::Warning("Raycast may be unexpected if you do not use MeshCollider.");
            painted = canvas->PaintUVDirect(brush, hitInfo.textureCoord);
            break;
    }
    if (!painted) platform::Log::Error("Failed to paint.");
}

void BrushControl::SetMove(const glm::vec3& offset) {
    platform::Camera* camera = platform::Camera::main();
    if (!camera) return;
    // The offset has z 0, so the tool keeps its depth from the camera. On a screen 1080 wide, x
    // 1070 moved by 30 gives 1100 and is clamped to 1080.
    glm::vec3 screen = camera->WorldToScreenPoint(transform().position()) + offset;
    screen.x = std::clamp(screen.x, 0.0f, static_cast<float>(platform::Screen::width()));
    screen.y = std::clamp(screen.y, 0.0f, static_cast<float>(platform::Screen::height()));
    transform().SetPosition(camera->ScreenToWorldPoint(screen));
}

void BrushControl::SetFade(float value) {
    for (const auto& ref : Renderers)
        if (platform::Renderer* renderer = ref.Get())
            for (const auto& material : renderer->materials())
                if (material) material->SetFloat("_Fade", value);
}

void BrushControl::ExitGameMode() {
    isDestroy = true;
    platform::Ref<platform::GameObject> self(&gameObject());
    platform::Tweens::MoveY(transform(), transform().position().y + 0.35f, 1.0f).OnComplete([self] {
        platform::GameObject::Destroy(self.Get());
    });
    // Runs 1 to 0 over the same second as the rise. The setter captures this, so the tween is
    // linked to the object that owns it.
    platform::Tweens::To([] { return 1.0f; }, [this](float v) { SetFade(v); }, 0.0f, 1.0f).SetLink(gameObject());
}
