// The room model: Room0.glb read once per path, instantiated into a fresh object tree per call.
#pragma once

#include <string>

namespace platform {
class GameObject;
}

// Builds the room from `glbPath` (a file path, or one below the content root such as
// "Room/Room0.glb"): root "<stem>" > "SiteModel" (floor, walls, furniture and lamps: the set that
// close-up shots hide) and "Chair" (the treatment chair, always shown). Returns null, with `error`
// naming the file and what is missing, when the file cannot be read or lacks one of the two.
platform::GameObject* BuildRoomModel(const std::string& glbPath, std::string* error = nullptr);

// The object shots hide; null when `room` is not a built room.
platform::GameObject* FindSiteModel(platform::GameObject* room);

void ClearRoomModelCache();
