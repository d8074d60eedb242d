// The salon's room marker: registers itself as the scene manager's room when it starts.
#pragma once

#include "game/character/GameSceneBase.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

class GameRoom0 : public GameSceneBase {
public:
    std::string roomName() const override { return "identity"; }

    // Authored markers; the logic does not read them.
    platform::Ref<platform::GameObject> camTarPos, chairTarPos, drawCamePos;

    void Start() override;
};
