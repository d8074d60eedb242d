// The customer's skeleton, forward kinematics and the arm solver.
#include "app/salon-content/HumanoidRig.h"

#include <algorithm>
#include <cmath>

#include "app/salon-content/RoleLayout.h"
#include "platform/core/Transform.h"

namespace humanoid {

using namespace role;

namespace {
// Holds the customer's skeleton table and the maths that poses it. Bones lists model-space rest
// positions by bone index, parents before children, and Forward walks it once to turn a Pose's
// relative rotations into model-space positions and rotations. SolveArm runs Forward itself to
// find the shoulder, then writes three arm rotations back into the same Pose. So the hips, spine,
// chest and shoulder rotations have to be set before SolveArm, or the wrist moves off its target.
vec3 EyeCentre(bool right);
}  // namespace

// The neck's and head's rest frame: local X down, Y forward, Z toward the customer's left.
quat HeadFrame() {
    // The three vectors are the matrix columns, the images of local X, Y and Z. X cross Y gives Z
    // here, so this is a pure rotation, which quat_cast needs.
    glm::mat3 m(vec3(0, -1, 0), vec3(0, 0, 1), vec3(-1, 0, 0));
    return glm::normalize(glm::quat_cast(m));
}

namespace {
vec3 EyeCentre(bool right) {
    // The customer's right eye is on the model's +X side, where theta is negative.
    const float theta = right ? -kEyeTheta : kEyeTheta;
    const vec3 surface = HeadSurface(theta, kEyePhi);
    // Moves the point 0.0062 from the skin toward the head's centre. Eye and eyelid bones both use
    // it, so the lid turns about the same point as the eye.
    return surface - glm::normalize(surface - kHeadCentre) * 0.0062f;
}
}  // namespace

const std::array<BoneDef, kBoneCount>& Bones() {
    // Built on the first call and kept for the whole run, so references to it stay valid. Entries
    // are placed by enum value, and each parent has a smaller index than its children, which
    // Forward depends on.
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
        // Rest positions are in model space, not offsets from the parent. This elbow is the
        // shoulder plus 0.31 along the arm: about (-0.433, 1.230, -0.015).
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
    // The root's parent is -1, which can't index the table, so it gets the identity.
    return parent < 0 ? quat(1, 0, 0, 0) : RestFrame(parent);
}

quat Euler(float x, float y, float z) { return platform::EulerToQuat({x, y, z}); }
// The axis may have any length except zero, which can't be normalised.
quat AxisAngle(const vec3& axis, float degrees) { return glm::angleAxis(degrees * kDeg, glm::normalize(axis)); }

quat FrameToFrame(vec3 a, vec3 b, vec3 c, vec3 d) {
    a = glm::normalize(a);
    // Only the part of b across a is kept, so a is matched exactly and b is a hint: a = (1,0,0)
    // with b = (1,1,0) leaves (0,1,0). The two must not be parallel; the same goes for c and d.
    b = glm::normalize(b - a * glm::dot(a, b));
    c = glm::normalize(c);
    d = glm::normalize(d - c * glm::dot(c, d));
    const glm::mat3 from(a, b, glm::cross(a, b)), to(c, d, glm::cross(c, d));
    // The transpose of an orthonormal matrix is its inverse: undo the first frame, then apply the
    // second.
    return glm::normalize(glm::quat_cast(to * glm::transpose(from)));
}

// ---- poses and their forward kinematics ----

World Forward(const Pose& pose) {
    World w;
    const auto& bones = Bones();
    for (int b = 0; b < kBoneCount; ++b) {
        const int parent = bones[static_cast<size_t>(b)].parent;
        if (parent < 0) {
            w.delta[b] = pose.d[b];
            // The root takes its place from the pose, not from the table, so a pose can lower or
            // shift the whole body.
            w.position[b] = pose.hips;
            continue;
        }
        w.delta[b] = glm::normalize(w.delta[static_cast<size_t>(parent)] * pose.d[b]);
        // The parent's rotation swings the rest offset, so bone lengths never change and a bone's
        // own rotation moves only its descendants. With the hips turned 90 degrees about Z, the
        // spine's offset (0, 0.10, -0.005) becomes (-0.10, 0, -0.005).
        w.position[b] = w.position[static_cast<size_t>(parent)] +
                        w.delta[static_cast<size_t>(parent)] * (bones[static_cast<size_t>(b)].rest - bones[static_cast<size_t>(parent)].rest);
    }
    return w;
}

void SolveArm(Pose& pose, bool right, vec3 wrist, const vec3& elbowHint, const vec3& fingers, const vec3& back) {
    const int shoulder = right ? RightShoulder : LeftShoulder, upper = right ? RightUpperArm : LeftUpperArm;
    const int lower = right ? RightLowerArm : LeftLowerArm, hand = right ? RightHand : LeftHand;
    const vec3 restDir = right ? kArmDirR : kArmDirL, restTop = right ? kArmTopR : kArmTopL;
    const World w = Forward(pose);
    const vec3 s = w.position[upper];
    vec3 toWrist = wrist - s;
    float dist = glm::length(toWrist);
    // Just short of a straight arm, about 0.576 of 0.585. A farther wrist is pulled back along the
    // same line, and the elbow still stands some 0.05 off it, so the bend keeps a clear side.
    const float reach = (kUpperArm + kForearm) * 0.985f;
    if (dist > reach) {
        toWrist *= reach / dist;
        dist = reach;
    }
    const vec3 e1 = toWrist / dist;
    // Law of cosines: a is how far along the shoulder-wrist line the elbow lies, h how far off it.
    // For dist 0.45, a is about 0.248 and h about 0.186. The max keeps the root real when the
    // wrist is nearer than 0.035, the difference of the two lengths.
    const float a = (kUpperArm * kUpperArm - kForearm * kForearm + dist * dist) / (2.0f * dist);
    const float h = std::sqrt(std::max(0.0f, kUpperArm * kUpperArm - a * a));
    // Only the side on which the hint lies counts, not its distance. It must not lie on the
    // shoulder-wrist line.
    vec3 e2 = (elbowHint - s) - e1 * glm::dot(elbowHint - s, e1);
    e2 = glm::normalize(e2);
    const vec3 elbow = s + e1 * a + e2 * h;
    const vec3 upperDir = glm::normalize(elbow - s), foreDir = glm::normalize(s + toWrist - elbow);
    // The elbow bends toward the arm's front (+Z at rest): keep that side toward the forearm.
    vec3 anterior = foreDir - upperDir * glm::dot(foreDir, upperDir);
    if (glm::length(anterior) < 1e-4f) anterior = glm::cross(upperDir, vec3(0, 1, 0));
    const quat gUpper = FrameToFrame(restDir, vec3(0, 0, 1), upperDir, anterior);
    // Rounding can push the dot product just past 1, where acos has no value.
    const float flex = std::acos(std::clamp(glm::dot(upperDir, foreDir), -1.0f, 1.0f));
    const vec3 hinge = glm::cross(upperDir, foreDir);
    // The forearm is the upper arm turned about the elbow hinge alone, so it starts without any
    // twist of its own.
    quat gLower = glm::length(hinge) > 1e-5f ? glm::normalize(glm::angleAxis(flex, glm::normalize(hinge)) * gUpper) : gUpper;
    const quat gHand = FrameToFrame(restDir, restTop, fingers, back);
    // The hand's twist about the forearm, half of it taken by the forearm.
    const quat rel = glm::inverse(gLower) * gHand;
    const vec3 axisPart = restDir * glm::dot(vec3(rel.x, rel.y, rel.z), restDir);
    // Keeping only the quaternion's part along the arm leaves the twist without the wrist's bend.
    // A 60 degree twist gives the forearm 30 and leaves the hand 30.
    quat twist = glm::normalize(quat(rel.w, axisPart.x, axisPart.y, axisPart.z));
    // Multiplied on the right, the turn is about the rest arm direction, so the forearm still
    // points at the wrist.
    gLower = glm::normalize(gLower * glm::slerp(quat(1, 0, 0, 0), twist, 0.5f));
    const quat gShoulder = w.delta[shoulder];
    // Each model-space rotation is made relative to its parent's, the reverse of Forward's
    // product. The hand must use the twisted gLower, or it would turn too far.
    pose.d[upper] = glm::normalize(glm::inverse(gShoulder) * gUpper);
    pose.d[lower] = glm::normalize(glm::inverse(gUpper) * gLower);
    pose.d[hand] = glm::normalize(glm::inverse(gLower) * gHand);
}

}  // namespace humanoid
