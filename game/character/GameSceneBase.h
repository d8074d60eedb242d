// The base of the room markers: a room of the game scene and its name.
#pragma once

#include <string>

#include "platform/core/Component.h"

class GameSceneBase : public platform::Component {
public:
    virtual std::string roomName() const { return "null"; }
};
