// Names of the humanoid bones and IK goals.
#include "platform/anim/HumanBodyBones.h"

#include <array>

namespace platform {

namespace {
// Maps humanoid bones and IK goals to text, and bone names back to values. Both bone lookups share
// this one table, where a name's position is its enum value: LeftHand is 17 and so is the index of
// its name. A bone added to the enum needs its name at the same position here, or the later names
// shift.
constexpr std::array<std::string_view, static_cast<size_t>(HumanBodyBones::LastBone)> kNames = {
    "Hips", "LeftUpperLeg", "RightUpperLeg", "LeftLowerLeg", "RightLowerLeg", "LeftFoot", "RightFoot", "Spine",
    "Chest", "Neck", "Head", "LeftShoulder", "RightShoulder", "LeftUpperArm", "RightUpperArm", "LeftLowerArm",
    "RightLowerArm", "LeftHand", "RightHand", "LeftToes", "RightToes", "LeftEye", "RightEye", "Jaw",
    "LeftThumbProximal", "LeftThumbIntermediate", "LeftThumbDistal", "LeftIndexProximal", "LeftIndexIntermediate",
    "LeftIndexDistal", "LeftMiddleProximal", "LeftMiddleIntermediate", "LeftMiddleDistal", "LeftRingProximal",
    "LeftRingIntermediate", "LeftRingDistal", "LeftLittleProximal", "LeftLittleIntermediate", "LeftLittleDistal",
    "RightThumbProximal", "RightThumbIntermediate", "RightThumbDistal", "RightIndexProximal",
    "RightIndexIntermediate", "RightIndexDistal", "RightMiddleProximal", "RightMiddleIntermediate",
    "RightMiddleDistal", "RightRingProximal", "RightRingIntermediate", "RightRingDistal", "RightLittleProximal",
    "RightLittleIntermediate", "RightLittleDistal", "UpperChest"};
}  // namespace

std::string_view HumanBoneName(HumanBodyBones bone) {
    // A negative value turns into a huge index in the unsigned cast, so the single upper bound
    // check covers both ends.
    const auto i = static_cast<size_t>(bone);
    return i < kNames.size() ? kNames[i] : std::string_view();
}

std::optional<HumanBodyBones> ParseHumanBone(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<HumanBodyBones>(i);
    // LastBone can't come back, as the table ends one before it.
    return std::nullopt;
}

// The four names are spelled as in the bone table, so ParseHumanBone turns a goal's name into the
// matching bone.
std::string_view IKGoalName(AvatarIKGoal goal) {
    switch (goal) {
        case AvatarIKGoal::LeftFoot: return "LeftFoot";
        case AvatarIKGoal::RightFoot: return "RightFoot";
        case AvatarIKGoal::LeftHand: return "LeftHand";
        case AvatarIKGoal::RightHand: return "RightHand";
    }
    return {};
}

}  // namespace platform
