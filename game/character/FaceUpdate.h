// The customer's eyes: random blinks, closed eyes, and the pupils' sideways shift through the eye
// material's "_MainTex" scale.
#pragma once

#include <memory>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

class EventMessageArgs;
namespace platform {
class Animator;
class Renderer;
class Material;
}

// On the face's animated object (the face animator's object), whose states "Standby", "biyanj",
// "xiuxiang", "CloseLeftEye" and "CloseRightEye" it starts directly. Main thread only.
class FaceUpdate : public platform::Component {
public:
    static constexpr float kLookTime = 0.2f;
    static constexpr glm::vec2 kLookLeft{0.83f, 1.0f};
    static constexpr glm::vec2 kLookRight{1.29f, 1.0f};
    static constexpr glm::vec2 kLookCentre{1.0f, 1.0f};

    platform::Ref<platform::Animator> Animator;
    float nictationTime = 0.0f;                    // game time of the next blink
    platform::Ref<platform::Renderer> eyeRnderer;  // set in the resource
    std::vector<std::shared_ptr<platform::Material>> eyeMats;
    glm::vec2 tiling{1.0f, 1.0f};
    bool isCanCloseEye = false;
    bool IsCanEyeStandby = false;
    bool isCloseEye = false;

    void OnRoleResetEyes(EventMessageArgs* args = nullptr);
    void OnOpenAllEyes(EventMessageArgs* args = nullptr);
    void OnCloseAllEyes(EventMessageArgs* args = nullptr);
    void OnLookLeft(EventMessageArgs* args = nullptr);
    void OnLookRight(EventMessageArgs* args = nullptr);
    void OnLookIder(EventMessageArgs* args = nullptr);
    void LeftEye_Close();
    void RightEye_Close();
    void NictationUpdate();
    // Tweens `tiling` to `target` over `time` seconds, writing it to every eye material on each
    // step. An earlier tween keeps running.
    void TilingUpdate(const glm::vec2& target, float time);

    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void StartState(const char* state);
    void WriteTiling();
    bool m_Listening = false;
};
