// The syringe: flies in, follows the finger, goes in over the blood spot, and pushes the plunger
// while the finger is held.
#pragma once

#include <glm/vec3.hpp>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class GameObject;
}

enum class EInjectorState : int32_t { none = 0, pickupAnim = 1, drag = 2, insertAnim = 3, injection = 4 };

class Injector : public platform::Component {
public:
    // The syringe that exists now, or null.
    static Injector* GameInjector();

    // Loads "Assets/Resources/Model/Injector.prefab" at `pos` with local Euler rotation `rot`.
    static platform::GameObject* LoadInjector(const glm::vec3& pos, const glm::vec3& rot);

    EInjectorState State() const;
};
