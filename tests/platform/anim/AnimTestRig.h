// A small humanoid for the animator tests: a root carrying the animator, a spine with a head, and a
// right arm along +x (upper arm 0.3, forearm 0.25) so the hand's reach is known.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

namespace animtest {

inline platform::GameObject* Child(platform::GameObject* parent, const std::string& name, const glm::vec3& local) {
    platform::GameObject* object = platform::GameObject::Create(name);
    object->transform().SetParent(&parent->transform(), false);
    object->transform().SetLocalPosition(local);
    return object;
}

struct Rig {
    platform::GameObject* root = nullptr;
    platform::GameObject* hips = nullptr;
    platform::GameObject* head = nullptr;
    platform::GameObject* upperArm = nullptr;
    platform::GameObject* lowerArm = nullptr;
    platform::GameObject* hand = nullptr;

    Rig() {
        root = platform::GameObject::Create("Customer");
        hips = Child(root, "Hips", {0, 1, 0});
        platform::GameObject* spine = Child(hips, "Spine", {0, 0.2f, 0});
        platform::GameObject* chest = Child(spine, "Chest", {0, 0.2f, 0});
        platform::GameObject* neck = Child(chest, "Neck", {0, 0.2f, 0});
        head = Child(neck, "Head", {0, 0.1f, 0});
        upperArm = Child(chest, "RightUpperArm", {0.2f, 0.1f, 0});
        lowerArm = Child(upperArm, "RightLowerArm", {0.3f, 0, 0});
        hand = Child(lowerArm, "RightHand", {0.25f, 0, 0});
    }
};

}  // namespace animtest
