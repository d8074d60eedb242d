// The face rectangle in which the brush turns the customer's head (set in the customer resource).
#pragma once

#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

struct FaceAnimArea {
    // World height: the face's reference height; local scale halved: the rectangle's half extents.
    platform::Ref<platform::GameObject> eyeArea;
};
