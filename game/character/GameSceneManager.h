// The scene's references that the game reads from the root object: the plane the customer stands
// on, the room, the customer, the site model and the step watcher.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

class GameSceneBase;
class PlayerBehaviour;
class BeautyMaster;

class GameSceneManager : public platform::Component {
public:
    platform::Ref<platform::GameObject> plane;  // parent of the spawned customer and dropped props
    platform::Ref<GameSceneBase> gameScene;
    platform::Ref<PlayerBehaviour> player;      // set by the customer when it starts
    platform::Ref<platform::GameObject> SiteModel;
    platform::Ref<BeautyMaster> master;
};
