// Eye states, blinks and pupil shifts of the customer's face.
#include "game/character/FaceUpdate.h"

#include "game/core/EventKey.h"
#include "game/core/EventManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/tween/Tweens.h"

namespace {
// Drives the eyes along two separate paths: eyelids by starting animator states, pupils by
// tweening the scale written to the eye materials. Requests come from events, from direct calls by
// the customer's logic, and from the blink timer that runs each frame. isCloseEye links them:
// closing sets it and thereby halts the timer, and OnOpenAllEyes clears it again. Start has to
// collect the animator and materials first, since both paths do nothing visible without them.
constexpr float kBlinkMin = 1.0f, kBlinkMax = 10.0f;

// One table serves both registering and unregistering, so an event added here is also removed in
// OnDestroy.
template <class F>
void ForEachListener(FaceUpdate* self, F&& each) {
    each(EventKey::GameRoleEyeLookLeft, EventListener::Of(self, &FaceUpdate::OnLookLeft));
    each(EventKey::GameRoleEyeLookRight, EventListener::Of(self, &FaceUpdate::OnLookRight));
    each(EventKey::GameRoleEyeLookIder, EventListener::Of(self, &FaceUpdate::OnLookIder));
    each(EventKey::GameRoleCloseAllEyes, EventListener::Of(self, &FaceUpdate::OnCloseAllEyes));
    each(EventKey::GameRoleOpenAllEyes, EventListener::Of(self, &FaceUpdate::OnOpenAllEyes));
    each(EventKey::GameRoleResetFace, EventListener::Of(self, &FaceUpdate::OnRoleResetEyes));
}
}  // namespace

void FaceUpdate::Start() {
    Animator = platform::Ref<platform::Animator>(GetComponent<platform::Animator>());
    IsCanEyeStandby = true;
    tiling = kLookCentre;
    if (platform::Renderer* eyes = eyeRnderer.Get()) eyeMats = eyes->materials();
    ForEachListener(this, [](const char* key, EventListener l) { EventManager::RegisterEvent(key, std::move(l)); });
    m_Listening = true;
}

void FaceUpdate::OnDestroy() {
    if (!m_Listening) return;
    ForEachListener(this, [](const char* key, const EventListener& l) { EventManager::UnregisterEvent(key, l); });
    m_Listening = false;
}

void FaceUpdate::Update() { NictationUpdate(); }

void FaceUpdate::StartState(const char* state) {
    // From the start of the state: a blink asked for while the last one still plays blinks again.
    if (platform::Animator* animator = Animator.Get()) animator->Play(state, -1, 0.0f);
}

void FaceUpdate::OnOpenAllEyes(EventMessageArgs*) {
    isCloseEye = false;
    StartState("Standby");
}

void FaceUpdate::OnCloseAllEyes(EventMessageArgs*) {
    isCloseEye = true;
    StartState("biyanj");
}

void FaceUpdate::LeftEye_Close() {
    // This permission comes from the current procedure's face settings; the GameRoleCloseAllEyes
    // event closes the eyes without asking for it.
    if (!isCanCloseEye) return;
    isCloseEye = true;
    StartState("CloseLeftEye");
}

void FaceUpdate::RightEye_Close() {
    if (!isCanCloseEye) return;
    isCloseEye = true;
    StartState("CloseRightEye");
}

void FaceUpdate::OnRoleResetEyes(EventMessageArgs*) {
    OnOpenAllEyes();
    OnLookIder();
}

void FaceUpdate::OnLookLeft(EventMessageArgs*) { TilingUpdate(kLookLeft, kLookTime); }
void FaceUpdate::OnLookRight(EventMessageArgs*) { TilingUpdate(kLookRight, kLookTime); }
void FaceUpdate::OnLookIder(EventMessageArgs*) { TilingUpdate(kLookCentre, kLookTime); }

void FaceUpdate::NictationUpdate() {
    if (!IsCanEyeStandby || isCloseEye) return;
    const float now = platform::Time::time();
    // A due time of 0 makes the first blink come almost at once. A blink at 12 s with a draw of
    // 3.5 puts the next one after 15.5 s. The due time stands still while the eyes are closed, so
    // an overdue blink plays on the first update after they open.
    if (now <= nictationTime) return;
    StartState("xiuxiang");
    nictationTime = now + platform::Random::Range(kBlinkMin, kBlinkMax);
}

void FaceUpdate::WriteTiling() {
    for (const auto& material : eyeMats)
        if (material) material->SetTextureScale("_MainTex", tiling);
}

void FaceUpdate::TilingUpdate(const glm::vec2& target, float time) {
    // The getter returns the current scale, so a look begun halfway through another need not start
    // from the centre.
    platform::Tweens::To([this] { return tiling; },
                         [this](glm::vec2 value) {
                             tiling = value;
                             WriteTiling();
                         },
                         target, time)
        .SetTarget(*this);
}
