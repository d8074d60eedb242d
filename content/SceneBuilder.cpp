// The first scene's objects, as the scene file of the game would hold them.
#include "content/SceneBuilder.h"

#include "game/core/GlobalGenerator.h"
#include "platform/core/GameObject.h"

void BuildFirstScene() {
    platform::GameObject::Create("GlobalGenerator")->AddComponent<GlobalGenerator>();
}
