// The salon's room marker.
#include "game/character/GameRoom0.h"

#include "game/character/GameSceneManager.h"
#include "game/core/GameIo.h"

// Stores this room in the scene manager, replacing any earlier one; without a manager nothing
// happens.
void GameRoom0::Start() {
    if (GameSceneManager* scene = GameIo::SceneManager()) scene->gameScene = platform::Ref<GameSceneBase>(this);
}
