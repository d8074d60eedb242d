// Where things are on the generated customer: the rest skeleton's landmarks and the texture
// layouts of the face, the right hand and the top, shared by the model (HumanoidBuilder) and the
// textures drawn onto it (SkinTextures) so that every mask lies where the part is.
//
// Model space of the customer: feet on y = 0, facing +Z, its right side toward +X. Angles on the
// head: theta turns from the front (0) toward the viewer's right as the customer faces the viewer
// (model -X) and back (+/-180); phi runs from the crown (0) to under the chin (180).
#pragma once

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>

namespace role {

constexpr float kPi = 3.14159265358979f;
constexpr float kDeg = kPi / 180.0f;

// ---- the head ----
constexpr glm::vec3 kHeadCentre{0.0f, 1.602f, 0.012f};
constexpr glm::vec3 kHeadRadii{0.080f, 0.108f, 0.094f};
// Landmarks as (theta, phi) in degrees. The eyes sit at +/-kEyeTheta.
constexpr float kEyeTheta = 27.0f, kEyePhi = 82.0f;
constexpr float kNosePhi = 97.0f, kMouthPhi = 113.0f, kChinPhi = 136.0f;
constexpr float kEyeRadius = 0.0125f;

// Piecewise-linear maps between knots, both columns ascending.
inline float Knots(const float (*table)[2], int count, float x, int from, int to) {
    if (x <= table[0][from]) return table[0][to];
    for (int i = 1; i < count; ++i)
        if (x <= table[i][from]) {
            const float f = (x - table[i - 1][from]) / (table[i][from] - table[i - 1][from]);
            return table[i - 1][to] + (table[i][to] - table[i - 1][to]) * f;
        }
    return table[count - 1][to];
}
// theta (degrees) to u: the face (+/-60 degrees) takes u 0.14 .. 0.86, the sides and the back of
// the head (under the hair) the rest.
constexpr float kFaceUTable[][2] = {{-180.0f, 0.0f}, {-110.0f, 0.05f}, {-60.0f, 0.14f}, {60.0f, 0.86f}, {110.0f, 0.95f}, {180.0f, 1.0f}};
inline float FaceU(float theta) { return Knots(kFaceUTable, 6, theta, 0, 1); }
inline float ThetaOfU(float u) { return Knots(kFaceUTable, 6, u, 1, 0); }
// phi (degrees) to v: the head takes v 1 .. 0.1, forehead to chin (40 .. 150 degrees) most of it;
// the strip below holds eyelids and ears.
constexpr float kFaceVTable[][2] = {{0.0f, 0.1f}, {30.0f, 0.18f}, {140.0f, 0.93f}, {180.0f, 1.0f}};  // (180 - phi, v)
inline float FaceV(float phi) { return Knots(kFaceVTable, 4, 180.0f - phi, 0, 1); }
inline float PhiOfV(float v) { return 180.0f - Knots(kFaceVTable, 4, v, 1, 0); }
// The strip of plain skin for the eyelids and ears.
constexpr float kFaceSkinStripV = 0.08f;

inline float Gauss(float x, float width) { return std::exp(-(x / width) * (x / width)); }

// The outward bumps of nose, brow and chin on the head's ellipsoid, in metres.
inline float HeadRelief(float theta, float phi) {
    const float nose = 0.017f * Gauss(theta, 9.0f) * Gauss(phi - (kNosePhi - 1.0f), 8.0f) +
                       0.006f * Gauss(theta, 6.0f) * Gauss(phi - 86.0f, 9.0f);
    const float brow = 0.004f * Gauss(phi - 71.0f, 6.0f) * Gauss(theta, 45.0f);
    const float chin = 0.006f * Gauss(theta, 16.0f) * Gauss(phi - kChinPhi, 10.0f);
    const float lips = 0.003f * Gauss(theta, 12.0f) * Gauss(phi - kMouthPhi, 4.0f);
    return nose + brow + chin + lips;
}

// A point of the head's surface in the rest pose.
inline glm::vec3 HeadSurface(float theta, float phi) {
    const float t = theta * kDeg, p = phi * kDeg;
    // The jaw narrows toward the chin, the back of the skull is fuller.
    const float jaw = 1.0f - 0.22f * std::clamp((phi - 100.0f) / 75.0f, 0.0f, 1.0f);
    const float front = std::cos(t) > 0.0f ? 1.0f : 1.06f;
    glm::vec3 dir{-std::sin(p) * std::sin(t), std::cos(p), std::sin(p) * std::cos(t)};
    glm::vec3 point = kHeadCentre + glm::vec3(kHeadRadii.x * jaw, kHeadRadii.y, kHeadRadii.z * front * (0.75f + 0.25f * jaw)) * dir;
    const glm::vec3 normal = glm::normalize(dir / glm::vec3(kHeadRadii.x, kHeadRadii.y, kHeadRadii.z));
    return point + normal * HeadRelief(theta, phi);
}

// ---- the right hand, palm down in the seated poses ----
// On the back of the hand: `along` from the wrist toward the knuckles (0 .. kPalmLength), `across`
// toward the thumb (-kPalmHalfWidth .. +kPalmHalfWidth).
constexpr float kPalmLength = 0.095f;
constexpr float kPalmHalfWidth = 0.044f;
// The back of the hand takes most of the right hand's texture: u 0.08 .. 0.92, v 0.30 .. 0.96.
inline glm::vec2 HandBackUv(float across, float along) {
    return {0.5f + 0.42f * across / kPalmHalfWidth, 0.30f + 0.66f * std::clamp(along / kPalmLength, 0.0f, 1.0f)};
}
inline float AcrossOfU(float u) { return (u - 0.5f) / 0.42f * kPalmHalfWidth; }
inline float AlongOfV(float v) { return (v - 0.30f) / 0.66f * kPalmLength; }

// ---- the top ----
// The torso of the top: alpha turns from the front (0) toward the customer's right (+X, 90); it
// takes u 0 .. 1 from the back round to the back (the front at u 0.5) and v 0 .. kShirtTorsoV1 for
// heights kShirtY0 .. kShirtY1. The sleeves lie above.
constexpr float kShirtY0 = 0.95f, kShirtY1 = 1.43f, kShirtTorsoV1 = 0.70f;
inline glm::vec2 ShirtTorsoUv(float alpha, float y) {
    float a = std::fmod(alpha + 180.0f, 360.0f);
    if (a < 0.0f) a += 360.0f;
    return {a / 360.0f, kShirtTorsoV1 * (y - kShirtY0) / (kShirtY1 - kShirtY0)};
}
// A sleeve: `around` turns from the arm's top (0) over its front (90); `along` 0 .. 1 from the
// shoulder joint to the hem. The right sleeve takes u 0 .. 0.5, the left 0.5 .. 1; v 0.74 .. 1.
inline glm::vec2 ShirtSleeveUv(bool right, float around, float along) {
    float a = std::fmod(around, 360.0f);
    if (a < 0.0f) a += 360.0f;
    return {(right ? 0.0f : 0.5f) + 0.5f * a / 360.0f, 0.74f + 0.26f * along};
}
// The right armpit, where the hair patch goes and the cloth mask opens: the torso's side under
// the arm (alpha about 90, heights below) and the underside (around 180) of the sleeve's root.
constexpr float kArmpitY0 = 1.24f, kArmpitY1 = 1.40f;

}  // namespace role
