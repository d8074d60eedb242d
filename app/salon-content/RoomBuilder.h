// The room "Room0": floor, walls, shelves, lamps and plants under "SiteModel" (the set that
// close-up shots hide), and the treatment chair fitted to the seated customer under "Chair".
#pragma once

#include <memory>

#include "platform/model/ModelAsset.h"

// The room in world space (the scene places its root at the origin).
std::shared_ptr<platform::ModelAsset> BuildRoomAsset();

// Where the customer's root sits once seated (after the slide back onto the seat), and its yaw.
inline constexpr float kSeatedRootZ = -2.22f;
inline constexpr float kSeatedYaw = 180.0f;
