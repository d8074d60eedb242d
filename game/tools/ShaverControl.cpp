// The shaver's touch, head motion, cutting and exit.
#include "game/tools/ShaverControl.h"

#include "game/character/ScreenDrag.h"
#include "game/config/PhoneData.h"
#include "game/core/GameIo.h"
#include "game/tools/ArmpitHairItem.h"
#include "game/tools/ColliderInterface.h"
#include "game/tools/ToolMotion.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/physics/Collider.h"
#include "platform/render/Renderer.h"
#include "platform/tween/Tweens.h"

using platform::Input;

// Turns a held touch into a moving shaver head and a delayed cut. Update reads the pointer, sets
// the head's targets and the time from which cutting is allowed, and eases the head toward them;
// the relay hooked up in Start passes trigger contacts to TriggerStay, which reads the flags that
// the last Update left. ExitMode, reached by message, sets isDestroy, which shuts off both paths
// while the object rises, fades and is destroyed.
void ShaverControl::Start() {
    if (!ColliderInterface) ColliderInterface = gameObject().GetComponentInChildren<::ColliderInterface>(true);
    if (::ColliderInterface* relay = ColliderInterface.Get()) {
        platform::Ref<ShaverControl> self(this);
        relay->TriggerStay = [self](platform::Collider& other) {
            if (ShaverControl* shaver = self.Get()) shaver->TriggerStay(other);
        };
    } else {
        platform::Log::Error(std::string("ShaverControl on '") + gameObject().name() + "' (" + kTemplatePath +
                             "): no trigger relay (ColliderInterface) on the head; the shaver cannot cut");
    }
    if (!model)
        platform::Log::Error(std::string("ShaverControl on '") + gameObject().name() + "' (" + kTemplatePath +
                             "): no head ('model'); the head does not move");
}

// Unhooks the callback, since the relay is a separate component that may still raise contacts.
void ShaverControl::OnDestroy() {
    if (::ColliderInterface* relay = ColliderInterface.Get()) relay->TriggerStay = nullptr;
}

bool ShaverControl::OnMessage(std::string_view message, const std::any&) {
    if (message != "ExitMode") return false;
    ExitMode();
    return true;
}

void ShaverControl::Update() {
    if (isDestroy) return;
    const float now = platform::Time::time();
    if (Input::GetPointerDown()) {
        isTouch = true;
        tarRot = platform::EulerToQuat({30.0f, 0.0f, 0.0f});
        tarPos = {0.0f, 0.0f, 0.35f};
        // A touch at time 10.0 sets this to 10.5, and cutting starts with the first frame past
        // that.
        applyCD = now + kApplyDelay;
    }
    if (Input::GetPointerUp()) {
        isTouch = false;
        tarRot = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
        tarPos = glm::vec3(0.0f);
        // No game time exceeds the largest float, so a released shaver cannot cut until the next
        // touch sets a new time.
        applyCD = std::numeric_limits<float>::max();
    }
    isApply = now > applyCD;
    if (platform::Transform* head = model.Get()) {
        // At 60 frames per second and rotSpeed 10 this is about 0.17, so the head covers a sixth
        // of the remaining way each frame.
        const float k = platform::Time::deltaTime() * rotSpeed;
        head->SetRotation(ToolMotion::Lerp(head->rotation(), tarRot, k));
        head->SetLocalPosition(ToolMotion::Lerp(head->localPosition(), tarPos, k));
    }
}

void ShaverControl::TriggerStay(platform::Collider& collider) {
    if (!isTouch || !isApply || isDestroy) return;
    platform::GameObject& strand = collider.gameObject();
    if (!strand.CompareTag("Porp")) return;
    ArmpitHairItem* tuft = strand.GetComponentInParent<ArmpitHairItem>();
    if (!tuft) return;
    // The pulse depends on Cull's result, so a contact for which it returns false gives none.
    if (tuft->Cull(&strand))
        if (PhoneData* phone = GameIo::PhoneData()) phone->OnceHaptic(platform::HapticTypes::LightImpact);
}

void ShaverControl::ExitMode() {
    // A second message would otherwise start the rise and the fade again.
    if (isDestroy) return;
    isDestroy = true;
    // The drag also moves this object and would work against the rise.
    if (::ScreenDrag* drag = GetComponent<::ScreenDrag>()) platform::GameObject::Destroy(drag);
    // Snapped back here because Update returns early from now on and would no longer ease it home.
    if (platform::Transform* head = model.Get()) head->SetLocalPosition(glm::vec3(0.0f));
    platform::Ref<platform::GameObject> self(&gameObject());
    platform::Tweens::MoveY(transform(), transform().position().y + 0.25f, 1.0f).OnComplete([self] {
        platform::GameObject::Destroy(self.Get());
    });
    platform::Tweens::To([] { return 1.0f; },
                         [this](float v) {
                             // Follows the authored list, so a renderer missing from it stays
                             // opaque during the rise.
                             for (const auto& ref : Renderers)
                                 if (platform::Renderer* renderer = ref.Get())
                                     for (const auto& material : renderer->materials())
                                         if (material) material->SetFloat("_Fade", v);
                         },
                         0.0f, 1.0f)
        .SetLink(gameObject());
}
