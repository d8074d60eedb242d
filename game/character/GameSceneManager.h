// The scene's references that the game reads from the root object: the plane the customer stands
// on, the room, the customer, the site model and the step watcher.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

class GameSceneBase;
class PlayerBehaviour;
class BeautyMaster;
class EventMessageArgs;

// On the root object (GameIo::SceneManager). Lives as long as the game scene; `player` and
// `gameScene` are filled in by the objects that register themselves.
class GameSceneManager : public platform::Component {
public:
    platform::Ref<platform::GameObject> plane;  // parent of the spawned customer and dropped props
    platform::Ref<GameSceneBase> gameScene;
    platform::Ref<PlayerBehaviour> player;      // set by the customer when it starts
    platform::Ref<platform::GameObject> SiteModel;
    platform::Ref<BeautyMaster> master;

    // "CameraModeUpdate": the site model is shown exactly when the main camera is a perspective one.
    void OnCameraModeUpdate(EventMessageArgs* args);

    void Awake() override;
    void OnDestroy() override;
};
