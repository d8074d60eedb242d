// The generated customer's rig, shared by the files that build it: the skeleton (bones named
// after the engine's humanoid bones, with their rest positions and frames), poses with their
// forward kinematics and an arm solver, and the entry points of the clips and the parts.
//
// Bones keep the model's axes at rest (identity world rotation) except the neck and head, whose
// local X runs down the spine and local Z toward the customer's left: so the head's local X turns
// the face left and right and its local Z tilts it, with euler (0, 0, 0) looking straight ahead.
// A pose gives each bone a rotation D in model axes relative to its parent's posed frame; the local
// rotation written to a clip is then W(parent)^-1 * D * W(bone), W being the rest world rotations.
#pragma once

#include <array>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "app/salon-content/MeshKit.h"
#include "platform/model/ModelAsset.h"

namespace humanoid {

using glm::quat;
using glm::vec2;
using glm::vec3;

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
inline const vec3 kArmDirR = glm::normalize(vec3(0.866f, -0.5f, 0.0f));   // rest pose: arms 30 degrees down
inline const vec3 kArmDirL = glm::normalize(vec3(-0.866f, -0.5f, 0.0f));
inline const vec3 kArmTopR = glm::normalize(vec3(0.5f, 0.866f, 0.0f));   // the back of the hand at rest
inline const vec3 kArmTopL = glm::normalize(vec3(-0.5f, 0.866f, 0.0f));
inline const vec3 kShoulderR{0.165f, 1.385f, -0.015f};
inline const vec3 kShoulderL{-0.165f, 1.385f, -0.015f};

struct BoneDef {
    const char* name;
    int parent;
    vec3 rest;
    bool headFrame;
};
const std::array<BoneDef, kBoneCount>& Bones();
quat HeadFrame();
quat RestFrame(int bone);
quat ParentFrame(int bone);
quat Euler(float x, float y, float z);
quat AxisAngle(const vec3& axis, float degrees);
// The rotation taking the orthonormal frame (a, b, a x b) to (c, d, c x d).
quat FrameToFrame(vec3 a, vec3 b, vec3 c, vec3 d);

struct Pose {
    vec3 hips{0.0f, 0.92f, 0.0f};
    std::array<quat, kBoneCount> d;
    Pose() { d.fill(quat(1, 0, 0, 0)); }
};
struct World {
    std::array<vec3, kBoneCount> position;
    std::array<quat, kBoneCount> delta;  // posed world rotation times the rest frame's inverse
};
World Forward(const Pose& pose);
// Places an arm: wrist at `wrist`, elbow toward `elbowHint`, the hand's fingers along `fingers` with
// its back toward `back` (all in model space). The forearm takes half the hand's twist.
void SolveArm(Pose& pose, bool right, vec3 wrist, const vec3& elbowHint, const vec3& fingers, const vec3& back);

// HumanoidClips.cpp: the seated poses, and every clip of the body and the eyelids for the nodes
// `node` (node index by bone).
Pose Seated();
Pose ShenShouPose();
std::vector<platform::ModelAnimation> Clips(const std::array<int, kBoneCount>& node);

// HumanoidParts.cpp: the meshes of the nine parts, in the rest pose, weighted to the bones.
struct Parts {
    meshkit::MeshData body, face, rightHand, top, lower, shoes, hair, eye, eyelash;
};
Parts BuildParts();
// A point of the torso's surface at rest (alpha from the front toward the customer's right).
vec3 TorsoPoint(float alphaDeg, float y, float offset);

}  // namespace humanoid
