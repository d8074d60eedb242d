// A trigger volume on the customer's face that turns a tool's contact into eye and head events.
#pragma once

#include <cstdint>

#include "platform/core/Component.h"

enum class FaceColliderTag : int32_t {
    center = 0,
    leftFace = 1,
    rightFace = 2,
    leftEye = 3,
    rightEye = 4,
    rotLeft = 5,
    rotRight = 6,
    rotCenter = 7,
};

// On each face volume (a box trigger collider on the same object). The head turns are rate-limited:
// a second entry within `cd` seconds of the last one that turned the head posts nothing at all.
class FaceCollider : public platform::Component {
public:
    FaceColliderTag tag = FaceColliderTag::center;
    float centerTime = 0.0f;
    float leftTime = 0.0f;   // game time before which rotLeft stays quiet
    float rightTime = 0.0f;  // game time before which rotRight stays quiet
    float cd = 1.0f;

    void OnTriggerEnter(platform::Collider& other) override;
    void OnTriggerExit(platform::Collider& other) override;
};

// "center", "leftFace", ... and back (exact, case-sensitive).
const char* FaceColliderTagName(FaceColliderTag tag);
bool ParseFaceColliderTag(const char* name, FaceColliderTag& out);
