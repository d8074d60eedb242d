// The static query front of the current engine's physics world.
#include "platform/physics/Physics.h"

#include "platform/physics/PhysicsWorld.h"

namespace platform {

std::optional<RaycastHit> Physics::Raycast(const Ray& ray, float maxDistance, int32_t layerMask, bool hitTriggers) {
    return PhysicsWorld::Current().Raycast(ray, maxDistance, layerMask, hitTriggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int32_t layerMask, bool hitTriggers) {
    return PhysicsWorld::Current().RaycastAll(ray, maxDistance, layerMask, hitTriggers);
}

}  // namespace platform
