// The poses of the customer's clips and the clips themselves: standing, walking, sitting down,
// the seated idle and gestures, the victories, and the eyelids' states.
//
// Sections: the poses of the clips; the clips.
#include <algorithm>
#include <cmath>

#include "app/salon-content/HumanoidRig.h"
#include "app/salon-content/RoleLayout.h"
#include "platform/core/Transform.h"

namespace humanoid {

using namespace role;
using meshkit::Smooth;

namespace {

// ---- the poses of the clips ----

void ArmsHanging(Pose& p, float swing = 0.0f) {
    const World w = Forward(p);
    for (bool right : {true, false}) {
        const float side = right ? 1.0f : -1.0f;
        const vec3 s = w.position[right ? RightUpperArm : LeftUpperArm];
        const quat chest = w.delta[UpperChest];
        const quat swingRot = AxisAngle(chest * vec3(1, 0, 0), right ? swing : -swing);
        const vec3 wrist = s + swingRot * (chest * vec3(0.045f * side, -0.505f, 0.03f));
        const vec3 elbow = s + swingRot * (chest * vec3(0.02f * side, -0.3f, -0.2f));
        const vec3 fingers = swingRot * (chest * vec3(0.0f, -1.0f, 0.08f));
        const vec3 back = chest * vec3(side, 0.0f, -0.1f);
        SolveArm(p, right, wrist, elbow, fingers, back);
    }
}

Pose Standing() {
    Pose p;
    ArmsHanging(p);
    return p;
}

// Seated on the raised chair, leaning a little toward the beautician, the right forearm resting
// forward on the chair's arm board with the back of the hand up, the left hand on the left thigh.
void SeatTorso(Pose& p) {
    p.hips = {0.0f, 0.955f, -0.01f};
    p.d[Spine] = Euler(8.0f, 0, 0);
    p.d[Chest] = Euler(8.0f, 0, 0);
    p.d[UpperChest] = Euler(6.0f, 0, 0);
    // The neck takes the lean back: its frame stands upright, so the head's own angles are the
    // angles the head-look computes from the world.
    p.d[Neck] = Euler(-22.0f, 0, 0);
    for (bool right : {true, false}) {
        const float side = right ? 1.0f : -1.0f;
        p.d[right ? RightUpperLeg : LeftUpperLeg] = Euler(-88.0f, 0, side * 3.0f);
        p.d[right ? RightLowerLeg : LeftLowerLeg] = Euler(72.0f, 0, 0);
        p.d[right ? RightFoot : LeftFoot] = Euler(14.0f, 0, 0);
    }
}

const vec3 kRestWrist{0.236f, 1.085f, 0.60f};
const vec3 kShenShouWrist{0.226f, 1.283f, 0.445f};

void RightArmResting(Pose& p) {
    SolveArm(p, true, kRestWrist, kShoulderR + vec3(0.32f, -0.30f, 0.05f), vec3(-0.08f, -0.05f, 1.0f), vec3(0.0f, 1.0f, 0.04f));
}
void LeftHandOnThigh(Pose& p) {
    SolveArm(p, false, {-0.13f, 1.085f, 0.22f}, kShoulderL + vec3(-0.30f, -0.25f, -0.05f), vec3(0.25f, -0.25f, 1.0f),
             vec3(-0.15f, 1.0f, 0.1f));
}

}  // namespace

Pose Seated() {
    Pose p;
    SeatTorso(p);
    RightArmResting(p);
    LeftHandOnThigh(p);
    return p;
}

Pose ShenShouPose() {
    Pose p;
    SeatTorso(p);
    LeftHandOnThigh(p);
    SolveArm(p, true, kShenShouWrist, kShoulderR + vec3(0.35f, -0.25f, 0.0f), vec3(-0.05f, -0.04f, 1.0f), vec3(0.0f, 1.0f, 0.0f));
    return p;
}

namespace {

Pose WithHead(Pose p, float nod, float turn = 0.0f, float tilt = 0.0f) {
    p.d[Head] = glm::normalize(p.d[Head] * Euler(nod, turn, tilt));
    return p;
}

// Both hands up, pleased: the victory's first beat.
Pose Cheering() {
    Pose p;
    SeatTorso(p);
    p.d[UpperChest] = Euler(-2.0f, 0, 0);
    for (bool right : {true, false}) {
        const float side = right ? 1.0f : -1.0f;
        const vec3 s = right ? kShoulderR : kShoulderL;
        SolveArm(p, right, s + vec3(0.12f * side, 0.38f, 0.12f), s + vec3(0.35f * side, -0.05f, 0.0f),
                 vec3(0.0f, 1.0f, 0.1f), vec3(0.0f, 0.0f, -1.0f));
    }
    return p;
}

// Half way up from the chair: feet on the floor, hips forward over them.
Pose RisingFromChair() {
    Pose p;
    p.hips = {0.0f, 0.90f, 0.03f};
    p.d[Spine] = Euler(12.0f, 0, 0);
    p.d[Chest] = Euler(8.0f, 0, 0);
    p.d[Neck] = Euler(-8.0f, 0, 0);
    p.d[Head] = Euler(-8.0f, 0, 0);
    for (bool right : {true, false}) {
        p.d[right ? RightUpperLeg : LeftUpperLeg] = Euler(-45.0f, 0, 0);
        p.d[right ? RightLowerLeg : LeftLowerLeg] = Euler(50.0f, 0, 0);
        p.d[right ? RightFoot : LeftFoot] = Euler(-5.0f, 0, 0);
    }
    ArmsHanging(p, 10.0f);
    return p;
}

// Ready to sit: knees bent, bottom out toward the seat behind.
Pose ReadyToSit() {
    Pose p;
    p.hips = {0.0f, 0.88f, -0.05f};
    p.d[Spine] = Euler(10.0f, 0, 0);
    for (bool right : {true, false}) {
        p.d[right ? RightUpperLeg : LeftUpperLeg] = Euler(-28.0f, 0, 0);
        p.d[right ? RightLowerLeg : LeftLowerLeg] = Euler(35.0f, 0, 0);
        p.d[right ? RightFoot : LeftFoot] = Euler(-7.0f, 0, 0);
    }
    ArmsHanging(p, -12.0f);
    return p;
}

Pose Walking(float phase) {  // phase 0 .. 1 over one stride of both legs
    Pose p;
    const float s = std::sin(phase * 2.0f * kPi), c = std::cos(phase * 2.0f * kPi);
    p.hips = {0.0f, 0.915f + 0.012f * std::abs(c), 0.0f};
    p.d[Hips] = Euler(0, 4.0f * s, 0);
    p.d[Spine] = Euler(2.0f, -6.0f * s, 0);
    p.d[Head] = Euler(0, 2.0f * s, 0);
    for (bool right : {true, false}) {
        const float k = right ? 1.0f : -1.0f;
        const float swing = k * s;           // +1: this leg forward
        const float lift = std::max(0.0f, k * c);  // the leg passing under the body bends
        p.d[right ? RightUpperLeg : LeftUpperLeg] = Euler(-24.0f * swing - 10.0f * lift, 0, 0);
        p.d[right ? RightLowerLeg : LeftLowerLeg] = Euler(8.0f + 38.0f * lift, 0, 0);
        p.d[right ? RightFoot : LeftFoot] = Euler(-6.0f * swing - 10.0f * lift, 0, 0);
    }
    // The arms swing against the legs: the right one back while the right leg is forward.
    ArmsHanging(p, 18.0f * s);
    return p;
}

// A hand brought up to the face (gestures of the eyes and the cheek).
Pose HandToFace(bool right, float theta, float phi) {
    Pose p = Seated();
    const vec3 target = HeadSurface(theta, phi);
    const World w = Forward(p);
    // The head is posed: carry the rest-pose point along with it.
    const vec3 onFace = w.position[Head] + w.delta[Head] * (target - Bones()[Head].rest);
    const vec3 s = right ? kShoulderR : kShoulderL;
    const float side = right ? 1.0f : -1.0f;
    SolveArm(p, right, onFace + vec3(0.03f * side, -0.05f, 0.06f), s + vec3(0.2f * side, -0.3f, 0.05f), vec3(-0.3f * side, 1.0f, 0.1f),
             vec3(0.2f * side, 0.0f, 1.0f));
    return p;
}

Pose Slumped() {
    Pose p;
    SeatTorso(p);
    p.d[Spine] = Euler(12.0f, 0, 0);
    p.d[Chest] = Euler(10.0f, 0, 4.0f);
    p.d[UpperChest] = Euler(8.0f, 0, 0);
    p.d[Neck] = Euler(18.0f, 0, 0);
    p.d[Head] = Euler(25.0f, 12.0f, 8.0f);
    SolveArm(p, true, {0.25f, 0.95f, 0.25f}, kShoulderR + vec3(0.3f, -0.3f, -0.1f), vec3(0.0f, -1.0f, 0.3f), vec3(1.0f, 0.0f, 0.0f));
    SolveArm(p, false, {-0.25f, 0.95f, 0.25f}, kShoulderL + vec3(-0.3f, -0.3f, -0.1f), vec3(0.0f, -1.0f, 0.3f), vec3(-1.0f, 0.0f, 0.0f));
    return p;
}

// ---- the clips ----

struct Key {
    float time;
    Pose pose;
};

Pose Mix(const Pose& a, const Pose& b, float t) {
    Pose p;
    p.hips = glm::mix(a.hips, b.hips, t);
    for (int i = 0; i < kBoneCount; ++i) p.d[i] = glm::normalize(glm::slerp(a.d[i], b.d[i], t));
    return p;
}

quat LocalRotation(int bone, const quat& d) {
    return glm::normalize(glm::inverse(ParentFrame(bone)) * d * RestFrame(bone));
}

// Keys every body bone at each pose, with eased in-between keys so that linear playback moves
// smoothly out of one pose into the next.
platform::ModelAnimation BodyClip(const std::string& name, const std::vector<Key>& keys, const std::array<int, kBoneCount>& node) {
    platform::ModelAnimation clip;
    clip.name = name;
    constexpr int kSteps = 4;
    std::vector<Key> dense;
    for (size_t i = 0; i + 1 < keys.size(); ++i)
        for (int k = 0; k < kSteps; ++k) {
            const float f = static_cast<float>(k) / kSteps;
            dense.push_back({keys[i].time + (keys[i + 1].time - keys[i].time) * f, Mix(keys[i].pose, keys[i + 1].pose, Smooth(0, 1, f))});
        }
    dense.push_back(keys.back());
    for (int b = 0; b < kBodyBoneCount; ++b) {
        if (b == LeftEye || b == RightEye) continue;
        platform::ModelAnimation::Channel channel;
        channel.node = node[b];
        for (const Key& k : dense) {
            channel.rotation.push_back({k.time, LocalRotation(b, k.pose.d[b])});
            if (b == Hips) channel.position.push_back({k.time, k.pose.hips});
        }
        clip.channels.push_back(std::move(channel));
    }
    clip.length = keys.back().time;
    return clip;
}

// Eyelids: 0 open, 1 closed (the lid turns down over the eye).
constexpr float kLidClosed = 62.0f;
platform::ModelAnimation LidClip(const std::string& name, const std::vector<std::array<float, 3>>& keys,
                                 const std::array<int, kBoneCount>& node) {
    platform::ModelAnimation clip;
    clip.name = name;
    for (int side = 0; side < 2; ++side) {
        platform::ModelAnimation::Channel channel;
        channel.node = node[side == 0 ? EyelidL : EyelidR];
        for (const auto& k : keys) channel.rotation.push_back({k[0], Euler(kLidClosed * k[1 + side], 0, 0)});
        clip.channels.push_back(std::move(channel));
    }
    clip.length = keys.back()[0];
    return clip;
}

}  // namespace

std::vector<platform::ModelAnimation> Clips(const std::array<int, kBoneCount>& node) {
    const Pose stand = Standing(), seat = Seated();
    std::vector<platform::ModelAnimation> clips;
    auto body = [&](const std::string& name, std::vector<Key> keys) { clips.push_back(BodyClip(name, keys, node)); };

    Pose breatheIn = stand;
    breatheIn.d[Chest] = Euler(-1.5f, 0, 0);
    breatheIn.d[Head] = Euler(1.0f, 2.0f, 0);
    breatheIn.hips.y += 0.004f;
    body("Idle", {{0.0f, stand}, {1.5f, breatheIn}, {3.0f, stand}});
    {
        std::vector<Key> walk;
        for (int i = 0; i <= 8; ++i) walk.push_back({1.1f * static_cast<float>(i) / 8.0f, Walking(static_cast<float>(i) / 8.0f)});
        walk.back().pose = walk.front().pose;
        body("Walk", walk);
    }
    // Stand facing away from the seat, get ready ("SitDown": the slide back starts), slide onto the
    // seat lifting the legs onto the footrest, settle the arms ("SitDownDone").
    Pose onSeat = seat;
    ArmsHanging(onSeat, 8.0f);
    body("SitDown", {{0.0f, stand}, {0.35f, ReadyToSit()}, {1.35f, onSeat}, {2.0f, seat}, {2.2f, seat}});
    // The seated idle keeps the spine and the right arm still, so that a tool on the hand stays put.
    body("ZuoDaiJi", {{0.0f, seat}, {2.0f, WithHead(seat, 2.0f, -3.0f, 1.5f)}, {4.0f, seat}});
    body("ShenShou", {{0.0f, seat}, {0.8f, ShenShouPose()}});
    body("DianTou0", {{0.0f, seat}, {0.3f, WithHead(seat, 14.0f)}, {0.6f, seat}, {0.9f, WithHead(seat, 14.0f)}, {1.2f, seat}});
    // Victory: nod (or cheer), then get up ("StandUp" as the slide forward off the seat begins).
    const Pose rising = RisingFromChair();
    body("DianTou1", {{0.0f, seat}, {0.3f, WithHead(seat, 15.0f)}, {0.6f, seat}, {0.9f, WithHead(seat, 15.0f)},
                      {1.2f, seat}, {1.8f, rising}, {2.5f, stand}});
    body("DianTou2", {{0.0f, seat}, {0.5f, Cheering()}, {0.9f, WithHead(Cheering(), 12.0f)}, {1.3f, seat},
                      {1.9f, rising}, {2.6f, stand}});
    body("YaoTou0", {{0.0f, seat}, {0.3f, WithHead(seat, 0, 20.0f)}, {0.7f, WithHead(seat, 0, -20.0f)},
                     {1.1f, WithHead(seat, 0, 12.0f)}, {1.4f, seat}});
    Pose sad = seat;
    sad.d[UpperChest] = Euler(10.0f, 0, 0);
    sad = WithHead(sad, 12.0f);
    body("YaoTou1", {{0.0f, seat}, {0.4f, WithHead(sad, 0, 18.0f)}, {0.8f, WithHead(sad, 0, -18.0f)}, {1.2f, sad}, {1.6f, seat}});
    body("Zhanqi", {{0.0f, seat}, {0.6f, rising}, {1.4f, stand}});
    body("ZuoYan", {{0.0f, seat}, {0.5f, WithHead(HandToFace(false, 30.0f, 88.0f), 4.0f, 0.0f, 8.0f)}, {1.1f, WithHead(HandToFace(false, 30.0f, 88.0f), 4.0f, 0.0f, 8.0f)}, {1.6f, seat}});
    body("YouYan", {{0.0f, seat}, {0.5f, WithHead(HandToFace(true, -30.0f, 88.0f), 4.0f, 0.0f, -8.0f)}, {1.1f, WithHead(HandToFace(true, -30.0f, 88.0f), 4.0f, 0.0f, -8.0f)}, {1.6f, seat}});
    body("LaYouLian", {{0.0f, seat}, {0.5f, HandToFace(true, -48.0f, 108.0f)}, {0.9f, WithHead(HandToFace(true, -48.0f, 108.0f), 0, 10.0f)},
                       {1.3f, HandToFace(true, -48.0f, 108.0f)}, {1.8f, seat}});
    body("death", {{0.0f, seat}, {1.0f, Slumped()}});

    // Eyelids: [time, left lid, right lid]. "Left" and "Right" in the eye states are as the viewer
    // sees the seated customer: CloseLeftEye closes the lid on the screen's left, the customer's own
    // right eye (Eyelid_R), the one the brush reaches first from that side.
    clips.push_back(LidClip("EyeDefault", {{0.0f, 0.0f, 0.0f}, {0.12f, 0.0f, 0.0f}}, node));
    clips.push_back(LidClip("CloseLeftEye", {{0.0f, 0.0f, 0.0f}, {0.12f, 0.0f, 1.0f}}, node));
    clips.push_back(LidClip("CloseRightEye", {{0.0f, 0.0f, 0.0f}, {0.12f, 1.0f, 0.0f}}, node));
    clips.push_back(LidClip("Face_Standby", {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}}, node));
    clips.push_back(LidClip("Face_biyanj", {{0.0f, 0.0f, 0.0f}, {0.12f, 1.0f, 1.0f}}, node));
    clips.push_back(LidClip("Face_xiuxiang", {{0.0f, 0.0f, 0.0f}, {0.07f, 1.0f, 1.0f}, {0.1f, 1.0f, 1.0f}, {0.22f, 0.0f, 0.0f}}, node));
    clips.push_back(LidClip("Face_CloseLeftEye", {{0.0f, 0.0f, 0.0f}, {0.12f, 0.0f, 1.0f}}, node));
    clips.push_back(LidClip("Face_CloseRightEye", {{0.0f, 0.0f, 0.0f}, {0.12f, 1.0f, 0.0f}}, node));
    return clips;
}

}  // namespace humanoid
