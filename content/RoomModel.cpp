// Reading the room once per path and building it.
#include "content/RoomModel.h"

#include <filesystem>
#include <map>
#include <memory>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/model/GltfReader.h"
#include "platform/resources/Resources.h"

namespace {

// The key is the path exactly as the caller passed it, not the resolved file, so one file asked
// for under two spellings is read and held twice.
std::map<std::string, std::shared_ptr<platform::ModelAsset>>& Cache() {
    static std::map<std::string, std::shared_ptr<platform::ModelAsset>> cache;
    return cache;
}

}  // namespace

platform::GameObject* BuildRoomModel(const std::string& glbPath, std::string* error) {
    std::shared_ptr<platform::ModelAsset> model;
    if (auto it = Cache().find(glbPath); it != Cache().end()) {
        model = it->second;
    } else {
        // An absolute path, or one that exists from the working directory, is used as it stands;
        // otherwise "Room/Room0.glb" is resolved through Resources. The error_code overload keeps
        // a failed existence check from throwing.
        std::error_code ec;
        const std::string file = std::filesystem::path(glbPath).is_absolute() || std::filesystem::exists(glbPath, ec)
                                     ? glbPath
                                     : platform::Resources::FilePath(glbPath);
        std::string why;
        model = platform::LoadGltfModel(file, &why);
        if (!model) {
            if (error) *error = why;
            return nullptr;
        }
        std::string missing;
        // Both names are checked before failing, so a file lacking the two reports "no object
        // 'SiteModel'; no object 'Chair'" in one go.
        for (const char* name : {"SiteModel", "Chair"})
            if (model->FindNode(name) < 0) missing += std::string(missing.empty() ? "" : "; ") + "no object '" + name + "'";
        if (!missing.empty()) {
            if (error) *error = file + ": " + missing;
            return nullptr;
        }
        // Stored only after the checks pass, so a failed path is read afresh on the next call.
        Cache()[glbPath] = model;
    }
    return model->Instantiate();
}

platform::GameObject* FindSiteModel(platform::GameObject* room) {
    if (!room) return nullptr;
    platform::Transform* site = room->transform().FindDeep("SiteModel");
    return site ? &site->gameObject() : nullptr;
}

void ClearRoomModelCache() { Cache().clear(); }
