// Head look and limb goals, applied during the body animator's IK pass of layer 1.
#include "game/character/AnimatorIK.h"

#include <cmath>

#include "game/core/EventKey.h"
#include "game/core/EventManager.h"
#include "platform/anim/Animator.h"
#include "platform/camera/Camera.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

using platform::AvatarIKGoal;

namespace {
// IK passes for other layers are ignored, so the head blend advances only on this layer's pass,
// however many layers run IK.
constexpr int kHeadLayer = 1;

// The angle in degrees between two directions; 0 when either is the zero vector.
float AngleBetween(const glm::vec3& a, const glm::vec3& b) {
    const float la = glm::length(a), lb = glm::length(b);
    if (la <= 1e-12f || lb <= 1e-12f) return 0.0f;
    // Rounding can push the quotient slightly past 1, where acos would return NaN; the clamp keeps
    // it in range.
    const float c = glm::clamp(glm::dot(a, b) / (la * lb), -1.0f, 1.0f);
    return glm::degrees(std::acos(c));
}

// Interpolation between two rotations the shorter way, normalised.
glm::quat Nlerp(const glm::quat& from, glm::quat to, float t) {
    t = glm::clamp(t, 0.0f, 1.0f);
    // A quaternion and its negation are the same rotation. A negative dot product means the blend
    // would go the long way round, so the target is negated first.
    if (glm::dot(from, to) < 0.0f) to = -to;
    // A straight blend of unit quaternions comes out shorter than 1: halfway between two rotations
    // 180 degrees apart its length is about 0.71. Normalising makes it a pure rotation again.
    return glm::normalize(glm::quat(from.w + (to.w - from.w) * t, from.x + (to.x - from.x) * t,
                                    from.y + (to.y - from.y) * t, from.z + (to.z - from.z) * t));
}
}  // namespace

platform::Transform* AnimatorIK::Self() const { return transform().parent(); }

platform::Transform* AnimatorIK::GetBone(platform::HumanBodyBones bone) const {
    platform::Animator* animator = _animator.Get();
    return animator ? animator->GetBoneTransform(bone) : nullptr;
}

// Sets up the head state and subscribes to the four head events. The up, down and vertical-centre
// handlers are not subscribed here; they are plain calls.
void AnimatorIK::Awake() {
    _animator = platform::Ref<platform::Animator>(GetComponent<platform::Animator>());
    curRotation = glm::quat(1, 0, 0, 0);
    EventManager::RegisterEvent(EventKey::GameRoleRotHeadLeft, EventListener::Of(this, &AnimatorIK::OnHeadLeft));
    EventManager::RegisterEvent(EventKey::GameRoleRotHeadRight, EventListener::Of(this, &AnimatorIK::OnHeadRight));
    EventManager::RegisterEvent(EventKey::GameRoleRotHeadCenter, EventListener::Of(this, &AnimatorIK::OnHeadCenter));
    EventManager::RegisterEvent(EventKey::GameRoleResetFace, EventListener::Of(this, &AnimatorIK::OnResetFace));
    isHeadIkUpdate = true;
}

// Mirrors the registrations in Awake with the same keys and methods. The listeners are bound to
// this object, so a handler added there needs its counterpart here.
void AnimatorIK::OnDestroy() {
    EventManager::UnregisterEvent(EventKey::GameRoleRotHeadLeft, EventListener::Of(this, &AnimatorIK::OnHeadLeft));
    EventManager::UnregisterEvent(EventKey::GameRoleRotHeadRight, EventListener::Of(this, &AnimatorIK::OnHeadRight));
    EventManager::UnregisterEvent(EventKey::GameRoleRotHeadCenter,
                                  EventListener::Of(this, &AnimatorIK::OnHeadCenter));
    EventManager::UnregisterEvent(EventKey::GameRoleResetFace, EventListener::Of(this, &AnimatorIK::OnResetFace));
}

// Only switches camera tracking on. The target itself changes when Update next calls SetHeadLook,
// and the head then eases towards it.
void AnimatorIK::OnHeadCenter(EventMessageArgs*) { isHeadLookCam = true; }
void AnimatorIK::OnResetFace(EventMessageArgs*) { isHeadLookCam = true; }
void AnimatorIK::OnHeadLeft(EventMessageArgs*) { LR_TrunHead(LR_HeadAngle.x); }
void AnimatorIK::OnHeadRight(EventMessageArgs*) { LR_TrunHead(LR_HeadAngle.y); }
void AnimatorIK::OnHeadUp() { UD_TrunHead(UD_HeadAngle.y); }
void AnimatorIK::OnHeadDown() { UD_TrunHead(UD_HeadAngle.x); }
void AnimatorIK::OnHeadUDCenter() { UD_TrunHead(0.0f); }

// Replaces only the x angle of the target and keeps y and z, so a sideways turn combines with an
// earlier up or down turn. It edits the target, not curRotation, so the head eases there. Tracking
// must go off first, or the next Update would overwrite the pose.
void AnimatorIK::LR_TrunHead(float Angle) {
    isHeadLookCam = false;
    const glm::vec3 e = platform::QuatToEuler(headTargetRotation);
    headTargetRotation = platform::EulerToQuat({Angle, e.y, e.z});
}

// Counterpart of LR_TrunHead for the z angle: with Angle 10, a target of (30, 0, 0) becomes (30,
// 0, 10).
void AnimatorIK::UD_TrunHead(float Angle) {
    isHeadLookCam = false;
    const glm::vec3 e = platform::QuatToEuler(headTargetRotation);
    headTargetRotation = platform::EulerToQuat({e.x, e.y, Angle});
}

// Leaves isHeadLookCam as it is. While that flag is set, Update keeps replacing the target, so a
// pose given here lasts only with tracking off.
void AnimatorIK::StartSetHeadRot(const glm::quat& rotation) { headTargetRotation = rotation; }

void AnimatorIK::Update() {
    if (!isHeadLookCam) return;
    // Without a main camera the last target stays in force.
    if (platform::Camera* camera = platform::Camera::main()) SetHeadLook(camera->transform().position());
}

glm::quat AnimatorIK::HeadLookTarget(const glm::vec3& rootForward, float rootYaw, const glm::vec3& point,
                                     const glm::vec3& lookEuler) {
    if (AngleBetween(rootForward, point) > maxAngle) return platform::EulerToQuat(glm::vec3(0.0f));
    // The look angles map onto the head bone's own axes: yaw, taken together with the root's yaw,
    // goes to x, and pitch goes to z. With ax 10, ay 350 and rootYaw 0 the result is (10, 0, 350).
    // With ay 200 and rootYaw 180, x is fmod(-20, 360) = -20, the same turn as 340.
    const float ax = lookEuler.x, ay = lookEuler.y;
    // fmod keeps the sign of the dividend.
    return platform::EulerToQuat({std::fmod(360.0f - (ay + rootYaw), 360.0f), 0.0f, std::fmod(360.0f - ax, 360.0f)});
}

void AnimatorIK::SetHeadLook(const glm::vec3& point) {
    if (!isHeadLookCam) return;
    // The helper object is held through a Ref, so if it has been destroyed the lookup gives null
    // and a new one is made under the current head bone.
    platform::GameObject* child = HeadChild.Get();
    if (!child) {
        platform::Transform* head = GetBone(platform::HumanBodyBones::Head);
        // No animator or no head bone: the target stays unchanged and creation is tried again on
        // the next call.
        if (!head) return;
        child = platform::GameObject::Create("headChild");
        child->transform().SetParent(head, false);
        child->transform().SetLocalPosition(glm::vec3(0.0f));
        child->transform().SetLocalRotation(glm::quat(1, 0, 0, 0));
        HeadChild = platform::Ref<platform::GameObject>(child);
    }
    // An object at the top level has no root; its own forward and a yaw of 0 stand in.
    platform::Transform* root = Self();
    const glm::vec3 forward = root ? root->forward() : transform().forward();
    const float yaw = root ? root->eulerAngles().y : 0.0f;
    // Beyond maxAngle the target is the neutral rotation, so the head eases back to centre.
    // Returning here also leaves the helper unturned; HeadLookTarget repeats the test so that it
    // holds when called on its own.
    if (AngleBetween(forward, point) > maxAngle) {
        headTargetRotation = platform::EulerToQuat(glm::vec3(0.0f));
        return;
    }
    // The helper must be turned before its Euler angles are read, as they are the input of the
    // formula.
    child->transform().LookAt(point);
    headTargetRotation = HeadLookTarget(forward, yaw, point, child->transform().eulerAngles());
}

// Moves curRotation a step towards the target and writes it to the head bone. With isHeadIkUpdate
// off, neither happens: the blend stands still and this class leaves the bone alone.
void AnimatorIK::HeadRotationUpdate() {
    if (!isHeadIkUpdate) return;
    // The step is a share of the remaining turn, so the head slows as it arrives. At speed 2 and a
    // 0.02 s frame it covers 4 percent; from 0.5 s upwards Nlerp clamps the share to 1 and the
    // head lands on the target without overshoot.
    curRotation = Nlerp(curRotation, headTargetRotation, headRotSpeed * platform::Time::deltaTime());
    if (platform::Animator* animator = _animator.Get())
        animator->SetBoneLocalRotation(platform::HumanBodyBones::Head, curRotation);
}

void AnimatorIK::OnAnimatorIK(int layerIndex) {
    if (layerIndex != kHeadLayer) return;
    platform::Animator* animator = _animator.Get();
    if (!animator) return;
    HeadRotationUpdate();
    // The map is public and may hold empty entries, hence the check.
    for (auto& [goal, data] : ikDic)
        if (data) data->SetIK(*animator);
    // Set after the head was written, so the test pose first shows on the next layer 1 pass,
    // provided nothing else replaces the target before then.
    if (isTestHeadRot) headTargetRotation = platform::EulerToQuat(testHeadRot);
}

// Finds or creates the entry. Indexing the map inserts an empty pointer for a new goal, which is
// filled at once, so the returned reference is valid while the map keeps the entry.
IKData& AnimatorIK::Goal(AvatarIKGoal goal) {
    std::shared_ptr<IKData>& data = ikDic[goal];
    if (!data) data = std::make_shared<IKData>(goal);
    return *data;
}

// Both overloads return the shared entry itself, not a copy: changes made through the returned
// pointer take effect on the next IK pass, and a later call for the same goal updates the same
// object.
std::shared_ptr<IKData> AnimatorIK::SetIKData(AvatarIKGoal goal, const glm::vec3& position, const glm::quat& rotation) {
    IKData& data = Goal(goal);
    data.pos = position;
    data.rot = rotation;
    data.SetIsFollow(true);
    return ikDic[goal];
}

std::shared_ptr<IKData> AnimatorIK::SetIKData(AvatarIKGoal goal, platform::Transform* target) {
    IKData& data = Goal(goal);
    data.SetIsFollow(true);
    // A null target is accepted and stores an empty reference.
    data.tarTransform = platform::Ref<platform::GameObject>(target ? &target->gameObject() : nullptr);
    return ikDic[goal];
}

// Turns following off but keeps the entry, so pointers handed out by SetIKData stay connected and
// a later call reuses it. SetIK is still called on it each pass. A goal that was never set is
// ignored.
void AnimatorIK::CloseIKDate(AvatarIKGoal goal) {
    auto it = ikDic.find(goal);
    if (it == ikDic.end() || !it->second) return;
    it->second->tarTransform.Reset();
    it->second->SetIsFollow(false);
}
