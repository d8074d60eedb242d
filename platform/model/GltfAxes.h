// glTF files and the engine disagree on handedness: a glTF asset faces +Z with its right side
// toward -X, while an engine object's right is +X. Reading and writing mirror the X axis, which is
// its own inverse, so one set of helpers serves both directions.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

namespace platform::gltf_axes {

inline glm::vec3 MirrorPoint(const glm::vec3& p) { return {-p.x, p.y, p.z}; }
// The rotation R' = M R M for M = diag(-1, 1, 1): the axis mirrored, the turn reversed.
inline glm::quat MirrorRotation(const glm::quat& q) { return glm::quat(q.w, q.x, -q.y, -q.z); }
inline glm::mat4 MirrorMatrix(const glm::mat4& m) {
    const glm::mat4 flip = glm::scale(glm::mat4(1.0f), glm::vec3(-1.0f, 1.0f, 1.0f));
    return flip * m * flip;
}
// glTF puts v = 0 at the top of the image; engine textures keep row 0 at the bottom.
inline glm::vec2 FlipUv(const glm::vec2& uv) { return {uv.x, 1.0f - uv.y}; }

}  // namespace platform::gltf_axes
