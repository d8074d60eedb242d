// The physics state of one engine: its registered colliders, the pairs touching at the last step,
// and the step that turns pair changes into enter, stay and exit notifications.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "platform/core/Ray.h"
#include "platform/core/Ref.h"
#include "platform/physics/RaycastHit.h"

namespace platform {

class Collider;
class Engine;

// One per engine (an engine module), registered as that engine's physics system. Main thread.
class PhysicsWorld {
public:
    explicit PhysicsWorld(Engine& engine);
    // The current engine's world (made on first use).
    static PhysicsWorld& Current();

    void Register(Collider& collider);
    void Unregister(Collider& collider);
    size_t ColliderCount() const { return m_Colliders.size(); }
    // Pairs touching after the last step.
    size_t PairCount() const { return m_Pairs.size(); }

    std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance, int32_t layerMask, bool hitTriggers) const;
    std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance, int32_t layerMask, bool hitTriggers) const;

    // One physics step: finds the touching pairs and sends exits, then enters, then stays.
    void Step();

private:
    struct Pair {
        Ref<Collider> a, b;  // a has the lower collider id
        bool trigger = false;
        glm::vec3 contact{0.0f};
    };
    using PairKey = std::pair<uint64_t, uint64_t>;

    std::vector<Collider*> m_Colliders;  // registered ones only: they leave on disable or destroy
    std::map<PairKey, Pair> m_Pairs;
};

}  // namespace platform
