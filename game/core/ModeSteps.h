// Steps the procedure modes share: reaching the customer's parts, bringing in a tool, delays on the
// root object, and content reports that name the level and step.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <glm/vec3.hpp>

#include "game/config/GameEnums.h"

class AnimatorIK;
class AvatarNode;
class PlayerBehaviour;
class RoleProperty;
class VavuraDareriModelCanvas;
namespace platform {
class GameObject;
class Renderer;
}

struct ModeSteps {
    // The current level's customer model (GameStateMgr::Role), or null.
    static platform::GameObject* Customer();
    // The customer's behaviour component: the scene manager's player, else the one on the model.
    static PlayerBehaviour* Player();
    // The customer's materials: on the model, else the player's.
    static RoleProperty* Materials();
    static AnimatorIK* LookComponent();
    static ::AvatarNode* AvatarNode();

    // The renderer the materials keep for `part`, or null.
    static platform::Renderer* PartRenderer(RoleProperty* materials, EPartType part);

    // Loads the tool template through the asset loader and slides it from `rest` + 0.5 along world
    // x to `rest` over 0.5 s (default easing); identity rotation, scale 1. Null, reported, when the
    // template is missing. The loaded template is released with the tool object.
    static platform::GameObject* BringInTool(const std::string& path, const glm::vec3& rest);
    // Instantiates a template (through the asset loader) under `parent`, or at the scene root.
    static platform::GameObject* Spawn(const std::string& path, platform::GameObject* parent = nullptr);

    // Asks the camera for a shot. A shot the content lacks is reported by the camera with its name,
    // and here once more with the level and step it was asked for.
    static void RequestShot(ESceneType shot);

    // A delay of kind Time on the root object's GameManager (nothing without a root object).
    static void AfterOnRoot(float seconds, std::function<void()> action);

    // Reports a content error through the editor dialog, prefixed with the current level and step.
    static void Report(const std::string& message);
};
