// The entry point of the whole game: placed in the first scene, it makes sure the root object exists.
#pragma once

#include "platform/core/Component.h"

class GlobalGenerator : public platform::Component {
public:
    void Start() override { InitGameMangager(); }
    // Instantiates "Game/GameManager" as "GameManger" unless a root object already exists.
    void InitGameMangager();
};
