// The meshes of the customer's nine parts in the rest pose: body (torso, neck, arms, legs, left
// hand), face (head, ears, eyelids), right hand, eyes, lashes, hair, top, trousers and shoes, each
// vertex weighted to its bones and given the texture coordinates of RoleLayout.
#include <algorithm>
#include <cmath>
#include <functional>

#include "app/salon-content/HumanoidRig.h"
#include "app/salon-content/RoleLayout.h"

namespace humanoid {

using namespace role;
using meshkit::Blend;
using meshkit::Bone;
using meshkit::MeshData;
using meshkit::Smooth;

namespace {

// ---- the parts ----

// A profile sampled linearly between knots (x ascending).
float Profile(const std::vector<std::pair<float, float>>& knots, float x) {
    // Inputs at or below the first knot take its value, so callers may sample past either end of a
    // table without extrapolating. The list must hold at least one knot, because front() is read
    // before anything else.
    if (x <= knots.front().first) return knots.front().second;
    // Starts at 1 because x is already known to lie above knot 0. The first knot not below x is
    // the upper end of its interval, which is why the knots have to ascend.
    for (size_t i = 1; i < knots.size(); ++i)
        if (x <= knots[i].first) {
            // The divisor cannot be zero: x is above knot i - 1 and not above knot i, so the two
            // differ. For kTorsoW at y = 0.83, f is 0.5 and the result is 0.1465, midway between
            // 0.135 and 0.158.
            const float f = (x - knots[i - 1].first) / (knots[i].first - knots[i - 1].first);
            return knots[i - 1].second + (knots[i].second - knots[i - 1].second) * f;
        }
    return knots.back().second;
}

// Half the torso's width by height y, in metres: hips widest at 0.93, waist narrowest at 1.08,
// closing in to the neck at 1.43. Heights outside 0.80 to 1.43 get the end values.
const std::vector<std::pair<float, float>> kTorsoW = {{0.80f, 0.135f}, {0.86f, 0.158f}, {0.93f, 0.160f}, {1.00f, 0.138f},
                                                      {1.08f, 0.130f}, {1.16f, 0.140f}, {1.24f, 0.150f}, {1.31f, 0.156f},
                                                      {1.37f, 0.142f}, {1.40f, 0.118f}, {1.42f, 0.075f}, {1.43f, 0.052f}};
// Depth of the front half, measured forward from the torso's axis at z = -0.01 and not from z = 0.
const std::vector<std::pair<float, float>> kTorsoFront = {{0.80f, 0.085f}, {0.86f, 0.094f}, {0.93f, 0.090f}, {1.00f, 0.084f},
                                                          {1.08f, 0.088f}, {1.16f, 0.100f}, {1.24f, 0.108f}, {1.31f, 0.094f},
                                                          {1.37f, 0.074f}, {1.40f, 0.066f}, {1.42f, 0.052f}, {1.43f, 0.045f}};
// Depth of the back half from the same axis. The knots sit at the same heights as in the other two
// tables, so the three outlines change slope together.
const std::vector<std::pair<float, float>> kTorsoBack = {{0.80f, 0.090f}, {0.86f, 0.100f}, {0.93f, 0.094f}, {1.00f, 0.080f},
                                                         {1.08f, 0.082f}, {1.16f, 0.084f}, {1.24f, 0.086f}, {1.31f, 0.086f},
                                                         {1.37f, 0.076f}, {1.40f, 0.068f}, {1.42f, 0.054f}, {1.43f, 0.045f}};

}  // namespace

// A point of the torso's surface at height y. Angle 0 faces +Z, 90 faces +X and 180 the back.
// `offset` grows both half-axes, which is how clothing is laid over the skin: at 90 degrees, y =
// 1.08 and offset 0.009, x is 0.130 + 0.009 = 0.139.
vec3 TorsoPoint(float alphaDeg, float y, float offset) {
    const float a = alphaDeg * kDeg;
    const float w = Profile(kTorsoW, y) + offset;
    // Front and back use different depths, yet the outline has no step at the sides: the switch
    // comes where cos(a) is zero, and there the depth is multiplied away.
    const float depth = (std::cos(a) > 0.0f ? Profile(kTorsoFront, y) : Profile(kTorsoBack, y)) + offset;
    return {w * std::sin(a), y, -0.01f + depth * std::cos(a)};
}

namespace {

// Picks the pair of neighbouring spine bones by height and blends between them; the shoulder bone
// can then replace the weaker of the two.
platform::BoneWeight TorsoWeight(const vec3& p) {
    platform::BoneWeight w;
    const float y = p.y;
    int a = Hips, b = Hips;
    float t = 0.0f;
    if (y < 1.02f) {
        a = Hips, b = Spine, t = Smooth(0.97f, 1.07f, y);
    } else if (y < 1.16f) {
        a = Spine, b = Chest, t = Smooth(1.09f, 1.19f, y);
    } else {
        a = Chest, b = UpperChest, t = Smooth(1.21f, 1.31f, y);
    }
    w = Blend(a, b, t);
    // The top of the shoulders follows the shoulder bones a little.
    const float shoulder = 0.55f * Smooth(0.08f, 0.15f, std::abs(p.x)) * Smooth(1.28f, 1.36f, y);
    // Blend takes two bones, so only the heavier torso bone is kept beside the shoulder. At x =
    // 0.15, y = 1.36 the shoulder reaches its full 0.55 and UpperChest keeps 0.45; within 0.08 of
    // the middle, or below y = 1.28, the shoulder has no share.
    if (shoulder > 0.0f) {
        const int s = p.x > 0 ? RightShoulder : LeftShoulder;
        w = Blend(w.weight0 >= w.weight1 ? w.boneIndex0 : w.boneIndex1, s, shoulder);
    }
    return w;
}

// `shoulders` widens the sides at shoulder height (the top's yoke over the sleeves' roots).
void Torso(MeshData& mesh, float y0, float y1, float offset, const meshkit::UvFn& uv, bool capBottom, float shoulders = 0.0f) {
    meshkit::Grid(
        mesh, 20, 14,
        [=](float s, float t) {
            // t climbs from y0 to y1, and s goes once around starting at -180 degrees, so the
            // texture's seam runs down the middle of the back.
            const float y = y0 + (y1 - y0) * t;
            const float alpha = 360.0f * s - 180.0f;
            const float side = std::sin(alpha * kDeg);
            // Together with the factor `side` applied below, the widening follows the cube of the
            // sine: all of it at the sides, about a third at 45 degrees, none at the front or
            // back. It fades out again from 1.405 to 1.43 so that the collar keeps its size.
            const float yoke = shoulders * Smooth(1.27f, 1.36f, y) * (1.0f - Smooth(1.405f, 1.43f, y)) * side * side;
            vec3 p = TorsoPoint(alpha, y, offset);
            p.x += yoke * side;
            if (capBottom && t < 0.08f) {  // close the bottom toward the centre
                // At t = 0 the whole ring falls onto the axis, which closes the hole. The square
                // root makes the cap bulge instead of forming a cone: a quarter of the way up, the
                // ring already has half its width.
                const float k = t / 0.08f;
                p = glm::mix(vec3(0.0f, y0, -0.01f), p, std::sqrt(k));
            }
            return p;
        },
        uv, [](const vec3& p, float, float) { return TorsoWeight(p); },
        [=](float, float t) { return vec3(0.0f, y0 + (y1 - y0) * t, -0.01f); });
}

// A tube along a limb of joints: `along` from `a0` to `a1` metres past the first joint, radius by
// profile; `top` and `front` span the cross-section (rest pose).
struct Limb {
    // `start` is the joint where `along` is 0; negative distances lie before it. `dir`, `top` and
    // `front` should be unit vectors, since the radius is applied to them unscaled.
    vec3 start, dir, top, front;
    std::vector<std::pair<float, float>> radius;
    // Takes metres past the first joint, the same measure as the keys of `radius`, not the 0 to 1
    // fraction used for texture coordinates.
    std::function<platform::BoneWeight(float along)> weight;
};

// Sweeps a ring from a0 to a1. `extra` thickens the limb for clothing. Mind the units: `uv`
// receives degrees around and a fraction of this tube's length, while the radius and the weights
// are looked up in metres, so a shorter sleeve over the same limb still bends where the skin does.
void LimbTube(MeshData& mesh, const Limb& limb, float a0, float a1, float extra, int columns, int rows,
              const std::function<vec2(float around, float along01)>& uv, bool closeEnd = false) {
    meshkit::Grid(
        mesh, columns, rows,
        [=](float s, float t) {
            const float a = a0 + (a1 - a0) * t;
            float r = Profile(limb.radius, a) + extra;
            if (closeEnd && t > 0.8f) {
                const float k = (t - 0.8f) / 0.2f;  // a round cap over the last fifth
                // A quarter circle: halfway through the cap the radius is still 0.87 of the full
                // one, and at the end it is 0. The max keeps rounding just above k = 1 from giving
                // the square root a negative number.
                r *= std::sqrt(std::max(0.0f, 1.0f - k * k));
            }
            // Angle 0 points along `top` and 90 degrees along `front`, which fixes where each
            // limb's texture starts.
            const float b = 2.0f * kPi * s;
            return limb.start + limb.dir * a + (limb.top * std::cos(b) + limb.front * std::sin(b)) * r;
        },
        [=](float s, float t) { return uv(360.0f * s, t); },
        [=](const vec3&, float, float t) { return limb.weight(a0 + (a1 - a0) * t); },
        [=](float, float t) { return limb.start + limb.dir * (a0 + (a1 - a0) * t); });
}

Limb ArmLimb(bool right) {
    Limb l;
    l.start = right ? kShoulderR : kShoulderL;
    l.dir = right ? kArmDirR : kArmDirL;
    l.top = right ? kArmTopR : kArmTopL;
    l.front = {0.0f, 0.0f, 1.0f};
    // The first knot lies 3 cm before the shoulder joint, so that the tube can begin inside the
    // torso.
    l.radius = {{-0.03f, 0.040f}, {0.03f, 0.049f}, {0.10f, 0.044f}, {0.29f, 0.036f}, {0.31f, 0.035f}, {0.41f, 0.036f}, {0.585f, 0.026f}, {0.61f, 0.025f}};
    const int shoulder = right ? RightShoulder : LeftShoulder, upper = right ? RightUpperArm : LeftUpperArm;
    const int lower = right ? RightLowerArm : LeftLowerArm, hand = right ? RightHand : LeftHand;
    // The bone pairs change at 0.06 and 0.45, where one bone carries the full weight on both sides
    // of the change, so there is no jump. Keep those limits clear of the blend ranges when moving
    // a joint. The bone indices are captured by value because the function outlives these locals.
    l.weight = [=](float a) {
        if (a < 0.06f) return Blend(shoulder, upper, Smooth(-0.03f, 0.06f, a));
        if (a < 0.45f) return Blend(upper, lower, Smooth(0.28f, 0.34f, a));
        return Blend(lower, hand, Smooth(0.57f, 0.60f, a));
    };
    return l;
}

Limb LegLimb(bool right) {
    Limb l;
    const float side = right ? 1.0f : -1.0f;
    l.start = {0.09f * side, 0.875f, 0.0f};
    l.dir = glm::normalize(vec3(0.0f, -0.80f, 0.0f));
    // `top` points outward on both legs, so texture angle 0 is the outer side. `front` changes
    // sign with it: 90 degrees is the front of the right leg but the back of the left one.
    l.top = {side, 0.0f, 0.0f};
    l.front = {0.0f, 0.0f, side};
    l.radius = {{-0.07f, 0.070f}, {0.0f, 0.074f}, {0.15f, 0.067f}, {0.40f, 0.049f}, {0.50f, 0.047f}, {0.70f, 0.034f}, {0.80f, 0.030f}, {0.83f, 0.029f}};
    const int upper = right ? RightUpperLeg : LeftUpperLeg, lower = right ? RightLowerLeg : LeftLowerLeg;
    const int foot = right ? RightFoot : LeftFoot;
    // Works as on the arm: at 0.05 the upper leg, and at 0.6 the lower leg, has all the weight, so
    // changing pairs there leaves no seam.
    l.weight = [=](float a) {
        if (a < 0.05f) return Blend(Hips, upper, Smooth(-0.06f, 0.05f, a));
        if (a < 0.6f) return Blend(upper, lower, Smooth(0.38f, 0.44f, a));
        return Blend(lower, foot, Smooth(0.78f, 0.82f, a));
    };
    return l;
}

// A hand in its rest frame: palm (back and palm sides), four fingers and a thumb.
struct HandUv {
    // Palm coordinates are metres from the wrist, `across` growing toward the thumb. Fingers are
    // numbered from the side away from the thumb, with 4 the thumb itself; `around` is in degrees
    // and `along01` a fraction of the length.
    std::function<vec2(float across, float along)> back, palm;
    std::function<vec2(int finger, float around, float along01)> finger;
};

void HandMesh(MeshData& mesh, bool right, const HandUv& uv) {
    const int handBone = right ? RightHand : LeftHand, lowerBone = right ? RightLowerArm : LeftLowerArm;
    const vec3 wrist = Bones()[handBone].rest;
    const vec3 f = right ? kArmDirR : kArmDirL, b = right ? kArmTopR : kArmTopL;
    // Mirroring a hand reverses the sign of the cross product, so the left hand negates it to keep
    // +c on the thumb's side. Everything placed with c below then serves both hands.
    const vec3 c = right ? glm::cross(f, b) : -glm::cross(f, b);  // toward the thumb
    // The wrist bends over 24 mm centred on the joint: a vertex level with it is shared equally by
    // the forearm and the hand.
    auto weight = [=](float along) { return Blend(lowerBone, handBone, Smooth(-0.012f, 0.012f, along)); };
    const std::vector<std::pair<float, float>> width = {{-0.012f, 0.027f}, {0.0f, 0.030f}, {0.03f, 0.040f}, {0.06f, kPalmHalfWidth}, {0.095f, kPalmHalfWidth}};
    const std::vector<std::pair<float, float>> thick = {{-0.012f, 0.015f}, {0.0f, 0.0145f}, {0.05f, 0.0135f}, {0.095f, 0.011f}};
    // The two sides are separate open sheets that meet along the palm's edges, which lets each
    // have its own texture area.
    for (int side = 0; side < 2; ++side) {  // 0: the back, 1: the palm
        const float up = side == 0 ? 1.0f : -1.0f;
        meshkit::Grid(
            mesh, 8, 6,
            [=](float s, float t) {
                const float along = -0.012f + (kPalmLength + 0.012f) * t;
                const float w = Profile(width, along);
                const float across = (2.0f * s - 1.0f) * w;
                const float k = std::abs(across / w);
                // Nearly flat across the middle and steep at the edges: halfway out, the height is
                // still 98 percent, and at the edge it is 0, where back and palm join. The max
                // guards pow against a negative base when rounding takes k past 1.
                const float h = Profile(thick, along) * std::pow(std::max(0.0f, 1.0f - k * k * k * k), 0.25f);
                return wrist + f * along + c * across + b * (h * up);
            },
            [=](float s, float t) {
                // Has to repeat the position function's `along` and `across`; otherwise the
                // texture would slide over the skin.
                const float along = -0.012f + (kPalmLength + 0.012f) * t;
                const float across = (2.0f * s - 1.0f) * Profile(width, along);
                return side == 0 ? uv.back(across, along) : uv.palm(across, along);
            },
            [=](const vec3&, float, float t) { return weight(-0.012f + (kPalmLength + 0.012f) * t); },
            [=](float, float t) { return wrist + f * (-0.012f + (kPalmLength + 0.012f) * t); });
    }
    const float across[4] = {-0.030f, -0.010f, 0.010f, 0.0295f};
    const float length[4] = {0.066f, 0.078f, 0.084f, 0.077f};
    for (int i = 0; i < 5; ++i) {
        Limb finger;
        if (i < 4) {
            finger.start = wrist + f * 0.083f + c * across[i] + b * 0.001f;
            // The fingers bend 12 degrees toward the palm and fan out slightly, the sideways part
            // running from -0.04 for finger 0 to about +0.04 for finger 3.
            finger.dir = glm::normalize(f * std::cos(12.0f * kDeg) - b * std::sin(12.0f * kDeg) + c * (0.04f * (across[i] / 0.03f)));
            finger.radius = {{0.0f, 0.0088f}, {length[i], 0.0070f}};
        } else {
            finger.start = wrist + f * 0.022f + c * 0.034f - b * 0.004f;
            finger.dir = glm::normalize(f * 0.72f + c * 0.52f - b * 0.38f);
            finger.radius = {{0.0f, 0.0105f}, {0.062f, 0.0080f}};
        }
        // Removes the part of b that lies along the finger, since a tilted finger is no longer
        // perpendicular to the back of the hand. Without this the tube's cross-section would be
        // skewed.
        finger.top = glm::normalize(b - finger.dir * glm::dot(b, finger.dir));
        finger.front = glm::cross(finger.dir, finger.top);
        // The fingers are rigid: they follow the hand bone alone, so no pose can curl them.
        finger.weight = [=](float) { return Bone(handBone); };
        const float len = i < 4 ? length[i] : 0.062f;
        LimbTube(mesh, finger, 0.0f, len, 0.0f, 6, 4, [=](float around, float t) { return uv.finger(i, around, t); }, true);
    }
}

// An ellipsoid (longitude s, latitude t from its top).
void Ellipsoid(MeshData& mesh, const vec3& centre, const vec3& radii, int columns, int rows, const meshkit::UvFn& uv,
               const meshkit::WeightFn& weight, const glm::mat3& frame = glm::mat3(1.0f)) {
    meshkit::Grid(
        mesh, columns, rows,
        [=](float s, float t) {
            // t = 0 is the top pole and t = 1 the bottom one. The radii are applied before
            // `frame`, so they are measured along the ellipsoid's own axes.
            const float lon = 2.0f * kPi * s, lat = kPi * t;
            return centre + frame * (radii * vec3(std::sin(lat) * std::cos(lon), std::cos(lat), std::sin(lat) * std::sin(lon)));
        },
        uv, weight, [=](float, float) { return centre; });
}

}  // namespace

Parts BuildParts() {
    // The pieces of a part overlap and are not welded to each other; the neck, for example, starts
    // at y = 1.36, inside a torso that reaches 1.43.
    Parts parts;
    // Areas of the body texture as left, bottom, right, top. The lower right quarter is left free
    // for the left hand, whose coordinates are written out below.
    const meshkit::UvRect torsoRect{0.0f, 0.5f, 0.5f, 1.0f}, neckRect{0.5f, 0.9f, 0.75f, 1.0f};
    const meshkit::UvRect armRect[2] = {{0.5f, 0.5f, 0.75f, 0.9f}, {0.75f, 0.5f, 1.0f, 0.9f}};
    const meshkit::UvRect legRect[2] = {{0.0f, 0.0f, 0.25f, 0.5f}, {0.25f, 0.0f, 0.5f, 0.5f}};

    // Body: torso, neck, arms, legs and the left hand.
    Torso(parts.body, 0.80f, 1.43f, 0.0f, [&](float s, float t) { return torsoRect.At(s, t); }, true);
    {
        Limb neck;
        neck.start = {0.0f, 1.36f, -0.008f};
        neck.dir = {0.0f, 1.0f, 0.02f};
        neck.dir = glm::normalize(neck.dir);
        neck.top = {0.0f, 0.0f, 1.0f};
        neck.front = {-1.0f, 0.0f, 0.0f};
        neck.radius = {{0.0f, 0.050f}, {0.08f, 0.046f}, {0.2f, 0.045f}};
        // The pair changes at 0.1, where the Neck bone has all the weight in both branches. The
        // upper end follows the head, so nodding bends the neck and does not open a gap.
        neck.weight = [](float a) {
            if (a < 0.1f) return Blend(UpperChest, Neck, Smooth(0.02f, 0.08f, a));
            return Blend(Neck, Head, Smooth(0.13f, 0.19f, a));
        };
        LimbTube(parts.body, neck, 0.0f, 0.2f, 0.0f, 12, 4, [&](float around, float t) { return neckRect.At(around / 360.0f, t); });
    }
    for (int side = 0; side < 2; ++side) {
        const bool right = side == 0;
        LimbTube(parts.body, ArmLimb(right), -0.03f, 0.605f, 0.0f, 10, 12, [&, side](float around, float t) { return armRect[side].At(around / 360.0f, t); });
        LimbTube(parts.body, LegLimb(right), -0.06f, 0.83f, 0.0f, 10, 12, [&, side](float around, float t) { return legRect[side].At(around / 360.0f, t); });
    }
    // The back and the palm of this hand share one patch of the texture, and all five fingers
    // share another above it.
    HandMesh(parts.body, false,
             {[](float across, float along) { return vec2(0.55f + 0.2f * (across / kPalmHalfWidth + 1.0f), 0.05f + 0.3f * (along + 0.012f) / 0.107f); },
              [](float across, float along) { return vec2(0.55f + 0.2f * (across / kPalmHalfWidth + 1.0f), 0.05f + 0.3f * (along + 0.012f) / 0.107f); },
              [](int, float around, float t) { return vec2(0.52f + 0.45f * around / 360.0f, 0.38f + 0.1f * t); }});

    // Right hand: its own part, the back of the hand on most of its texture.
    HandMesh(parts.rightHand, true,
             {[](float across, float along) { return HandBackUv(across, along); },
              [](float across, float along) { return vec2(0.5f + 0.42f * across / kPalmHalfWidth, 0.13f + 0.15f * (along + 0.012f) / 0.107f); },
              [](int finger, float around, float t) { return vec2(0.2f * static_cast<float>(finger) + 0.2f * around / 360.0f, 0.11f * t); }});

    // Face: the head, the ears and the eyelids.
    meshkit::Grid(
        parts.face, 30, 20, [](float s, float t) { return HeadSurface(ThetaOfU(s), PhiOfV(1.0f - 0.9f * t)); },
        [](float s, float t) { return vec2(s, 1.0f - 0.9f * t); },
        [](const vec3&, float, float t) { return t > 0.9f ? Blend(Head, Neck, Smooth(0.9f, 1.0f, t) * 0.5f) : Bone(Head); });
    // The head uses only v from 0.1 upward. The ears and eyelids are fitted side by side into the
    // strip below it, so their u ranges must stay apart.
    for (int side = 0; side < 2; ++side) {
        const float theta = side == 0 ? 90.0f : -90.0f;
        const vec3 at = HeadSurface(theta, 90.0f) + vec3(side == 0 ? -0.003f : 0.003f, 0.0f, -0.006f);
        Ellipsoid(parts.face, at, {0.009f, 0.027f, 0.017f}, 8, 6,
                  [side](float s, float t) { return vec2(0.84f + 0.07f * static_cast<float>(side) + 0.06f * s, 0.005f + 0.07f * t); },
                  [](const vec3&, float, float) { return Bone(Head); });
    }
    // The lid is a shell 14 percent larger than the eyeball, so it clears the eye as it slides
    // over it. Angles are measured up from straight ahead: open, its edge stands at 30 degrees,
    // and the 62 degrees of a closed lid in the clips bring it to -32.
    const float lidR = kEyeRadius * 1.14f, lidEdge = 30.0f;
    // Side 0 is the left here and for the eyes, but the right for arms, legs, sleeves and shoes.
    for (int side = 0; side < 2; ++side) {
        const int lid = side == 0 ? EyelidL : EyelidR;
        // The shell is centred on its own bone, so turning that bone slides the lid along the same
        // sphere without changing its distance from the centre.
        const vec3 e = Bones()[lid].rest;
        meshkit::Grid(
            parts.face, 10, 5,
            [=](float s, float t) {
                const float lam = (-80.0f + 160.0f * s) * kDeg, psi = (lidEdge + (125.0f - lidEdge) * t) * kDeg;
                return e + lidR * vec3(std::sin(lam), std::cos(lam) * std::sin(psi), std::cos(lam) * std::cos(psi));
            },
            [side](float s, float t) { return vec2(0.02f + 0.4f * static_cast<float>(side) + 0.35f * s, 0.005f + 0.07f * t); },
            [lid](const vec3&, float, float) { return Bone(lid); }, [e](float, float) { return e; });
        // Lashes along the lid's edge, seen from both sides.
        for (int face = 0; face < 2; ++face)
            meshkit::Grid(
                parts.eyelash, 10, 1,
                [=](float s, float t) {
                    const float lam = (-72.0f + 144.0f * s) * kDeg, psi = (lidEdge - 1.0f - 14.0f * t) * kDeg;
                    // The lashes start one degree below the lid's edge and flare to 1.22 times its
                    // radius at the tips. They hang on the lid's bone and so move with every
                    // blink.
                    const float r = lidR * (1.0f + 0.22f * t);
                    return e + r * vec3(std::sin(lam), std::cos(lam) * std::sin(psi), std::cos(lam) * std::cos(psi));
                },
                [](float s, float t) { return vec2(s, t); }, [lid](const vec3&, float, float) { return Bone(lid); }, nullptr, face == 1);
    }

    // Eyes: the iris faces forward; u grows toward the model's +X, so a texture scale below 1 moves
    // the pupils toward +X (the screen's left when the customer faces the viewer).
    for (int side = 0; side < 2; ++side) {
        const int bone = side == 0 ? LeftEye : RightEye;
        const vec3 e = Bones()[bone].rest;
        meshkit::Grid(
            parts.eye, 12, 8,
            [=](float s, float t) {
                const float lon = 2.0f * kPi * s, lat = kPi * t;
                return e + kEyeRadius * vec3(std::sin(lat) * std::cos(lon), std::cos(lat), std::sin(lat) * std::sin(lon));
            },
            [=](float s, float t) {
                const float lon = 2.0f * kPi * s, lat = kPi * t;
                const vec3 d(std::sin(lat) * std::cos(lon), std::cos(lat), std::sin(lat) * std::sin(lon));
                // The front half is projected flat, so straight ahead lands on the texture's
                // centre (0.5, 0.5). The back half would repeat the iris under that projection, so
                // its u is pinned near the texture's left or right border.
                return d.z > 0.0f ? vec2(0.5f + 0.5f * d.x, 0.5f + 0.5f * d.y) : vec2(d.x > 0 ? 0.98f : 0.02f, 0.5f + 0.5f * d.y);
            },
            [bone](const vec3&, float, float) { return Bone(bone); }, [e](float, float) { return e; });
    }

    // Hair: a shell over the crown and the back of the head, and a bun.
    meshkit::Grid(
        parts.hair, 24, 8,
        [](float s, float t) {
            const float theta = -180.0f + 360.0f * s;
            const float a = std::abs(theta);
            // How far down from the crown the hair reaches, in degrees: 46 at theta 0, 56 at 30,
            // 94 at 95 and 128 at 180. Neighbouring pieces agree at 30 and 95, so the hairline has
            // no step; change their constants together.
            const float reach = a < 30.0f ? 46.0f + 10.0f * (a / 30.0f) * (a / 30.0f)
                                : a < 95.0f ? 56.0f + 38.0f * Smooth(30.0f, 95.0f, a)
                                            : 94.0f + 34.0f * Smooth(95.0f, 180.0f, a);
            const float phi = reach * t;
            const vec3 p = HeadSurface(theta, phi);
            // Scaling away from the head's centre keeps the shell off the skin: 7.5 percent at the
            // crown and the hairline, 10.5 percent halfway between.
            return kHeadCentre + (p - kHeadCentre) * (1.075f + 0.03f * std::sin(t * kPi)) + vec3(0.0f, 0.004f, 0.0f);
        },
        [](float s, float t) { return vec2(s, 0.3f + 0.7f * (1.0f - t)); }, [](const vec3&, float, float) { return Bone(Head); },
        [](float, float) { return kHeadCentre; });
    // The bun takes v up to 0.28, below the shell's range, which starts at 0.3.
    Ellipsoid(parts.hair, kHeadCentre + vec3(0.0f, 0.07f, -0.085f), {0.043f, 0.038f, 0.041f}, 10, 6,
              [](float s, float t) { return vec2(s, 0.28f * (1.0f - t)); }, [](const vec3&, float, float) { return Bone(Head); });

    // Top: the torso from the waist to the collar, and short sleeves.
    Torso(parts.top, kShirtY0, kShirtY1, 0.009f, [](float s, float t) { return ShirtTorsoUv(360.0f * s - 180.0f, kShirtY0 + (kShirtY1 - kShirtY0) * t); }, false,
          0.055f);
    for (int side = 0; side < 2; ++side) {
        const bool right = side == 0;
        // Uses the same limb as the bare arm, so at equal distances from the shoulder the sleeve
        // has the same weights as the skin beneath.
        LimbTube(parts.top, ArmLimb(right), -0.03f, 0.15f, 0.011f, 10, 4, [right](float around, float t) {
            return ShirtSleeveUv(right, around, t);
        });
    }
    // Trousers: hips to ankles.
    Torso(parts.lower, 0.80f, 1.03f, 0.013f, [](float s, float t) { return vec2(s, 0.76f + 0.24f * t); }, true);
    for (int side = 0; side < 2; ++side) {
        // The legs use v up to 0.74 and the hip piece starts at 0.76; each leg has half of the
        // texture's width.
        Limb leg = LegLimb(side == 0);
        leg.radius.back().second += 0.006f;
        LimbTube(parts.lower, leg, -0.06f, 0.80f, 0.015f, 10, 10, [side](float around, float t) {
            return vec2(0.5f * static_cast<float>(side) + 0.5f * around / 360.0f, 0.74f * t);
        });
    }
    // Shoes: a rounded box over each foot, the toe part on the toes.
    for (int side = 0; side < 2; ++side) {
        const float x = side == 0 ? 0.09f : -0.09f;
        const int foot = side == 0 ? RightFoot : LeftFoot, toes = side == 0 ? RightToes : LeftToes;
        // The centre's height equals the shoe's half-height, so the sole rests on y = 0 and the
        // top is at 0.09.
        const vec3 centre{x, 0.045f, 0.05f};
        meshkit::Grid(
            parts.shoes, 14, 8,
            [=](float s, float t) {
                const float lon = 2.0f * kPi * s, lat = kPi * t;
                // An exponent below 1 pushes values outward, turning the ellipsoid into a rounded
                // box: 0.5 becomes about 0.68. The power is taken of the absolute value, since a
                // negative base would give NaN, and the sign is put back afterwards.
                auto rounded = [](float v) { return std::copysign(std::pow(std::abs(v), 0.55f), v); };
                vec3 p = centre + vec3(0.047f * rounded(std::sin(lat) * std::cos(lon)), 0.045f * rounded(std::cos(lat)),
                                       0.128f * rounded(std::sin(lat) * std::sin(lon)));
                p.y = std::max(p.y, 0.0f);
                // Lowers the toe cap toward the tip: at most 0.07 high at z = 0.12 and about 0.055
                // at the front end, z = 0.178.
                if (p.z > 0.12f) p.y = std::min(p.y, 0.07f - 0.25f * (p.z - 0.12f));
                return p;
            },
            [](float s, float t) { return vec2(s, 1.0f - t); },
            [=](const vec3& p, float, float) { return Blend(foot, toes, Smooth(0.07f, 0.12f, p.z)); },
            [=](float, float) { return centre; });
    }
    return parts;
}

}  // namespace humanoid
