// The first scene's entry point.
#include "game/core/GlobalGenerator.h"

#include <string>

#include "game/core/GameDefine.h"
#include "game/core/GameIo.h"
#include "platform/resources/Resources.h"

// Creates the root object from its prefab when the first scene starts, or leaves an existing root
// as it is.
void GlobalGenerator::InitGameMangager() {
    if (GameIo::Manager()) return;
    platform::GameObject* root = platform::Resources::Instantiate(std::string(Const::GamePrefabDir) + "GameManager");
    if (root) root->SetName("GameManger");
}
