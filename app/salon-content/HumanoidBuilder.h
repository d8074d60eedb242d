// The customer model "Role0": a humanoid skeleton named after the engine's humanoid bones, the
// anchors and face volumes the game looks for, nine skinned parts with their materials, and the
// clips of the body and of the eyelids; plus the controllers and clip events kept beside the .glb.
#pragma once

#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "platform/model/ModelAsset.h"

// The model, in the engine's space (built the same way every time).
std::shared_ptr<platform::ModelAsset> BuildRoleAsset();

// The files beside Role0.glb: the body controller, the face (eyelid) controller and the clip
// events, as platform/anim/AnimationJson reads them; clips are named after the model's animations.
std::string RoleControllerJson();
std::string RoleFaceControllerJson();
std::string RoleEventsJson();

// Points of the customer in model space (feet at y = 0, facing +Z, right toward +X) for placing the
// room around it and for the figures in the content README.
struct RoleFigures {
    glm::vec3 seatedFaceCentre;      // front of the face between the eyes and the mouth, seated
    glm::vec3 seatedEyeLevel;        // between the eyes, seated
    glm::vec3 seatedHandBack;        // centre of the back of the right hand resting forward
    glm::vec3 seatedElbow, seatedWrist;  // the resting right forearm
    glm::vec3 shenShouHandBack;      // the back of the right hand held out (action 9)
    glm::vec3 seatedLeftElbow;
    float seatHeight;                // the seat's top under the seated hips
    glm::vec3 seatedFeet;            // between the seated feet
    glm::vec3 armpit;                // right armpit, rest pose
};
RoleFigures ComputeRoleFigures();

// The armpit hair's pose in `spine2`'s space (the right armpit; the patch's local +Y along the
// skin's outward normal), for the shaving levels' bonePos and boneRot.
glm::vec3 ArmpitHairBonePos();
glm::vec3 ArmpitHairBoneRot();
