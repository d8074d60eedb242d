// The generated customer.
//
// Sections: the skeleton; poses and their forward kinematics; the poses of the clips; the clips;
// the parts (meshes); the node tree; the controllers and events.
//
// Bones keep the model's axes at rest (identity world rotation) except the neck and head, whose
// local X runs down the spine and local Z toward the customer's left: so the head's local X turns
// the face left and right and its local Z tilts it, with euler (0, 0, 0) looking straight ahead.
// A pose gives each bone a rotation D in model axes relative to its parent's posed frame; the local
// rotation written to a clip is then W(parent)^-1 * D * W(bone), W being the rest world rotations.
#include "app/salon-content/HumanoidBuilder.h"

#include <array>
#include <cmath>
#include <map>

#include <nlohmann/json.hpp>

#include "app/salon-content/MeshKit.h"
#include "app/salon-content/RoleLayout.h"
#include "app/salon-content/SkinTextures.h"
#include "platform/core/Transform.h"

namespace {

using glm::quat;
using glm::vec2;
using glm::vec3;
using meshkit::Blend;
using meshkit::Bone;
using meshkit::MeshData;
using meshkit::Smooth;
using namespace role;

// ---- the skeleton ----

enum B : int {
    Hips, Spine, Chest, UpperChest, Neck, Head, LeftEye, RightEye,
    LeftShoulder, LeftUpperArm, LeftLowerArm, LeftHand,
    RightShoulder, RightUpperArm, RightLowerArm, RightHand,
    LeftUpperLeg, LeftLowerLeg, LeftFoot, LeftToes,
    RightUpperLeg, RightLowerLeg, RightFoot, RightToes,
    EyelidL, EyelidR,
    kBoneCount
};
constexpr int kBodyBoneCount = EyelidL;  // the bones the body clips key

constexpr float kUpperArm = 0.31f, kForearm = 0.275f;
const vec3 kArmDirR = glm::normalize(vec3(0.866f, -0.5f, 0.0f));   // rest pose: arms 30 degrees down
const vec3 kArmDirL = glm::normalize(vec3(-0.866f, -0.5f, 0.0f));
const vec3 kArmTopR = glm::normalize(vec3(0.5f, 0.866f, 0.0f));   // the back of the hand at rest
const vec3 kArmTopL = glm::normalize(vec3(-0.5f, 0.866f, 0.0f));
const vec3 kShoulderR{0.165f, 1.385f, -0.015f};
const vec3 kShoulderL{-0.165f, 1.385f, -0.015f};

// The neck's and head's rest frame: local X down, Y forward, Z toward the customer's left.
quat HeadFrame() {
    glm::mat3 m(vec3(0, -1, 0), vec3(0, 0, 1), vec3(-1, 0, 0));
    return glm::normalize(glm::quat_cast(m));
}

vec3 EyeCentre(bool right) {
    // The customer's right eye is on the model's +X side, where theta is negative.
    const float theta = right ? -kEyeTheta : kEyeTheta;
    const vec3 surface = HeadSurface(theta, kEyePhi);
    return surface - glm::normalize(surface - kHeadCentre) * 0.0062f;
}

struct BoneDef {
    const char* name;
    int parent;
    vec3 rest;
    bool headFrame;
};

const std::array<BoneDef, kBoneCount>& Bones() {
    static const std::array<BoneDef, kBoneCount> bones = [] {
        std::array<BoneDef, kBoneCount> b{};
        b[Hips] = {"Hips", -1, {0.0f, 0.92f, 0.0f}, false};
        b[Spine] = {"Spine", Hips, {0.0f, 1.02f, -0.005f}, false};
        b[Chest] = {"Chest", Spine, {0.0f, 1.14f, -0.01f}, false};
        b[UpperChest] = {"UpperChest", Chest, {0.0f, 1.26f, -0.01f}, false};
        b[Neck] = {"Neck", UpperChest, {0.0f, 1.425f, -0.01f}, true};
        b[Head] = {"Head", Neck, {0.0f, 1.505f, 0.0f}, true};
        b[LeftEye] = {"LeftEye", Head, EyeCentre(false), false};
        b[RightEye] = {"RightEye", Head, EyeCentre(true), false};
        b[LeftShoulder] = {"LeftShoulder", UpperChest, {-0.03f, 1.37f, -0.01f}, false};
        b[LeftUpperArm] = {"LeftUpperArm", LeftShoulder, kShoulderL, false};
        b[LeftLowerArm] = {"LeftLowerArm", LeftUpperArm, kShoulderL + kArmDirL * kUpperArm, false};
        b[LeftHand] = {"LeftHand", LeftLowerArm, kShoulderL + kArmDirL * (kUpperArm + kForearm), false};
        b[RightShoulder] = {"RightShoulder", UpperChest, {0.03f, 1.37f, -0.01f}, false};
        b[RightUpperArm] = {"RightUpperArm", RightShoulder, kShoulderR, false};
        b[RightLowerArm] = {"RightLowerArm", RightUpperArm, kShoulderR + kArmDirR * kUpperArm, false};
        b[RightHand] = {"RightHand", RightLowerArm, kShoulderR + kArmDirR * (kUpperArm + kForearm), false};
        b[LeftUpperLeg] = {"LeftUpperLeg", Hips, {-0.09f, 0.875f, 0.0f}, false};
        b[LeftLowerLeg] = {"LeftLowerLeg", LeftUpperLeg, {-0.09f, 0.465f, 0.01f}, false};
        b[LeftFoot] = {"LeftFoot", LeftLowerLeg, {-0.09f, 0.075f, -0.005f}, false};
        b[LeftToes] = {"LeftToes", LeftFoot, {-0.09f, 0.015f, 0.115f}, false};
        b[RightUpperLeg] = {"RightUpperLeg", Hips, {0.09f, 0.875f, 0.0f}, false};
        b[RightLowerLeg] = {"RightLowerLeg", RightUpperLeg, {0.09f, 0.465f, 0.01f}, false};
        b[RightFoot] = {"RightFoot", RightLowerLeg, {0.09f, 0.075f, -0.005f}, false};
        b[RightToes] = {"RightToes", RightFoot, {0.09f, 0.015f, 0.115f}, false};
        // The eyelids hang from the face rig (under the head) at the eye centres.
        b[EyelidL] = {"Eyelid_L", Head, EyeCentre(false), false};
        b[EyelidR] = {"Eyelid_R", Head, EyeCentre(true), false};
        return b;
    }();
    return bones;
}

quat RestFrame(int bone) { return Bones()[static_cast<size_t>(bone)].headFrame ? HeadFrame() : quat(1, 0, 0, 0); }
quat ParentFrame(int bone) {
    const int parent = Bones()[static_cast<size_t>(bone)].parent;
    return parent < 0 ? quat(1, 0, 0, 0) : RestFrame(parent);
}

quat Euler(float x, float y, float z) { return platform::EulerToQuat({x, y, z}); }
quat AxisAngle(const vec3& axis, float degrees) { return glm::angleAxis(degrees * kDeg, glm::normalize(axis)); }

// The rotation taking the orthonormal frame (a, b, a x b) to (c, d, c x d).
quat FrameToFrame(vec3 a, vec3 b, vec3 c, vec3 d) {
    a = glm::normalize(a);
    b = glm::normalize(b - a * glm::dot(a, b));
    c = glm::normalize(c);
    d = glm::normalize(d - c * glm::dot(c, d));
    const glm::mat3 from(a, b, glm::cross(a, b)), to(c, d, glm::cross(c, d));
    return glm::normalize(glm::quat_cast(to * glm::transpose(from)));
}

// ---- poses and their forward kinematics ----

struct Pose {
    vec3 hips{0.0f, 0.92f, 0.0f};
    std::array<quat, kBoneCount> d;
    Pose() { d.fill(quat(1, 0, 0, 0)); }
};

struct World {
    std::array<vec3, kBoneCount> position;
    std::array<quat, kBoneCount> delta;  // posed world rotation times the rest frame's inverse
};

World Forward(const Pose& pose) {
    World w;
    const auto& bones = Bones();
    for (int b = 0; b < kBoneCount; ++b) {
        const int parent = bones[static_cast<size_t>(b)].parent;
        if (parent < 0) {
            w.delta[b] = pose.d[b];
            w.position[b] = pose.hips;
            continue;
        }
        w.delta[b] = glm::normalize(w.delta[static_cast<size_t>(parent)] * pose.d[b]);
        w.position[b] = w.position[static_cast<size_t>(parent)] +
                        w.delta[static_cast<size_t>(parent)] * (bones[static_cast<size_t>(b)].rest - bones[static_cast<size_t>(parent)].rest);
    }
    return w;
}

// Places an arm: wrist at `wrist`, elbow toward `elbowHint`, the hand's fingers along `fingers` with
// its back toward `back` (all in model space). The forearm takes half the hand's twist.
void SolveArm(Pose& pose, bool right, vec3 wrist, const vec3& elbowHint, const vec3& fingers, const vec3& back) {
    const int shoulder = right ? RightShoulder : LeftShoulder, upper = right ? RightUpperArm : LeftUpperArm;
    const int lower = right ? RightLowerArm : LeftLowerArm, hand = right ? RightHand : LeftHand;
    const vec3 restDir = right ? kArmDirR : kArmDirL, restTop = right ? kArmTopR : kArmTopL;
    const World w = Forward(pose);
    const vec3 s = w.position[upper];
    vec3 toWrist = wrist - s;
    float dist = glm::length(toWrist);
    const float reach = (kUpperArm + kForearm) * 0.985f;
    if (dist > reach) {
        toWrist *= reach / dist;
        dist = reach;
    }
    const vec3 e1 = toWrist / dist;
    const float a = (kUpperArm * kUpperArm - kForearm * kForearm + dist * dist) / (2.0f * dist);
    const float h = std::sqrt(std::max(0.0f, kUpperArm * kUpperArm - a * a));
    vec3 e2 = (elbowHint - s) - e1 * glm::dot(elbowHint - s, e1);
    e2 = glm::normalize(e2);
    const vec3 elbow = s + e1 * a + e2 * h;
    const vec3 upperDir = glm::normalize(elbow - s), foreDir = glm::normalize(s + toWrist - elbow);
    // The elbow bends toward the arm's front (+Z at rest): keep that side toward the forearm.
    vec3 anterior = foreDir - upperDir * glm::dot(foreDir, upperDir);
    if (glm::length(anterior) < 1e-4f) anterior = glm::cross(upperDir, vec3(0, 1, 0));
    const quat gUpper = FrameToFrame(restDir, vec3(0, 0, 1), upperDir, anterior);
    const float flex = std::acos(std::clamp(glm::dot(upperDir, foreDir), -1.0f, 1.0f));
    const vec3 hinge = glm::cross(upperDir, foreDir);
    quat gLower = glm::length(hinge) > 1e-5f ? glm::normalize(glm::angleAxis(flex, glm::normalize(hinge)) * gUpper) : gUpper;
    const quat gHand = FrameToFrame(restDir, restTop, fingers, back);
    // The hand's twist about the forearm, half of it taken by the forearm.
    const quat rel = glm::inverse(gLower) * gHand;
    const vec3 axisPart = restDir * glm::dot(vec3(rel.x, rel.y, rel.z), restDir);
    quat twist = glm::normalize(quat(rel.w, axisPart.x, axisPart.y, axisPart.z));
    gLower = glm::normalize(gLower * glm::slerp(quat(1, 0, 0, 0), twist, 0.5f));
    const quat gShoulder = w.delta[shoulder];
    pose.d[upper] = glm::normalize(glm::inverse(gShoulder) * gUpper);
    pose.d[lower] = glm::normalize(glm::inverse(gUpper) * gLower);
    pose.d[hand] = glm::normalize(glm::inverse(gLower) * gHand);
}

// ---- the poses of the clips ----

void ArmsHanging(Pose& p, float swing = 0.0f) {
    const World w = Forward(p);
    for (bool right : {true, false}) {
        const float side = right ? 1.0f : -1.0f;
        const vec3 s = w.position[right ? RightUpperArm : LeftUpperArm];
        const quat chest = w.delta[UpperChest];
        const quat swingRot = AxisAngle(chest * vec3(1, 0, 0), right ? swing : -swing);
        const vec3 wrist = s + swingRot * (chest * vec3(0.045f * side, -0.505f, 0.03f));
        const vec3 elbow = s + swingRot * (chest * vec3(0.02f * side, -0.3f, -0.2f));
        const vec3 fingers = swingRot * (chest * vec3(0.0f, -1.0f, 0.08f));
        const vec3 back = chest * vec3(side, 0.0f, -0.1f);
        SolveArm(p, right, wrist, elbow, fingers, back);
    }
}

Pose Standing() {
    Pose p;
    ArmsHanging(p);
    return p;
}

// Seated on the raised chair, leaning a little toward the beautician, the right forearm resting
// forward on the chair's arm board with the back of the hand up, the left hand on the left thigh.
void SeatTorso(Pose& p) {
    p.hips = {0.0f, 0.955f, -0.01f};
    p.d[Spine] = Euler(8.0f, 0, 0);
    p.d[Chest] = Euler(8.0f, 0, 0);
    p.d[UpperChest] = Euler(6.0f, 0, 0);
    // The neck takes the lean back: its frame stands upright, so the head's own angles are the
    // angles the head-look computes from the world.
    p.d[Neck] = Euler(-22.0f, 0, 0);
    for (bool right : {true, false}) {
        const float side = right ? 1.0f : -1.0f;
        p.d[right ? RightUpperLeg : LeftUpperLeg] = Euler(-88.0f, 0, side * 3.0f);
        p.d[right ? RightLowerLeg : LeftLowerLeg] = Euler(72.0f, 0, 0);
        p.d[right ? RightFoot : LeftFoot] = Euler(14.0f, 0, 0);
    }
}

const vec3 kRestWrist{0.236f, 1.085f, 0.60f};
const vec3 kShenShouWrist{0.226f, 1.283f, 0.445f};

void RightArmResting(Pose& p) {
    SolveArm(p, true, kRestWrist, kShoulderR + vec3(0.32f, -0.30f, 0.05f), vec3(-0.08f, -0.05f, 1.0f), vec3(0.0f, 1.0f, 0.04f));
}
void LeftHandOnThigh(Pose& p) {
    SolveArm(p, false, {-0.13f, 1.065f, 0.22f}, kShoulderL + vec3(-0.30f, -0.25f, -0.05f), vec3(0.25f, -0.25f, 1.0f),
             vec3(-0.15f, 1.0f, 0.1f));
}

Pose Seated() {
    Pose p;
    SeatTorso(p);
    RightArmResting(p);
    LeftHandOnThigh(p);
    return p;
}

Pose ShenShouPose() {
    Pose p;
    SeatTorso(p);
    LeftHandOnThigh(p);
    SolveArm(p, true, kShenShouWrist, kShoulderR + vec3(0.35f, -0.25f, 0.0f), vec3(-0.05f, -0.04f, 1.0f), vec3(0.0f, 1.0f, 0.0f));
    return p;
}

Pose WithHead(Pose p, float nod, float turn = 0.0f, float tilt = 0.0f) {
    p.d[Head] = glm::normalize(p.d[Head] * Euler(nod, turn, tilt));
    return p;
}

// Both hands up, pleased: the victory's first beat.
Pose Cheering() {
    Pose p;
    SeatTorso(p);
    p.d[UpperChest] = Euler(-2.0f, 0, 0);
    for (bool right : {true, false}) {
        const float side = right ? 1.0f : -1.0f;
        const vec3 s = right ? kShoulderR : kShoulderL;
        SolveArm(p, right, s + vec3(0.12f * side, 0.38f, 0.12f), s + vec3(0.35f * side, -0.05f, 0.0f),
                 vec3(0.0f, 1.0f, 0.1f), vec3(0.0f, 0.0f, -1.0f));
    }
    return p;
}

// Half way up from the chair: feet on the floor, hips forward over them.
Pose RisingFromChair() {
    Pose p;
    p.hips = {0.0f, 0.90f, 0.03f};
    p.d[Spine] = Euler(12.0f, 0, 0);
    p.d[Chest] = Euler(8.0f, 0, 0);
    p.d[Neck] = Euler(-8.0f, 0, 0);
    p.d[Head] = Euler(-8.0f, 0, 0);
    for (bool right : {true, false}) {
        p.d[right ? RightUpperLeg : LeftUpperLeg] = Euler(-45.0f, 0, 0);
        p.d[right ? RightLowerLeg : LeftLowerLeg] = Euler(50.0f, 0, 0);
        p.d[right ? RightFoot : LeftFoot] = Euler(-5.0f, 0, 0);
    }
    ArmsHanging(p, 10.0f);
    return p;
}

// Ready to sit: knees bent, bottom out toward the seat behind.
Pose ReadyToSit() {
    Pose p;
    p.hips = {0.0f, 0.88f, -0.05f};
    p.d[Spine] = Euler(10.0f, 0, 0);
    for (bool right : {true, false}) {
        p.d[right ? RightUpperLeg : LeftUpperLeg] = Euler(-28.0f, 0, 0);
        p.d[right ? RightLowerLeg : LeftLowerLeg] = Euler(35.0f, 0, 0);
        p.d[right ? RightFoot : LeftFoot] = Euler(-7.0f, 0, 0);
    }
    ArmsHanging(p, -12.0f);
    return p;
}

Pose Walking(float phase) {  // phase 0 .. 1 over one stride of both legs
    Pose p;
    const float s = std::sin(phase * 2.0f * kPi), c = std::cos(phase * 2.0f * kPi);
    p.hips = {0.0f, 0.915f + 0.012f * std::abs(c), 0.0f};
    p.d[Hips] = Euler(0, 4.0f * s, 0);
    p.d[Spine] = Euler(2.0f, -6.0f * s, 0);
    p.d[Head] = Euler(0, 2.0f * s, 0);
    for (bool right : {true, false}) {
        const float k = right ? 1.0f : -1.0f;
        const float swing = k * s;           // +1: this leg forward
        const float lift = std::max(0.0f, k * c);  // the leg passing under the body bends
        p.d[right ? RightUpperLeg : LeftUpperLeg] = Euler(-24.0f * swing - 10.0f * lift, 0, 0);
        p.d[right ? RightLowerLeg : LeftLowerLeg] = Euler(8.0f + 38.0f * lift, 0, 0);
        p.d[right ? RightFoot : LeftFoot] = Euler(-6.0f * swing - 10.0f * lift, 0, 0);
    }
    // The arms swing against the legs: the right one back while the right leg is forward.
    ArmsHanging(p, 18.0f * s);
    return p;
}

// A hand brought up to the face (gestures of the eyes and the cheek).
Pose HandToFace(bool right, float theta, float phi) {
    Pose p = Seated();
    const vec3 target = HeadSurface(theta, phi);
    const World w = Forward(p);
    // The head is posed: carry the rest-pose point along with it.
    const vec3 onFace = w.position[Head] + w.delta[Head] * (target - Bones()[Head].rest);
    const vec3 s = right ? kShoulderR : kShoulderL;
    const float side = right ? 1.0f : -1.0f;
    SolveArm(p, right, onFace + vec3(0.03f * side, -0.05f, 0.06f), s + vec3(0.2f * side, -0.3f, 0.05f), vec3(-0.3f * side, 1.0f, 0.1f),
             vec3(0.2f * side, 0.0f, 1.0f));
    return p;
}

Pose Slumped() {
    Pose p;
    SeatTorso(p);
    p.d[Spine] = Euler(12.0f, 0, 0);
    p.d[Chest] = Euler(10.0f, 0, 4.0f);
    p.d[UpperChest] = Euler(8.0f, 0, 0);
    p.d[Neck] = Euler(18.0f, 0, 0);
    p.d[Head] = Euler(25.0f, 12.0f, 8.0f);
    SolveArm(p, true, {0.25f, 0.95f, 0.25f}, kShoulderR + vec3(0.3f, -0.3f, -0.1f), vec3(0.0f, -1.0f, 0.3f), vec3(1.0f, 0.0f, 0.0f));
    SolveArm(p, false, {-0.25f, 0.95f, 0.25f}, kShoulderL + vec3(-0.3f, -0.3f, -0.1f), vec3(0.0f, -1.0f, 0.3f), vec3(-1.0f, 0.0f, 0.0f));
    return p;
}

// ---- the clips ----

struct Key {
    float time;
    Pose pose;
};

Pose Mix(const Pose& a, const Pose& b, float t) {
    Pose p;
    p.hips = glm::mix(a.hips, b.hips, t);
    for (int i = 0; i < kBoneCount; ++i) p.d[i] = glm::normalize(glm::slerp(a.d[i], b.d[i], t));
    return p;
}

quat LocalRotation(int bone, const quat& d) {
    return glm::normalize(glm::inverse(ParentFrame(bone)) * d * RestFrame(bone));
}

// Keys every body bone at each pose, with eased in-between keys so that linear playback moves
// smoothly out of one pose into the next.
platform::ModelAnimation BodyClip(const std::string& name, const std::vector<Key>& keys, const std::array<int, kBoneCount>& node) {
    platform::ModelAnimation clip;
    clip.name = name;
    constexpr int kSteps = 4;
    std::vector<Key> dense;
    for (size_t i = 0; i + 1 < keys.size(); ++i)
        for (int k = 0; k < kSteps; ++k) {
            const float f = static_cast<float>(k) / kSteps;
            dense.push_back({keys[i].time + (keys[i + 1].time - keys[i].time) * f, Mix(keys[i].pose, keys[i + 1].pose, Smooth(0, 1, f))});
        }
    dense.push_back(keys.back());
    for (int b = 0; b < kBodyBoneCount; ++b) {
        if (b == LeftEye || b == RightEye) continue;
        platform::ModelAnimation::Channel channel;
        channel.node = node[b];
        for (const Key& k : dense) {
            channel.rotation.push_back({k.time, LocalRotation(b, k.pose.d[b])});
            if (b == Hips) channel.position.push_back({k.time, k.pose.hips});
        }
        clip.channels.push_back(std::move(channel));
    }
    clip.length = keys.back().time;
    return clip;
}

// Eyelids: 0 open, 1 closed (the lid turns down over the eye).
constexpr float kLidClosed = 62.0f;
platform::ModelAnimation LidClip(const std::string& name, const std::vector<std::array<float, 3>>& keys,
                                 const std::array<int, kBoneCount>& node) {
    platform::ModelAnimation clip;
    clip.name = name;
    for (int side = 0; side < 2; ++side) {
        platform::ModelAnimation::Channel channel;
        channel.node = node[side == 0 ? EyelidL : EyelidR];
        for (const auto& k : keys) channel.rotation.push_back({k[0], Euler(kLidClosed * k[1 + side], 0, 0)});
        clip.channels.push_back(std::move(channel));
    }
    clip.length = keys.back()[0];
    return clip;
}

std::vector<platform::ModelAnimation> Clips(const std::array<int, kBoneCount>& node) {
    const Pose stand = Standing(), seat = Seated();
    std::vector<platform::ModelAnimation> clips;
    auto body = [&](const std::string& name, std::vector<Key> keys) { clips.push_back(BodyClip(name, keys, node)); };

    Pose breatheIn = stand;
    breatheIn.d[Chest] = Euler(-1.5f, 0, 0);
    breatheIn.d[Head] = Euler(1.0f, 2.0f, 0);
    breatheIn.hips.y += 0.004f;
    body("Idle", {{0.0f, stand}, {1.5f, breatheIn}, {3.0f, stand}});
    {
        std::vector<Key> walk;
        for (int i = 0; i <= 8; ++i) walk.push_back({1.1f * static_cast<float>(i) / 8.0f, Walking(static_cast<float>(i) / 8.0f)});
        walk.back().pose = walk.front().pose;
        body("Walk", walk);
    }
    // Stand facing away from the seat, get ready ("SitDown": the slide back starts), slide onto the
    // seat lifting the legs onto the footrest, settle the arms ("SitDownDone").
    Pose onSeat = seat;
    ArmsHanging(onSeat, 8.0f);
    body("SitDown", {{0.0f, stand}, {0.35f, ReadyToSit()}, {1.35f, onSeat}, {2.0f, seat}, {2.2f, seat}});
    // The seated idle keeps the spine and the right arm still, so that a tool on the hand stays put.
    body("ZuoDaiJi", {{0.0f, seat}, {2.0f, WithHead(seat, 2.0f, -3.0f, 1.5f)}, {4.0f, seat}});
    body("ShenShou", {{0.0f, seat}, {0.8f, ShenShouPose()}});
    body("DianTou0", {{0.0f, seat}, {0.3f, WithHead(seat, 14.0f)}, {0.6f, seat}, {0.9f, WithHead(seat, 14.0f)}, {1.2f, seat}});
    // Victory: nod (or cheer), then get up ("StandUp" as the slide forward off the seat begins).
    const Pose rising = RisingFromChair();
    body("DianTou1", {{0.0f, seat}, {0.3f, WithHead(seat, 15.0f)}, {0.6f, seat}, {0.9f, WithHead(seat, 15.0f)},
                      {1.2f, seat}, {1.8f, rising}, {2.5f, stand}});
    body("DianTou2", {{0.0f, seat}, {0.5f, Cheering()}, {0.9f, WithHead(Cheering(), 12.0f)}, {1.3f, seat},
                      {1.9f, rising}, {2.6f, stand}});
    body("YaoTou0", {{0.0f, seat}, {0.3f, WithHead(seat, 0, 20.0f)}, {0.7f, WithHead(seat, 0, -20.0f)},
                     {1.1f, WithHead(seat, 0, 12.0f)}, {1.4f, seat}});
    Pose sad = seat;
    sad.d[UpperChest] = Euler(10.0f, 0, 0);
    sad = WithHead(sad, 12.0f);
    body("YaoTou1", {{0.0f, seat}, {0.4f, WithHead(sad, 0, 18.0f)}, {0.8f, WithHead(sad, 0, -18.0f)}, {1.2f, sad}, {1.6f, seat}});
    body("Zhanqi", {{0.0f, seat}, {0.6f, rising}, {1.4f, stand}});
    body("ZuoYan", {{0.0f, seat}, {0.5f, WithHead(HandToFace(false, 30.0f, 88.0f), 4.0f, 0.0f, 8.0f)}, {1.1f, WithHead(HandToFace(false, 30.0f, 88.0f), 4.0f, 0.0f, 8.0f)}, {1.6f, seat}});
    body("YouYan", {{0.0f, seat}, {0.5f, WithHead(HandToFace(true, -30.0f, 88.0f), 4.0f, 0.0f, -8.0f)}, {1.1f, WithHead(HandToFace(true, -30.0f, 88.0f), 4.0f, 0.0f, -8.0f)}, {1.6f, seat}});
    body("LaYouLian", {{0.0f, seat}, {0.5f, HandToFace(true, -48.0f, 108.0f)}, {0.9f, WithHead(HandToFace(true, -48.0f, 108.0f), 0, 10.0f)},
                       {1.3f, HandToFace(true, -48.0f, 108.0f)}, {1.8f, seat}});
    body("death", {{0.0f, seat}, {1.0f, Slumped()}});

    // Eyelids: [time, left lid, right lid]. "Left" and "Right" in the eye states are as the viewer
    // sees the seated customer: CloseLeftEye closes the lid on the screen's left, the customer's own
    // right eye (Eyelid_R), the one the brush reaches first from that side.
    clips.push_back(LidClip("EyeDefault", {{0.0f, 0.0f, 0.0f}, {0.12f, 0.0f, 0.0f}}, node));
    clips.push_back(LidClip("CloseLeftEye", {{0.0f, 0.0f, 0.0f}, {0.12f, 0.0f, 1.0f}}, node));
    clips.push_back(LidClip("CloseRightEye", {{0.0f, 0.0f, 0.0f}, {0.12f, 1.0f, 0.0f}}, node));
    clips.push_back(LidClip("Face_Standby", {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}}, node));
    clips.push_back(LidClip("Face_biyanj", {{0.0f, 0.0f, 0.0f}, {0.12f, 1.0f, 1.0f}}, node));
    clips.push_back(LidClip("Face_xiuxiang", {{0.0f, 0.0f, 0.0f}, {0.07f, 1.0f, 1.0f}, {0.1f, 1.0f, 1.0f}, {0.22f, 0.0f, 0.0f}}, node));
    clips.push_back(LidClip("Face_CloseLeftEye", {{0.0f, 0.0f, 0.0f}, {0.12f, 0.0f, 1.0f}}, node));
    clips.push_back(LidClip("Face_CloseRightEye", {{0.0f, 0.0f, 0.0f}, {0.12f, 1.0f, 0.0f}}, node));
    return clips;
}

// ---- the parts ----

// A profile sampled linearly between knots (x ascending).
float Profile(const std::vector<std::pair<float, float>>& knots, float x) {
    if (x <= knots.front().first) return knots.front().second;
    for (size_t i = 1; i < knots.size(); ++i)
        if (x <= knots[i].first) {
            const float f = (x - knots[i - 1].first) / (knots[i].first - knots[i - 1].first);
            return knots[i - 1].second + (knots[i].second - knots[i - 1].second) * f;
        }
    return knots.back().second;
}

const std::vector<std::pair<float, float>> kTorsoW = {{0.80f, 0.135f}, {0.86f, 0.158f}, {0.93f, 0.160f}, {1.00f, 0.138f},
                                                      {1.08f, 0.130f}, {1.16f, 0.140f}, {1.24f, 0.150f}, {1.31f, 0.156f},
                                                      {1.37f, 0.142f}, {1.40f, 0.118f}, {1.42f, 0.075f}, {1.43f, 0.052f}};
const std::vector<std::pair<float, float>> kTorsoFront = {{0.80f, 0.085f}, {0.86f, 0.094f}, {0.93f, 0.090f}, {1.00f, 0.084f},
                                                          {1.08f, 0.088f}, {1.16f, 0.100f}, {1.24f, 0.108f}, {1.31f, 0.094f},
                                                          {1.37f, 0.074f}, {1.40f, 0.066f}, {1.42f, 0.052f}, {1.43f, 0.045f}};
const std::vector<std::pair<float, float>> kTorsoBack = {{0.80f, 0.090f}, {0.86f, 0.100f}, {0.93f, 0.094f}, {1.00f, 0.080f},
                                                         {1.08f, 0.082f}, {1.16f, 0.084f}, {1.24f, 0.086f}, {1.31f, 0.086f},
                                                         {1.37f, 0.076f}, {1.40f, 0.068f}, {1.42f, 0.054f}, {1.43f, 0.045f}};

vec3 TorsoPoint(float alphaDeg, float y, float offset) {
    const float a = alphaDeg * kDeg;
    const float w = Profile(kTorsoW, y) + offset;
    const float depth = (std::cos(a) > 0.0f ? Profile(kTorsoFront, y) : Profile(kTorsoBack, y)) + offset;
    return {w * std::sin(a), y, -0.01f + depth * std::cos(a)};
}

platform::BoneWeight TorsoWeight(const vec3& p) {
    platform::BoneWeight w;
    const float y = p.y;
    int a = Hips, b = Hips;
    float t = 0.0f;
    if (y < 1.02f) {
        a = Hips, b = Spine, t = Smooth(0.97f, 1.07f, y);
    } else if (y < 1.16f) {
        a = Spine, b = Chest, t = Smooth(1.09f, 1.19f, y);
    } else {
        a = Chest, b = UpperChest, t = Smooth(1.21f, 1.31f, y);
    }
    w = Blend(a, b, t);
    // The top of the shoulders follows the shoulder bones a little.
    const float shoulder = 0.55f * Smooth(0.08f, 0.15f, std::abs(p.x)) * Smooth(1.28f, 1.36f, y);
    if (shoulder > 0.0f) {
        const int s = p.x > 0 ? RightShoulder : LeftShoulder;
        w = Blend(w.weight0 >= w.weight1 ? w.boneIndex0 : w.boneIndex1, s, shoulder);
    }
    return w;
}

void Torso(MeshData& mesh, float y0, float y1, float offset, const meshkit::UvFn& uv, bool capBottom) {
    meshkit::Grid(
        mesh, 20, 14,
        [=](float s, float t) {
            const float y = y0 + (y1 - y0) * t;
            vec3 p = TorsoPoint(360.0f * s - 180.0f, y, offset);
            if (capBottom && t < 0.08f) {  // close the bottom toward the centre
                const float k = t / 0.08f;
                p = glm::mix(vec3(0.0f, y0, -0.01f), p, std::sqrt(k));
            }
            return p;
        },
        uv, [](const vec3& p, float, float) { return TorsoWeight(p); },
        [=](float, float t) { return vec3(0.0f, y0 + (y1 - y0) * t, -0.01f); });
}

// A tube along a limb of joints: `along` from `a0` to `a1` metres past the first joint, radius by
// profile; `top` and `front` span the cross-section (rest pose).
struct Limb {
    vec3 start, dir, top, front;
    std::vector<std::pair<float, float>> radius;
    std::function<platform::BoneWeight(float along)> weight;
};

void LimbTube(MeshData& mesh, const Limb& limb, float a0, float a1, float extra, int columns, int rows,
              const std::function<vec2(float around, float along01)>& uv, bool closeEnd = false) {
    meshkit::Grid(
        mesh, columns, rows,
        [=](float s, float t) {
            const float a = a0 + (a1 - a0) * t;
            float r = Profile(limb.radius, a) + extra;
            if (closeEnd && t > 0.8f) {
                const float k = (t - 0.8f) / 0.2f;  // a round cap over the last fifth
                r *= std::sqrt(std::max(0.0f, 1.0f - k * k));
            }
            const float b = 2.0f * kPi * s;
            return limb.start + limb.dir * a + (limb.top * std::cos(b) + limb.front * std::sin(b)) * r;
        },
        [=](float s, float t) { return uv(360.0f * s, t); },
        [=](const vec3&, float, float t) { return limb.weight(a0 + (a1 - a0) * t); },
        [=](float, float t) { return limb.start + limb.dir * (a0 + (a1 - a0) * t); });
}

Limb ArmLimb(bool right) {
    Limb l;
    l.start = right ? kShoulderR : kShoulderL;
    l.dir = right ? kArmDirR : kArmDirL;
    l.top = right ? kArmTopR : kArmTopL;
    l.front = {0.0f, 0.0f, 1.0f};
    l.radius = {{-0.03f, 0.040f}, {0.03f, 0.049f}, {0.10f, 0.044f}, {0.29f, 0.036f}, {0.31f, 0.035f}, {0.41f, 0.036f}, {0.585f, 0.026f}, {0.61f, 0.025f}};
    const int shoulder = right ? RightShoulder : LeftShoulder, upper = right ? RightUpperArm : LeftUpperArm;
    const int lower = right ? RightLowerArm : LeftLowerArm, hand = right ? RightHand : LeftHand;
    l.weight = [=](float a) {
        if (a < 0.06f) return Blend(shoulder, upper, Smooth(-0.03f, 0.06f, a));
        if (a < 0.45f) return Blend(upper, lower, Smooth(0.28f, 0.34f, a));
        return Blend(lower, hand, Smooth(0.57f, 0.60f, a));
    };
    return l;
}

Limb LegLimb(bool right) {
    Limb l;
    const float side = right ? 1.0f : -1.0f;
    l.start = {0.09f * side, 0.875f, 0.0f};
    l.dir = glm::normalize(vec3(0.0f, -0.80f, 0.0f));
    l.top = {side, 0.0f, 0.0f};
    l.front = {0.0f, 0.0f, side};
    l.radius = {{-0.07f, 0.070f}, {0.0f, 0.074f}, {0.15f, 0.067f}, {0.40f, 0.049f}, {0.50f, 0.047f}, {0.70f, 0.034f}, {0.80f, 0.030f}, {0.83f, 0.029f}};
    const int upper = right ? RightUpperLeg : LeftUpperLeg, lower = right ? RightLowerLeg : LeftLowerLeg;
    const int foot = right ? RightFoot : LeftFoot;
    l.weight = [=](float a) {
        if (a < 0.05f) return Blend(Hips, upper, Smooth(-0.06f, 0.05f, a));
        if (a < 0.6f) return Blend(upper, lower, Smooth(0.38f, 0.44f, a));
        return Blend(lower, foot, Smooth(0.78f, 0.82f, a));
    };
    return l;
}

// A hand in its rest frame: palm (back and palm sides), four fingers and a thumb.
struct HandUv {
    std::function<vec2(float across, float along)> back, palm;
    std::function<vec2(int finger, float around, float along01)> finger;
};

void HandMesh(MeshData& mesh, bool right, const HandUv& uv) {
    const int handBone = right ? RightHand : LeftHand, lowerBone = right ? RightLowerArm : LeftLowerArm;
    const vec3 wrist = Bones()[handBone].rest;
    const vec3 f = right ? kArmDirR : kArmDirL, b = right ? kArmTopR : kArmTopL;
    const vec3 c = right ? glm::cross(f, b) : -glm::cross(f, b);  // toward the thumb
    auto weight = [=](float along) { return Blend(lowerBone, handBone, Smooth(-0.012f, 0.012f, along)); };
    const std::vector<std::pair<float, float>> width = {{-0.012f, 0.027f}, {0.0f, 0.030f}, {0.03f, 0.040f}, {0.06f, kPalmHalfWidth}, {0.095f, kPalmHalfWidth}};
    const std::vector<std::pair<float, float>> thick = {{-0.012f, 0.015f}, {0.0f, 0.0145f}, {0.05f, 0.0135f}, {0.095f, 0.011f}};
    for (int side = 0; side < 2; ++side) {  // 0: the back, 1: the palm
        const float up = side == 0 ? 1.0f : -1.0f;
        meshkit::Grid(
            mesh, 12, 8,
            [=](float s, float t) {
                const float along = -0.012f + (kPalmLength + 0.012f) * t;
                const float w = Profile(width, along);
                const float across = (2.0f * s - 1.0f) * w;
                const float k = std::abs(across / w);
                const float h = Profile(thick, along) * std::pow(std::max(0.0f, 1.0f - k * k * k * k), 0.25f);
                return wrist + f * along + c * across + b * (h * up);
            },
            [=](float s, float t) {
                const float along = -0.012f + (kPalmLength + 0.012f) * t;
                const float across = (2.0f * s - 1.0f) * Profile(width, along);
                return side == 0 ? uv.back(across, along) : uv.palm(across, along);
            },
            [=](const vec3&, float, float t) { return weight(-0.012f + (kPalmLength + 0.012f) * t); },
            [=](float, float t) { return wrist + f * (-0.012f + (kPalmLength + 0.012f) * t); });
    }
    const float across[4] = {-0.030f, -0.010f, 0.010f, 0.0295f};
    const float length[4] = {0.066f, 0.078f, 0.084f, 0.077f};
    for (int i = 0; i < 5; ++i) {
        Limb finger;
        if (i < 4) {
            finger.start = wrist + f * 0.083f + c * across[i] + b * 0.001f;
            finger.dir = glm::normalize(f * std::cos(12.0f * kDeg) - b * std::sin(12.0f * kDeg) + c * (0.04f * (across[i] / 0.03f)));
            finger.radius = {{0.0f, 0.0088f}, {length[i], 0.0070f}};
        } else {
            finger.start = wrist + f * 0.022f + c * 0.034f - b * 0.004f;
            finger.dir = glm::normalize(f * 0.72f + c * 0.52f - b * 0.38f);
            finger.radius = {{0.0f, 0.0105f}, {0.062f, 0.0080f}};
        }
        finger.top = glm::normalize(b - finger.dir * glm::dot(b, finger.dir));
        finger.front = glm::cross(finger.dir, finger.top);
        finger.weight = [=](float) { return Bone(handBone); };
        const float len = i < 4 ? length[i] : 0.062f;
        LimbTube(mesh, finger, 0.0f, len, 0.0f, 8, 5, [=](float around, float t) { return uv.finger(i, around, t); }, true);
    }
}

// An ellipsoid (longitude s, latitude t from its top).
void Ellipsoid(MeshData& mesh, const vec3& centre, const vec3& radii, int columns, int rows, const meshkit::UvFn& uv,
               const meshkit::WeightFn& weight, const glm::mat3& frame = glm::mat3(1.0f)) {
    meshkit::Grid(
        mesh, columns, rows,
        [=](float s, float t) {
            const float lon = 2.0f * kPi * s, lat = kPi * t;
            return centre + frame * (radii * vec3(std::sin(lat) * std::cos(lon), std::cos(lat), std::sin(lat) * std::sin(lon)));
        },
        uv, weight, [=](float, float) { return centre; });
}

struct Parts {
    MeshData body, face, rightHand, top, lower, shoes, hair, eye, eyelash;
};

Parts BuildParts() {
    Parts parts;
    const meshkit::UvRect torsoRect{0.0f, 0.5f, 0.5f, 1.0f}, neckRect{0.5f, 0.9f, 0.75f, 1.0f};
    const meshkit::UvRect armRect[2] = {{0.5f, 0.5f, 0.75f, 0.9f}, {0.75f, 0.5f, 1.0f, 0.9f}};
    const meshkit::UvRect legRect[2] = {{0.0f, 0.0f, 0.25f, 0.5f}, {0.25f, 0.0f, 0.5f, 0.5f}};

    // Body: torso, neck, arms, legs and the left hand.
    Torso(parts.body, 0.80f, 1.43f, 0.0f, [&](float s, float t) { return torsoRect.At(s, t); }, true);
    {
        Limb neck;
        neck.start = {0.0f, 1.36f, -0.008f};
        neck.dir = {0.0f, 1.0f, 0.02f};
        neck.dir = glm::normalize(neck.dir);
        neck.top = {0.0f, 0.0f, 1.0f};
        neck.front = {-1.0f, 0.0f, 0.0f};
        neck.radius = {{0.0f, 0.050f}, {0.08f, 0.046f}, {0.2f, 0.045f}};
        neck.weight = [](float a) {
            if (a < 0.1f) return Blend(UpperChest, Neck, Smooth(0.02f, 0.08f, a));
            return Blend(Neck, Head, Smooth(0.13f, 0.19f, a));
        };
        LimbTube(parts.body, neck, 0.0f, 0.2f, 0.0f, 12, 4, [&](float around, float t) { return neckRect.At(around / 360.0f, t); });
    }
    for (int side = 0; side < 2; ++side) {
        const bool right = side == 0;
        LimbTube(parts.body, ArmLimb(right), -0.03f, 0.605f, 0.0f, 10, 12, [&, side](float around, float t) { return armRect[side].At(around / 360.0f, t); });
        LimbTube(parts.body, LegLimb(right), -0.06f, 0.83f, 0.0f, 10, 14, [&, side](float around, float t) { return legRect[side].At(around / 360.0f, t); });
    }
    HandMesh(parts.body, false,
             {[](float across, float along) { return vec2(0.55f + 0.2f * (across / kPalmHalfWidth + 1.0f), 0.05f + 0.3f * (along + 0.012f) / 0.107f); },
              [](float across, float along) { return vec2(0.55f + 0.2f * (across / kPalmHalfWidth + 1.0f), 0.05f + 0.3f * (along + 0.012f) / 0.107f); },
              [](int, float around, float t) { return vec2(0.52f + 0.45f * around / 360.0f, 0.38f + 0.1f * t); }});

    // Right hand: its own part, the back of the hand on most of its texture.
    HandMesh(parts.rightHand, true,
             {[](float across, float along) { return HandBackUv(across, along); },
              [](float across, float along) { return vec2(0.5f + 0.42f * across / kPalmHalfWidth, 0.13f + 0.15f * (along + 0.012f) / 0.107f); },
              [](int finger, float around, float t) { return vec2(0.2f * static_cast<float>(finger) + 0.2f * around / 360.0f, 0.11f * t); }});

    // Face: the head, the ears and the eyelids.
    meshkit::Grid(
        parts.face, 30, 20, [](float s, float t) { return HeadSurface(ThetaOfU(s), PhiOfV(1.0f - 0.9f * t)); },
        [](float s, float t) { return vec2(s, 1.0f - 0.9f * t); },
        [](const vec3&, float, float t) { return t > 0.9f ? Blend(Head, Neck, Smooth(0.9f, 1.0f, t) * 0.5f) : Bone(Head); });
    for (int side = 0; side < 2; ++side) {
        const float theta = side == 0 ? 90.0f : -90.0f;
        const vec3 at = HeadSurface(theta, 90.0f) + vec3(side == 0 ? -0.003f : 0.003f, 0.0f, -0.006f);
        Ellipsoid(parts.face, at, {0.009f, 0.027f, 0.017f}, 8, 6,
                  [side](float s, float t) { return vec2(0.84f + 0.07f * static_cast<float>(side) + 0.06f * s, 0.005f + 0.07f * t); },
                  [](const vec3&, float, float) { return Bone(Head); });
    }
    const float lidR = kEyeRadius * 1.14f, lidEdge = 30.0f;
    for (int side = 0; side < 2; ++side) {
        const int lid = side == 0 ? EyelidL : EyelidR;
        const vec3 e = Bones()[lid].rest;
        meshkit::Grid(
            parts.face, 10, 5,
            [=](float s, float t) {
                const float lam = (-80.0f + 160.0f * s) * kDeg, psi = (lidEdge + (125.0f - lidEdge) * t) * kDeg;
                return e + lidR * vec3(std::sin(lam), std::cos(lam) * std::sin(psi), std::cos(lam) * std::cos(psi));
            },
            [side](float s, float t) { return vec2(0.02f + 0.4f * static_cast<float>(side) + 0.35f * s, 0.005f + 0.07f * t); },
            [lid](const vec3&, float, float) { return Bone(lid); }, [e](float, float) { return e; });
        // Lashes along the lid's edge, seen from both sides.
        for (int face = 0; face < 2; ++face)
            meshkit::Grid(
                parts.eyelash, 10, 1,
                [=](float s, float t) {
                    const float lam = (-72.0f + 144.0f * s) * kDeg, psi = (lidEdge - 1.0f - 14.0f * t) * kDeg;
                    const float r = lidR * (1.0f + 0.22f * t);
                    return e + r * vec3(std::sin(lam), std::cos(lam) * std::sin(psi), std::cos(lam) * std::cos(psi));
                },
                [](float s, float t) { return vec2(s, t); }, [lid](const vec3&, float, float) { return Bone(lid); }, nullptr, face == 1);
    }

    // Eyes: the iris faces forward; u grows toward the model's +X, so a texture scale below 1 moves
    // the pupils toward +X (the screen's left when the customer faces the viewer).
    for (int side = 0; side < 2; ++side) {
        const int bone = side == 0 ? LeftEye : RightEye;
        const vec3 e = Bones()[bone].rest;
        meshkit::Grid(
            parts.eye, 14, 10,
            [=](float s, float t) {
                const float lon = 2.0f * kPi * s, lat = kPi * t;
                return e + kEyeRadius * vec3(std::sin(lat) * std::cos(lon), std::cos(lat), std::sin(lat) * std::sin(lon));
            },
            [=](float s, float t) {
                const float lon = 2.0f * kPi * s, lat = kPi * t;
                const vec3 d(std::sin(lat) * std::cos(lon), std::cos(lat), std::sin(lat) * std::sin(lon));
                return d.z > 0.0f ? vec2(0.5f + 0.5f * d.x, 0.5f + 0.5f * d.y) : vec2(d.x > 0 ? 0.98f : 0.02f, 0.5f + 0.5f * d.y);
            },
            [bone](const vec3&, float, float) { return Bone(bone); }, [e](float, float) { return e; });
    }

    // Hair: a shell over the crown and the back of the head, and a bun.
    meshkit::Grid(
        parts.hair, 28, 10,
        [](float s, float t) {
            const float theta = -180.0f + 360.0f * s;
            const float a = std::abs(theta);
            const float reach = a < 30.0f ? 46.0f + 10.0f * (a / 30.0f) * (a / 30.0f)
                                : a < 95.0f ? 56.0f + 38.0f * Smooth(30.0f, 95.0f, a)
                                            : 94.0f + 34.0f * Smooth(95.0f, 180.0f, a);
            const float phi = reach * t;
            const vec3 p = HeadSurface(theta, phi);
            return kHeadCentre + (p - kHeadCentre) * (1.075f + 0.03f * std::sin(t * kPi)) + vec3(0.0f, 0.004f, 0.0f);
        },
        [](float s, float t) { return vec2(s, 0.3f + 0.7f * (1.0f - t)); }, [](const vec3&, float, float) { return Bone(Head); },
        [](float, float) { return kHeadCentre; });
    Ellipsoid(parts.hair, kHeadCentre + vec3(0.0f, 0.07f, -0.085f), {0.043f, 0.038f, 0.041f}, 12, 8,
              [](float s, float t) { return vec2(s, 0.28f * (1.0f - t)); }, [](const vec3&, float, float) { return Bone(Head); });

    // Top: the torso from the waist to the collar, and short sleeves.
    Torso(parts.top, kShirtY0, kShirtY1, 0.009f, [](float s, float t) { return ShirtTorsoUv(360.0f * s - 180.0f, kShirtY0 + (kShirtY1 - kShirtY0) * t); }, false);
    for (int side = 0; side < 2; ++side) {
        const bool right = side == 0;
        LimbTube(parts.top, ArmLimb(right), 0.0f, 0.15f, 0.011f, 10, 4, [right](float around, float t) {
            return ShirtSleeveUv(right, around, t);
        });
    }
    // Trousers: hips to ankles.
    Torso(parts.lower, 0.80f, 1.03f, 0.007f, [](float s, float t) { return vec2(s, 0.76f + 0.24f * t); }, true);
    for (int side = 0; side < 2; ++side) {
        Limb leg = LegLimb(side == 0);
        leg.radius.back().second += 0.006f;
        LimbTube(parts.lower, leg, -0.06f, 0.80f, 0.010f, 10, 14, [side](float around, float t) {
            return vec2(0.5f * static_cast<float>(side) + 0.5f * around / 360.0f, 0.74f * t);
        });
    }
    // Shoes: a rounded box over each foot, the toe part on the toes.
    for (int side = 0; side < 2; ++side) {
        const float x = side == 0 ? 0.09f : -0.09f;
        const int foot = side == 0 ? RightFoot : LeftFoot, toes = side == 0 ? RightToes : LeftToes;
        const vec3 centre{x, 0.045f, 0.05f};
        meshkit::Grid(
            parts.shoes, 14, 8,
            [=](float s, float t) {
                const float lon = 2.0f * kPi * s, lat = kPi * t;
                auto rounded = [](float v) { return std::copysign(std::pow(std::abs(v), 0.55f), v); };
                vec3 p = centre + vec3(0.047f * rounded(std::sin(lat) * std::cos(lon)), 0.045f * rounded(std::cos(lat)),
                                       0.128f * rounded(std::sin(lat) * std::sin(lon)));
                p.y = std::max(p.y, 0.0f);
                if (p.z > 0.12f) p.y = std::min(p.y, 0.07f - 0.25f * (p.z - 0.12f));
                return p;
            },
            [](float s, float t) { return vec2(s, 1.0f - t); },
            [=](const vec3& p, float, float) { return Blend(foot, toes, Smooth(0.07f, 0.12f, p.z)); },
            [=](float, float) { return centre; });
    }
    return parts;
}

// ---- the node tree ----

struct Tree {
    platform::ModelAsset& asset;
    int Add(const std::string& name, int parent, const vec3& position = vec3(0.0f), const quat& rotation = quat(1, 0, 0, 0),
            const vec3& scale = vec3(1.0f)) {
        platform::ModelNode node;
        node.name = name;
        node.parent = parent;
        node.position = position;
        node.rotation = rotation;
        node.scale = scale;
        asset.nodes.push_back(node);
        const int index = static_cast<int>(asset.nodes.size()) - 1;
        if (parent >= 0)
            asset.nodes[static_cast<size_t>(parent)].children.push_back(index);
        else
            asset.roots.push_back(index);
        return index;
    }
};

// A node below a bone, placed by its rest-pose world position and (model-axis) rotation.
vec3 LocalPos(int bone, const vec3& world) { return glm::inverse(RestFrame(bone)) * (world - Bones()[static_cast<size_t>(bone)].rest); }
quat LocalRot(int bone, const quat& world = quat(1, 0, 0, 0)) { return glm::normalize(glm::inverse(RestFrame(bone)) * world); }

}  // namespace

// ---- public ----

std::shared_ptr<platform::ModelAsset> BuildRoleAsset() {
    auto asset = std::make_shared<platform::ModelAsset>();
    asset->name = "Role0";
    Tree tree{*asset};
    const int root = tree.Add("Role0", -1);
    const int model = tree.Add("Model", root);

    // The skeleton first: a depth-first search by bone name meets "RightHand" the bone before
    // "RightHand" the renderer.
    std::array<int, kBoneCount> node{};
    const auto& bones = Bones();
    int faceRig = -1;
    for (int b = 0; b < kBoneCount; ++b) {
        const BoneDef& def = bones[static_cast<size_t>(b)];
        int parent = def.parent < 0 ? model : node[static_cast<size_t>(def.parent)];
        if (b == EyelidL) {
            // The face animator's object: under the head, in the model's axes.
            faceRig = tree.Add("FaceRig", node[Head], vec3(0.0f, 0.0f, 0.0f), LocalRot(Head));
        }
        if (b == EyelidL || b == EyelidR) parent = faceRig;
        // The lids' parent, FaceRig, sits at the head's origin in the model's axes.
        const vec3 parentRest = def.parent < 0 ? vec3(0.0f) : bones[static_cast<size_t>(def.parent)].rest;
        const quat parentFrame = parent == faceRig ? quat(1, 0, 0, 0) : ParentFrame(b);
        const vec3 local = glm::inverse(parentFrame) * (def.rest - parentRest);
        const quat rotation = glm::normalize(glm::inverse(parentFrame) * RestFrame(b));
        node[static_cast<size_t>(b)] = tree.Add(def.name, parent, local, rotation);
    }

    // Anchors the game looks up by name.
    tree.Add("R_UpperArm", node[RightUpperArm]);
    tree.Add("R_Forearm", node[RightLowerArm]);
    tree.Add("R_Hand", node[RightHand]);
    tree.Add("L_Eye", node[LeftEye]);
    tree.Add("R_Eye", node[RightEye]);
    tree.Add("spine2", node[UpperChest]);
    {
        // Where the raised right hand goes for shaving: the wrist beside the back of the head, the
        // fingers over the crown, the palm on the head.
        const vec3 wrist{0.165f, 1.625f, -0.085f};
        const quat rotation = FrameToFrame(kArmDirR, kArmTopR, vec3(-0.55f, 0.7f, 0.2f), vec3(0.45f, 0.3f, -0.85f));
        tree.Add("Lift_Hand_R", node[UpperChest], wrist - bones[UpperChest].rest, rotation);
    }
    {
        // The face rectangle for the brush: centred between the eyes, 0.17 wide and 0.21 tall.
        const vec3 centre = (bones[LeftEye].rest + bones[RightEye].rest) * 0.5f;
        tree.Add("EyeArea", node[Head], LocalPos(Head, vec3(0.0f, centre.y, centre.z + 0.01f)), LocalRot(Head), {0.17f, 0.21f, 0.02f});
    }
    {
        // Trigger volumes on the face (box sizes as scales). Left and right as the viewer sees the
        // customer facing them: "left" ones sit on the model's +X side.
        struct Volume {
            const char* name;
            float theta, phi;
            vec3 size;
        };
        const Volume volumes[] = {
            {"FaceVolume_center", 0.0f, 92.0f, {0.030f, 0.040f, 0.10f}},
            {"FaceVolume_leftFace", -48.0f, 104.0f, {0.040f, 0.055f, 0.10f}},
            {"FaceVolume_rightFace", 48.0f, 104.0f, {0.040f, 0.055f, 0.10f}},
            {"FaceVolume_leftEye", -kEyeTheta, kEyePhi, {0.032f, 0.022f, 0.10f}},
            {"FaceVolume_rightEye", kEyeTheta, kEyePhi, {0.032f, 0.022f, 0.10f}},
            {"FaceVolume_rotLeft", -82.0f, 92.0f, {0.030f, 0.090f, 0.10f}},
            {"FaceVolume_rotRight", 82.0f, 92.0f, {0.030f, 0.090f, 0.10f}},
            {"FaceVolume_rotCenter", 0.0f, 58.0f, {0.100f, 0.040f, 0.10f}},
        };
        for (const Volume& v : volumes) {
            const vec3 at = HeadSurface(v.theta, v.phi);
            tree.Add(v.name, node[Head], LocalPos(Head, at), LocalRot(Head), v.size);
        }
    }

    // Materials and textures.
    const PartTextures textures = MakePartTextures();
    struct MaterialDef {
        const char* part;
        const char* shader;
        std::shared_ptr<platform::Texture2D> texture;
    };
    const MaterialDef materials[] = {
        {"Body", "Game/Beauty", textures.body},        {"Face", "Game/Beauty", textures.face},
        {"RightHand", "Game/Beauty", textures.rightHand}, {"TopClothing", "Game/Beauty", textures.top},
        {"LowerClothing", "Game/Beauty", textures.lower}, {"Shoes", "Game/Beauty", textures.shoes},
        {"Hair", "Game/Beauty", textures.hair},        {"Eye", "Game/Standard", textures.eye},
        {"Eyelash", "Game/Standard", textures.eyelash},
    };
    std::map<std::string, int> materialOf;
    for (const MaterialDef& m : materials) {
        asset->textures.push_back(m.texture);
        platform::ModelMaterial material;
        material.name = std::string("Role0_") + m.part;
        material.shader = m.shader;
        material.texture = static_cast<int>(asset->textures.size()) - 1;
        materialOf[m.part] = static_cast<int>(asset->materials.size());
        asset->materials.push_back(material);
    }

    // One skin for every part: all the bones, bound at the rest pose.
    platform::ModelSkin skin;
    skin.name = "Role0";
    std::vector<glm::mat4> bindposes;
    for (int b = 0; b < kBoneCount; ++b) {
        skin.joints.push_back(node[static_cast<size_t>(b)]);
        const glm::mat4 world = glm::translate(glm::mat4(1.0f), bones[static_cast<size_t>(b)].rest) * glm::mat4_cast(RestFrame(b));
        bindposes.push_back(glm::inverse(world));
    }
    asset->skins.push_back(skin);

    Parts parts = BuildParts();
    auto addPart = [&](const char* name, const MeshData& data, int parent) {
        platform::ModelMesh mesh;
        mesh.mesh = data.Build(std::string("Role0_") + name, true);
        mesh.mesh->SetBindposes(bindposes);
        mesh.materials = {materialOf.at(name)};
        asset->meshes.push_back(mesh);
        const int n = tree.Add(name, parent);
        asset->nodes[static_cast<size_t>(n)].mesh = static_cast<int>(asset->meshes.size()) - 1;
        asset->nodes[static_cast<size_t>(n)].skin = 0;
    };
    addPart("Body", parts.body, model);
    addPart("TopClothing", parts.top, model);
    addPart("LowerClothing", parts.lower, model);
    addPart("Hair", parts.hair, model);
    addPart("Face", parts.face, model);
    addPart("Eyelash", parts.eyelash, model);
    addPart("Shoes", parts.shoes, model);
    addPart("RightHand", parts.rightHand, model);
    addPart("Eye", parts.eye, faceRig);  // reachable from the face animator's object

    asset->animations = Clips(node);
    return asset;
}

// ---- the controllers and events ----

namespace {

using Json = nlohmann::ordered_json;

Json State(const std::string& name, const std::string& clip) {
    Json s = {{"name", name}};
    if (!clip.empty()) s["clip"] = clip;
    return s;
}

Json Transition(const std::string& from, const std::string& to, float duration, const Json& conditions, float exitTime = -1.0f) {
    Json t = {{"from", from}, {"to", to}, {"duration", duration}};
    if (exitTime >= 0.0f) t["exitTime"] = exitTime;
    if (!conditions.is_null()) t["conditions"] = conditions;
    return t;
}

Json Equals(const char* parameter, int value) { return Json::array({{{"parameter", parameter}, {"mode", "Equals"}, {"threshold", value}}}); }

}  // namespace

std::string RoleControllerJson() {
    Json base = {{"name", "Base Layer"}, {"weight", 1}, {"defaultState", "Idle"}};
    // Action id -> state played for it.
    const std::pair<int, const char*> actions[] = {
        {0, "Idle"},      {2, "SitDown"},  {3, "DianTou0"}, {4, "DianTou1"}, {5, "DianTou2"}, {6, "YaoTou0"}, {7, "YaoTou1"},
        {8, "Zhanqi"},    {9, "ShenShou"}, {10, "ZuoYan"},  {11, "YouYan"},  {12, "ZuoDaiJi"}, {13, "LaYouLian"}};
    Json states = Json::array({State("Idle", "Idle"), State("Walk", "Walk")});
    for (const auto& [id, state] : actions)
        if (id != 0) states.push_back(State(state, state));
    states.push_back(State("death", "death"));
    base["states"] = states;
    Json transitions = Json::array();
    for (const auto& [id, state] : actions) transitions.push_back(Transition("Any State", state, id == 2 ? 0.2f : 0.25f, Equals("Action", id)));
    transitions.push_back(Transition("Idle", "Walk", 0.2f, Equals("Speed", 1)));
    transitions.push_back(Transition("Walk", "Idle", 0.2f, Equals("Speed", 0)));
    // Clips that end seated go back to the seated idle, those that end standing to the idle.
    for (const char* seatedEnd : {"SitDown", "DianTou0", "YaoTou0", "YaoTou1", "ZuoYan", "YouYan", "LaYouLian"})
        transitions.push_back(Transition(seatedEnd, "ZuoDaiJi", 0.25f, Json(), 1.0f));
    for (const char* standingEnd : {"DianTou1", "DianTou2", "Zhanqi"}) transitions.push_back(Transition(standingEnd, "Idle", 0.3f, Json(), 1.0f));
    base["transitions"] = transitions;

    // Layer 1: the IK pass, and the eye states the game may start by name.
    Json eyes = {{"name", "Eyes"},
                 {"weight", 1},
                 {"ikPass", true},
                 {"defaultState", "Empty"},
                 {"states", Json::array({State("Empty", ""), State("EyeDefault", "EyeDefault"), State("CloseLeftEye", "CloseLeftEye"),
                                         State("CloseRightEye", "CloseRightEye")})},
                 {"transitions", Json::array({Transition("EyeDefault", "Empty", 0.0f, Json(), 1.0f)})}};
    Json controller = {{"name", "Role0"},
                       {"parameters", Json::array({{{"name", "Action"}, {"type", "int"}, {"default", -1}},
                                                   {{"name", "Speed"}, {"type", "int"}, {"default", 0}}})},
                       {"layers", Json::array({base, eyes})}};
    return controller.dump(2) + "\n";
}

std::string RoleFaceControllerJson() {
    Json layer = {{"name", "Base Layer"},
                  {"weight", 1},
                  {"defaultState", "Standby"},
                  {"states", Json::array({State("Standby", "Face_Standby"), State("biyanj", "Face_biyanj"), State("xiuxiang", "Face_xiuxiang"),
                                          State("CloseLeftEye", "Face_CloseLeftEye"), State("CloseRightEye", "Face_CloseRightEye")})},
                  {"transitions", Json::array({Transition("xiuxiang", "Standby", 0.0f, Json(), 1.0f)})}};
    Json controller = {{"name", "Role0_Face"}, {"layers", Json::array({layer})}};
    return controller.dump(2) + "\n";
}

std::string RoleEventsJson() {
    auto event = [](float time, const char* key) { return Json{{"time", time}, {"function", "Event"}, {"string", key}}; };
    Json clips = Json::array({
        {{"name", "SitDown"}, {"events", Json::array({event(0.35f, "SitDown"), event(2.05f, "SitDownDone")})}},
        {{"name", "DianTou1"}, {"events", Json::array({event(1.25f, "StandUp")})}},
        {{"name", "DianTou2"}, {"events", Json::array({event(1.35f, "StandUp")})}},
        {{"name", "Zhanqi"}, {"events", Json::array({event(0.05f, "StandUp")})}},
    });
    return Json{{"clips", clips}}.dump(2) + "\n";
}

RoleFigures ComputeRoleFigures() {
    RoleFigures f;
    const Pose seat = Seated();
    const World w = Forward(seat);
    auto carry = [&](int bone, const vec3& rest) { return w.position[bone] + w.delta[bone] * (rest - Bones()[static_cast<size_t>(bone)].rest); };
    f.seatedEyeLevel = (w.position[LeftEye] + w.position[RightEye]) * 0.5f;
    f.seatedFaceCentre = carry(Head, HeadSurface(0.0f, 95.0f));
    const vec3 handBackRest = Bones()[RightHand].rest + kArmDirR * 0.05f + kArmTopR * 0.014f;
    f.seatedHandBack = carry(RightHand, handBackRest);
    f.seatedElbow = w.position[RightLowerArm];
    f.seatedWrist = w.position[RightHand];
    f.seatedLeftElbow = w.position[LeftLowerArm];
    const World ws = Forward(ShenShouPose());
    f.shenShouHandBack = ws.position[RightHand] + ws.delta[RightHand] * (handBackRest - Bones()[RightHand].rest);
    f.seatHeight = seat.hips.y - 0.095f;
    f.seatedFeet = (w.position[LeftFoot] + w.position[RightFoot]) * 0.5f;
    f.armpit = TorsoPoint(90.0f, 0.5f * (kArmpitY0 + kArmpitY1), 0.0f);
    return f;
}

glm::vec3 ArmpitHairBonePos() { return TorsoPoint(90.0f, 0.5f * (kArmpitY0 + kArmpitY1), 0.004f) - Bones()[UpperChest].rest; }
glm::vec3 ArmpitHairBoneRot() { return {0.0f, 0.0f, -90.0f}; }
