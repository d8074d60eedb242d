// The scene's references that the game reads from the root object: the plane the customer stands
// on and the site model.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

class GameSceneManager : public platform::Component {
public:
    platform::Ref<platform::GameObject> plane;
    platform::Ref<platform::GameObject> SiteModel;
};
