// Builds the models and serialises them with their side files.
#include "app/salon-content/ModelFiles.h"

#include "app/salon-content/GltfWriter.h"
#include "app/salon-content/HumanoidBuilder.h"
#include "app/salon-content/RoomBuilder.h"

// Builds the customer and the room in turn, serialises each with WriteGlb and appends the results
// to `out`, the customer's side files following its model.
bool MakeModelFiles(std::vector<GeneratedFile>& out, std::string* error) {
    std::string why;
    const std::string role = WriteGlb(*BuildRoleAsset(), &why);
    // An empty result is the failure signal; `error` may be null.
    if (role.empty()) {
        if (error) *error = "Role/Role0.glb: " + why;
        return false;
    }
    out.push_back({"Role/Role0.glb", role});
    out.push_back({"Role/Role0.controller", RoleControllerJson()});
    out.push_back({"Role/Role0_Face.controller", RoleFaceControllerJson()});
    out.push_back({"Role/Role0.events.json", RoleEventsJson()});
    const std::string room = WriteGlb(*BuildRoomAsset(), &why);
    // A failure here leaves the four Role entries in `out`.
    if (room.empty()) {
        if (error) *error = "Room/Room0.glb: " + why;
        return false;
    }
    out.push_back({"Room/Room0.glb", room});
    return true;
}
