// The follow steps the tools share: linear interpolation of positions and rotations by a factor
// clamped to [0, 1], as the tools ease toward their targets each frame.
#pragma once

#include <algorithm>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

struct ToolMotion {
    static glm::vec3 Lerp(const glm::vec3& from, const glm::vec3& to, float t) {
        return from + (to - from) * std::clamp(t, 0.0f, 1.0f);
    }
    // Component-wise, the shorter way round, normalised.
    static glm::quat Lerp(const glm::quat& from, glm::quat to, float t) {
        t = std::clamp(t, 0.0f, 1.0f);
        if (glm::dot(from, to) < 0.0f) to = -to;
        glm::quat q(from.w + (to.w - from.w) * t, from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t,
                    from.z + (to.z - from.z) * t);
        const float len = glm::length(q);
        return len > 0.0f ? q / len : to;
    }
};
