// Physics queries and the physics step: start here. Raycasts against the enabled colliders of the
// current engine; trigger and collision notifications are sent during each physics step.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "platform/core/Ray.h"
#include "platform/physics/RaycastHit.h"

namespace platform {

struct Physics {
    static constexpr int kIgnoreRaycastLayer = 2;
    // Every layer but "Ignore Raycast" (2): what a query without a mask sees.
    static constexpr int32_t kDefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);
    static constexpr int32_t kAllLayers = -1;
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    // The nearest hit along `ray` (its direction need not be unit length) within maxDistance, among
    // colliders whose object's layer is in layerMask (bit n = layer n). Triggers are hit unless
    // hitTriggers is false. Main thread, any frame phase.
    static std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance = kInfinity,
                                             int32_t layerMask = kDefaultRaycastLayers, bool hitTriggers = true);
    // Every collider hit along the ray (at most one hit per collider, its nearest), nearest first.
    static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = kInfinity,
                                              int32_t layerMask = kDefaultRaycastLayers, bool hitTriggers = true);
};

}  // namespace platform
