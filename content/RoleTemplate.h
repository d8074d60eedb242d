// The customer template "Assets/Resources/Role/Role0.prefab": the model from Role/Role0.glb with
// the game's components and authored values attached. Start here for what the game needs of a
// customer model.
#pragma once

#include <functional>
#include <string>

namespace platform {
class GameObject;
}

inline constexpr const char* kRoleTemplatePath = "Assets/Resources/Role/Role0.prefab";
inline constexpr const char* kRoleModelFile = "Role/Role0.glb";

// Attaches the customer's components to a model tree built from `file` (the tree BuildRoleModel
// makes: see content/README.md). Checks first: on a missing bone, anchor, face volume, renderer,
// animator, state, parameter or clip event it returns false with *error naming the file and the
// piece, and leaves the tree untouched.
bool DressRoleModel(platform::GameObject* root, const std::string& file, std::string* error);

// Builds the model tree from a file, or returns null with *error naming the file and the problem.
using RoleModelBuilder = std::function<platform::GameObject*(const std::string& file, std::string* error)>;

// Registers kRoleTemplatePath over `build`, reading kRoleModelFile of the content root. A model
// that cannot be built or lacks a piece is reported (naming the file and the piece) and the
// template gives nothing, so the level does not start.
void RegisterRoleTemplate(RoleModelBuilder build);
// The shipped template, over the glTF model reader.
void RegisterRoleTemplate();
