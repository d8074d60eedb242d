// The humanoid skeleton's named bones and IK goals, with their names as text.
#pragma once

#include <optional>
#include <string_view>

namespace platform {

enum class HumanBodyBones {
    Hips = 0, LeftUpperLeg, RightUpperLeg, LeftLowerLeg, RightLowerLeg, LeftFoot, RightFoot, Spine, Chest, Neck,
    Head, LeftShoulder, RightShoulder, LeftUpperArm, RightUpperArm, LeftLowerArm, RightLowerArm, LeftHand,
    RightHand, LeftToes, RightToes, LeftEye, RightEye, Jaw,
    LeftThumbProximal, LeftThumbIntermediate, LeftThumbDistal, LeftIndexProximal, LeftIndexIntermediate,
    LeftIndexDistal, LeftMiddleProximal, LeftMiddleIntermediate, LeftMiddleDistal, LeftRingProximal,
    LeftRingIntermediate, LeftRingDistal, LeftLittleProximal, LeftLittleIntermediate, LeftLittleDistal,
    RightThumbProximal, RightThumbIntermediate, RightThumbDistal, RightIndexProximal, RightIndexIntermediate,
    RightIndexDistal, RightMiddleProximal, RightMiddleIntermediate, RightMiddleDistal, RightRingProximal,
    RightRingIntermediate, RightRingDistal, RightLittleProximal, RightLittleIntermediate, RightLittleDistal,
    UpperChest,
    LastBone
};

// The end of a limb that two-bone IK places.
enum class AvatarIKGoal { LeftFoot = 0, RightFoot = 1, LeftHand = 2, RightHand = 3 };

// "Hips", "LeftHand", ... ("" for LastBone or out of range), and back (exact, case-sensitive).
std::string_view HumanBoneName(HumanBodyBones bone);
std::optional<HumanBodyBones> ParseHumanBone(std::string_view name);
std::string_view IKGoalName(AvatarIKGoal goal);

}  // namespace platform
