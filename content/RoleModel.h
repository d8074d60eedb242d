// The customer model as the game uses it: Role0.glb with its controllers and clip events, read
// once per path and instantiated into a fresh object tree per call. The names below are the
// contract with the customer's template and the game; content/README.md lists them with the
// figures of the seated pose.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace platform {
class Animator;
class GameObject;
class SkinnedMeshRenderer;
class Transform;
}

// The parts, in the order of their renderer objects.
inline constexpr std::array<std::string_view, 9> kRoleParts = {"Body", "TopClothing", "LowerClothing", "Eye", "Hair",
                                                               "Face", "Eyelash", "Shoes", "RightHand"};
inline constexpr std::array<std::string_view, 7> kRoleAnchors = {"R_UpperArm", "R_Forearm", "R_Hand", "L_Eye",
                                                                 "R_Eye", "Lift_Hand_R", "spine2"};
inline constexpr std::array<std::string_view, 8> kRoleFaceVolumes = {
    "FaceVolume_center",  "FaceVolume_leftFace", "FaceVolume_rightFace", "FaceVolume_leftEye",
    "FaceVolume_rightEye", "FaceVolume_rotLeft",  "FaceVolume_rotRight",  "FaceVolume_rotCenter"};
// The body's states started by name, the face's states, the body clips' event keys.
inline constexpr std::array<std::string_view, 4> kRoleDirectStates = {"death", "CloseLeftEye", "CloseRightEye", "EyeDefault"};
inline constexpr std::array<std::string_view, 5> kRoleFaceStates = {"Standby", "biyanj", "xiuxiang", "CloseLeftEye",
                                                                    "CloseRightEye"};
// Every "Action" id the body controller has a transition for.
inline constexpr std::array<int, 13> kRoleActions = {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
// Physics layers: the customer's objects are on the layer the tools' rays test; the face volumes are
// not, so that those rays reach the face behind them.
inline constexpr int kRoleLayer = 8;
inline constexpr int kRoleVolumeLayer = 2;

// Builds a customer from `glbPath` (a file path, or a path below the content root such as
// "Role/Role0.glb"), with "<stem>.controller", "<stem>_Face.controller" and "<stem>.events.json"
// beside it. The tree: root "<stem>" > "Model" (body Animator) > the skeleton from "Hips", the
// part renderers, and below "Head" the "FaceRig" object (face Animator, the "Eye" renderer below
// it), the anchors, "EyeArea" and the face volumes. Returns null, with `error` naming the file and
// the missing piece (bone, anchor, renderer, material, state, transition, clip event), when the
// files do not hold all of it; never throws on bad input. Main thread; needs a current engine.
platform::GameObject* BuildRoleModel(const std::string& glbPath, std::string* error = nullptr);

// The objects of a built customer, found by the contract's names (null where absent).
struct RoleModelParts {
    platform::GameObject* root = nullptr;
    platform::Animator* body = nullptr;  // on "Model"
    platform::Animator* face = nullptr;  // on "FaceRig"
    std::array<platform::SkinnedMeshRenderer*, kRoleParts.size()> renderers{};  // by kRoleParts
    platform::Transform* Find(std::string_view name) const;  // any object by name, bones first
    platform::SkinnedMeshRenderer* Renderer(std::string_view part) const;
};
RoleModelParts FindRoleModelParts(platform::GameObject* root);

// Forgets the files read so far (tests, or after the content changed on disk).
void ClearRoleModelCache();
