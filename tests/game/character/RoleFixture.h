// A small customer model built in code in the shape the shipped model keeps: a humanoid skeleton
// with the anchor and face-volume nodes, one skinned box per body part with its "Role0_<Part>"
// material, a body animator with the action states and clip events, and a face animator.
#pragma once

#include <memory>
#include <string>

#include "platform/anim/AnimatorController.h"
#include "platform/core/GameObject.h"

namespace rolefixture {

// The seat the fixture's sit-down clip lands on: the events come at these clip times.
inline constexpr float kSitDownEventTime = 0.3f;
inline constexpr float kSitDownDoneTime = 1.2f;
inline constexpr float kSitDownLength = 1.5f;
inline constexpr float kStandUpTime = 0.6f;

std::shared_ptr<platform::AnimatorController> BodyController();
std::shared_ptr<platform::AnimatorController> FaceController();

// What can be left out, to see the customer template refuse an incomplete model.
struct Omit {
    std::string node;  // a node (bone, anchor, part object) left out of the tree, "" for none
    bool faceAnimator = false;
};

// The raw model tree (root "Role0", body animator on its child "Model"), in the active scene.
platform::GameObject* BuildModel(const Omit& omit = {});

}  // namespace rolefixture
